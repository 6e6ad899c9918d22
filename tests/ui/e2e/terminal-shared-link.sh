#!/usr/bin/env bash
# End to end in a real terminal: the shared documents folder, which every user
# may write into, holds a link where the simulator data goes. The install run
# (as an administrator would start it) must write nothing through the link.
# Usage: terminal-shared-link.sh QUARNEL SCRIPTS_DIR
set -euo pipefail
quarnel=$1
scripts=$2
work=$(mktemp -d)
socket=quarnel-e2e-link-$$
. "$(dirname "$0")/tmux-session.sh"

"$scripts/make-demo-package" "$work/demo" "$quarnel"
demo=$work/demo
mkdir "$work/elsewhere"
echo "someone else's data" > "$work/elsewhere/keep.txt"
ln -s "$work/elsewhere" "$demo/shared/documents/Tavorin/Simulator"
write_env "$demo" C.UTF-8


tmux -L "$socket" new-session -d -s e2e -x 120 -y 40 \
  "bash -c '. $work/env; cd $demo/package; ./quarnel; echo \$? > $work/exit; sleep 30'"
wait_for "[ Install ]"
wait_for "Tavorin Editor 3"
keys Tab Tab Enter          # the link, then Install, both copies checked
wait_for "The installation ended normally."
keys Enter                  # the summary's OK
keys Tab Tab Tab Enter      # the link, Install, Close
wait_exit

# The package itself is installed; the shared copy failed without a trace
# outside the shared folder (its result is not part of the install's).
[ -f "$demo/targets/Tavorin-Editor-3/Protocol/ZORVA/ZORVA.xml" ] || fail "the package was not installed"
[ "$(ls -A "$work/elsewhere")" = "keep.txt" ] || fail "written through the link: $(ls -A "$work/elsewhere")"
[ "$(cat "$work/elsewhere/keep.txt")" = "someone else's data" ] || fail "the file behind the link changed"
[ -L "$demo/shared/documents/Tavorin/Simulator" ] || fail "the link was replaced"
echo "PASS"
