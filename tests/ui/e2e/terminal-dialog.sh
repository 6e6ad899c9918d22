#!/usr/bin/env bash
# End to end in a real terminal: the demo package, the real quarnel in tmux.
# A user unchecks the first copy, installs, reads the summary and closes;
# meanwhile a second instance is refused. Then texts read whole at 80x24,
# 100x32 and 160x50. Usage: terminal-dialog.sh QUARNEL SCRIPTS_DIR
set -euo pipefail
quarnel=$1
scripts=$2
work=$(mktemp -d)
socket=quarnel-e2e-$$
. "$(dirname "$0")/tmux-session.sh"

"$scripts/make-demo-package" "$work/demo" "$quarnel"
demo=$work/demo
write_env "$demo" C.UTF-8


tmux -L "$socket" new-session -d -s e2e -x 120 -y 40 \
  "bash -c '. $work/env; cd $demo/package; ./quarnel; echo \$? > $work/exit; sleep 30'"
wait_for "[ Install ]"
wait_for "Tavorin Editor 3"
screen | grep -q "Tavorin Editor 1" && fail "the copy that is too old is listed"

# A second instance, started while the dialog is open, is refused.
set +e
(. "$work/env"; "$demo/package/quarnel" </dev/null >/dev/null 2>"$work/second.err")
second=$?
set -e
[ "$second" -eq 5 ] || fail "second instance exit code $second, expected 5"
grep -q "The installer has already running." "$work/second.err" || fail "no already-running message: $(cat "$work/second.err")"

keys Space                  # uncheck the first row (Tavorin Editor 2)
keys Tab Tab Enter          # the link, then Install
wait_for "The installation ended normally."
keys Enter                  # the summary's OK
keys Tab Tab Tab Enter      # the link, Install, Close
wait_exit
code=$(cat "$work/exit")
[ "$code" -eq 0 ] || fail "exit code $code, expected 0"

[ -f "$demo/targets/Tavorin-Editor-3/Protocol/ZORVA/ZORVA.xml" ] || fail "the checked copy got no driver"
[ ! -e "$demo/targets/Tavorin-Editor-2/Protocol/ZORVA" ] || fail "the unchecked copy got the driver"
grep -q -- "-f" "$demo/targets/Tavorin-Editor-3/Kelvost.log" || fail "the rebuild tool did not run with the list"
[ -f "$demo/shared/documents/Tavorin/Simulator/ZORVA/device.sim" ] || fail "no simulator data"

# Texts that wrap to more lines than their control has rows here (cells are
# coarser than pixels) are shown whole: the link in a narrow terminal, the
# Japanese guide text. The screen is read without the dialog's side frames
# (line characters, or "x" where the terminal draws them from its alternate
# set) and blanks, so a text that continues on the next line reads as one.
flat() { screen | sed -E 's/^[ │x]+//; s/[ │x]+$//' | tr -d ' \n'; }
show() { # show COLUMNS ROWS LANG
  new_e2e "$1" "$2" \
    "bash -c '. $work/env; export LANG=$3 LC_ALL=$3; cd $demo/package; ./quarnel; sleep 30'"
}
show 80 24 C.UTF-8
wait_for "[ Install ]"
flat | grep -qF "SupportSite" || fail "the link text is cut in 80 columns"
keys Tab Tab Tab Enter
if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  for size in 100x32 160x50; do
    # shellcheck disable=SC2034 # named by fail() in tmux-session.sh
    case="ja_JP.UTF-8 $size"
    show "${size%x*}" "${size#*x}" ja_JP.UTF-8
    wait_for "インストール ]"
    flat | grep -qF "「インストール」をクリックして、インストールを開始してください。" \
      || fail "the Japanese guide text is cut"
    keys Tab Tab Tab Enter
  done
fi
echo "PASS"
