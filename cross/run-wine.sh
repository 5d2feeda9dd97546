#!/usr/bin/env bash
# Runs a Windows program of the cross-build under Wine, on a virtual display of its own.
#   cross/run-wine.sh <cross-build-dir> <program.exe> [arguments...]
# Wine keeps its prefix under the build tree (made on first use); only that prefix's server
# is stopped afterwards, also when the run is interrupted. The program's exit code is returned.
set -euo pipefail

usage="usage: $0 <cross-build-dir> <program.exe> [arguments...]"
build_dir=$(realpath -m "${1:?$usage}")
[ -n "${2:-}" ] || { echo "$usage" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)

# xvfb-run picks a free display and ends the server with the command.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
  source "$1/wine-env.sh"
  wine_use_prefix "$2"
  shift 2
  wine_prepare_prefix
  trap "wineserver -k 2>/dev/null || true" EXIT
  trap "exit 130" INT TERM
  wine "$@"
' run-wine "$here" "$build_dir" "${@:2}"
