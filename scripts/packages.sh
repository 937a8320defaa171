# Sourced: installing Debian packages, as root or through sudo. Defines functions only.

# vt_as_root CMD [ARGS...]: runs the command as root, through sudo when not root.
vt_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

vt_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# vt_need_packages PKG...: installs the missing ones (apt-get update once, then install).
# Fails when the install fails.
vt_need_packages() {
  local missing=() p
  for p in "$@"; do
    vt_installed "$p" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}" >&2
  vt_as_root apt-get update -q >&2 &&
    vt_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >&2
}

# vt_need_locale NAME: makes the UTF-8 locale NAME (e.g. ja_JP) when it is missing.
vt_need_locale() {
  locale -a 2>/dev/null | grep -qi "^$1\.utf-\?8\$" && return 0
  vt_as_root localedef -i "$1" -f UTF-8 "$1.UTF-8" >/dev/null 2>&1 &&
    locale -a 2>/dev/null | grep -qi "^$1\.utf-\?8\$" ||
    { echo "the locale $1.UTF-8 could not be made" >&2; return 1; }
}
