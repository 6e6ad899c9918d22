#!/usr/bin/env bash
# shellcheck disable=SC2034 # case and socket are read by tmux-session.sh
# End to end: the run never waits for a key, and the rebuild tool runs
# detached from us. The stand-in tool writes to standard output and error,
# reads standard input and leaves a sleeping child behind. Install is clicked
# with the mouse (press and release, then a press alone): the summary comes
# without another key, and the tool's lines never reach the dialog's screen.
# Then `--unattended | cat` with input piped in returns while the tool's
# child still sleeps, its report without the tool's lines, and the tool read
# nothing. Usage: terminal-detached-tool.sh QUARNEL SCRIPTS_DIR
set -euo pipefail
quarnel=$1
scripts=$2
work=$(mktemp -d)
socket=quarnel-e2e-tool-$$
. "$(dirname "$0")/tmux-session.sh"
# The sleepers the tool leaves behind are this test's own; they go with it.
stop_sleepers() {
  local f pid
  for f in "$work"/demo/targets/*/sleeper.pids; do
    [ -f "$f" ] || continue
    # A sleeper that has ended already is what the clean-up wants.
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$f"
  done
  return 0
}
trap 'stop_sleepers; cleanup' EXIT

"$scripts/make-demo-package" "$work/demo" "$quarnel"
demo=$work/demo
write_env "$demo" C.UTF-8
for target in "$demo"/targets/*; do
  cat > "$target/Kelvost.exe" <<'TOOL'
#!/bin/bash
here=$(dirname "$0")
echo "TOOL-OUTPUT-LINE"
echo "TOOL-ERROR-LINE" >&2
# Reading nothing (end of input or the time-out) is what the test expects.
IFS= read -r -t 3 line || true
printf '%s' "$line" >> "$here/tool-read.txt"
sleep 60 &
echo $! >> "$here/sleeper.pids"
echo "Kelvost $*" >> "$here/Kelvost.log"
TOOL
  chmod +x "$target/Kelvost.exe"
done
t2=$demo/targets/Tavorin-Editor-2
t3=$demo/targets/Tavorin-Editor-3

# click TEXT RELEASE: a left-button press (and, when RELEASE is 1, its
# release) on the first cell of TEXT, as xterm's SGR mouse mode reports it.
click() {
  local line row text before col
  line=$(screen | grep -nF -- "$1" | head -1) || fail "no $1 to click"
  row=${line%%:*}
  text=${line#*:}
  before=${text%%"$1"*}
  col=$(( $(printf %s "$before" | wc -m) + 1 ))
  tmux -L "$socket" send-keys -t e2e -l $'\e[<0;'"$col;$row"'M'
  if [ "$2" = 1 ]; then tmux -L "$socket" send-keys -t e2e -l $'\e[<0;'"$col;$row"'m'; fi
}

for release in 1 0; do
  case="click with release=$release"
  rm -f "$work/exit" "$t2/Kelvost.log" "$t3/Kelvost.log"
  new_e2e 120 40 "bash -c '. $work/env; cd $demo/package; ./quarnel; echo \$? > $work/exit; sleep 30'"
  wait_for "[ Install ]"
  wait_for "Tavorin Editor 3"
  click "[ Install ]" "$release"
  wait_for "The installation ended normally."
  if [ ! -f "$t2/Kelvost.log" ] || [ ! -f "$t3/Kelvost.log" ]; then fail "the rebuild tool did not run for both copies"; fi
  screen | grep -q "TOOL-" && fail "the rebuild tool wrote onto the dialog"
  keys Enter                # the summary's OK
  keys Escape               # Close after the run
  wait_exit
  [ "$(cat "$work/exit")" -eq 0 ] || fail "exit code $(cat "$work/exit"), expected 0"
done
if [ -s "$t2/tool-read.txt" ] || [ -s "$t3/tool-read.txt" ]; then fail "the tool read input in the dialog"; fi
stop_sleepers
rm -f "$t2/sleeper.pids" "$t3/sleeper.pids"

# --unattended into a pipe: it returns when quarnel does, not when the tool's
# child ends; what it prints holds no line of the tool.
case="--unattended | cat"
(
  . "$work/env"
  cd "$demo/package"
  set +e
  printf 'typed-into-quarnel\n' | timeout 50 ./quarnel --unattended 2>"$work/unattended.err" | cat >"$work/unattended.out"
  echo "${PIPESTATUS[1]}" >"$work/unattended.rc"
)
[ "$(cat "$work/unattended.rc")" -eq 0 ] || fail "--unattended ended with $(cat "$work/unattended.rc"): $(cat "$work/unattended.err")"
for pidfile in "$t2/sleeper.pids" "$t3/sleeper.pids"; do
  [ -f "$pidfile" ] || fail "the tool left no child behind ($pidfile)"
  kill -0 "$(cat "$pidfile")" 2>/dev/null || fail "the pipe waited until the tool's child had ended"
done
grep -q "TOOL-" "$work/unattended.out" "$work/unattended.err" && fail "the tool's lines reached --unattended's output"
grep -q "Tavorin Editor 3" "$work/unattended.out" || fail "no report line: $(cat "$work/unattended.out")"
if [ -s "$t2/tool-read.txt" ] || [ -s "$t3/tool-read.txt" ]; then fail "the tool read what was piped into --unattended"; fi
echo "PASS"
