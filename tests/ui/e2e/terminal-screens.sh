#!/usr/bin/env bash
# The terminal dialog as a user reads it, at 80x24, 120x40 and 160x50, in
# English and Japanese: the real quarnel on the demo package in tmux, the
# screen read back. Headings, labels and buttons must be whole; a status is
# whole or cut with "…" and then shown whole below the list for the current
# row; the focus is visible (reverse video) from the start; message boxes
# carry their icon marker and buttons in the interface language, and answer
# the mouse. A list of more rows than 80x24 shows grows with the terminal,
# also when it is resized while the dialog is open.
# Usage: terminal-screens.sh QUARNEL SCRIPTS_DIR
set -euo pipefail
quarnel=$1
scripts=$2
work=$(mktemp -d)
socket=quarnel-screens-$$
export LANG=C.UTF-8 LC_ALL=C.UTF-8 # tmux itself: UTF-8 and wide characters
. "$(dirname "$0")/tmux-session.sh"
mkdir -p "$work/locales" # Shift-JIS and EUC-JP locales made for the run (LOCPATH)

styled() { tmux -L "$socket" capture-pane -t e2e -p -e; }
wait_gone() {
  for _ in $(seq 100); do screen | grep -qF -- "$1" || return 0; sleep 0.2; done
  fail "still there: $1"
}
whole() { screen | grep -qF -- "$1" || fail "not whole on one line: $1"; }
# A line of the screen, with its SGR attributes, that holds TEXT shows it in
# reverse video.
reversed() {
  styled | grep -F -- "$1" | grep -qE $'\e\\[([0-9]+;)*7(;[0-9]+)*m' || fail "not reversed: $1"
}
# A left click (press and release, xterm SGR mouse) on the first cell of TEXT.
click() {
  local line row=0 col
  while IFS= read -r line; do
    if [[ $line == *"$1"* ]]; then
      col=$(printf '%s' "${line%%"$1"*}" | wc -L)
      keys -l $'\e'"[<0;$((col + 1));$((row + 1))M"$'\e'"[<0;$((col + 1));$((row + 1))m"
      return 0
    fi
    row=$((row + 1))
  done < <(screen)
  fail "nothing to click: $1"
}

# more_copies DEMO: six more served copies, Tavorin Editor 4 to 9: eight rows,
# more than the list shows at once at 80x24.
more_copies() {
  local n target
  for n in 4 5 6 7 8 9; do
    target=$1/targets/Tavorin-Editor-$n
    mkdir -p "$target/Protocol/DB/ja"
    printf '<drivers/>\n' > "$target/Protocol/DB/PlcInfo.xml"
    printf '<drivers/>\n' > "$target/Protocol/DB/ja/PlcInfo.xml"
    printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{DEMO-01%02d}]\n' "$n" >> "$1/registry.reg"
    printf '"DisplayName"="Tavorin Editor %d"\n"DisplayVersion"="3.%d0"\n"InstallLocation"="%s"\n\n' \
      "$n" "$n" "$target" >> "$1/registry.reg"
  done
}

run() { # run COLUMNS LINES LOCALE [RAW]: with RAW, the pane's output bytes go there too; with
  # more=yes, the demo has eight served copies
  case="$3 $1x$2"
  rm -rf "$work/demo" "$work/run" "$work/exit"
  "$scripts/make-demo-package" "$work/demo" "$quarnel" >/dev/null
  [ -z "${more:-}" ] || more_copies "$work/demo"
  write_env "$work/demo" "$3"
  if [ -n "${4:-}" ]; then echo "export LOCPATH='$work/locales'" >> "$work/env"; fi
  new_e2e "$1" "$2" \
    "bash -c '${4:+sleep 0.5; }. $work/env; cd $work/demo/package; ./quarnel; echo \$? > $work/exit; sleep 30'"
  [ -z "${4:-}" ] || tmux -L "$socket" pipe-pane -t e2e -o "cat >> $4"
}

check() { # check COLUMNS LINES LOCALE, with the texts of that language in T_...
  run "$@"
  wait_for "[ $T_INSTALL ]"
  wait_for "Tavorin Editor 3"
  for text in "$T_SOFTWARE" "$T_DESTINATION" "$T_STATUS" "[ $T_INSTALL ]" "[ $T_CLOSE ]" "$T_LINK"; do
    whole "$text"
  done
  # The list has the focus, and its first row is current, from the start.
  reversed "Tavorin Editor 2"
  keys Tab
  reversed "$T_LINK"
  keys BTab
  reversed "Tavorin Editor 2"
  # Something else writes over the dialog (as a browser once did): Ctrl-L
  # brings the dialog back whole.
  printf '\e[12;5HNOISE OVER THE DIALOG' > "$(tmux -L "$socket" display -p -t e2e '#{pane_tty}')"
  wait_for "NOISE OVER THE DIALOG"
  keys C-l
  wait_gone "NOISE OVER THE DIALOG"
  whole "[ $T_INSTALL ]"

  # Close asks; the mouse answers No, and the dialog stays.
  keys Escape
  wait_for "$T_ABORT_QUESTION"
  whole "(!)"
  whole "[ $T_YES ]"
  whole "[ $T_NO ]"
  click "[ $T_NO ]"
  wait_gone "$T_ABORT_QUESTION"
  [ ! -f "$work/exit" ] || fail "No ended the dialog"

  # Install the second copy only; the summary's OK by the mouse.
  keys Space
  keys Tab Tab Enter
  wait_for "$T_SUCCESS"
  whole "(i)"
  click "[ OK ]"
  wait_gone "$T_SUCCESS"
  # The status of the installed row: whole, or cut with the mark.
  screen | grep -F "Tavorin Editor 3" | grep -qE -- "$T_COMPLETED|…" || fail "status neither whole nor marked"
  # Made current by a click on its name, its cut texts read whole below the list.
  click "Tavorin Editor 3"
  wait_for "$T_COMPLETED"
  keys Escape
  wait_exit
  [ "$(cat "$work/exit")" -eq 0 ] || fail "exit code $(cat "$work/exit"), expected 0"
  [ -f "$work/demo/targets/Tavorin-Editor-3/Protocol/ZORVA/ZORVA.xml" ] || fail "no driver installed"
  echo "ok: $case"
}

# rows COLUMNS LINES LOCALE: eight rows, all shown at COLUMNSxLINES; the
# terminal resized to 80x24 while the dialog is open shows fewer, whole
# headings and buttons, and Down scrolls to the last; back at COLUMNSxLINES
# all of them again.
rows() {
  more=yes run "$@"
  wait_for "[ $T_INSTALL ]"
  wait_for "Tavorin Editor 9"
  local n names=()
  for n in 2 3 4 5 6 7 8 9; do whole "Tavorin Editor $n "; done
  mapfile -t names < <(screen | grep -oE 'Tavorin Editor [0-9] ')
  [ "${#names[@]}" -eq 8 ] || fail "${#names[@]} rows shown, expected 8"
  local last=${names[7]}
  tmux -L "$socket" resize-window -t e2e -x 80 -y 24
  wait_gone "$last"
  for text in "$T_SOFTWARE" "$T_DESTINATION" "$T_STATUS" "[ $T_INSTALL ]" "[ $T_CLOSE ]" "$T_LINK"; do
    whole "$text"
  done
  keys Down Down Down Down Down Down Down
  wait_for "$last"
  reversed "$last"
  tmux -L "$socket" resize-window -t e2e -x "$1" -y "$2"
  wait_for "${names[0]}"
  for n in 2 3 4 5 6 7 8 9; do whole "Tavorin Editor $n "; done
  keys Escape
  wait_for "$T_ABORT_QUESTION"
  keys y
  wait_exit
  echo "ok: $case, eight rows"
}

T_SOFTWARE=Software T_DESTINATION="Installation destination" T_STATUS=Status
T_INSTALL=Install T_CLOSE=Close T_LINK="Connect to Support Site" T_YES=Yes T_NO=No
T_ABORT_QUESTION="Do you want to abort the installation?" T_SUCCESS="The installation ended normally."
T_COMPLETED="The installation was completed."
check 80 24 C.UTF-8
check 120 40 C.UTF-8
check 160 50 C.UTF-8
rows 160 50 C.UTF-8

if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  T_SOFTWARE="アップデート対象ソフトウェア" T_DESTINATION="インストール先" T_STATUS="ステータス"
  T_INSTALL="インストール" T_CLOSE="閉じる" T_LINK="弊社サポートサイトに接続" T_YES="はい" T_NO="いいえ"
  T_ABORT_QUESTION="インストールを中断してもよろしいですか？" T_SUCCESS="インストールが正常に終了しました。"
  T_COMPLETED="インストールが完了しました"
  check 80 24 ja_JP.UTF-8
  check 120 40 ja_JP.UTF-8
  check 160 50 ja_JP.UTF-8
  rows 160 50 ja_JP.UTF-8
else
  echo "no ja_JP.UTF-8 locale: the Japanese screens were not checked"
fi
# Japanese locales in Shift-JIS and EUC-JP: what the dialog writes to the
# terminal is in the locale's encoding. tmux shows UTF-8 only, so the bytes
# the program writes are read from the pane's output stream.
in_raw() { # in_raw BYTES: they reach the pane's output stream within 10 seconds
  for _ in $(seq 50); do LC_ALL=C grep -qF -- "$1" "$work/raw" && return 0; sleep 0.2; done
  return 1
}
encoded() { # encoded LOCALE CHARMAP
  case="$1"
  LOCPATH=$work/locales localedef -c -i ja_JP -f "$2" "$work/locales/$1" 2>/dev/null || true
  if [ ! -d "$work/locales/$1" ]; then
    echo "localedef cannot make $1: not checked"
    return 0
  fi
  : > "$work/raw"
  run 80 24 "$1" "$work/raw"
  local word utf8
  # The button label comes from the template, the others from the string table.
  for text in "$T_INSTALL ]" "$T_STATUS" "$T_CLOSE"; do
    word=$(printf '%s' "$text" | iconv -f UTF-8 -t "$2")
    utf8=$(printf '%s' "$text")
    in_raw "$word" || fail "$text is not written in $2"
    ! LC_ALL=C grep -qF -- "$utf8" "$work/raw" || fail "$text is written in UTF-8"
  done
  keys Escape
  word=$(printf '%s' "$T_ABORT_QUESTION" | iconv -f UTF-8 -t "$2")
  in_raw "$word" || fail "the question is not written in $2"
  keys y
  wait_exit
  echo "ok: $case"
}
if [ "${T_STATUS}" = "ステータス" ]; then
  encoded ja_JP.SJIS SHIFT_JIS
  encoded ja_JP.eucJP EUC-JP
fi
echo "PASS"
