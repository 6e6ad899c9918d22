#!/usr/bin/env bash
# End to end: the real program's console forms on the demo package, with no
# terminal (standard input from /dev/null, output into files): --help and
# --version print and end, --unattended installs every offered copy or says
# why not, with its exit codes.
# Usage: unattended.sh QUARNEL SCRIPTS_DIR
set -euo pipefail
binary=$1
scripts=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$scripts/make-demo-package" "$work/demo" "$binary"
demo=$work/demo
pkg=$demo/package
t2=$demo/targets/Tavorin-Editor-2
t3=$demo/targets/Tavorin-Editor-3
export QUARNEL_REGISTRY=$demo/registry.reg
export QUARNEL_COMMON_DOCUMENTS=$demo/shared/documents QUARNEL_COMMON_APPDATA=$demo/shared/appdata
# The single-instance lock of this test's runs, not the user's.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$work/run"
lockfile=$XDG_RUNTIME_DIR/_____NORVANE__PROTOCOL_INSTALLER__APP_MUTEX_____.lock
unset QUARNEL_LOG LC_ALL LC_MESSAGES
export LANG=C.UTF-8

# run ARGS...: runs the program with no terminal; rc, out and err are set.
run() {
  set +e
  timeout 60 "$pkg/quarnel" "$@" </dev/null >"$work/out" 2>"$work/err"
  rc=$?
  set -e
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}
expect_rc() { [ "$rc" = "$1" ] || fail "$2: exit code $rc, expected $1 (stderr: $err)"; }
# The state of every file the runs could touch: targets and shared folders.
snapshot() { (cd "$demo" && find targets shared -printf '%p %s %T@ %m\n' | sort && find targets shared -type f -exec md5sum {} + | sort); }

# --help, -h, --version: print and end with 0, never a dialog (without a
# terminal the dialog would end with 1 and a message on standard error).
for form in --help -h; do
  run "$form"
  expect_rc 0 "$form"
  [[ $out == Usage:* ]] || fail "$form: no usage on standard output: $out"
  [[ $out == *"--unattended [--overwrite-newer] [--only FOLDER]... [--dry-run]"* ]] || fail "$form: usage lacks --unattended"
  [ -z "$err" ] || fail "$form: standard error not empty: $err"
done
run --version
expect_rc 0 --version
[[ $out == "Quarnel "[0-9]*.[0-9]*.[0-9]*$'\n'"Package: Brellan ZORVA Serial 1.00" ]] || fail "--version printed: $out"

before=$(snapshot)
run "/?"
expect_rc 1 "/?"
[[ $err == *"is not /p followed by a folder"* ]] || fail "/?: $err"

# Usage errors: 1, the usage on standard error, nothing on standard output.
# Mistyped options are usage errors too, never the dialog; "/?" is a path
# here and "-?" no custom.
for args in "--unattended --bogus" "--unattended --only" "--unattended --help" "--dry-run --unattended" \
            "--only $t2" "--overwrite-newer" "-?" "--quiet" "-s" "-unattended" "--unattend" "x --quiet"; do
  # shellcheck disable=SC2086
  run $args
  expect_rc 1 "$args"
  [[ $err == *"Usage:"* ]] || fail "$args: no usage on standard error"
  [ -z "$out" ] || fail "$args: standard output not empty: $out"
done

# --dry-run says per copy what the install would do, ends with 2 (would
# change) and writes nothing, not even the log.
export QUARNEL_LOG=$work/dry.log
run --unattended --dry-run
unset QUARNEL_LOG
expect_rc 2 "--dry-run"
expected="$t2	Tavorin Editor 2	would change 2 files (SRC/V2)
$t3	Tavorin Editor 3	would change 2 files (SRC/V3)
summary: dry run, 2 offered: 0 up to date, 2 would change, 0 would fail; nothing written"
[ "$out" = "$expected" ] || fail "--dry-run printed:
$out"
[ ! -e "$work/dry.log" ] || fail "--dry-run wrote the log"

# --only compares as the platform does: a trailing separator, doubled ones.
run --unattended --dry-run --only "$demo/targets//Tavorin-Editor-3/"
expect_rc 2 "--only with separators"
[ "$(printf '%s\n' "$out" | head -1)" = "$t3	Tavorin Editor 3	would change 2 files (SRC/V3)" ] || fail "--only T3 printed: $out"
[ "$(printf '%s\n' "$out" | wc -l)" = 2 ] || fail "--only T3 printed more than one copy: $out"

# A named folder that is not offered: 6, named on standard error; the too-old
# copy is found but not offered.
run --unattended --dry-run --only "$t3" --only "$demo/targets/Tavorin-Editor-1"
expect_rc 6 "--only a copy not offered"
[[ $err == *"--only $demo/targets/Tavorin-Editor-1: no offered copy"* ]] || fail "--only not offered: $err"
[ -z "$out" ] || fail "--only not offered printed: $out"

# Nothing offered: 6 (never 0), with string 143 on standard error.
QUARNEL_REGISTRY=$work/none.reg run --unattended
expect_rc 6 "no copy"
[[ $err == *"Software to be updated was not found."* ]] || fail "no copy: $err"
LANG=ja_JP.UTF-8 QUARNEL_REGISTRY=$work/none.reg run --unattended
expect_rc 6 "no copy (Japanese)"
[[ $err == *"アップデート対象"* ]] || fail "no copy in Japanese: $err"

# Another instance holds the guard: 5, string 134 on standard error.
set +e
flock "$lockfile" timeout 60 "$pkg/quarnel" --unattended </dev/null >"$work/out" 2>"$work/err"
rc=$?
set -e
err=$(cat "$work/err")
expect_rc 5 "another instance"
[[ $err == *"The installer has already running."* ]] || fail "another instance: $err"

[ "$(snapshot)" = "$before" ] || fail "a run above wrote into the targets or shared folders"

# No Install.INI beside the installer: 7.
mv "$pkg/Install.INI" "$pkg/Install.INI.away"
run --unattended
expect_rc 7 "no Install.INI"
[[ $err == *"no Install.INI"* ]] || fail "no Install.INI: $err"
mv "$pkg/Install.INI.away" "$pkg/Install.INI"

# --- Installs -------------------------------------------------------------
completed="The installation was completed."
copy_failed="It failed in the installation."
db_failed="It failed in the update of drivers' information. There is a possibility that the installed driver cannot be selected."
# grep -c prints 0 and exits 1 when nothing matches: the count is the answer.
count() { grep -c "$1" "$2" || true; }

# The first run installs both offered copies: their version's tree, the
# simulator data, the database update; the too-old copy is left alone.
export QUARNEL_LOG=$work/first.log
run --unattended
expect_rc 0 "first install"
expected="$t2	Tavorin Editor 2	$completed
$t3	Tavorin Editor 3	$completed
summary: The installation ended normally. (2 offered, 2 installed, 0 copy failed, 0 database update failed, 0 kept as newer)"
[ "$out" = "$expected" ] || fail "first install printed:
$out"
[ -z "$err" ] || fail "first install: standard error: $err"
[ "$(cat "$t2/Protocol/ZORVA/ZORVA.txt")" = "ZORVA driver for V2" ] || fail "Editor 2 did not get SRC/V2"
[ "$(cat "$t3/Protocol/ZORVA/ZORVA.txt")" = "ZORVA driver for V3" ] || fail "Editor 3 did not get SRC/V3"
[ -f "$demo/shared/documents/Tavorin/Simulator/ZORVA/device.sim" ] || fail "no simulator data"
[ "$(wc -l < "$t2/Kelvost.log")" = 1 ] && [ "$(wc -l < "$t3/Kelvost.log")" = 1 ] || fail "the rebuild tool did not run once per copy"
[ ! -e "$demo/targets/Tavorin-Editor-1/Protocol/ZORVA" ] || fail "the too-old copy was written"
grep -q '"event":"start","mode":"unattended"' "$work/first.log" || fail "log: no unattended start"
[ "$(count '"status":"installed"' "$work/first.log")" = 2 ] || fail "log: not two installed targets"
grep -q '"event":"end","exitCode":0,"result":"succeeded"' "$work/first.log" || fail "log: no successful end"

# Now every copy is up to date, and the dry run says so with 0.
run --unattended --dry-run
expect_rc 0 "--dry-run, up to date"
[ "$out" = "$t2	Tavorin Editor 2	up to date (SRC/V2)
$t3	Tavorin Editor 3	up to date (SRC/V3)
summary: dry run, 2 offered: 2 up to date, 0 would change, 0 would fail; nothing written" ] || fail "--dry-run, up to date: $out"

# A second run writes no file: every destination is already the same.
export QUARNEL_LOG=$work/second.log
run --unattended
expect_rc 0 "second install"
[ "$(count '"result":"copied"' "$work/second.log")" = 0 ] || fail "second install copied files again"
[ "$(count '"result":"same"' "$work/second.log")" -ge 4 ] || fail "second install: files not found the same"

# A newer file in a copy is kept by default, and output and log say so (in
# "Protocol", a unit folder, the whole folder is kept);
# --overwrite-newer replaces it; --only touches only the copy it names.
printf 'mine\n' > "$t2/Protocol/ZORVA/ZORVA.txt"
touch -d '+1 hour' "$t2/Protocol/ZORVA/ZORVA.txt"
export QUARNEL_LOG=$work/kept.log
run --unattended
expect_rc 0 "newer file kept"
# The kept "Protocol" folder holds the driver, so the copy does not have it.
[[ $out == *"$t2	Tavorin Editor 2	The new driver is not installed. Newer folders kept: 1."$'\n'"  kept, newer than the package's: $t2/Protocol"$'\n'* ]] || fail "kept file not listed: $out"
[[ $out == *"summary: The installation ended. Copies that kept newer files: 1. ("*"1 kept as newer)" ]] || fail "summary does not count the kept file: $out"
grep '"event":"target"' "$work/kept.log" | grep -q '"keptFolders":1,' || fail "the log's target does not count the kept folder"
[ "$(cat "$t2/Protocol/ZORVA/ZORVA.txt")" = mine ] || fail "the newer file was overwritten without --overwrite-newer"
grep -q "\"destination\":\"$t2/Protocol\",\"result\":\"kept\",\"destinationWas\":\"newer\"" "$work/kept.log" || fail "log does not say the file was kept"
t3_runs=$(wc -l < "$t3/Kelvost.log")
export QUARNEL_LOG=$work/overwrite.log
run --unattended --overwrite-newer --only "$t2"
expect_rc 0 "--overwrite-newer --only"
[ "$out" = "$t2	Tavorin Editor 2	$completed
summary: The installation ended normally. (1 offered, 1 installed, 0 copy failed, 0 database update failed, 0 kept as newer)" ] || fail "--overwrite-newer --only printed: $out"
[ "$(cat "$t2/Protocol/ZORVA/ZORVA.txt")" = "ZORVA driver for V2" ] || fail "--overwrite-newer kept the newer file"
[ "$(wc -l < "$t3/Kelvost.log")" = "$t3_runs" ] || fail "--only $t2 ran the rebuild tool of Editor 3"
[ "$(count '"status":' "$work/overwrite.log")" = 1 ] || fail "--only: the log has more than one target outcome"

# A read-only file in a copy: that copy fails (3), named on standard error;
# the other copy is installed all the same.
printf 'old\n' > "$t3/Protocol/ZORVA/ZORVA.txt"
touch -d '2001-01-01' "$t3/Protocol/ZORVA/ZORVA.txt"
chmod 0444 "$t3/Protocol/ZORVA/ZORVA.txt"
unset QUARNEL_LOG
# The dry run tells the failure before it happens (3); the other copy is
# up to date.
run --unattended --dry-run
expect_rc 3 "--dry-run, a copy would fail"
[[ $out == *"$t3	Tavorin Editor 3	would fail: $t3/Protocol/ZORVA/ZORVA.txt: "* ]] || fail "--dry-run, would fail: $out"
# Editor 2's last install replaced its 5-byte file of the user's: the
# rollback keeps it, and the dry run says how much that is.
[[ $out == "$t2	Tavorin Editor 2	up to date (SRC/V2); its rollback keeps 5 bytes"$'\n'* ]] || fail "--dry-run, up to date beside would fail: $out"
[[ $out == *"summary: dry run, 2 offered: 1 up to date, 0 would change, 1 would fail; nothing written" ]] || fail "--dry-run, would fail summary: $out"
[ "$(cat "$t3/Protocol/ZORVA/ZORVA.txt")" = old ] || fail "the dry run wrote"
run --unattended
expect_rc 3 "read-only file"
[[ $out == "$t2	Tavorin Editor 2	$completed"$'\n'"$t3	Tavorin Editor 3	$copy_failed"$'\n'"summary: The error occurred while installing (2 offered, 1 installed, 1 copy failed, 0 database update failed, 0 kept as newer)" ]] || fail "read-only file printed: $out"
[[ $err == *"quarnel: $t3/Protocol/ZORVA/ZORVA.txt: "* ]] || fail "the read-only file is not named on standard error: $err"
[[ $err == *"quarnel: $t3 (Tavorin Editor 3): $copy_failed"* ]] || fail "the failed copy is not named on standard error: $err"
[ "$(cat "$t3/Protocol/ZORVA/ZORVA.txt")" = old ] || fail "the read-only file changed"

# A failed database update (4); with a failed copy as well, 3 wins.
chmod 0644 "$t3/Protocol/ZORVA/ZORVA.txt"
cp "$t2/Kelvost.exe" "$work/Kelvost.good"
printf '#!/bin/sh\nexit 2\n' > "$t2/Kelvost.exe"
run --unattended
expect_rc 4 "failed database update"
[[ $out == "$t2	Tavorin Editor 2	$db_failed"$'\n'"$t3	Tavorin Editor 3	$completed"* ]] || fail "failed database update printed: $out"
[ "$(cat "$t2/Protocol/ZORVA/ZORVA.txt")" = "ZORVA driver for V2" ] || fail "the files did not stay after the failed update"
printf 'old\n' > "$t3/Protocol/ZORVA/ZORVA.txt"
touch -d '2001-01-01' "$t3/Protocol/ZORVA/ZORVA.txt"
chmod 0444 "$t3/Protocol/ZORVA/ZORVA.txt"
run --unattended
expect_rc 3 "failed copy and failed database update"
chmod 0644 "$t3/Protocol/ZORVA/ZORVA.txt"
cp "$work/Kelvost.good" "$t2/Kelvost.exe"

# Simulator data that cannot be copied (a file stands where its folder
# goes): the line on standard error names the copy it was copied for.
sim=$demo/shared/documents/Tavorin/Simulator
mv "$sim" "$work/simulator.away"
printf 'not a folder\n' > "$sim"
run --unattended --only "$t2"
[[ $err == *"quarnel: $t2 (Tavorin Editor 2): the simulator data was not copied"* ]] || fail "simulator failure names no copy: $err"
rm "$sim"
mv "$work/simulator.away" "$sim"

# The status texts come from the string table in the interface language.
if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  LANG=ja_JP.UTF-8 run --unattended
  expect_rc 0 "Japanese"
  [[ $out == "$t2	Tavorin Editor 2	インストールが完了しました"$'\n'* ]] || fail "Japanese status text: $out"
fi

# Names and paths from outside reach the terminal escaped, never raw: a
# display name with an escape sequence and a tab, an --only folder and a /p
# folder with control characters.
esc=$'\e'
sed 's/^"DisplayName"="Tavorin Editor 3"$/"DisplayName"="Tavorin Editor 3\x1b[2J\t\xc2\x9b"/' \
  "$demo/registry.reg" > "$work/controls.reg"
grep -q "$esc" "$work/controls.reg" || fail "the fixture has no escape character"
QUARNEL_REGISTRY=$work/controls.reg run --unattended --dry-run
[[ $out == *"$t3	Tavorin Editor 3\x1B[2J\x09\xC2\x9B	"* ]] || fail "--dry-run, control characters: $out"
QUARNEL_REGISTRY=$work/controls.reg run --unattended --only "$t3"
expect_rc 0 "install, control characters"
[[ $out == *"$t3	Tavorin Editor 3\x1B[2J\x09\xC2\x9B	$completed"* ]] || fail "install, control characters: $out"
run --unattended --dry-run --only "/no/such${esc}]0;owned"$'\a'
expect_rc 6 "--only, control characters"
[[ $err == *'--only /no/such\x1B]0;owned\x07: no offered copy'* ]] || fail "--only, control characters: $err"
run "/p/no/such${esc}[1m"
expect_rc 3 "/p, control characters"
[[ $err == *'/no/such\x1B[1m'* ]] || fail "/p, control characters: $err"
for args in "--unattended --dry-run" "--unattended"; do
  # shellcheck disable=SC2086
  QUARNEL_REGISTRY=$work/controls.reg run $args
  case "$out$err" in *"$esc"* | *$'\xc2\x9b'*) fail "$args: a raw control character reached the terminal" ;; esac
done

# --- Rollback ---------------------------------------------------------------
# The last install that changed a copy is undone: the replaced file comes
# back with its bytes and time, the rebuild tool runs again; then there is
# nothing left to roll back (9).
printf 'the old driver\n' > "$t2/Protocol/ZORVA/ZORVA.txt"
touch -d '2001-01-01' "$t2/Protocol/ZORVA/ZORVA.txt"
old_state=$(stat -c '%s %Y' "$t2/Protocol/ZORVA/ZORVA.txt")
run --unattended --only "$t2"
expect_rc 0 "install before the rollback"
[ "$(cat "$t2/Protocol/ZORVA/ZORVA.txt")" = "ZORVA driver for V2" ] || fail "not installed before the rollback"
# An install that changes nothing leaves the one before it to be undone.
run --unattended --only "$t2"
expect_rc 0 "install that changes nothing"
before=$(snapshot)
run --unattended --rollback --dry-run
expect_rc 2 "--rollback --dry-run"
[[ $out == "$t2	Tavorin Editor 2	would roll back 1 changes"$'\n'* ]] || fail "--rollback --dry-run printed: $out"
[[ $out == *"summary: dry run, 2 offered: "*" would roll back, 0 failed, "*"; nothing written" ]] || fail "--rollback --dry-run summary: $out"
[ "$(snapshot)" = "$before" ] || fail "--rollback --dry-run wrote"
tool_runs=$(wc -l < "$t2/Kelvost.log")
run --unattended --rollback --only "$t2"
expect_rc 0 "--unattended --rollback"
[ "$out" = "$t2	Tavorin Editor 2	rolled back
summary: 1 offered: 1 rolled back, 0 failed, 0 nothing to roll back" ] || fail "--unattended --rollback printed: $out"
[ "$(cat "$t2/Protocol/ZORVA/ZORVA.txt")" = "the old driver" ] || fail "the old file did not come back"
[ "$(stat -c '%s %Y' "$t2/Protocol/ZORVA/ZORVA.txt")" = "$old_state" ] || fail "the old file's time did not come back"
[ "$(wc -l < "$t2/Kelvost.log")" = $((tool_runs + 1)) ] || fail "the rebuild tool did not run for the rollback"
[ ! -e "$t2/.quarnel-rollback" ] || fail "the journal stayed after the rollback"
run --unattended --rollback --only "$t2"
expect_rc 9 "--unattended --rollback, nothing left"
[[ $out == "$t2	Tavorin Editor 2	nothing to roll back"$'\n'* ]] || fail "nothing to roll back printed: $out"
run --rollback "$t2"
expect_rc 9 "--rollback, nothing left"
[[ $err == *"nothing to roll back in $t2"* ]] || fail "--rollback, nothing left: $err"
for args in "--rollback" "--rollback $t2 $t3" "--unattended --rollback --overwrite-newer"; do
  # shellcheck disable=SC2086
  run $args
  expect_rc 1 "$args"
done
# --rollback FOLDER on an installed copy: 0, the file back.
run --unattended --only "$t2"
run --rollback "$t2"
expect_rc 0 "--rollback FOLDER"
[ "$(cat "$t2/Protocol/ZORVA/ZORVA.txt")" = "the old driver" ] || fail "--rollback FOLDER: the old file did not come back"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "unattended end to end: all checks passed"
