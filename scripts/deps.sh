#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the run and the release need, when
# missing. Fails when anything cannot be installed.
# Usage: scripts/deps.sh [native|windows|all]   (default: all)
set -euo pipefail
# shellcheck source=packages.sh
. "$(dirname "$0")/packages.sh"

native=(g++ clang cmake ninja-build googletest libgtest-dev libgmock-dev libbenchmark-dev
  libclang-rt-14-dev clang-format python3 python3-mpmath python3-pytest mono-mcs mono-runtime locales)
windows=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 xvfb xdotool x11-apps x11-utils imagemagick fonts-ipafont-gothic xauth pandoc)

case "${1:-all}" in
  native) want=("${native[@]}") ;;
  windows) want=("${windows[@]}") ;;
  *) want=("${native[@]}" "${windows[@]}") ;;
esac
vt_need_packages "${want[@]}"

# 32-bit Wine, so the x86 build runs too (about a minute to install).
if [ "${1:-all}" != native ] && ! vt_installed wine32:i386; then
  dpkg --print-foreign-architectures | grep -qx i386 || vt_as_root dpkg --add-architecture i386
  vt_need_packages wine32:i386
fi

# A comma-decimal locale, so the number-text tests can show they ignore the locale.
[ "${1:-all}" = windows ] || vt_need_locale de_DE
