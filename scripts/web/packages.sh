# Sourced by the web scripts: install_missing PACKAGE... installs the Debian
# packages named (none: nothing to do) when run as root, and otherwise
# prints the command and stops.
install_missing() {
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
  else
    echo "missing: sudo apt-get install $*" >&2
    exit 1
  fi
}
