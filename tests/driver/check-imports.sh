#!/bin/sh
# Checks that a PE module imports from exactly the given DLLs (names compared
# without regard to case), read from its import tables by llvm-readobj.
# usage: check-imports.sh LLVM-READOBJ MODULE DLL...
set -eu
tool=$1 module=$2
shift 2
[ -f "$module" ] || { echo "no module at $module" >&2; exit 1; }

actual=$("$tool" --coff-imports "$module" |
    awk '/^(Import|DelayImport) \{/ { on = 1; next }
         on && $1 == "Name:" { print toupper($2); on = 0 }' | sort -u)
wanted=$(for dll in "$@"; do echo "$dll"; done | tr 'a-z' 'A-Z' | sort -u)
if [ "$actual" != "$wanted" ]; then
    echo "$module imports from:" >&2
    printf '%s\n' "$actual" >&2
    echo "expected only:" >&2
    printf '%s\n' "$wanted" >&2
    exit 1
fi
echo "$module imports from $(printf '%s\n' "$actual" | tr '\n' ' ')only"
