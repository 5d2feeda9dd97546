#!/usr/bin/env bash
# Runs every libFuzzer target of a build folder (build-dir/bin/fuzz_*) for a bounded time,
# starting from its committed seed corpus fuzz/<area>/corpus when there is one (fuzz_<area>).
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_WORKERS  parallel fuzzing processes per target (default 1; libFuzzer's fork mode, each
#                 process with compile servers of its own)
#   FUZZ_SEED     libFuzzer's random seed (default 0: a new one each run); a fixed seed makes a
#                 short run repeat the same inputs, as CI wants
# New inputs go to a scratch corpus, so the committed seeds stay as they are; crashes are kept
# as build-dir/<target>-crash-* and make the script fail.
set -euo pipefail
build_dir=${1:-build-fuzz}
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
workers=${FUZZ_WORKERS:-1}
seed=${FUZZ_SEED:-0}

status=0
found=0
for fuzzer in "$build_dir"/bin/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    found=1
    name=$(basename "$fuzzer")
    seeds="fuzz/${name#fuzz_}/corpus"
    scratch=$(mktemp -d)
    corpora=("$scratch")
    [ -d "$seeds" ] && corpora+=("$seeds")
    options=(-max_total_time="$seconds" -seed="$seed" -print_final_stats=1 -artifact_prefix="$build_dir/$name-")
    skipped_codes=""
    if [ "$name" = fuzz_assimp ]; then
        # Debian's Assimp loops for ever inside some of its readers on damaged files, and
        # grows past the fuzzer's memory limit on others (docs/FAILURES.md): each unit runs in
        # a fork, and one that hangs or runs out of memory is counted and skipped, though the
        # run may still end with libFuzzer's time-out (70) or out-of-memory (71) code; a crash
        # still fails the run.
        options+=(-timeout=10 -fork="$workers" -ignore_timeouts=1 -ignore_ooms=1 -timeout_exitcode=70)
        skipped_codes="70 71"
    else
        # A unit that takes a minute is a hang: the slowest real input takes well under a
        # second, and the compile server gives up on a compile after 20 s.
        options+=(-timeout=60)
        [ "$workers" -gt 1 ] && options+=(-fork="$workers")
    fi
    echo "== $name: ${seconds}s, $workers worker(s), seeds ${seeds}"
    code=0
    "$fuzzer" "${options[@]}" "${corpora[@]}" || code=$?
    [ "$code" -eq 0 ] || [[ " $skipped_codes " == *" $code "* ]] || status=1
    rm -rf "$scratch"
done
[ "$found" -eq 1 ] || echo "run-fuzzers: no fuzz_* programs in $build_dir/bin" >&2
exit $status
