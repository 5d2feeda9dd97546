#!/usr/bin/env bash
# Compares the message logs of the two builds, step by step, after normalising:
#   cross/msglog/compare.sh <native log> <windows log>
# Prints one line per step, "same" or "differs", then the differences of each step that
# differs (native lines marked <, Wine's >). The kinds that belong to the X window manager
# and the input method here, and the system menu's loop, are left out of both logs (see
# docs/CROSSCHECK.md); so is the settling of the window's first placement, which the window
# manager decides. Ends 0 whatever differs: the differences are the report.
set -euo pipefail
native=$1
windows=$2

normalise() {
  tr -d '\r' <"$1" | sed 's/[[:space:]]*$//' | awk '
    /^WM_ENTERMENULOOP/ { in_menu = 1; next }
    /^WM_EXITMENULOOP/ { in_menu = 0; next }
    in_menu || /^WM_MENUCHAR/ { next }
    /^-- loop$/ { settling = 1; print; next }
    /^-- / { settling = 0 }
    settling { next }
    /^(WM_NCHITTEST|WM_GETICON|WM_NCPAINT|WM_MOUSEACTIVATE|WM_IME_SETCONTEXT|WM_IME_NOTIFY)( |$)/ { next }
    # WM_CANCELMODE, WM_IME_REQUEST, WM_QUERYNEWPALETTE: Wine'"'"'s own, see docs/CROSSCHECK.md.
    /^0x(001F|0285|030F)$/ { next }
    { print }'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
normalise "$native" >"$work/native"
normalise "$windows" >"$work/windows"

# split <log> <folder>: one file per step, named by its order and the step's name.
split_steps() {
  mkdir -p "$2"
  awk -v dir="$2" '
    BEGIN { n = 0; file = sprintf("%s/%02d-creation", dir, n) }
    /^-- / { n++; name = substr($0, 4); gsub(/[^A-Za-z0-9-]/, "_", name); file = sprintf("%s/%02d-%s", dir, n, name); printf "" > file; next }
    { print > file }' "$1"
}
split_steps "$work/native" "$work/native-steps"
split_steps "$work/windows" "$work/windows-steps"

differing=0
for step in "$work"/native-steps/*; do
  name=$(basename "$step")
  if diff -q "$step" "$work/windows-steps/$name" >/dev/null 2>&1; then
    echo "same     ${name#*-}"
  else
    echo "differs  ${name#*-}"
    differing=$((differing + 1))
  fi
done
for step in "$work"/native-steps/*; do
  name=$(basename "$step")
  diff -q "$step" "$work/windows-steps/$name" >/dev/null 2>&1 && continue
  echo
  echo "== ${name#*-}"
  diff "$step" "$work/windows-steps/$name" 2>/dev/null | grep '^[<>]' || true
done
echo
echo "msglog: $differing step(s) differ"
