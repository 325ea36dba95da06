# shellcheck shell=bash
# Shared by the project's scripts (sourced, not run): installing Debian packages, and a
# private X server.

# Installs the Debian packages given that are not installed yet, through sudo when not root.
install_packages() {
  local package missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Starts Xvfb with one screen of the given size (e.g. 1280x720x24) on the first free display
# from :400, waits until it takes connections, and exports DISPLAY. Sets xvfb_pid; the caller
# kills it when done. Its log goes to the file $2 (default /dev/null).
start_private_xvfb() {
  local screen=$1 log=${2:-/dev/null} n _
  for n in $(seq 400 499); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      if [ -e "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  echo "could not start Xvfb on :400..:499" >&2
  return 1
}
