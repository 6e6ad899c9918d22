#!/usr/bin/env bash
# End to end on Windows (Wine, on the X display in DISPLAY, with a window
# manager): the demo package with the real Quarnel.exe, installed copies in
# the Wine registry, driven with xdotool through one whole install.
# Usage: wine-dialog.sh QUARNEL_EXE FAKE_KELVOST_EXE SCRIPTS_DIR [SCREENSHOT_DIR]
set -euo pipefail
exe=$1
tool=$2
scripts=$3
shots=${4:-}
[ -z "$shots" ] || mkdir -p "$shots"
# shellcheck source=scripts/wine-demo-copies
. "$scripts/wine-demo-copies"

cleanup() {
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then pkill -P "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; fi
  wine_demo_cleanup
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; ps aux | grep -i "quarnel\|kelvost" | grep -v grep | head; cat "$work/out" 2>/dev/null | head; [ -n "$shots" ] && import -window root "$shots/wine-dialog-failure.png" 2>/dev/null; exit 1; }

wine_demo_setup "$exe" "$tool" "$scripts" "QE2E$$"

cd "$pkg"
timeout 120 "$wine" Quarnel.exe </dev/null >"$work/out" 2>&1 &
pid=$!
cd - >/dev/null

find_window() {
  for _ in $(seq 150); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) && [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}
# The progress window of the search has the same title and goes away first:
# take the window that is still there and can be activated.
main=""
for _ in $(seq 40); do
  w=$(find_window "IODriver Installer - Brellan ZORVA Serial") || fail "the setup dialog did not appear"
  sleep 1
  w2=$(xdotool search --onlyvisible --name "IODriver Installer - Brellan ZORVA Serial" 2>/dev/null | tail -1)
  if [ "$w" = "$w2" ] && xdotool windowactivate --sync "$w" 2>/dev/null; then main=$w; break; fi
done
[ -n "$main" ] || fail "cannot activate the dialog"
sleep 1
[ -n "$shots" ] && import -window root "$shots/wine-dialog-targets.png"
xdotool key Return        # the default button: Install
# The summary: a window of its own, titled with the caption alone.
box=$(wine_message_box "$main")
[ -n "$box" ] || fail "no summary message"
sleep 0.5
[ -n "$shots" ] && import -window root "$shots/wine-dialog-summary.png"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return         # OK
for _ in $(seq 50); do xdotool getwindowname "$box" >/dev/null 2>&1 || break; sleep 0.2; done
sleep 0.5
[ -n "$shots" ] && import -window root "$shots/wine-dialog-after-ok.png"
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key Escape        # Close: the run succeeded, so no question
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "the dialog did not end"
code=0
wait "$pid" || code=$?
[ "$code" = 0 ] || fail "exit code $code, expected 0"
for name in 2 3; do
  [ -f "$demo/targets/Tavorin-Editor-$name/Protocol/ZORVA/ZORVA.xml" ] || fail "copy $name got no driver"
done
[ ! -e "$demo/targets/Tavorin-Editor-1/Protocol/ZORVA" ] || fail "the copy that is too old got the driver"
[ "$(grep -c '^arg2=-f\r\?$' "$work/record.txt")" = 2 ] || fail "the rebuild tool did not run twice with the list"
[ -f "$public/Simulator/ZORVA/device.sim" ] || fail "no simulator data in the shared documents"
echo "PASS"
