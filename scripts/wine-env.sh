# Sourced: a Wine prefix for running the cross-built test programs (build/wineprefix
# unless WINEPREFIX is set). The first use creates it, which takes 5-9 s.
: "${VT_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
# shellcheck source=../tests/e2e/wine-env.sh
source "$VT_ROOT/tests/e2e/wine-env.sh"
vt_need_wine
vt_wine_prefix "${WINEPREFIX:-$VT_ROOT/build/wineprefix}"
