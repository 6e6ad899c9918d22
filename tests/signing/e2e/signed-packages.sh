#!/usr/bin/env bash
# End to end, black box: packages signed with quarnel-check --sign, then
# changed one way each. A signed package installs. A change to the signature,
# the signer, the settings files, the list file or the package's list of
# files (a file missing, extra, a link, resized) ends the run with exit code 8
# and one line "quarnel: the package signature does not verify: ..." naming
# the file, in /p, --unattended and its dry run, and nothing of the target is
# written. Other bytes in a file below SRC, of its size, are found where the
# install reads it (as it copies it, or compares it with an up-to-date
# target): the target fails (exit code 3) naming the file, which gets no name
# there; the dry run, which reads every file, refuses it with exit code 8.
# openssl cms -verify agrees with the installer on the package's signature.
# Usage: signed-packages.sh QUARNEL QUARNEL_CHECK CERTIFICATES FAKE_KELVOST [native IO_FAULTS | wine TRUST_TEST_ROOT]
# FAKE_KELVOST is the stand-in rebuild tool, which shows the list file it is given.
# Natively, IO_FAULTS is the fault harness's preloaded library, which swaps a
# file of the package between the installer's check and its copy.
# With "wine", the programs are the Windows ones under Wine (WINEPREFIX and
# DISPLAY set by the caller); TRUST_TEST_ROOT makes the tests' authority a
# trusted root of the prefix first. The cases that need POSIX links are left out.
set -euo pipefail
program=$1
checker=$2
certs=$(cd "$3" && pwd)
tool=$4
shift
mode=${4:-native}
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
  "$wine" "$5" "$(native_path "$certs/ca.pem")" || { echo "FAIL: the test authority cannot be trusted"; exit 1; }
  # The one installed copy, in the prefix's registry (32-bit view), for the
  # time of the run.
  key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\{QUARNEL-SIGNED-E2E}'
  reg() { "$wine" reg "$@" /reg:32 >/dev/null 2>&1; }
  reg add "$key" /v DisplayName /d "Tavorin Editor 2" /f
  reg add "$key" /v DisplayVersion /d "2.00" /f
  reg add "$key" /v InstallLocation /d "$(native_path "$work/c/target")" /f
  trap 'reg delete "$key" /f; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
  run_checker() { "$wine" "$checker" "$@"; }
else
  name=quarnel
  native_path() { printf '%s' "$1"; }
  export QUARNEL_TRUSTED_SIGNERS=$certs/ca.pem
  run_checker() { "$checker" "$@"; }
fi
unset QUARNEL_LOG QUARNEL_POLICY
# One installed copy, the target (natively; under Wine the prefix's own
# Uninstall key serves, which offers no copy).
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{SIGNED-0}]\n"DisplayName"="Tavorin Editor 2"\n"DisplayVersion"="2.00"\n"InstallLocation"="%s"\n' \
  "$work/c/target" >"$work/registry.reg"
export QUARNEL_REGISTRY=$work/registry.reg

# A fresh package (the program, Install.INI, the list file, SRC/Tavorin),
# signed by SIGNER (default signer.p12), and an empty target.
fresh() {
  case=$1
  local signer=${2:-signer.p12}
  rm -rf "$work/c"
  pkg=$work/c/package
  target=$work/c/target
  mkdir -p "$pkg/SRC/Tavorin/Protocol/ZORVA" "$target/Protocol"
  cp "$program" "$pkg/$name"
  cat >"$pkg/Install.INI" <<'INI'
[Install]
Version=1.00
AppCount=1
SearchMethod=DisplayName
Maker_en=Brellan
Maker_ja=Brellan
Protocol_en=ZORVA Serial
Protocol_ja=ZORVA Serial

[Install@0]
SearchString_en=Tavorin Editor
SearchString_ja=Tavorin Editor
SupportVersion=1.00
SRCCount=1
UpdateInfo=OFF
Manual=OFF
Tavorin=Tavorin

[Install@0SRC0]
SupportVerOld=1.00
SRC=SRC\Tavorin
INI
  printf 'ZORVA\r\n' >"$pkg/InstallList.txt"
  echo driver >"$pkg/SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm"
  echo "read me" >"$pkg/SRC/Tavorin/readme.txt"
  sign "$signer"
}

sign() {
  local output code=0
  rm -f "$pkg/Quarnel.manifest" "$pkg/Quarnel.manifest.p7s"
  output=$(run_checker --sign --pkcs12 "$(native_path "$certs/$1")" --password-file "$(native_path "$certs/password")" \
    "$(native_path "$pkg")" 2>&1) || code=$?
  # The package has no copies to offer on this machine: that is a warning
  # at most, and the signing goes on.
  [ "$code" = 0 ] && [ -s "$pkg/Quarnel.manifest" ] && [ -s "$pkg/Quarnel.manifest.p7s" ] \
    || fail "quarnel-check --sign failed ($code): $output"
  if grep -qF "$(head -c 16 "$certs/password")" <<<"$output"; then fail "the password was shown"; fi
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
  # No "quarnel:" line is an answer too (grep's exit 1): the callers assert on it.
  err=$(tr -d '\r' <"$work/c/err" | grep '^quarnel: ' || true)
}

installed() { [ -f "$target/readme.txt" ] && [ -f "$target/Protocol/ZORVA/ZORVA.dlm" ]; }
nothing_written() {
  [ -z "$(ls -A "$target/Protocol")" ] && [ "$(ls -A "$target")" = Protocol ] \
    || fail "the target was written: $(cd "$target" && find . | tr '\n' ' ')"
}

# refused REGEX ARG...: exit 8, one line naming the cause, nothing written.
refused() {
  local pattern=$1
  shift
  run "$@"
  [ "$code" = 8 ] || fail "$* exit code $code, expected 8 (stderr: $err)"
  [ "$(printf '%s\n' "$err" | grep -c .)" = 1 ] || fail "$* not one line on standard error: '$err'"
  printf '%s\n' "$err" | grep -Eq -- "^quarnel: the package signature does not verify: .*$pattern" \
    || fail "$* standard error '$err' does not match '$pattern'"
  nothing_written
}

# every_mode REGEX: refused in /p, in the unattended mode and its dry run.
every_mode() {
  refused "$1" "/p$(native_path "$target")"
  refused "$1" --unattended
  refused "$1" --unattended --dry-run
  refused "$1" "/p$(native_path "$target")" --require-signed
}

openssl_verifies() {
  openssl cms -verify -binary -inform DER -in "$pkg/Quarnel.manifest.p7s" -content "$pkg/Quarnel.manifest" \
    -CAfile "$certs/ca.pem" -purpose any >/dev/null 2>&1
}

fresh "a signed package installs"
export QUARNEL_LOG
QUARNEL_LOG=$(native_path "$work/c/run.log")
run "/p$(native_path "$target")"
unset QUARNEL_LOG
[ "$code" = 0 ] || fail "exit code $code (stderr: $err)"
manifest_sum=$(sha256sum "$pkg/Quarnel.manifest" | cut -d' ' -f1)
grep '"event":"start"' "$work/c/run.log" | grep '"signer":"Quarnel signer, Quarnel Test Makers"' \
  | grep -q "\"manifestSha256\":\"$manifest_sum\"" || fail "the log's start event: $(head -1 "$work/c/run.log")"
run --unattended --dry-run
[ "$code" = 0 ] && grep -q "^package signed by: Quarnel signer, Quarnel Test Makers (manifest SHA-256 $manifest_sum)" \
  "$work/c/out" || fail "--dry-run ($code) printed: $(cat "$work/c/out") $err"
installed || fail "the files were not installed"
[ -f "$target/Protocol/ProtocolInstaller.txt" ] || fail "no marker"
run "/p$(native_path "$target")" --require-signed
[ "$code" = 0 ] || fail "--require-signed: exit code $code (stderr: $err)"
openssl_verifies || fail "openssl cms -verify does not verify the signature"
# The check's exit code also speaks of this machine's copies; what is asserted
# here is the signer line of its report.
check_out=$(run_checker "$(native_path "$pkg")" 2>&1 || true)
grep -q "Signer: Quarnel signer, Quarnel Test Makers" <<<"$check_out" || fail "quarnel-check shows no signer: $check_out"

# The rebuild tool reads the list's verified bytes from a private copy,
# never the package's file, which its user could change after the check;
# the copy is gone when the run ends.
fresh "the rebuild tool gets the verified list"
mkdir -p "$target/Protocol/DB/ja"
: >"$target/Protocol/DB/PlcInfo.xml"
: >"$target/Protocol/DB/ja/PlcInfo.xml"
cp "$tool" "$target/Kelvost.exe"
FAKE_KELVOST_RECORD=$(native_path "$work/c/tool.txt") FAKE_KELVOST_LIST_COPY=$(native_path "$work/c/list.txt") \
  run "/p$(native_path "$target")"
[ "$code" = 0 ] || fail "exit code $code (stderr: $err)"
given=$(tr -d '\r' <"$work/c/tool.txt" | sed -n 's/^arg3=//p')
[ -n "$given" ] || fail "the tool was not given a list: $(cat "$work/c/tool.txt")"
case $given in *package*) fail "the tool was given the package's own list: $given" ;; esac
[ "$(cat "$work/c/list.txt" 2>/dev/null)" = "$(cat "$pkg/InstallList.txt")" ] || fail "the list the tool read differs"
if [ "$mode" != wine ] && [ -e "$given" ]; then fail "the private list $given is left after the run"; fi

# What is wrong with this machine's copies (an installed copy whose folder
# is gone) is the check's error, but not the package's: it is signed all
# the same (natively, where the registry is the test's own file).
if [ "$name" = quarnel ]; then
  fresh "a broken copy on this machine does not hold the signature back"
  saved_registry=$QUARNEL_REGISTRY
  { cat "$saved_registry"
    printf '\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{SIGNED-GONE}]\n'
    printf '"DisplayName"="Tavorin Editor 2 gone"\n"DisplayVersion"="2.00"\n"InstallLocation"="%s"\n' "$work/gone"
  } >"$work/registry-gone.reg"
  QUARNEL_REGISTRY=$work/registry-gone.reg
  check_code=0
  check_out=$(run_checker "$pkg" 2>&1) || check_code=$?
  [ "$check_code" = 1 ] && grep -q "copy-fails" <<<"$check_out" || fail "quarnel-check: $check_code $check_out"
  sign signer.p12
  QUARNEL_REGISTRY=$saved_registry
fi

# copy_fails ARG...: exit 3, the module named as not what was checked, the
# module not named in the target and no marker; the log's copy record says
# it failed.
copy_fails() {
  QUARNEL_LOG=$(native_path "$work/c/fail.log") run "$@"
  [ "$code" = 3 ] || fail "$* exit code $code, expected 3 (stderr: $err)"
  grep -q 'Protocol.ZORVA.ZORVA.dlm.*not the ones that were checked' <<<"$err" \
    || fail "$* standard error does not name the module: $err"
  [ ! -e "$target/Protocol/ZORVA/ZORVA.dlm" ] || [ "$(cat "$target/Protocol/ZORVA/ZORVA.dlm")" = driver ] \
    || fail "$* the changed module got its name in the target"
  [ ! -e "$target/Protocol/ProtocolInstaller.txt" ] || fail "$* a marker beside a failed copy"
  grep '"event":"copy"' "$work/c/fail.log" | grep 'ZORVA.dlm' | grep -q '"result":"failed"' \
    || fail "$* no failed copy record: $(cat "$work/c/fail.log")"
  rm -f "$work/c/fail.log"
}

fresh "one changed byte in a module"
printf 'D' | dd of="$pkg/SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm" bs=1 seek=0 conv=notrunc 2>/dev/null
refused 'SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm' --unattended --dry-run
copy_fails "/p$(native_path "$target")"
copy_fails "/p$(native_path "$target")" --require-signed
copy_fails --unattended
check_code=0
check_out=$(run_checker "$(native_path "$pkg")" 2>&1) || check_code=$?
[ "$check_code" = 1 ] && grep -q "signature-fails" <<<"$check_out" || fail "quarnel-check: $check_code $check_out"

# The target up to date but for the module, whose changed bytes are in the
# package and already in the target, with the same time: the compare reads
# the module and finds it is not what was signed.
fresh "a changed module that the target already holds"
run "/p$(native_path "$target")"
[ "$code" = 0 ] || fail "the first install: exit code $code ($err)"
rm "$target/Protocol/ProtocolInstaller.txt"
module=SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm
printf 'D' | dd of="$pkg/$module" bs=1 seek=0 conv=notrunc 2>/dev/null
touch -d '2026-06-01 12:00:00' "$pkg/$module"
cp -p "$pkg/$module" "$target/Protocol/ZORVA/ZORVA.dlm"
QUARNEL_LOG=$(native_path "$work/c/fail.log") run "/p$(native_path "$target")"
[ "$code" = 3 ] && grep -q 'ZORVA.dlm.*not the ones that were checked' <<<"$err" \
  || fail "exit code $code, expected 3 naming the module (stderr: $err)"
grep '"event":"copy"' "$work/c/fail.log" | grep 'ZORVA.dlm' | grep -q '"result":"failed"' \
  || fail "no failed copy record: $(cat "$work/c/fail.log")"
[ ! -e "$target/Protocol/ProtocolInstaller.txt" ] || fail "a marker beside a failed copy"
# The same files unchanged are left alone: the target is up to date.
printf 'd' | dd of="$pkg/$module" bs=1 seek=0 conv=notrunc 2>/dev/null
touch -d '2026-06-01 12:00:00' "$pkg/$module"
cp -p "$pkg/$module" "$target/Protocol/ZORVA/ZORVA.dlm"
run "/p$(native_path "$target")"
[ "$code" = 0 ] || fail "the up-to-date target: exit code $code ($err)"

fresh "one changed byte in Install.INI"
sed -i 's/Version=1.00/Version=1.01/' "$pkg/Install.INI"
every_mode 'Install.INI'
if [ "$mode" != wine ]; then
  # Dialog mode: the message box comes before any list (without a terminal
  # it writes its text to standard error and takes its default button).
  refused 'Install.INI'
  grep -q '^IODriver Installer: The package signature does not verify:' "$work/c/err" \
    || fail "dialog mode showed no message box: $(cat "$work/c/err")"
fi

fresh "one changed byte in InstallList.txt"
printf 'ZORVB\r\n' >"$pkg/InstallList.txt"
every_mode 'InstallList.txt'

fresh "an extra file below SRC"
echo extra >"$pkg/SRC/Tavorin/Protocol/extra.dlm"
every_mode 'SRC/Tavorin/Protocol/extra.dlm is not in the manifest'

fresh "an extra settings file"
printf '[Extend]\r\n' >"$pkg/Extend.INI"
every_mode 'Extend.INI is not in the manifest'

fresh "a missing file"
rm "$pkg/SRC/Tavorin/readme.txt"
every_mode 'SRC/Tavorin/readme.txt is missing'

fresh "the manifest edited after signing"
sed -i 's/ \(SRC\/Tavorin\/readme.txt\)$/ \1x/' "$pkg/Quarnel.manifest"
mv "$pkg/SRC/Tavorin/readme.txt" "$pkg/SRC/Tavorin/readme.txtx"
every_mode '(signature|digest|match|hash)'
! openssl_verifies || fail "openssl cms -verify verifies an edited manifest"

fresh "a signer that does not chain to a trusted root" stranger.p12
every_mode '(issuer|root|trust)'

fresh "an expired signer" expired.p12
every_mode 'xpire'

fresh "a signer not for code signing" email.p12
every_mode '(code signing|usage|purpose)'

fresh "--require-signed with an unsigned package"
rm "$pkg/Quarnel.manifest" "$pkg/Quarnel.manifest.p7s"
refused 'not signed.*--require-signed' "/p$(native_path "$target")" --require-signed
refused 'not signed.*--require-signed' --unattended --require-signed
run "/p$(native_path "$target")"
[ "$code" = 0 ] && installed || fail "an unsigned package without --require-signed: exit $code ($err)"

if [ "$mode" != wine ]; then
  fresh "the policy file requires a signature"
  rm "$pkg/Quarnel.manifest" "$pkg/Quarnel.manifest.p7s"
  printf '[Policy]\nRequireSignedPackages=1\n' >"$work/c/policy.ini"
  chmod 0644 "$work/c/policy.ini"
  QUARNEL_POLICY=$work/c/policy.ini refused 'policy requires a signature' "/p$target"

  fresh "a link in place of a file"
  mv "$pkg/SRC/Tavorin/readme.txt" "$work/c/readme.txt"
  ln -s "$work/c/readme.txt" "$pkg/SRC/Tavorin/readme.txt"
  every_mode 'SRC/Tavorin/readme.txt is a link'

  # The module swapped for other bytes of its size after the check of the
  # package's files, right before the copy opens it (its first open): the
  # copy fails and the module gets no name in the target.
  fresh "a file swapped between the check and the copy"
  printf 'DRIVER\n' >"$work/c/swapped.dlm"
  # In a sanitized build the preloaded library comes before the sanitizer's
  # runtime, which is then told not to mind.
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0 \
    LD_PRELOAD=$(realpath "$5") QUARNEL_FAULT_SWAP="Protocol/ZORVA/ZORVA.dlm|$work/c/swapped.dlm|1" run "/p$target"
  [ "$code" = 3 ] || fail "exit code $code, expected 3 (stderr: $err)"
  grep -q 'ZORVA.dlm' <<<"$err" && grep -q 'not the ones that were checked' <<<"$err" \
    || fail "standard error does not name the swapped file: $err"
  [ ! -e "$target/Protocol/ZORVA/ZORVA.dlm" ] || fail "the swapped module got its name in the target"
  [ ! -e "$target/Protocol/ProtocolInstaller.txt" ] || fail "a marker beside a failed copy"
  [ "$(cat "$pkg/SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm")" = DRIVER ] || fail "the harness did not swap the file"
fi

if [ "$mode" != wine ]; then
  # Install.INI swapped for one that copies another tree right after the
  # check hashed it (before its second open): the run's values are the
  # checked bytes, never the swapped file's, and the change fails the run.
  fresh "Install.INI swapped after the check"
  sed 's|^SRC=SRC\\Tavorin$|SRC=SRC\\Tavorin\\Protocol|' "$pkg/Install.INI" >"$work/c/swapped.ini"
  grep -q 'Tavorin\\Protocol' "$work/c/swapped.ini" || fail "the swapped settings were not made"
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0 \
    LD_PRELOAD=$(realpath "$5") QUARNEL_FAULT_SWAP="/Install.INI|$work/c/swapped.ini|2" run "/p$target"
  grep -q '^SRC=SRC.Tavorin.Protocol' "$pkg/Install.INI" || fail "the harness did not swap Install.INI"
  [ ! -e "$target/ZORVA" ] || fail "the run copied the tree that the swapped Install.INI names"
  [ "$code" = 3 ] || fail "exit code $code, expected 3 (stderr: $err)"
  grep -q 'Install.INI' <<<"$err" || fail "standard error does not name Install.INI: $err"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all signed-package cases passed ($mode)"
