#!/usr/bin/env bash
# Under Wine, end to end: a symbolic link at a destination file (made with
# ln -s on the Linux side of the drive, as Wine shows such links) is replaced
# by the copy, never written through; the file it pointed to keeps its bytes.
# Wine 8 shows such a link as what it points to, not as a reparse point: a
# link to a folder is a folder there, and a folder at a file's name fails the
# copy (3), as it does on Windows, with nothing written into it.
# Usage: destination-link.sh QUARNEL.EXE  (WINEPREFIX and DISPLAY set by the caller)
set -euo pipefail
program=$1
: "${WINEPREFIX:?the Wine run needs WINEPREFIX}"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }
native_path() { printf 'Z:%s' "$1" | sed 's|/|\\|g'; }

for case in "link to a file" "dangling link" "link to a folder"; do
  rm -rf "$work/c"
  pkg=$work/c/package
  target=$work/c/target
  outside=$work/c/outside
  mkdir -p "$pkg/SRC/Tavorin/Protocol/ZORVA" "$target/Protocol/ZORVA" "$outside/folder"
  cp "$program" "$pkg/Quarnel.exe"
  printf '[Install]\r\nVersion=1.00\r\n' > "$pkg/Install.INI"
  echo "the package's driver" > "$pkg/SRC/Tavorin/Protocol/ZORVA/ZORVA.xml"
  echo "bytes of another file" > "$outside/file.txt"
  case $case in
    "link to a file") ln -s "$outside/file.txt" "$target/Protocol/ZORVA/ZORVA.xml" ;;
    "dangling link") ln -s "$outside/missing.txt" "$target/Protocol/ZORVA/ZORVA.xml" ;;
    "link to a folder") ln -s "$outside/folder" "$target/Protocol/ZORVA/ZORVA.xml" ;;
  esac

  set +e
  (cd "$pkg" && timeout 120 "$wine" Quarnel.exe "/p$(native_path "$target")" </dev/null >"$work/c/out" 2>"$work/c/err")
  code=$?
  set -e

  # The line on standard error, if any ("no line" is a finding of its own).
  said=$(tr -d '\r' < "$work/c/err" | grep '^quarnel: ' || echo 'no line')
  if [ "$case" = "link to a folder" ]; then
    [ "$code" = 3 ] || fail "exit code $code, expected 3 ($said)"
    [ -L "$target/Protocol/ZORVA/ZORVA.xml" ] || fail "the link to the folder is gone"
  else
    [ "$code" = 0 ] || fail "exit code $code, expected 0 ($said)"
    [ ! -L "$target/Protocol/ZORVA/ZORVA.xml" ] && [ -f "$target/Protocol/ZORVA/ZORVA.xml" ] ||
      fail "the destination is not a plain file"
    [ "$(cat "$target/Protocol/ZORVA/ZORVA.xml" 2>/dev/null)" = "the package's driver" ] ||
      fail "the destination does not hold the package's file"
  fi
  [ "$(cat "$outside/file.txt")" = "bytes of another file" ] || fail "the file the link pointed to was written"
  [ ! -e "$outside/missing.txt" ] || fail "a file was made where the dangling link pointed"
  [ -z "$(ls -A "$outside/folder")" ] || fail "something was written into the folder the link pointed to"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all cases passed"
