# Sourced by tests/e2e/run.sh and scripts/run-windows.sh: the packages, a Wine prefix
# with the Japanese font mapped, and an Xvfb display. Defines functions only.

# Installs what is missing (as root: apt-get update once, then install).
vt_need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}" >&2
}

vt_need_wine() {
  vt_need_packages wine wine64 xvfb x11-apps imagemagick fonts-ipafont-gothic \
    binutils-mingw-w64-x86-64 x11-utils locales
  VT_WINE=$(command -v wine-stable || command -v wine)
  VT_WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# Wine reads its ANSI code page from the locale: a Japanese one gives code page 932,
# the one the host's files are written in. Falls back to C.UTF-8 when it cannot be made.
vt_japanese_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 >/dev/null 2>&1 || true
  fi
  if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    VT_WINE_LANG=ja_JP.UTF-8
  else
    VT_WINE_LANG=C.UTF-8
  fi
}

# vt_wine_prefix DIR: creates (once) a prefix in DIR and exports WINEPREFIX.
vt_wine_prefix() {
  export WINEPREFIX=$1
  mkdir -p "$WINEPREFIX"
  # Wine's service processes inherit the first program's output; started detached
  # first, they keep no captured pipe open.
  "$VT_WINESERVER" -p >/dev/null 2>&1 </dev/null || true
  [ -f "$WINEPREFIX/.vt-ready" ] && return 0
  timeout 120 "$VT_WINE" wineboot -i >/dev/null 2>&1 </dev/null
  # Debian's Wine does not find its own fonts.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" f
  mkdir -p "$fonts"
  for f in /usr/share/wine/fonts/*.ttf; do ln -sf "$f" "$fonts/"; done
  local reg=(env LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout 60 "$VT_WINE" reg add)
  "${reg[@]}" 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ ゴシック' /t REG_SZ /d IPAGothic /f
  "${reg[@]}" 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Gothic' /t REG_SZ /d IPAGothic /f
  # Under code page 932 Wine takes MS UI Gothic for captions and menus.
  "${reg[@]}" 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /t REG_SZ /d IPAPGothic /f
  local link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  "${reg[@]}" "$link" /v Tahoma /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f
  "${reg[@]}" "$link" /v 'Tahoma Bold' /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f
  # Wine draws its own frames: a bare Xvfb has no window manager to draw captions,
  # and unmanaged windows also close without a 2 s wait.
  "${reg[@]}" 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
  touch "$WINEPREFIX/.vt-ready"
}

# vt_start_xvfb WIDTHxHEIGHT: starts Xvfb on a free display; sets DISPLAY and VT_XVFB_PID.
vt_start_xvfb() {
  local size=${1:-1280x1024} fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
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
