#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run need, when missing.
# Usage: scripts/deps.sh [native|windows|all]   (default: all)
set -euo pipefail

native=(g++ clang cmake ninja-build googletest libgtest-dev libgmock-dev libbenchmark-dev
  libclang-rt-14-dev clang-format python3 locales)
windows=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 xvfb xdotool x11-apps x11-utils imagemagick fonts-ipafont-gothic xauth)

case "${1:-all}" in
  native) want=("${native[@]}") ;;
  windows) want=("${windows[@]}") ;;
  *) want=("${native[@]}" "${windows[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

# 32-bit Wine, so the x86 build runs too (about a minute to install).
if [ "${1:-all}" != native ] && ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q wine32:i386 ||
    echo "32-bit Wine could not be installed: the x86 runs will be skipped"
fi

# A comma-decimal locale, so the number-text tests can show they ignore the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || true
fi
