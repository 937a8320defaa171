# Sourced by every script that runs the Windows builds under Wine: the packages, a Wine
# prefix with the Japanese font mapped, and an Xvfb display. Defines functions only.

# shellcheck source=../../scripts/packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/packages.sh"

vt_need_wine() {
  vt_need_packages wine wine64 xvfb x11-apps imagemagick fonts-ipafont-gothic e2fsprogs \
    binutils-mingw-w64-x86-64 x11-utils xdotool locales || return 1
  VT_WINE=$(command -v wine-stable || command -v wine)
  VT_WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# Wine reads its ANSI code page from the locale: a Japanese one gives code page 932,
# the one the host's files are written in.
vt_japanese_locale() {
  vt_need_locale ja_JP || return 1
  VT_WINE_LANG=ja_JP.UTF-8
}

# vt_wineboot [ARGS]: boots the prefix in WINEPREFIX. A first boot now and then fails
# on a loaded machine; it is tried once more on a fresh server, and a second failure
# shows what Wine said.
vt_wineboot() {
  local log="$WINEPREFIX.wineboot.log" try
  for try in 1 2; do
    timeout 120 "$VT_WINE" wineboot "$@" >"$log" 2>&1 </dev/null && { rm -f "$log"; return 0; }
    "$VT_WINESERVER" -k >/dev/null 2>&1 </dev/null || true
    "$VT_WINESERVER" -p >/dev/null 2>&1 </dev/null || true
  done
  tail -n 20 "$log" >&2
  return 1
}

# vt_wine_prefix DIR: creates (once) a prefix in DIR and exports WINEPREFIX. Its
# wineserver stays until vt_wine_stop: whoever calls this must call that on exit.
vt_wine_prefix() {
  export WINEPREFIX=$1
  mkdir -p "$WINEPREFIX" || return 1
  "$VT_WINESERVER" -p >/dev/null 2>&1 </dev/null || true
  # Wine's service processes (services, winedevice, plugplay) are started by the first
  # program and inherit its output: started here, detached, they hold no pipe that a
  # caller (ctest) waits on for as long as the persistent server lives.
  if [ -f "$WINEPREFIX/.vt-ready" ]; then
    vt_wineboot || { echo "wineboot could not start the prefix $WINEPREFIX" >&2; return 1; }
    return 0
  fi
  vt_wineboot -i || { echo "wineboot could not make the prefix $WINEPREFIX" >&2; return 1; }
  # Debian's Wine does not find its own fonts.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" f
  mkdir -p "$fonts"
  for f in /usr/share/wine/fonts/*.ttf; do ln -sf "$f" "$fonts/"; done
  local reg=(env LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout 60 "$VT_WINE" reg add)
  "${reg[@]}" 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ ゴシック' /t REG_SZ /d IPAGothic /f || return 1
  "${reg[@]}" 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Gothic' /t REG_SZ /d IPAGothic /f || return 1
  # Under code page 932 Wine takes MS UI Gothic for captions and menus.
  "${reg[@]}" 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /t REG_SZ /d IPAPGothic /f || return 1
  local link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  "${reg[@]}" "$link" /v Tahoma /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f || return 1
  "${reg[@]}" "$link" /v 'Tahoma Bold' /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f || return 1
  # Wine draws its own frames: a bare Xvfb has no window manager to draw captions,
  # and unmanaged windows also close without a 2 s wait.
  "${reg[@]}" 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f || return 1
  touch "$WINEPREFIX/.vt-ready"
}

# vt_wine_test_prefix: the prefix the cross-built test programs run in (build/wineprefix
# unless WINEPREFIX is set), made on first use, which takes 5-9 s, with the Japanese
# locale exported. Its wineserver stays: the caller ends it with vt_wine_stop.
vt_wine_test_prefix() {
  # Wine maps Windows file names to Linux ones through the locale's encoding, and takes
  # its ANSI code page from it: a Japanese UTF-8 locale gives the users' code page 932
  # and lets the tests make folders with Japanese names. CI may start with no locale.
  vt_need_wine && vt_japanese_locale || return 1
  export LANG=$VT_WINE_LANG LC_ALL=$VT_WINE_LANG
  local root
  root=${VT_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
  vt_wine_prefix "${WINEPREFIX:-$root/build/wineprefix}" ||
    { echo "the Wine prefix $WINEPREFIX could not be made" >&2; return 1; }
}

# Ends every Wine process of the prefix in use (its wineserver and all its clients:
# services, winedevice, plugplay, rpcss and the programs). For exit traps.
vt_wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && [ -n "${VT_WINESERVER:-}" ] || return 0
  timeout 20 "$VT_WINESERVER" -k >/dev/null 2>&1 </dev/null
  return 0
}

# vt_wine_none_left DIR: true when no process runs in the Wine prefix DIR any more
# (within 10 s); otherwise lists them and fails.
vt_wine_none_left() {
  local i p left
  for ((i = 0; i < 20; i++)); do
    left=$(for p in /proc/[0-9]*; do
      { tr '\0' '\n' <"$p/environ" | grep -qxF "WINEPREFIX=$1" &&
        echo "  ${p#/proc/} $(tr '\0' ' ' <"$p/cmdline")"; } 2>/dev/null
    done)
    [ -z "$left" ] && return 0
    sleep 0.5
  done
  echo "Wine processes left running in $1:"
  echo "$left"
  return 1
}

# vt_start_xvfb WIDTHxHEIGHT: starts Xvfb on a free display; sets DISPLAY and VT_XVFB_PID.
# -noreset: when its last client leaves, between two programs, the server keeps its
# state instead of starting afresh, so the pointer stays where it was put.
vt_start_xvfb() {
  local size=${1:-1280x1024} fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fd_file" >/dev/null 2>&1 &
  VT_XVFB_PID=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$fd_file" ] && break
    kill -0 "$VT_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$fd_file" ]; then
    rm -f "$fd_file"
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(tr -dc 0-9 <"$fd_file")"
  rm -f "$fd_file"
}

vt_stop_xvfb() {
  [ -n "${VT_XVFB_PID:-}" ] && kill "$VT_XVFB_PID" 2>/dev/null && wait "$VT_XVFB_PID" 2>/dev/null
  VT_XVFB_PID=
}

# Windows path of a Linux path, through drive Z:.
vt_winpath() { printf 'Z:%s' "${1//\//\\}"; }

# True when the exe is 32-bit and this Wine cannot run 32-bit programs.
vt_cannot_run() {
  local exe=$1
  if x86_64-w64-mingw32-objdump -f "$exe" 2>/dev/null | grep -q 'pei-i386'; then
    [ -d /usr/lib/wine/i386-windows ] || [ -d /usr/lib/i386-linux-gnu/wine/i386-windows ] || return 0
  fi
  return 1
}
