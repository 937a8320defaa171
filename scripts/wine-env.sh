# Sourced: a Wine prefix for running the cross-built programs.
# WINEPREFIX defaults to build/wineprefix; the first use creates it (5-9 s).
: "${VT_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEPREFIX="${WINEPREFIX:-$VT_ROOT/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
# Wine's service processes inherit the first program's output; a server started
# first with its output discarded keeps captured output from hanging.
wineserver -p >/dev/null 2>&1 </dev/null || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine-stable wineboot -i >/dev/null 2>&1 </dev/null || true
  wineserver -w || true
  wineserver -p >/dev/null 2>&1 </dev/null || true
fi
