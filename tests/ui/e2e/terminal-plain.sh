#!/usr/bin/env bash
# shellcheck disable=SC2034 # case and socket are read by tmux-session.sh
# End to end in a real terminal: terminals that cannot show the dialog, and
# the plain ways through one that can. TERM=dumb (no cursor addressing), an
# unknown type and no TERM end with 1 and one line on standard error before
# anything is drawn; the keys stand at the dialog's foot, in both
# languages; NO_COLOR draws without colour; Escape in the abort
# question answers No. Usage: terminal-plain.sh QUARNEL SCRIPTS_DIR
set -euo pipefail
quarnel=$1
scripts=$2
work=$(mktemp -d)
socket=quarnel-e2e-plain-$$
. "$(dirname "$0")/tmux-session.sh"

"$scripts/make-demo-package" "$work/demo" "$quarnel"
demo=$work/demo
write_env "$demo" C.UTF-8

# A terminal that cannot show the dialog: the pane shows only what quarnel
# wrote to standard error, one line, and the exit code is 1.
for term in dumb no-such-terminal-type ""; do
  case="TERM=$term"
  rm -f "$work/exit"
  new_e2e 100 30 "bash -c '. $work/env; export TERM=$term; cd $demo/package; ./quarnel 2>$work/err; echo \$? > $work/exit; sleep 30'"
  wait_exit
  [ "$(cat "$work/exit")" -eq 1 ] || fail "exit code $(cat "$work/exit"), expected 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line on standard error: $(cat "$work/err")"
  grep -q "the dialog cannot be shown" "$work/err" || fail "standard error: $(cat "$work/err")"
  [ -z "$(screen | tr -d ' \n')" ] || fail "something was drawn"
done

# grep -c prints 0 and exits 1 when no colour is found: a count, not a failure.
colours() { tmux -L "$socket" capture-pane -t e2e -p -e | grep -cE $'\e\\[([0-9;]*;)?(3[0-7]|4[0-7]|38;5;[0-9]+|48;5;[0-9]+)(;[0-9;]*)?m' || true; }
case="colour"
new_e2e 100 30 "bash -c '. $work/env; unset NO_COLOR; cd $demo/package; ./quarnel; sleep 30'"
wait_for "[ Install ]"
[ "$(colours)" -gt 0 ] || fail "no colour without NO_COLOR (the check below would prove nothing)"
# The keys at the dialog's foot, whole on its last line.
screen | tail -1 | grep -qF "Tab: move  Space: check  Enter: press  Esc: close" || fail "no key hint at the foot"
if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  case="key hint in Japanese"
  new_e2e 100 30 "bash -c '. $work/env; export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8; cd $demo/package; ./quarnel; sleep 30'"
  wait_for "インストール ]"
  screen | tail -1 | grep -qF "Esc: 閉じる" || fail "no Japanese key hint at the foot"
fi

case="NO_COLOR"
rm -f "$work/exit"
new_e2e 100 30 "bash -c '. $work/env; export NO_COLOR=1; cd $demo/package; ./quarnel; echo \$? > $work/exit; sleep 30'"
wait_for "[ Install ]"
[ "$(colours)" -eq 0 ] || fail "colour drawn with NO_COLOR"

# Escape in the abort question answers No: the dialog stays; then Yes ends
# it as the user's cancel.
case="Escape in a question"
keys Escape                  # Close: the abort question
wait_for "Do you want to abort the installation?"
keys Escape                  # No
sleep 0.5
screen | grep -q "Do you want to abort" && fail "Escape did not answer the question"
[ ! -f "$work/exit" ] || fail "Escape in the question ended the dialog"
keys Escape
wait_for "Do you want to abort the installation?"
keys y
wait_exit
[ "$(cat "$work/exit")" -eq 255 ] || fail "exit code $(cat "$work/exit"), expected 255"
echo "PASS"
