# Sourced: a Wine prefix for running the cross-built test programs (build/wineprefix
# unless WINEPREFIX is set). The first use creates it, which takes 5-9 s. Its
# wineserver stays: the caller ends it with vt_wine_stop. Returns non-zero on failure.
: "${VT_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
# shellcheck source=../tests/e2e/wine-env.sh
source "$VT_ROOT/tests/e2e/wine-env.sh"
# Wine maps Windows file names to Linux ones through the locale's encoding, and takes
# its ANSI code page from it: a Japanese UTF-8 locale gives the users' code page 932
# and lets the tests make folders with Japanese names. CI may start with no locale.
vt_need_wine && vt_japanese_locale || return 1
export LANG=$VT_WINE_LANG LC_ALL=$VT_WINE_LANG
vt_wine_prefix "${WINEPREFIX:-$VT_ROOT/build/wineprefix}" ||
  { echo "the Wine prefix $WINEPREFIX could not be made" >&2; return 1; }
