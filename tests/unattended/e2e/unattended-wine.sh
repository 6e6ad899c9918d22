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
: "${WINEPREFIX:?}" "${DISPLAY:?}"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
tag=QUA$$
public=$WINEPREFIX/drive_c/users/Public/Documents/Tavorin-$tag
key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
winpath() { printf 'Z:%s' "$1" | sed 's|/|\\|g'; }
cleanup() {
  # Clean-up: a key that is not there (an earlier run failed before it) is fine.
  for i in 0 1 2; do timeout 30 "$wine" reg delete "$key\\{$tag-$i}" /f /reg:32 </dev/null >/dev/null 2>&1 || true; done
  rm -rf "$work" "$public"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$scripts/make-demo-package" "$work/demo" "$exe"
demo=$work/demo
pkg=$demo/package
mv "$pkg/quarnel" "$pkg/Quarnel.exe"
sed -i "s/^Tavorin=Tavorin/Tavorin=Tavorin-$tag/; s/Tavorin Editor\$/Tavorin Editor $tag/" "$pkg/Install.INI"
# The editor's folder in the shared documents, which the simulator data goes below.
mkdir -p "$public"
printf 'REGEDIT4\n\n' > "$work/copies.reg"
i=0
for name in 2 3 1; do
  target=$demo/targets/Tavorin-Editor-$name
  cp "$tool" "$target/Kelvost.exe"
  version=$([ "$name" = 1 ] && echo 1.20 || echo "$name.50")
  {
    printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{%s-%d}]\n' "$tag" "$i"
    printf '"DisplayName"="Tavorin Editor %s %s"\n"DisplayVersion"="%s"\n' "$tag" "$name" "$version"
    printf '"InstallLocation"="%s"\n\n' "$(winpath "$target" | sed 's/\\/\\\\/g')"
  } >> "$work/copies.reg"
  i=$((i + 1))
done
timeout 60 "$wine" reg import "$(winpath "$work/copies.reg")" /reg:32 </dev/null >/dev/null 2>&1 || { echo "FAIL: reg import"; exit 1; }
export FAKE_KELVOST_RECORD=$(winpath "$work/record.txt")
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
run --unattended --bogus
expect_rc 1 "usage error"
[[ $err == *"Usage:"* ]] || fail "usage error: no usage on standard error"

run --unattended --dry-run
expect_rc 0 "--dry-run"
[ "$out" = "$w2	Tavorin Editor $tag 2	would install SRC\\V2 (2 files)
$w3	Tavorin Editor $tag 3	would install SRC\\V3 (2 files)
summary: dry run, 2 copies would be installed, nothing written" ] || fail "--dry-run printed:
$out"
[ ! -e "$demo/targets/Tavorin-Editor-2/Protocol/ZORVA" ] || fail "--dry-run wrote"

# --only as Windows compares paths: letter case and '/' do not count.
only=$(printf '%s' "$w3" | tr '[:upper:]' '[:lower:]' | sed 's|\\|/|g')/
run --unattended --dry-run --only "$only"
expect_rc 0 "--only in another spelling"
[ "$(printf '%s\n' "$out" | head -1)" = "$w3	Tavorin Editor $tag 3	would install SRC\\V3 (2 files)" ] || fail "--only $only printed: $out"
run --unattended --dry-run --only 'Z:\no\such\folder'
expect_rc 6 "--only not offered"

export QUARNEL_LOG=$(winpath "$work/run.log")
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

# A second run writes nothing new.
export QUARNEL_LOG=$(winpath "$work/second.log")
run --unattended
expect_rc 0 "second install"
! grep -q '"result":"copied"' "$work/second.log" || fail "the second run copied files again"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "unattended under Wine: all checks passed"
