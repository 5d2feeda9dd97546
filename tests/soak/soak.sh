#!/usr/bin/env bash
# The demo under a long storm driven from outside, as a user and a window manager would:
# resizes, minimise and restore, focus moving to another window and back, W/A/S/D key presses
# and left-button drags. Needs the X server and window manager of scripts/run-tests.sh.
#
#   soak.sh <demo program> <frame counter library>
#   SOAK_SECONDS     length of the storm (default 40)
#   SOAK_MIN_FRAMES  frames the demo must present meanwhile (default 2000)
#   SOAK_RSS_GROWTH_KIB  how far resident memory may rise in the second half (default 16384)
#
# Passes when the demo presented the frames, its resident memory stayed within the bound, it
# wrote no GL error, no live-object report and no failure, and closing its window ended it
# with exit code 0. Prints the figures it measured.
set -euo pipefail
demo=$1
counter=$2
seconds=${SOAK_SECONDS:-40}
min_frames=${SOAK_MIN_FRAMES:-2000}
growth_bound=${SOAK_RSS_GROWTH_KIB:-16384}

work=$(mktemp -d)
demo_pid=""
other_pid=""
cleanup() {
    [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null || true
    [ -n "$demo_pid" ] && kill -9 "$demo_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "soak: $*" >&2
    echo "--- the demo's output:" >&2
    head -c 4000 "$work/output" >&2 || true
    exit 1
}

# A second window to move the focus to.
xmessage -geometry 200x60+900+50 "other window" &
other_pid=$!

VELMORA_GL_CHECK=1 VELMORA_MESSAGE_BOX=print VELMORA_FRAME_COUNT_FILE="$work/frames" \
    LD_PRELOAD="${LD_PRELOAD:+$LD_PRELOAD:}$counter" "$demo" >"$work/output" 2>&1 &
demo_pid=$!

window=""
for _ in $(seq 300); do
    window=$(xdotool search --all --pid "$demo_pid" --name '^Velmora$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before its window appeared"
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled Velmora appeared"
other=$(xdotool search --pid "$other_pid" 2>/dev/null | tail -n1 || true)

frames() {
    local count
    count=$(cat "$work/frames" 2>/dev/null || true)
    echo "${count:-0}"
}
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$demo_pid/status"; }

# Waits for the first frames, so that start-up is not counted as growth.
for _ in $(seq 600); do
    [ "$(frames)" -ge 64 ] && break
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended during start-up"
    sleep 0.1
done

samples=()
sizes=("640 480" "1024 700" "320 240" "200 200" "800 600" "1200 900" "333 517")
start=$(date +%s)
round=0
while [ $(( $(date +%s) - start )) -lt "$seconds" ]; do
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended during the storm (round $round)"
    round=$((round + 1))
    for size in "${sizes[@]}"; do
        xdotool windowsize "$window" $size 2>/dev/null || true
        sleep 0.05
    done
    xdotool windowactivate "$window" 2>/dev/null || true
    for key in w a s d; do
        xdotool keydown --window "$window" "$key" 2>/dev/null || true
        sleep 0.1
        xdotool keyup --window "$window" "$key" 2>/dev/null || true
    done
    xdotool mousemove --window "$window" 300 250 mousedown 1 2>/dev/null || true
    for step in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- $((step * 7)) -$((step * 3)) 2>/dev/null || true
        sleep 0.03
    done
    xdotool mouseup 1 2>/dev/null || true
    if [ $((round % 3)) -eq 0 ]; then
        xdotool windowminimize "$window" 2>/dev/null || true
        sleep 0.3
        wmctrl -i -a "$window" 2>/dev/null || true
    fi
    if [ -n "$other" ]; then
        xdotool windowactivate "$other" 2>/dev/null || true
        sleep 0.2
        xdotool windowactivate "$window" 2>/dev/null || true
    fi
    samples+=("$(rss_kib)")
done
storm_frames=$(frames)

# Closed the way a user closes it, through the window manager.
wmctrl -i -c "$window"
code=""
for _ in $(seq 600); do
    if ! kill -0 "$demo_pid" 2>/dev/null; then
        set +e
        wait "$demo_pid"
        code=$?
        set -e
        break
    fi
    sleep 0.1
done
[ -n "$code" ] || fail "the demo did not end after its window was closed"
demo_pid=""

count=${#samples[@]}
[ "$count" -ge 4 ] || fail "only $count memory samples"
# Every round repeats the same seven sizes, so a leaked back buffer or view would add megabytes
# every round. The allocator's heap and the driver's pools grow in steps of about 4 MiB over
# the first rounds and then all but stop, so the bound holds from the half-way sample on.
half=$((count / 2))
baseline=${samples[$half]}
peak=$baseline
for value in "${samples[@]:$half}"; do
    [ "$value" -gt "$peak" ] && peak=$value
done
growth=$((peak - baseline))
first=${samples[0]}
last=${samples[$((count - 1))]}
echo "soak: VmRSS KiB per round: ${samples[*]}"
echo "soak: ${seconds}s, $round storm rounds, $storm_frames frames presented ($(frames) at exit)"
echo "soak: VmRSS first ${first} KiB, at half-way ${baseline} KiB, peak after it ${peak} KiB, last ${last} KiB; growth ${growth} KiB (bound ${growth_bound} KiB)"

[ "$code" -eq 0 ] || fail "exit code $code after closing the window"
[ "$storm_frames" -ge "$min_frames" ] || fail "only $storm_frames frames presented, fewer than $min_frames"
[ "$growth" -le "$growth_bound" ] || fail "resident memory grew by $growth KiB in the second half, more than $growth_bound KiB"
if grep -E "GL error|D3D11 WARNING: Live|FAILED|Unexpected error|LeakSanitizer|runtime error" "$work/output" >/dev/null; then
    fail "the demo reported a fault"
fi
echo "soak: no GL error, no live objects, exit code 0"
