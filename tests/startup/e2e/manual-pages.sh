#!/usr/bin/env bash
# The manual pages cannot drift from the programs: every option that
# `quarnel --help` and `quarnel-check --help` name is an entry of the page's
# OPTIONS, every exit code they name is an entry of its
# EXIT STATUS, and the report line in quarnel-check's EXAMPLE is the line the
# real program writes for that package.
# Usage: manual-pages.sh QUARNEL QUARNEL_CHECK MAN_FOLDER
set -euo pipefail
quarnel=$1
check=$2
pages=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES

# The options a usage text names: words that begin with - or -- after a
# blank, "[" or "|" (not a hyphen inside a word such as driver-database).
# "--" alone (the end of the options) counts as well.
options_of() {
  grep -oE -- '(^|[][ |(])(--?[a-z][a-z-]*|--)([] |)]|$)' | sed -E 's/^[^-]*//; s/[] |)]$//' | sort -u
}
# The macro lines (.B, .BR, .BI...) of the page's OPTIONS, with \- read as -.
macro_lines() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$1" | grep -E '^\.[A-Z]' | sed 's/\\-/-/g; s/\\f[BIRP]//g'
}
# The exit codes under EXIT STATUS: the ".B N" lines of that section.
page_codes() { sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$1" | sed -n 's/^\.B \([0-9][0-9]*\)$/\1/p' | sort -un; }

check_page() {
  local program=$1 page=$2 usage=$3 codes=$4 option code
  [ -f "$page" ] || { fail "no page $page"; return; }
  local found=0
  while read -r option; do
    found=$((found + 1))
    macro_lines "$page" | grep -qE -- "(^|[ \"|\[])$option([] \",=|]|$)" \
      || fail "$program: $option of --help is not in $(basename "$page")"
  done < <(options_of <<<"$usage")
  [ "$found" -gt 0 ] || fail "$program: no option read from --help (the test's reading broke)"
  for code in $codes; do
    page_codes "$page" | grep -qx "$code" || fail "$program: exit code $code of --help is not in $(basename "$page")'s EXIT STATUS"
  done
}

# quarnel: the exit codes are the numbers that open the items of the
# "Exit codes" sentence ("0 every copy installed, 1 usage error, ...").
usage=$("$quarnel" --help)
codes=$(sed -n '/^Exit codes/,/^[A-Z_]*=/p' <<<"$usage" | grep -oE '(^|[:,] |^)[0-9]+ [a-zA-Z]' | grep -oE '[0-9]+' | sort -un)
[ "$(wc -w <<<"$codes")" -ge 6 ] || fail "quarnel: only these exit codes read from --help: $codes"
check_page quarnel "$pages/quarnel.1" "$usage" "$codes"

# quarnel-check: "Exit code 0: ...; 1: ...; 2: ...".
usage=$("$check" --help)
codes=$(tr '\n' ' ' <<<"$usage" | sed -n 's/.*Exit code//p' | grep -oE '(^| )[0-9]+:' | grep -oE '[0-9]+' | sort -un)
[ "$(wc -w <<<"$codes")" -ge 3 ] || fail "quarnel-check: only these exit codes read from --help: $codes"
check_page quarnel-check "$pages/quarnel-check.1" "$usage" "$codes"

# The page's example report line is the real one.
mkdir "$work/zorva"
printf '[Install]\nAppCount=0\n' >"$work/zorva/Install.INI"
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\n' >"$work/registry.reg"
set +e
real=$(cd "$work/zorva" && QUARNEL_REGISTRY=$work/registry.reg "$check" | grep '^Install\.INI:')
set -e
[ -n "$real" ] || fail "quarnel-check wrote no Install.INI line for the example package"
example=$(sed -n '/^\.SH EXAMPLE/,/^\.SH /p' "$pages/quarnel-check.1" | sed 's/\\-/-/g' | grep '^Install\.INI:' || true)
[ "$example" = "$real" ] || fail "quarnel-check.1's example line differs from the program's:
page:    $example
program: $real"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "manual pages: every option and exit code of --help is there"
