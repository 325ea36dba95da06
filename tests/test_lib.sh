# shellcheck shell=bash
# Shell helpers the tool tests share: sourced, not run.

# Polls "$@" every 20 ms until it succeeds (status 0) or $1 seconds have passed (status 1).
wait_for_state() {
  local seconds=$1 start=$SECONDS
  shift
  until "$@"; do
    [ $((SECONDS - start)) -lt "$seconds" ] || return 1
    sleep 0.02
  done
}
