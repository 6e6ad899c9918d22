#!/usr/bin/env bash
# End to end: quarnel-check, "--unattended --dry-run" and the real
# "--unattended" give the same verdict on every copy, for a table of package
# and machine situations made on the demo package; and /p refuses what the
# install operation refuses. Each case changes one thing of a fresh demo
# (the second copy's source section, its Uninstall entry, or a file of the
# package) and says which copy should fail and a part of the reason, which
# the check, the dry run and the install must all give.
# Usage: verdicts.sh QUARNEL QUARNEL_CHECK SCRIPTS_DIR
set -euo pipefail
binary=$1
check=$2
scripts=$3
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$work/run"
unset QUARNEL_LOG LC_ALL LC_MESSAGES
export LANG=C.UTF-8
completed="The installation was completed."
failed_text="It failed in the installation."
again_text="Not installed again"

# fresh: a new demo in $demo; $pkg, $t2, $t3, $reg name its parts.
fresh() {
  rm -rf "$work/demo"
  "$scripts/make-demo-package" "$work/demo" "$binary" >/dev/null
  demo=$work/demo
  pkg=$demo/package
  t2=$demo/targets/Tavorin-Editor-2
  t3=$demo/targets/Tavorin-Editor-3
  reg=$demo/registry.reg
  export QUARNEL_REGISTRY=$reg
  export QUARNEL_COMMON_DOCUMENTS=$demo/shared/documents QUARNEL_COMMON_APPDATA=$demo/shared/appdata
}
# set_src VALUE: the second copy's source section (Install@0SRC1) gets SRC=VALUE;
# no_src takes the key away.
set_src() { sed -i "s|^SRC=SRC\\\\V3\$|SRC=$1|" "$pkg/Install.INI"; }
no_src() { sed -i '/^SRC=SRC\\V3$/d' "$pkg/Install.INI"; }
# set_location VALUE: the second copy's InstallLocation (regedit escapes: \\ and \").
set_location() {
  local escaped=${1//\\/\\\\}
  escaped=${escaped//\"/\\\"}
  python3 - "$reg" "$t3" "$escaped" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path).read().replace('"InstallLocation"="%s"' % old, '"InstallLocation"="%s"' % new)
open(path, 'w').write(text)
PY
}
no_location() { sed -i "\\|\"InstallLocation\"=\"$t3\"|d" "$reg"; }
# second_entry: one more Uninstall entry, another name, the second copy's folder.
second_entry() {
  printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{DEMO-0009}]\n"DisplayName"="Tavorin Editor 3 Pro"\n"DisplayVersion"="3.10"\n"InstallLocation"="%s"\n\n' "$t3" >> "$reg"
}

# run_all: the three tools on the demo; sets check_rc/check_out, dry_rc/dry_out, inst_rc/inst_out/inst_err.
run_all() {
  set +e
  check_out=$(timeout 60 "$check" "$pkg" </dev/null 2>&1); check_rc=$?
  dry_out=$(timeout 60 "$pkg/quarnel" --unattended --dry-run </dev/null 2>&1); dry_rc=$?
  timeout 60 "$pkg/quarnel" --unattended </dev/null >"$work/out" 2>"$work/err"; inst_rc=$?
  set -e
  inst_out=$(cat "$work/out")
  inst_err=$(cat "$work/err")
}
# line_of NAME TEXT: the line of the copy with display name NAME.
line_of() { printf '%s\n' "$2" | grep -F "	$1	" | head -1 || true; }
e2="Tavorin Editor 2"
e3="Tavorin Editor 3"

# verdict FAILING REASON: FAILING is "none" (every copy installs), "t3" (the
# second copy fails, the first installs), "all" (both fail: a package error),
# or "again" (a second entry of the second copy's folder is not installed again).
verdict() {
  local failing=$1 reason=$2
  run_all
  case $failing in
    none)
      [ "$check_rc" = 0 ] || fail "check found an error: $check_out"
      [ "$dry_rc" = 2 ] || fail "dry run exit $dry_rc, expected 2 (would change): $dry_out"
      [ "$inst_rc" = 0 ] || fail "install exit $inst_rc: $inst_out $inst_err"
      for t in "$e2" "$e3"; do
        [[ $(line_of "$t" "$dry_out") == *"would change "* ]] || fail "dry run for $t: $dry_out"
        [[ $(line_of "$t" "$inst_out") == *"$completed"* ]] || fail "install of $t: $inst_out"
      done
      ;;
    t3|all)
      [ "$check_rc" = 1 ] || fail "check exit $check_rc, expected 1: $check_out"
      [[ $check_out == *"$reason"* ]] || fail "check does not say \"$reason\": $check_out"
      [ "$dry_rc" = 3 ] || fail "dry run exit $dry_rc, expected 3: $dry_out"
      [ "$inst_rc" = 3 ] || fail "install exit $inst_rc, expected 3: $inst_out $inst_err"
      local bad=("$e3") good=("$e2")
      [ "$failing" = all ] && bad=("$e2" "$e3") good=()
      for t in "${bad[@]}"; do
        local d
        d=$(line_of "$t" "$dry_out")
        [[ $d == *"would fail: "*"$reason"* ]] || fail "dry run for $t does not fail with \"$reason\": $dry_out"
        [[ $(line_of "$t" "$inst_out") == *"$failed_text"* ]] || fail "install of $t did not fail: $inst_out"
        [[ $inst_err == *"$reason"* ]] || fail "install does not say \"$reason\": $inst_err"
      done
      [ ! -e "$t3/Protocol/ZORVA" ] || fail "files were copied into $t3"
      [ "$failing" != all ] || [ ! -e "$t2/Protocol/ZORVA" ] || fail "files were copied into $t2"
      for t in "${good[@]}"; do
        [[ $(line_of "$t" "$dry_out") == *"would change "* ]] || fail "dry run for $t: $dry_out"
        [[ $(line_of "$t" "$inst_out") == *"$completed"* ]] || fail "install of $t: $inst_out"
      done
      ;;
    again)
      [ "$check_rc" = 0 ] || fail "check exit $check_rc, expected 0 (a warning): $check_out"
      [[ $check_out == *"same-install-folder"* ]] || fail "check does not warn: $check_out"
      [ "$dry_rc" = 2 ] || fail "dry run exit $dry_rc, expected 2 (would change): $dry_out"
      [[ $dry_out == *"would skip: not installed again"* ]] || fail "dry run: $dry_out"
      [ "$inst_rc" = 0 ] || fail "install exit $inst_rc: $inst_out $inst_err"
      [ "$(printf '%s\n' "$inst_out" | grep -c "$again_text")" = 1 ] || fail "install: $inst_out"
      [ "$(grep -c . "$t3/Kelvost.log")" = 1 ] || fail "the folder was installed twice: $(cat "$t3/Kelvost.log")"
      ;;
  esac
  echo "case: $case_name | check $check_rc | dry run $dry_rc | install $inst_rc"
}

# row NAME FAILING REASON SETUP...: a fresh demo, the setup, the verdicts.
row() {
  case_name=$1
  local failing=$2 reason=$3
  shift 3
  fresh
  "$@"
  verdict "$failing" "$reason"
}
nothing() { :; }
fifo_in() { mkfifo "$pkg/$1"; }
link_in() { ln -s "$1" "$pkg/$2"; }
file_at() { printf 'x\n' > "$1"; }

# Source sections that name the wrong thing.
row "a good package" none "" nothing
row "SRC without the key" t3 "is SRC itself" no_src
row "SRC=SRC" t3 "is SRC itself" set_src 'SRC'
row "SRC=." t3 "the package folder itself" set_src '.'
row "SRC=" t3 "no source folder" set_src ''
row "SRC beside SRC" t3 "not below the package's SRC folder" set_src 'V3'
row "SRC climbs out" t3 "climbs out of the package folder" set_src '..\\elsewhere'
row "SRC absolute" t3 "not a folder of the package" set_src "$work"
row "SRC missing" t3 "does not exist" set_src 'SRC\\V9'
row "SRC a file" t3 "is not a folder" set_src 'SRC\\V3\\Protocol\\ZORVA\\ZORVA.txt'
row "SRC through .. and back" none "" set_src 'SRC\\..\\SRC\\V3'
# What a package may not hold (a package error: every copy fails).
row "a link to a file outside" all "symbolic link" link_in /etc/passwd SRC/V3/Protocol/ZORVA/passwd
row "a link to a folder outside" all "symbolic link" link_in /etc SRC/V3/etc
row "a dangling link" all "symbolic link" link_in gone SRC/V3/Protocol/gone.txt
row "a link loop" all "symbolic link" link_in .. SRC/V3/Protocol/loop
row "a tree that is a link" all "symbolic link" link_in V2 SRC/V4
row "a link to /dev/zero" all "symbolic link" link_in /dev/zero SRC/V3/Protocol/ZORVA/zero.bin
row "a FIFO in a tree" all "FIFO" fifo_in SRC/V3/Protocol/ZORVA/pipe
row "a FIFO in the simulator data" all "FIFO" fifo_in SRC/Simulator/pipe
row "a link in another version's tree" all "symbolic link" link_in /etc/hostname SRC/V2/hostname
# Install folders that are not what they say (this machine's copies).
row "install folder missing" t3 "does not exist" set_location "$demo/targets/gone"
row "install folder a file" t3 "is not a folder" set_location "$pkg/Install.INI"
row "install folder relative" t3 "is relative" set_location 'rel'
row "install folder quoted" t3 "quotation marks" set_location "\"$t3\""
row "install folder with a trailing blank" t3 "ends with a blank" set_location "$t3 "
row "install folder with a leading blank" t3 "begins or ends with a blank" set_location " $t3"
row "install folder with %VAR%" t3 "environment variable" set_location "%HOME%/x"
row "no install folder" t3 "names no install folder" no_location
row "install folder the package" t3 "is the package folder itself" set_location "$pkg"
row "install folder inside the package" t3 "lies inside the package" set_location "$pkg/SRC/V3/Protocol"
row "install folder holds the package" t3 "holds the package" set_location "$demo"
row "install folder the package by another spelling" t3 "is the package folder itself" set_location "$demo/targets/../package"
row "two entries, one folder" again "" second_entry

# /p refuses what the install operation refuses, and installs the rest.
fresh
p_case() {
  case_name="/p $1"
  local expected=$2 folder=$3 where=${4:-$work}
  local before after
  before=$(cd "$demo" && find . | sort)
  set +e
  (cd "$where" && timeout 60 "$pkg/quarnel" "/p$folder" </dev/null >"$work/out" 2>"$work/err")
  local rc=$?
  set -e
  after=$(cd "$demo" && find . | sort)
  [ "$rc" = "$expected" ] || fail "exit $rc, expected $expected: $(cat "$work/err")"
  if [ "$expected" != 0 ]; then
    [ "$before" = "$after" ] || fail "something was made: $(diff <(echo "$before") <(echo "$after") | head)"
  fi
  echo "case: $case_name | install $rc"
}
p_case "into a copy" 0 "$t2"
p_case "into the package's own tree" 3 "$pkg/SRC/Tavorin/Protocol"
# A marker-named file in the package is the package's: it is not taken away.
printf 'x\n' > "$pkg/SRC/Tavorin/Protocol/ProtocolInstaller.txt"
p_case "into the package's own tree, which holds a marker" 3 "$pkg/SRC/Tavorin"
rm "$pkg/SRC/Tavorin/Protocol/ProtocolInstaller.txt"
p_case ". from inside the package" 3 . "$pkg"
p_case "into the package folder" 3 "$pkg"
p_case "into a folder that holds the package" 3 "$demo"
mkfifo "$pkg/SRC/Tavorin/pipe"
p_case "with a FIFO in the package" 3 "$t3"
rm "$pkg/SRC/Tavorin/pipe"
ln -s /etc/hostname "$pkg/SRC/Tavorin/hostname"
p_case "with a link in the package" 3 "$t3"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all verdicts agree"
