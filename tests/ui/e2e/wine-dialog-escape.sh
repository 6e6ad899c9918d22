#!/usr/bin/env bash
# End to end on Windows (Wine, with xdotool): Escape, and Alt+F4, during a
# run request the abort as a click on Cancel does. The first copy's rebuild tool takes a
# few seconds; Escape while it runs lets that copy finish and stops the run
# before the second; the summary says so, and Close then ends the dialog at
# once as the user's cancel (-1, 255 here), without another question.
# Usage: wine-dialog-escape.sh QUARNEL_EXE FAKE_KELVOST_EXE SCRIPTS_DIR
set -euo pipefail
exe=$1
tool=$2
scripts=$3
# shellcheck source=scripts/wine-demo-copies
. "$scripts/wine-demo-copies"

cleanup() {
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  wine_demo_cleanup
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/record.txt" 2>/dev/null | head -20; exit 1; }

export FAKE_KELVOST_SLEEP=4000
round=0
# (Not "key": wine-demo-copies names its registry key so.)
for press in Escape alt+F4; do
  round=$((round + 1))
  wine_demo_setup "$exe" "$tool" "$scripts" "QESC$$$round"

  cd "$pkg"
  timeout 120 "$wine" Quarnel.exe </dev/null >"$work/out" 2>&1 &
  pid=$!
  cd - >/dev/null

  title="IODriver Installer - Brellan ZORVA Serial"
  main=""
  for _ in $(seq 60); do
    w=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | tail -1) || true
    if [ -n "$w" ]; then
      sleep 1
      w2=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | tail -1) || true
      if [ "$w" = "$w2" ] && xdotool windowactivate --sync "$w" 2>/dev/null; then main=$w; break; fi
    fi
    sleep 0.5
  done
  [ -n "$main" ] || fail "$press: the setup dialog did not appear"
  sleep 0.5
  xdotool key Return          # Install
  for _ in $(seq 100); do grep -q '^started' "$work/record.txt" 2>/dev/null && break; sleep 0.1; done
  grep -q '^started' "$work/record.txt" || fail "$press: the first rebuild tool did not start"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key "$press"          # during the run: the abort
  box=$(wine_message_box "$main")
  [ -n "$box" ] || fail "$press: no summary message"
  [ "$(grep -c '^started' "$work/record.txt")" = 1 ] || fail "$press: the run went on to the second copy"
  [ -f "$demo/targets/Tavorin-Editor-2/Protocol/ZORVA/ZORVA.xml" ] || fail "$press: the first copy did not finish"
  [ ! -e "$demo/targets/Tavorin-Editor-3/Protocol/ZORVA" ] || fail "$press: the second copy was installed"
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return          # OK
  for _ in $(seq 50); do xdotool getwindowname "$box" >/dev/null 2>&1 || break; sleep 0.2; done
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key Escape          # Close: the user has cancelled already
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$pid" 2>/dev/null && fail "$press: the dialog did not end at once"
  code=0
  wait "$pid" || code=$?
  [ "$code" = 255 ] || fail "$press: exit code $code, expected 255 (the user's cancel)"
  wine_demo_cleanup
  tag=""
done
echo "PASS"
