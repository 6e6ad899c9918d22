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

# Usage errors: 1, the usage on standard error, nothing on standard output.
for args in "--unattended --bogus" "--unattended --only" "--unattended --help" "--dry-run --unattended" \
            "--only $t2" "--overwrite-newer"; do
  # shellcheck disable=SC2086
  run $args
  expect_rc 1 "$args"
  [[ $err == *"Usage:"* ]] || fail "$args: no usage on standard error"
  [ -z "$out" ] || fail "$args: standard output not empty: $out"
done

# --dry-run lists the copies that would be installed and writes nothing, not
# even the log.
export QUARNEL_LOG=$work/dry.log
run --unattended --dry-run
unset QUARNEL_LOG
expect_rc 0 "--dry-run"
expected="$t2	Tavorin Editor 2	would install SRC/V2 (2 files)
$t3	Tavorin Editor 3	would install SRC/V3 (2 files)
summary: dry run, 2 copies would be installed, nothing written"
[ "$out" = "$expected" ] || fail "--dry-run printed:
$out"
[ ! -e "$work/dry.log" ] || fail "--dry-run wrote the log"

# --only compares as the platform does: a trailing separator, doubled ones.
run --unattended --dry-run --only "$demo/targets//Tavorin-Editor-3/"
expect_rc 0 "--only with separators"
[ "$(printf '%s\n' "$out" | head -1)" = "$t3	Tavorin Editor 3	would install SRC/V3 (2 files)" ] || fail "--only T3 printed: $out"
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

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "unattended end to end: all checks passed"
