#!/usr/bin/env bash
# End to end on Windows (Wine): the main rows of verdicts.sh with the real
# QuarnelCheck.exe and Quarnel.exe on copies listed in the Wine registry.
# quarnel-check, --unattended --dry-run and --unattended give the second copy
# the same verdict and reason; /p refuses the package's own folders.
# Usage: verdicts-wine.sh QUARNEL_EXE QUARNEL_CHECK_EXE FAKE_KELVOST_EXE SCRIPTS_DIR
set -euo pipefail
exe=$1
check=$2
tool=$3
scripts=$4
# shellcheck source=scripts/wine-demo-copies
. "$scripts/wine-demo-copies"
trap wine_demo_cleanup EXIT
failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

wine_demo_setup "$exe" "$tool" "$scripts" "QV$$"
t2=$demo/targets/Tavorin-Editor-2
t3=$demo/targets/Tavorin-Editor-3
w3=$(winpath "$t3")
wpkg=$(winpath "$pkg")
e2="Tavorin Editor $tag 2"
e3="Tavorin Editor $tag 3"
cp "$pkg/Install.INI" "$work/Install.INI.good"
completed="The installation was completed."
failed_text="It failed in the installation."

# set_location VALUE: the second copy's InstallLocation (a Windows path).
set_location() {
  local escaped=${1//\\/\\\\}
  escaped=${escaped//\"/\\\"}
  printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{%s-1}]\n"InstallLocation"="%s"\n\n' \
    "$tag" "$escaped" >"$work/location.reg"
  # Under load Wine now and then fails to start reg at all: one more try,
  # then the row stops the script loudly.
  local attempt
  for attempt in 1 2; do
    timeout 60 "$wine" reg import "$(winpath "$work/location.reg")" /reg:32 </dev/null >/dev/null 2>&1 && return 0
    echo "reg import of the install folder failed (try $attempt)" >&2
  done
  echo "FAIL [$case_name]: the install folder could not be set in the registry"
  exit 1
}
set_src() { sed -i "s|^SRC=SRC\\\\V3\$|SRC=$1|" "$pkg/Install.INI"; }
no_src() { sed -i '/^SRC=SRC\\V3$/d' "$pkg/Install.INI"; }
nothing() { :; }

run_all() {
  set +e
  (cd "$pkg" && timeout 60 "$wine" "$check" "$wpkg" </dev/null >"$work/check" 2>&1); check_rc=$?
  (cd "$pkg" && timeout 60 "$wine" Quarnel.exe --unattended --dry-run </dev/null >"$work/dry" 2>&1); dry_rc=$?
  (cd "$pkg" && timeout 60 "$wine" Quarnel.exe --unattended </dev/null >"$work/out" 2>"$work/err"); inst_rc=$?
  set -e
  check_out=$(tr -d '\r' <"$work/check")
  dry_out=$(tr -d '\r' <"$work/dry")
  inst_out=$(tr -d '\r' <"$work/out")
  inst_err=$(tr -d '\r' <"$work/err")
}
line_of() { printf '%s\n' "$2" | grep -F "	$1	" | head -1 || true; }

# row NAME FAILING REASON SETUP...: FAILING is none or t3 (the second copy fails).
row() {
  case_name=$1
  local failing=$2 reason=$3
  shift 3
  cp "$work/Install.INI.good" "$pkg/Install.INI"
  # Each row starts from copies without the driver: an earlier row's install
  # would leave the first copy up to date.
  rm -rf "$t2/Protocol/ZORVA" "$t3/Protocol/ZORVA"
  "$@"
  run_all
  if [ "$failing" = none ]; then
    [ "$check_rc" = 0 ] || fail "check: $check_rc $check_out"
    [ "$dry_rc" = 2 ] || fail "dry run exit $dry_rc, expected 2 (would change): $dry_out"
    [ "$inst_rc" = 0 ] || fail "install: $inst_rc $inst_out $inst_err"
    [[ $(line_of "$e3" "$inst_out") == *"$completed"* ]] || fail "install of the second copy: $inst_out"
  else
    [ "$check_rc" = 1 ] || fail "check exit $check_rc: $check_out"
    [[ $check_out == *"$reason"* ]] || fail "check does not say \"$reason\": $check_out"
    [ "$dry_rc" = 3 ] || fail "dry run exit $dry_rc: $dry_out"
    [[ $(line_of "$e3" "$dry_out") == *"would fail: "*"$reason"* ]] || fail "dry run: $dry_out"
    [[ $(line_of "$e2" "$dry_out") == *"would change "* ]] || fail "dry run of the first copy: $dry_out"
    [ "$inst_rc" = 3 ] || fail "install exit $inst_rc: $inst_out $inst_err"
    [[ $(line_of "$e3" "$inst_out") == *"$failed_text"* ]] || fail "install: $inst_out"
    [[ $(line_of "$e2" "$inst_out") == *"$completed"* ]] || fail "install of the first copy: $inst_out"
    [[ $inst_err == *"$reason"* ]] || fail "install does not say \"$reason\": $inst_err"
    [ ! -e "$t3/Protocol/ZORVA" ] || fail "files were copied into the second copy"
  fi
  set_location "$w3"
  echo "case: $case_name | check $check_rc | dry run $dry_rc | install $inst_rc"
}

row "a good package" none "" nothing
row "SRC without the key" t3 "is SRC itself" no_src
row "SRC=." t3 "the package folder itself" set_src '.'
row "SRC beside SRC" t3 "not below the package's SRC folder" set_src 'V3'
row "install folder missing" t3 "does not exist" set_location "$w3-gone"
row "install folder relative" t3 "is relative" set_location 'rel'
row "install folder quoted" t3 "quotation marks" set_location "\"$w3\""
row "install folder with a trailing blank" t3 "ends with a blank" set_location "$w3 "
row "install folder with %VAR%" t3 "environment variable" set_location '%TEMP%\x'
row "install folder inside the package" t3 "lies inside the package" set_location "$wpkg\\SRC\\V3\\Protocol"
row "install folder the package in other letters" t3 "is the package folder itself" \
  set_location "$(printf '%s' "$wpkg" | tr '[:upper:]' '[:lower:]')"

cp "$work/Install.INI.good" "$pkg/Install.INI"
p_case() {
  case_name="/p $1"
  local folder=$2 before after rc
  before=$(cd "$demo" && find . | sort)
  set +e
  (cd "$pkg" && timeout 60 "$wine" Quarnel.exe "/p$folder" </dev/null >/dev/null 2>&1)
  rc=$?
  set -e
  after=$(cd "$demo" && find . | sort)
  [ "$rc" = 3 ] || fail "exit $rc, expected 3"
  [ "$before" = "$after" ] || fail "something was made: $(diff <(echo "$before") <(echo "$after") | head -5)"
  echo "case: $case_name | install $rc"
}
p_case "into the package's own tree" "$wpkg\\SRC\\Tavorin\\Protocol"
p_case ". from inside the package" "."

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all verdicts agree under Wine"
