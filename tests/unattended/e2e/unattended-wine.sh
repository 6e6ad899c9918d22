#!/usr/bin/env bash
# End to end on Windows (Wine, with DISPLAY set, so a dialog would open and
# hang the run until the timeout): Quarnel.exe --help and --version print and
# end; --unattended installs the demo package into the copies listed in the
# Wine registry (32-bit view), with no window; --only compares as Windows
# does (case and separators do not count).
# Usage: unattended-wine.sh QUARNEL_EXE FAKE_KELVOST_EXE SCRIPTS_DIR
set -euo pipefail
exe=$1
tool=$2
scripts=$3
# shellcheck source=scripts/wine-demo-copies
. "$scripts/wine-demo-copies"
trap wine_demo_cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wine_demo_setup "$exe" "$tool" "$scripts" "QUA$$"
w2=$(winpath "$demo/targets/Tavorin-Editor-2")
w3=$(winpath "$demo/targets/Tavorin-Editor-3")

# run ARGS...: Quarnel.exe from the package folder; rc, out, err (CRs removed).
run() {
  set +e
  (cd "$pkg" && timeout 60 "$wine" Quarnel.exe "$@" </dev/null >"$work/out" 2>"$work/err")
  rc=$?
  set -e
  out=$(tr -d '\r' < "$work/out")
  err=$(tr -d '\r' < "$work/err")
}
expect_rc() { [ "$rc" = "$1" ] || fail "$2: exit code $rc, expected $1 (stderr: $err)"; }

run --help
expect_rc 0 "--help"
[[ $out == Usage:* ]] || fail "--help printed: $out"
run -h
expect_rc 0 "-h"
run --version
expect_rc 0 "--version"
[[ $out == "Quarnel "[0-9]*$'\n'"Package: Brellan ZORVA Serial 1.00" ]] || fail "--version printed: $out"
# The Windows custom: the usage on standard output, exit code 0.
for form in "/?" "-?"; do
  run "$form"
  expect_rc 0 "$form"
  [[ $out == Usage:* ]] || fail "$form printed: $out"
done
# Unknown options: the usage on standard error and 1, never a dialog (the
# display is set: one would wait here until the time-out).
for args in "--unattended --bogus" "--quiet" "-s" "-unattended" "--unattend" "x --quiet"; do
  # shellcheck disable=SC2086
  run $args
  expect_rc 1 "$args"
  [[ $err == *"Usage:"* ]] || fail "$args: no usage on standard error"
  [ -z "$out" ] || fail "$args: standard output not empty: $out"
done
# In Japanese the package's Japanese names read right (the settings files
# are in code page 932, as Japanese Windows reads them).
set +e
(cd "$pkg" && LC_ALL=ja_JP.UTF-8 timeout 60 "$wine" Quarnel.exe --version </dev/null >"$work/out" 2>"$work/err")
rc=$?
set -e
expect_rc 0 "--version in Japanese"
version_ja=$(iconv -f CP932 -t UTF-8 <"$work/out" | tr -d '\r')
[[ $version_ja == *"ブレラン ZORVA シリアル 1.00"* ]] || fail "--version in Japanese printed: $version_ja"

run --unattended --dry-run
expect_rc 2 "--dry-run"
[ "$out" = "$w2	Tavorin Editor $tag 2	would change 2 files (SRC\\V2)
$w3	Tavorin Editor $tag 3	would change 2 files (SRC\\V3)
summary: dry run, 2 offered: 0 up to date, 2 would change, 0 would fail; nothing written" ] || fail "--dry-run printed:
$out"
[ ! -e "$demo/targets/Tavorin-Editor-2/Protocol/ZORVA" ] || fail "--dry-run wrote"

# --only as Windows compares paths: letter case and '/' do not count.
only=$(printf '%s' "$w3" | tr '[:upper:]' '[:lower:]' | sed 's|\\|/|g')/
run --unattended --dry-run --only "$only"
expect_rc 2 "--only in another spelling"
[ "$(printf '%s\n' "$out" | head -1)" = "$w3	Tavorin Editor $tag 3	would change 2 files (SRC\\V3)" ] || fail "--only $only printed: $out"
run --unattended --dry-run --only 'Z:\no\such\folder'
expect_rc 6 "--only not offered"

QUARNEL_LOG=$(winpath "$work/run.log")
export QUARNEL_LOG
run --unattended
expect_rc 0 "install"
[ "$out" = "$w2	Tavorin Editor $tag 2	The installation was completed.
$w3	Tavorin Editor $tag 3	The installation was completed.
summary: The installation ended normally. (2 offered, 2 installed, 0 copy failed, 0 database update failed, 0 kept as newer)" ] || fail "install printed:
$out"
for name in 2 3; do
  [ "$(cat "$demo/targets/Tavorin-Editor-$name/Protocol/ZORVA/ZORVA.txt")" = "ZORVA driver for V$name" ] || fail "copy $name not installed"
done
[ ! -e "$demo/targets/Tavorin-Editor-1/Protocol/ZORVA" ] || fail "the too-old copy was written"
[ "$(grep -c '^arg2=-f\r\?$' "$work/record.txt")" = 2 ] || fail "the rebuild tool did not run twice with the list"
[ -f "$public/Simulator/ZORVA/device.sim" ] || fail "no simulator data in the shared documents"
grep -q '"mode":"unattended"' "$work/run.log" || fail "the log has no unattended start"

# The dry run now finds both copies up to date (0); a read-only file that
# differs would fail its copy (3).
run --unattended --dry-run
expect_rc 0 "--dry-run, up to date"
[[ $out == *"summary: dry run, 2 offered: 2 up to date, 0 would change, 0 would fail; nothing written" ]] || fail "--dry-run, up to date: $out"
zorva3=$demo/targets/Tavorin-Editor-3/Protocol/ZORVA/ZORVA.txt
cp "$zorva3" "$work/zorva3.good"
printf 'old\n' > "$zorva3"
touch -d '2001-01-01' "$zorva3"
chmod 0444 "$zorva3"
run --unattended --dry-run
expect_rc 3 "--dry-run, would fail"
[[ $out == *"$w3	Tavorin Editor $tag 3	would fail: "* ]] || fail "--dry-run, would fail: $out"
chmod 0644 "$zorva3"
cp -p "$work/zorva3.good" "$zorva3"

# A second run writes nothing new.
QUARNEL_LOG=$(winpath "$work/second.log")
export QUARNEL_LOG
run --unattended
expect_rc 0 "second install"
! grep -q '"result":"copied"' "$work/second.log" || fail "the second run copied files again"

# --rollback under Wine: the last install of Editor 2 that changed it is
# undone (its old file back with bytes and time, the rebuild tool run
# again); a second one has nothing left (9).
zorva2=$demo/targets/Tavorin-Editor-2/Protocol/ZORVA/ZORVA.txt
printf 'the old driver\n' > "$zorva2"
touch -d '2001-01-01' "$zorva2"
old_state=$(stat -c '%s %Y' "$zorva2")
run --unattended --only "$w2"
expect_rc 0 "install before the rollback"
: >"$work/record.txt"
run --rollback "$w2"
expect_rc 0 "--rollback"
[ "$(cat "$zorva2")" = "the old driver" ] || fail "--rollback: the old file did not come back"
[ "$(stat -c '%s %Y' "$zorva2")" = "$old_state" ] || fail "--rollback: the old file's time did not come back"
[ "$(grep -c '^arg2=-f\r\?$' "$work/record.txt")" = 1 ] || fail "--rollback: the rebuild tool did not run"
run --rollback "$w2"
expect_rc 9 "second --rollback"
run --unattended --only "$w2"
expect_rc 0 "install after the rollback"

# The rebuild tool runs detached: into a pipe, with input piped in, a tool
# that prints, reads standard input and leaves a sleeping child behind. The
# pipe returns while the child still sleeps; nothing of the tool reaches the
# output, and it read nothing.
: >"$work/record.txt"
set +e
(cd "$pkg" && printf 'typed-into-quarnel\r\n' |
  FAKE_KELVOST_LEAVE_CHILD='start "" /b "%s" --sleep-child' timeout 60 "$wine" Quarnel.exe --unattended --overwrite-newer 2>"$work/err" | cat >"$work/out")
rc=$?
set -e
[ "$rc" = 0 ] || fail "--unattended | cat: exit code $rc ($(cat "$work/err"))"
# `start /b` returns before its child runs: the last one may start late.
for _ in $(seq 50); do [ "$(grep -c '^child-started' "$work/record.txt")" = 2 ] && break; sleep 0.2; done
[ "$(grep -c '^child-started' "$work/record.txt")" = 2 ] || fail "the tool left no child: $(cat "$work/record.txt")"
! grep -q '^child-finished' "$work/record.txt" || fail "the pipe waited for the tool's child to end"
! grep -q 'FAKE-KELVOST' "$work/out" "$work/err" || fail "the tool's lines reached --unattended's output: $(cat "$work/out" "$work/err")"
[ "$(grep -c '^stdin=\r\?$' "$work/record.txt")" = 2 ] || fail "the tool read input: $(grep '^stdin' "$work/record.txt")"
grep -q "summary: The installation ended normally." "$work/out" || fail "no summary: $(cat "$work/out")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "unattended under Wine: all checks passed"
