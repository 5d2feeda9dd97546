# Sourced by the Wine runner and the cross-check: Wine's settings for the build tree's prefix.
#   wine_use_prefix <cross-build-dir>   exports the prefix and the settings
#   wine_prepare_prefix                 makes the prefix on first use (needs a display)

wine_use_prefix() {
  export WINEPREFIX=$1/wine-prefix
  export WINEARCH=win64
  # Without these Wine offers to install components or stops in its debugger.
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winedbg.exe=d"
}

wine_prepare_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the Wine prefix $WINEPREFIX (first use only, about half a minute)" >&2
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
}
