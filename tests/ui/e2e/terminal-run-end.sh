#!/usr/bin/env bash
# shellcheck disable=SC2034 # case and socket are read by tmux-session.sh
# End to end in a real terminal: how the dialog ends after a run. A run in
# which a copy failed, or only a rebuild tool failed, is closed at once with
# Close (no abort question) and ends with 3 or 4, the log's `end` saying
# "failed"; a run cancelled with Close during it ends with -1 (255) and
# "cancelled". Usage: terminal-run-end.sh QUARNEL SCRIPTS_DIR
set -euo pipefail
quarnel=$1
scripts=$2
work=$(mktemp -d)
socket=quarnel-e2e-end-$$
. "$(dirname "$0")/tmux-session.sh"


"$scripts/make-demo-package" "$work/demo" "$quarnel"
demo=$work/demo
write_env "$demo" C.UTF-8
t2=$demo/targets/Tavorin-Editor-2
t3=$demo/targets/Tavorin-Editor-3
echo "export QUARNEL_LOG=$work/run.log" >>"$work/env"

# The screen without the dialog's frames and blanks, so a wrapped text reads as one.
flat() { screen | sed -E 's/^[ │x]+//; s/[ │x]+$//' | tr -d ' \n'; }
# start: the dialog in a fresh session, its exit code into $work/exit.
start() {
  rm -f "$work/exit" "$work/run.log"
  new_e2e 120 40 "bash -c '. $work/env; cd $demo/package; ./quarnel; echo \$? > $work/exit; sleep 30'"
  wait_for "[ Install ]"
  wait_for "Tavorin Editor 3"
}
# ends CODE RESULT: the dialog ended with CODE and the log's end says RESULT.
ends() {
  wait_exit
  [ "$(cat "$work/exit")" -eq "$1" ] || fail "exit code $(cat "$work/exit"), expected $1"
  grep '"event":"end"' "$work/run.log" | grep -q "\"result\":\"$2\"" \
    || fail "the log's end: $(grep '"event":"end"' "$work/run.log")"
}

case="a copy failed"
touch "$t2/Protocol/ZORVA"   # a file where the package has a folder
start
keys Tab Tab Enter          # the link, then Install
wait_for "The error occurred while installing"
wait_for "The run log is $work/run.log."   # the summary names the log
keys Enter                  # the summary's OK
# The failed row (the first, current) tells why below the list.
wait_for "Why: "
flat | grep -qF "Why:" && flat | grep -qF "$t2/Protocol/ZORVA" || fail "the row's reason does not name the file"
keys Escape                 # Close: ends at once
ends 3 failed
rm "$t2/Protocol/ZORVA"

case="only a rebuild tool failed"
printf '#!/bin/sh\nexit 1\n' >"$t3/Kelvost.exe"
start
keys Tab Tab Enter
wait_for "The error occurred while installing"
keys Enter
keys Tab Tab Tab Enter      # the link, Install, Close
ends 4 failed

case="cancelled during the run"
cat >"$t2/Kelvost.exe" <<'TOOL'
#!/bin/sh
sleep 2
TOOL
start
keys Tab Tab Enter
wait_for "Now updating drivers' information"
keys Escape                 # Cancel during the first copy's rebuild tool
wait_for "The installation was aborted"
keys Enter
keys Escape                 # Close: the user has cancelled already
ends 255 cancelled
# In Japanese the reason has its Japanese label (the cause itself is the
# log's text).
if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  case="a copy failed, in Japanese"
  rm -rf "$t2/Protocol/ZORVA"  # installed by the runs above
  touch "$t2/Protocol/ZORVA"
  rm -f "$work/exit" "$work/run.log"
  new_e2e 120 40 "bash -c '. $work/env; export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8; cd $demo/package; ./quarnel; echo \$? > $work/exit; sleep 30'"
  wait_for "インストール ]"
  keys Tab Tab Enter
  wait_for "インストール途中にエラーが発生しました。"
  flat | grep -qF "実行ログ:" || fail "the Japanese summary does not name the log"
  keys Enter
  wait_for "原因:"
  keys Escape
  ends 3 failed
  rm "$t2/Protocol/ZORVA"
fi
echo "PASS"
