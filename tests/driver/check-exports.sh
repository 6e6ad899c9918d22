#!/bin/sh
# Compares the names a driver module exports with an expected list, exactly.
# usage: check-exports.sh nm|objdump|readobj TOOL MODULE EXPECTED-LIST
#   nm:      an ELF module, read with `TOOL -D --defined-only`
#   objdump: a PE module, read from the export name table of `TOOL -p`
#   readobj: a PE module, read from the export table by `TOOL --coff-exports`
#            (llvm-readobj)
set -eu
kind=$1 tool=$2 module=$3 expected=$4
[ -f "$module" ] || { echo "no module at $module" >&2; exit 1; }

case $kind in
nm)
    actual=$("$tool" -D --defined-only "$module" | awk 'NF >= 3 { print $3 }' | sort)
    ;;
objdump)
    # The rows after "[Ordinal/Name Pointer] Table" up to the next blank line.
    actual=$("$tool" -p "$module" |
        awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
             on && NF == 0 { on = 0 }
             on { print $NF }' | sort)
    ;;
readobj)
    actual=$("$tool" --coff-exports "$module" | awk '$1 == "Name:" && NF == 2 { print $2 }' | sort)
    ;;
*)
    echo "unknown lister $kind" >&2
    exit 2
    ;;
esac

wanted=$(grep -v '^#' "$expected" | grep -v '^$' | sort)
if [ "$actual" != "$wanted" ]; then
    echo "exports of $module differ from $expected:" >&2
    scratch=$(mktemp -d)
    printf '%s\n' "$wanted" >"$scratch/expected"
    printf '%s\n' "$actual" >"$scratch/exported"
    diff -u "$scratch/expected" "$scratch/exported" >&2 || true
    rm -rf "$scratch"
    exit 1
fi
echo "$module exports exactly the $(printf '%s\n' "$actual" | wc -l) expected names"
