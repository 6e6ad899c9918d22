#!/usr/bin/env bash
# The Ansible role deploy/ansible/roles/quarnel_driver on a real Ansible run:
# four hosts, each an sshd on its own loopback port with a throwaway key, and
# each with its own folder tree (registry file, editor copies, shared folders,
# single-instance folder) through host variables; ansible-playbook -f 4.
#   1st run: three hosts installed and changed; one host, with a read-only
#            file in a copy, failed with that file named; the others unaffected;
#            each run's own host folder is gone afterwards (h4 keeps a named one)
#   2nd run: nothing changed (the read-only file fails again)
#   refusals: a named host folder that another user made first, or that lies
#            in a folder others may write, fails the host and nothing in it runs
#   messages: a package with an error fails with the check's line quoted; a
#            failed database update with its reason
#   --check: changed exactly for the host whose copy is out of date, failed
#            for the one whose copy would fail, ok for the two up to date;
#            nothing written anywhere (hosts' trees, controller's log folder)
#   ansible-lint passes on the role and the example playbook.
# The sshds are this test's own and stopped by it, whatever happens.
# Usage: fleet.sh QUARNEL QUARNEL_CHECK SCRIPTS_DIR DEPLOY_DIR
set -euo pipefail
binary=$1
checktool=$2
scripts=$3
deploy=$4
for tool in ansible-playbook ansible-lint /usr/sbin/sshd ssh-keygen; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps release installs it)"; exit 1; }
done

work=$(mktemp -d)
sshd_pids=()
cleanup() {
  # Clean-up: an sshd that has already ended is what we want.
  for pid in "${sshd_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${sshd_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The package: the demo package with the check tool in its tools/ folder;
# the fourth host gets it as a .tar.gz.
"$scripts/make-demo-package" "$work/demo" "$binary"
mkdir -p "$work/demo/package/tools"
cp "$checktool" "$work/demo/package/tools/quarnel-check"
tar -czf "$work/package.tar.gz" -C "$work/demo" package

# Four hosts' folder trees: each its own registry file, copies and shared folders.
for h in 1 2 3 4; do
  "$scripts/make-demo-package" "$work/hosts/h$h" "$binary"
  rm -rf "$work/hosts/h$h/package"
  mkdir -m 700 "$work/hosts/h$h/run"
  # Where each run makes its own host folder, outside the trees compared.
  mkdir -p -m 700 "$work/remote-tmp/h$h"
done
# Host 3: a read-only file in the copy of Editor 3, older than the package's.
readonly_file=$work/hosts/h3/targets/Tavorin-Editor-3/Protocol/ZORVA/ZORVA.xml
mkdir -p "$(dirname "$readonly_file")"
printf 'old\n' > "$readonly_file"
touch -d '2001-01-01' "$readonly_file"
chmod 0444 "$readonly_file"

# A throwaway key and one sshd per host on a free loopback port.
mkdir -m 700 "$work/ssh"
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/client_key"
cp "$work/ssh/client_key.pub" "$work/ssh/authorized_keys"
[ "$(id -u)" -ne 0 ] || [ -d /run/sshd ] || mkdir -m 755 /run/sshd # sshd's privilege separation folder
ports=$(python3 -c '
import socket
socks = [socket.socket() for _ in range(4)]
for s in socks: s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in socks))')
read -r -a port <<<"$ports"
for h in 1 2 3 4; do
  cat > "$work/ssh/sshd_$h.conf" <<CONF
Port ${port[$((h - 1))]}
ListenAddress 127.0.0.1
HostKey $work/ssh/host_key
PidFile none
AuthorizedKeysFile $work/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
CONF
  /usr/sbin/sshd -D -f "$work/ssh/sshd_$h.conf" -E "$work/ssh/sshd_$h.log" &
  sshd_pids+=($!)
done
for h in 1 2 3 4; do
  for _ in $(seq 100); do
    ssh -q -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o IdentitiesOnly=yes \
      -i "$work/ssh/client_key" -p "${port[$((h - 1))]}" "$(id -un)@127.0.0.1" true 2>/dev/null && break
    sleep 0.1
  done
done

# Ansible kept to this test's folders: no user or machine configuration.
cat > "$work/ansible.cfg" <<CFG
[defaults]
host_key_checking = False
private_key_file = $work/ssh/client_key
remote_tmp = $work/ansible-remote-tmp
local_tmp = $work/ansible-local-tmp
interpreter_python = /usr/bin/python3
nocows = True
roles_path = $deploy/roles
[ssh_connection]
pipelining = True
control_path_dir = $work/ansible-cp
ssh_args = -o ControlMaster=auto -o ControlPersist=60s -o UserKnownHostsFile=/dev/null -o IdentitiesOnly=yes
CFG
export ANSIBLE_CONFIG=$work/ansible.cfg ANSIBLE_FORCE_COLOR=0 ANSIBLE_NOCOLOR=1
{
  echo "engineering_pcs:"
  echo "  hosts:"
  for h in 1 2 3 4; do
    echo "    h$h:"
    echo "      ansible_port: ${port[$((h - 1))]}"
    echo "      host_root: $work/hosts/h$h"
    echo "      quarnel_temp_parent: $work/remote-tmp/h$h"
    # h4 keeps a named host folder between runs; the others take the
    # default, a new folder per run.
    [ "$h" != 4 ] || printf '      quarnel_package: %s\n      quarnel_host_dir: "{{ host_root }}/quarnel"\n' "$work/package.tar.gz"
  done
  cat <<INV
  vars:
    ansible_host: 127.0.0.1
    ansible_user: $(id -un)
    quarnel_package: $work/demo/package
    quarnel_log_dir: $work/controller-logs
    quarnel_environment:
      QUARNEL_REGISTRY: "{{ host_root }}/registry.reg"
      QUARNEL_COMMON_DOCUMENTS: "{{ host_root }}/shared/documents"
      QUARNEL_COMMON_APPDATA: "{{ host_root }}/shared/appdata"
      XDG_RUNTIME_DIR: "{{ host_root }}/run"
INV
} > "$work/inventory.yml"

# play NAME [ARGS...]: runs the example playbook with 4 forks; sets play_rc
# and play_seconds, the output in $work/NAME.out.
play() {
  local name=$1
  shift
  local start end
  start=$(date +%s.%N)
  set +e
  timeout 600 ansible-playbook -f 4 -i "$work/inventory.yml" "$deploy/site.yml" "$@" >"$work/$name.out" 2>&1
  play_rc=$?
  set -e
  end=$(date +%s.%N)
  play_seconds=$(python3 -c "print(f'{$end - $start:.1f}')")
}
# recap HOST FIELD: a number from the play recap of $out_file.
recap() { sed -n "s/^$1 *: .*$2=\([0-9]*\).*/\1/p" "$out_file" | tail -1; }
# counts: hosts whose install changed something (the run log records a
# written file) and hosts that failed, from $out_file.
counts() {
  local changed=() failed=()
  for h in h1 h2 h3 h4; do
    [ "$(reported "$h")" != changed ] || changed+=("$h")
    [ "$(recap "$h" failed)" = 0 ] || failed+=("$h")
  done
  echo "changed ${#changed[@]} (${changed[*]}), failed ${#failed[@]} (${failed[*]})"
}
# reported HOST: the status of HOST in the role's per-copy report task of
# $out_file ("changed" when the run log records a written file).
reported() {
  awk -v host="[$1]" '/^TASK \[/ { inside = index($0, "Report per copy") > 0 }
    inside && index($0, host) { split($0, word, ":"); print word[1]; exit }' "$out_file"
}
snapshot() {
  (cd "$work" && find hosts controller-logs -printf '%p %s %T@ %m\n' 2>/dev/null | sort
   cd "$work" && find hosts controller-logs -type f -exec md5sum {} + 2>/dev/null | sort)
}
installed() { # HOST TARGET VERSION: the copy holds that version's package tree
  [ "$(cat "$work/hosts/$1/targets/$2/Protocol/ZORVA/ZORVA.txt" 2>/dev/null)" = "ZORVA driver for $3" ]
}

# 1st run.
play first
out_file=$work/first.out
first_seconds=$play_seconds
first_counts=$(counts)
[ "$play_rc" = 2 ] || fail "first run: ansible-playbook ended with $play_rc, expected 2 (a host failed)"
for h in h1 h2 h4; do
  [ "$(recap $h failed)" = 0 ] && [ "$(reported $h)" = changed ] || fail "first run: $h not changed without failure"
  installed $h Tavorin-Editor-2 V2 && installed $h Tavorin-Editor-3 V3 || fail "first run: $h copies not installed"
  [ -f "$work/hosts/$h/shared/documents/Tavorin/Simulator/ZORVA/device.sim" ] || fail "first run: $h has no simulator data"
  [ -s "$work/hosts/$h/targets/Tavorin-Editor-2/Kelvost.log" ] || fail "first run: $h: the rebuild tool did not run"
  ls "$work/controller-logs/$h/"quarnel-*.log >/dev/null 2>&1 || fail "first run: no log of $h on the controller"
  [ ! -e "$work/hosts/$h/targets/Tavorin-Editor-1/Protocol/ZORVA" ] || fail "first run: $h: the too-old copy was written"
done
[ "$(recap h3 failed)" = 1 ] && [ "$(reported h3)" = changed ] || fail "first run: h3 did not fail after installing its other copy"
grep -q "h3.*copyFailed.*$readonly_file" "$work/first.out" || fail "first run: h3's failure does not name $readonly_file"
installed h3 Tavorin-Editor-2 V2 || fail "first run: h3's other copy was not installed"
[ "$(cat "$readonly_file")" = old ] || fail "first run: the read-only file changed"

for h in h1 h2 h3 h4; do
  [ -z "$(ls -A "$work/remote-tmp/$h")" ] || fail "first run: $h's own host folder was left: $(ls -A "$work/remote-tmp/$h")"
done
[ -d "$work/hosts/h4/quarnel/logs" ] || fail "first run: h4's named host folder was not made"

# 2nd run: nothing changes.
play second
out_file=$work/second.out
second_seconds=$play_seconds
second_counts=$(counts)
for h in h1 h2 h3 h4; do
  [ "$(recap $h changed)" = 0 ] && [ "$(reported $h)" = ok ] || fail "second run: $h changed"
done
for h in h1 h2 h4; do [ "$(recap $h failed)" = 0 ] || fail "second run: $h failed"; done
[ "$(recap h3 failed)" = 1 ] || fail "second run: h3 (read-only file) did not fail again"

# A named host folder that an ordinary user made first (with her programs
# in it), or that lies in a folder others may write: refused, the host
# fails, and nothing of hers runs.
planted=$work/hosts/h1/planted
mkdir -p "$planted/package" "$planted/tools"
for program in "$planted/package/quarnel" "$planted/tools/quarnel-check"; do
  printf '#!/bin/sh\ntouch %s/ran\n' "$work" > "$program"
  chmod 0755 "$program"
done
chmod 0777 "$planted"
# As root the folder is hers as well (nobody's); the mode alone refuses it otherwise.
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$planted"
mkdir -m 0777 "$work/hosts/h1/open"
for dir in "$planted" "$work/hosts/h1/open/quarnel"; do
  play refused -l h1 -e "quarnel_host_dir=$dir"
  out_file=$work/refused.out
  [ "$(recap h1 failed)" = 1 ] || fail "refused: h1 did not fail with the host folder $dir"
  grep -q "The host folder $dir is not used: " "$out_file" || fail "refused: no reason for $dir: $(grep -m1 'msg' "$out_file")"
done
grep -q "$work/hosts/h1/open can be written by others" "$out_file" || fail "refused: the open parent folder is not named"
[ ! -e "$work/ran" ] || fail "refused: a program of the planted folder ran"
[ ! -e "$work/hosts/h1/open/quarnel" ] || fail "refused: the folder in the open folder was made"

# The role says what went wrong: the check's error lines of a bad package,
# the reason of a failed database update.
mkdir -p "$work/bad"
cp -a "$work/demo/package" "$work/bad/"
printf '[Install]\nAppCount=0\n' > "$work/bad/package/Install.INI"
play badpackage -l h1 -e "quarnel_package=$work/bad/package"
out_file=$work/badpackage.out
[ "$(recap h1 failed)" = 1 ] || fail "bad package: h1 did not fail"
grep -q 'Install.INI:2: \[Install\] AppCount: .*(no-applications)' "$out_file" \
  || fail "bad package: the check's error is not quoted: $(grep -m3 'quarnel-check' "$out_file")"
kelvost=$work/hosts/h2/targets/Tavorin-Editor-2/Kelvost.exe
cp -p "$kelvost" "$work/Kelvost.good"
printf '#!/bin/sh\nexit 2\n' > "$kelvost"
play database -l h2
out_file=$work/database.out
[ "$(recap h2 failed)" = 1 ] || fail "database: h2 did not fail"
grep -q 'Tavorin-Editor-2 (Tavorin Editor 2): databaseFailed; the files stay, the driver database was not updated: .' "$out_file" \
  || fail "database: no reason for the failed update: $(grep -m3 'databaseFailed' "$out_file")"
cp -p "$work/Kelvost.good" "$kelvost"

# --check: h2's copy of Editor 2 made older than the package's: changed;
# h3 would fail on its read-only file; h1 and h4 are up to date. Nothing is
# written anywhere.
old_file=$work/hosts/h2/targets/Tavorin-Editor-2/Protocol/ZORVA/ZORVA.txt
printf 'old\n' > "$old_file"
touch -d '2001-01-01' "$old_file"
before=$(snapshot)
play check --check
out_file=$work/check.out
check_counts=$(counts)
[ "$play_rc" = 2 ] || fail "check run: ansible-playbook ended with $play_rc, expected 2 (h3 would fail)"
[ "$(snapshot)" = "$before" ] || fail "check run: something was written"
for h in h1 h4; do
  [ "$(recap $h changed)" = 0 ] && [ "$(recap $h failed)" = 0 ] || fail "check run: up-to-date $h was not ok"
done
[ "$(recap h2 changed)" = 1 ] && [ "$(recap h2 failed)" = 0 ] || fail "check run: out-of-date h2 was not changed"
[ "$(recap h3 failed)" = 1 ] || fail "check run: h3 (would fail) did not fail"
grep -q "Tavorin-Editor-2	Tavorin Editor 2	would change 1 file" "$work/check.out" \
  || grep -q 'Tavorin-Editor-2\\tTavorin Editor 2\\twould change 1 file' "$work/check.out" \
  || fail "check run: does not say what would change"
for h in h1 h2 h3 h4; do
  [ -z "$(ls -A "$work/remote-tmp/$h")" ] || fail "check run: $h's own host folder was left"
done

# quarnel_action: rollback. With --check it writes nothing and reports
# changed for every host with an install to undo (h3's Editor 3 failed and
# was put back, its Editor 2 was installed); then h1's installs are undone,
# its copies without the first run's driver; a second rollback has nothing
# left to undo: ok, not failed.
before=$(snapshot)
play rollbackcheck --check -e quarnel_action=rollback
out_file=$work/rollbackcheck.out
[ "$play_rc" = 0 ] || fail "rollback check run: ansible-playbook ended with $play_rc"
[ "$(snapshot)" = "$before" ] || fail "rollback check run: something was written"
for h in h1 h2 h3 h4; do
  [ "$(recap $h changed)" = 1 ] && [ "$(recap $h failed)" = 0 ] || fail "rollback check run: $h not changed"
done
grep -q 'Tavorin-Editor-2\\tTavorin Editor 2\\twould roll back' "$out_file" || fail "rollback check run: does not say what would be rolled back"
h2_files() { (cd "$work/hosts/h2" && find . -type f -exec md5sum {} + | sort); }
h2_before=$(h2_files)
play rollback -l h1 -e quarnel_action=rollback
out_file=$work/rollback.out
[ "$(recap h1 changed)" = 1 ] && [ "$(recap h1 failed)" = 0 ] || fail "rollback: h1 not changed without failure"
! installed h1 Tavorin-Editor-2 V2 && ! installed h1 Tavorin-Editor-3 V3 || fail "rollback: h1's copies still hold the driver"
[ "$(h2_files)" = "$h2_before" ] || fail "rollback of h1 changed h2"
play rollbackagain -l h1 -e quarnel_action=rollback
out_file=$work/rollbackagain.out
[ "$(recap h1 changed)" = 0 ] && [ "$(recap h1 failed)" = 0 ] || fail "second rollback: h1 not ok"

# ansible-lint on the role and the example playbook.
(cd "$deploy" && ansible-lint --offline -q site.yml roles/quarnel_driver) >"$work/lint.out" 2>&1 || fail "ansible-lint: $(cat "$work/lint.out")"

echo "hosts: 4 (forks 4)"
echo "first run:  ${first_seconds} s, $first_counts"
echo "second run: ${second_seconds} s, $second_counts"
echo "check run:  ${play_seconds} s, $check_counts"
if [ "$failures" -ne 0 ]; then
  for name in first second check; do echo "---- $name run"; tail -60 "$work/$name.out"; done
  echo "$failures check(s) failed"
  exit 1
fi
echo "ansible fleet test: all checks passed"
