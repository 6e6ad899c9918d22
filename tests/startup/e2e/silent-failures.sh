#!/usr/bin/env bash
# End to end, black box: the /p mode of the real program on packages and
# targets with one mistake each. Every run that does not install says so:
# its exit code, one line on standard error naming the cause, no new marker,
# and nothing left written for a target that could not be installed.
# Usage: silent-failures.sh QUARNEL FAKE_KELVOST [wine]
# With "wine", QUARNEL is Quarnel.exe and runs under Wine (WINEPREFIX and
# DISPLAY set by the caller); the cases that need POSIX links are left out.
set -euo pipefail
program=$1
tool=$2
mode=${3:-native}
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }

if [ "$mode" = wine ]; then
  : "${WINEPREFIX:?the Wine run needs WINEPREFIX}"
  export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine=/usr/lib/wine/wine64
  name=Quarnel.exe
  native_path() { printf 'Z:%s' "$1" | sed 's|/|\\|g'; }
else
  name=quarnel
  native_path() { printf '%s' "$1"; }
fi

# A fresh package (Install.INI, the program, the list file, SRC/Tavorin) and
# a target with a Protocol folder, the stand-in rebuild tool and an old marker.
fresh() {
  case=$1
  rm -rf "$work/c"
  pkg=$work/c/package
  target=$work/c/target
  mkdir -p "$pkg/SRC/Tavorin/Protocol/ZORVA" "$target/Protocol"
  cp "$program" "$pkg/$name"
  printf '[Install]\r\nVersion=1.00\r\n' > "$pkg/Install.INI"
  printf 'ZORVA\r\n' > "$pkg/InstallList.txt"
  echo driver > "$pkg/SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm"
  echo "read me" > "$pkg/SRC/Tavorin/readme.txt"
  cp "$tool" "$target/Kelvost.exe"
  : > "$target/Protocol/ProtocolInstaller.txt"
  export FAKE_KELVOST_RECORD
  FAKE_KELVOST_RECORD=$(native_path "$work/c/record.txt")
  unset QUARNEL_LOG
}

# run ARG...: the program's exit code in $code, its standard error in $err.
run() {
  set +e
  if [ "$mode" = wine ]; then
    (cd "$pkg" && timeout 120 "$wine" "$name" "$@" </dev/null >"$work/c/out" 2>"$work/c/err")
  else
    (cd "$pkg" && timeout 120 "./$name" "$@" </dev/null >"$work/c/out" 2>"$work/c/err")
  fi
  code=$?
  set -e
  # Wine may add lines of its own on standard error: only ours count.
  # No such line is a finding of its own, told below: grep's 1 is not an error here.
  err=$(tr -d '\r' < "$work/c/err" | grep '^quarnel: ' || true)
}

expect() { # expect CODE REGEX: the exit code and exactly one stderr line matching
  [ "$code" = "$1" ] || fail "exit code $code, expected $1 (stderr: $err)"
  if [ -z "$2" ]; then
    [ -z "$err" ] || fail "unexpected standard error: $err"
  else
    [ "$(printf '%s\n' "$err" | grep -c .)" = 1 ] || fail "not one line on standard error: '$err'"
    printf '%s\n' "$err" | grep -Eq -- "$2" || fail "standard error '$err' does not match '$2'"
  fi
}
no_marker() { [ ! -e "$target/Protocol/ProtocolInstaller.txt" ] || fail "the marker is there"; }
# A run that leaves the target as it was leaves its old marker too.
old_marker() { [ -f "$target/Protocol/ProtocolInstaller.txt" ] || fail "the old marker is gone"; }
tool_ran() { [ -s "$work/c/record.txt" ]; }
nothing_copied() {
  [ ! -e "$target/readme.txt" ] && [ ! -e "$target/Protocol/ZORVA" ] || fail "files were copied"
  ! tool_ran || fail "the rebuild tool ran"
}

fresh "a clean run"
run "/p$(native_path "$target")"
expect 0 ""
[ -f "$target/Protocol/ProtocolInstaller.txt" ] || fail "no marker"
tool_ran || fail "the rebuild tool did not run"

fresh "a second run into an installed target rewrites nothing"
run "/p$(native_path "$target")"
inode=$(stat -c %i "$target/readme.txt")
chmod a-w "$target/readme.txt"
run "/p$(native_path "$target")"
expect 0 ""
[ "$(stat -c %i "$target/readme.txt")" = "$inode" ] || fail "readme.txt was written again"

fresh "usage: an option that is not /p"
run /x
expect 1 'is not /p followed by a folder'

fresh "usage: /p with more arguments"
run "/p$(native_path "$target")" more
expect 1 '/p takes no further arguments'
nothing_copied
[ -e "$target/Protocol/ProtocolInstaller.txt" ] || fail "a rejected run removed the marker"

fresh "no package tree"
rm -rf "$pkg/SRC/Tavorin"
run "/p$(native_path "$target")"
expect 3 'source folder .*Tavorin does not exist'
old_marker
nothing_copied

fresh "a target folder that does not exist"
run "/p$(native_path "$work/c/missing")"
expect 3 'install folder .*missing does not exist'
[ ! -e "$work/c/missing" ] || fail "the missing target was made"
! tool_ran || fail "the rebuild tool ran"

fresh "a folder in the marker's place"
rm "$target/Protocol/ProtocolInstaller.txt"
mkdir -p "$target/Protocol/ProtocolInstaller.txt/inside"
run "/p$(native_path "$target")"
expect 3 'old marker .* cannot be removed'
nothing_copied

fresh "a copy that fails"
mkdir -p "$target/readme.txt/inside"
run "/p$(native_path "$target")"
expect 3 'readme.txt.*; the copy was restored'
# Put back as it was: no driver file, the old marker, no journal.
[ ! -e "$target/Protocol/ZORVA" ] || fail "the copied driver stayed"
old_marker
[ ! -e "$target/.quarnel-rollback" ] || fail "the journal stayed"
! tool_ran || fail "the rebuild tool ran"

fresh "no Protocol folder: the marker cannot be made"
rm -rf "$target/Protocol"
rm -rf "$pkg/SRC/Tavorin/Protocol"
run "/p$(native_path "$target")"
expect 0 'marker .* could not be made'
[ -f "$target/readme.txt" ] || fail "not installed"

fresh "a rebuild tool that cannot be started"
echo "not a program" > "$target/Kelvost.exe"
run "/p$(native_path "$target")"
expect 0 'warning: .*driver database update failed: .*could not be started'
[ -f "$target/Protocol/ProtocolInstaller.txt" ] || fail "no marker"

if [ "$mode" != wine ]; then
  fresh "a link loop in the package tree"
  ln -s .. "$pkg/SRC/Tavorin/Protocol/loop"
  run "/p$target"
  expect 3 'loop'
  old_marker
  [ ! -e "$target/Protocol/loop" ] || fail "a folder was made for the loop"
  ! tool_ran || fail "the rebuild tool ran"

  fresh "a marker that cannot be looked for"
  rm -rf "$target/Protocol"
  ln -s Protocol "$target/Protocol"
  run "/p$target"
  expect 3 'old marker .* cannot be removed'
  [ ! -e "$target/readme.txt" ] || fail "files were copied"

  fresh "the run log says what stderr says"
  rm -rf "$target/Protocol" "$pkg/SRC/Tavorin/Protocol"
  export QUARNEL_LOG=$work/c/run.log
  run "/p$target"
  expect 0 'marker .* could not be made'
  grep -q '"event":"folder".*could not be made' "$QUARNEL_LOG" || fail "the log does not say so: $(cat "$QUARNEL_LOG")"
  grep -q '"event":"end".*"exitCode":0' "$QUARNEL_LOG" || fail "no end line"

  fresh "an unreadable Install.INI with the log on"
  rm "$pkg/Install.INI"
  mkdir "$pkg/Install.INI"
  export QUARNEL_LOG=$work/c/run.log
  run "/p$target"
  [ "$code" != 1 ] || fail "exit code 1 (the usage code)"
  if [ "$code" != 0 ]; then
    expect 3 '.'
    old_marker
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo PASS
