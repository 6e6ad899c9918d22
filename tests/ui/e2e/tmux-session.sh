# Sourced by the terminal end-to-end scripts: the real quarnel in a tmux
# session named e2e on the socket $socket, with its files under $work.
# `case`, when set, names the case in a failure.

cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

screen() { tmux -L "$socket" capture-pane -t e2e -p; }
fail() { echo "FAIL${case:+ ($case)}: $*"; echo "--- screen:"; screen || true; exit 1; }
wait_for() {
  for _ in $(seq 100); do screen | grep -qF -- "$1" && return 0; sleep 0.2; done
  fail "never saw: $1"
}
# new_e2e COLUMNS LINES COMMAND: a fresh session e2e in place of the last.
# A second session keeps the server up meanwhile: with the last session gone
# the server exits, and a new-session sent in that moment fails with "server
# exited unexpectedly".
new_e2e() {
  # has-session only asks whether the keeper is already there (its message
  # to stderr is that answer); making it is a step that must succeed.
  if ! tmux -L "$socket" has-session -t keep 2>/dev/null; then
    tmux -L "$socket" new-session -d -s keep || fail "tmux cannot make its keeper session"
  fi
  if tmux -L "$socket" has-session -t e2e 2>/dev/null; then tmux -L "$socket" kill-session -t e2e; fi
  tmux -L "$socket" new-session -d -s e2e -x "$1" -y "$2" "$3"
}
keys() { tmux -L "$socket" send-keys -t e2e "$@"; sleep 0.3; }
# quarnel has ended: the session wrote its exit code to $work/exit.
wait_exit() {
  for _ in $(seq 50); do [ -f "$work/exit" ] && return 0; sleep 0.2; done
  fail "the dialog did not end"
}

# write_env DEMO LOCALE: $work/env, sourced in the session before quarnel
# starts, points it at the demo's registry file, shared folders and a private
# runtime folder ($work/run, made here).
write_env() {
  mkdir -p -m 700 "$work/run"
  cat > "$work/env" <<ENV
export QUARNEL_REGISTRY='$1/registry.reg'
export QUARNEL_COMMON_DOCUMENTS='$1/shared/documents'
export QUARNEL_COMMON_APPDATA='$1/shared/appdata'
export XDG_RUNTIME_DIR='$work/run'
export LANG=$2 LC_ALL=$2 TERM=xterm-256color
ENV
}
