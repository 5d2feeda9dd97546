#!/usr/bin/env bash
# Drives the message logger with real X input, the same for both builds, on the display of
# DISPLAY (with a window manager running):
#   cross/msglog/drive.sh <log file> <command...>
# Keys with Alt and F10, typed characters, the wheel both ways, a second button, a double
# click, a drag with capture out of the window, leaving the window, focus away to another
# program and back, minimise, restore, maximise, restore, a move and a resize from outside,
# and a close from the window manager. The program appends its lines to the log itself.
set -euo pipefail
log=$1
shift

title="Velmora message log"
: >"$log"
"$@" &
program=$!
window=""
for _ in $(seq 300); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "drive: the logger's window did not appear" >&2; kill "$program" 2>/dev/null; exit 1; }

# Each step is marked in the log, between the program's own lines.
step() { sleep 0.4; echo "-- $*" >>"$log"; }

# Settle: placement and first paint, with the pointer away from the window.
xdotool mousemove 1000 900
sleep 1
xdotool windowmove --sync "$window" 100 100
sleep 0.5
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5

read -r x y width height < <(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
cx=$((x + width / 2))
cy=$((y + height / 2))

step enter; xdotool mousemove "$cx" "$cy"
step typing; xdotool key a; xdotool key shift+b
step alt; xdotool keydown Alt_L; sleep 0.1; xdotool keyup Alt_L
step alt-key; xdotool keydown Alt_L; xdotool key x; xdotool keyup Alt_L
step f10; xdotool key F10
step return; xdotool key Return
step wheel; xdotool click 4; xdotool click 5; xdotool click 6; xdotool click 7
step right-click; xdotool click 3
step double-click; xdotool click --repeat 2 --delay 80 1
step drag; xdotool mousedown 1; xdotool mousemove $((cx + 20)) $((cy + 20)); xdotool mousemove $((x + width + 60)) $((cy + 30)); xdotool mouseup 1
step leave; xdotool mousemove "$cx" "$cy"; sleep 0.2; xdotool mousemove 1000 900
step focus-away; xmessage -name velmora-other -geometry +700+600 other & other=$!
sleep 1
step focus-back; xdotool windowactivate --sync "$window" 2>/dev/null || wmctrl -i -a "$window"
kill "$other" 2>/dev/null || true
step minimise; xdotool windowminimize --sync "$window"
step restore; sleep 0.5; wmctrl -i -a "$window"
step maximise; sleep 0.5; wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
step unmaximise; sleep 0.5; wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
step move; sleep 0.5; xdotool windowmove --sync "$window" 180 160
step resize; sleep 0.5; xdotool windowsize --sync "$window" 500 380
step close; sleep 0.5; wmctrl -i -c "$window"
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
    echo "drive: the logger did not end after the close" >&2
    kill "$program"
    exit 1
fi
wait "$program"
