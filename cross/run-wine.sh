#!/usr/bin/env bash
# Runs a Windows program of the cross-build under Wine, on a virtual display of its own.
#   cross/run-wine.sh <cross-build-dir> <program.exe> [arguments...]
# Wine keeps its prefix under the build tree (made on first use, which takes about half a
# minute); only that prefix's server is stopped afterwards. The program's exit code is returned.
set -euo pipefail

build_dir=$(realpath -m "${1:?usage: $0 <cross-build-dir> <program.exe> [arguments...]}")
program=${2:?usage: $0 <cross-build-dir> <program.exe> [arguments...]}
shift 2

export WINEPREFIX=$build_dir/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winedbg.exe=d"
export WINEARCH=win64

run_in_display() {
  # xvfb-run picks a free display and ends the server with the command.
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the Wine prefix $WINEPREFIX (first use only)" >&2
  mkdir -p "$WINEPREFIX"
  run_in_display bash -c 'wineboot --init >/dev/null 2>&1; wineserver --wait'
fi

status=0
run_in_display bash -c 'wine "$@"; status=$?; wineserver -k 2>/dev/null; exit $status' wine-run "$program" "$@" || status=$?
exit $status
