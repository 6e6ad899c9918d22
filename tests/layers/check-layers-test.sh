#!/usr/bin/env bash
# scripts/check-layers on the real tree's includes and texts, and on small
# trees and target lists with one wrong-way arrow, product name or misplaced
# text rule planted each: it must find every one.
set -euo pipefail
check=$1
top=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-check-layers-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

echo '[]' >"$work/no-targets.json"

# The real tree: every include runs downwards.
"$check" --source "$top" --targets "$work/no-targets.json" >/dev/null || fail "the real tree has a wrong-way include"

# judge VERDICT TREE ERROR WHAT: the check on the tree TREE must refuse it
# with a line matching ERROR (wrong) or pass it (right).
judge() {
  local verdict=$1 tree=$2 error=$3 what=$4 result=0
  "$check" --source "$tree" --targets "$work/no-targets.json" >/dev/null 2>"$tree.err" || result=$?
  case $verdict in
    wrong) [ "$result" = 1 ] && grep -q "$error" "$tree.err" || fail "$what was not refused (exit $result)" ;;
    right) [ "$result" = 0 ] || fail "$what was refused: $(cat "$tree.err")" ;;
  esac
}

# expect_include VERDICT FILE INCLUDE [HEADER]: a tree of one file with one
# include, and the header HEADER (a path in the tree) when given.
expect_include() {
  local verdict=$1 file=$2 include=$3 header=${4:-} tree="$work/tree-$RANDOM$RANDOM"
  mkdir -p "$tree/$(dirname "$file")"
  if [ -n "$header" ]; then
    mkdir -p "$tree/$(dirname "$header")"
    : >"$tree/$header"
  fi
  printf '#include "%s"\n' "$include" >"$tree/$file"
  judge "$verdict" "$tree" "^$file:1: includes \"$include\"" "$file including $include"
}

expect_include wrong platform/posix/Files.cpp installer/resources/resource.h
expect_include wrong platform/window/Dialog.cpp installer/ui/DlgSetup.h
expect_include wrong platform/window/terminal/Native.cpp driver/include/IODriver.h
expect_include wrong platform/window/Dialog.cpp window/TestDriver.h
expect_include wrong tests/window/DialogTest.cpp installer/resources/resource.h
expect_include wrong tests/platform/FilesTest.cpp installer/engine/InstallJob.h
expect_include wrong installer/package/PackageSettings.cpp installer/ui/DlgSetup.h
expect_include wrong installer/engine/InstallJob.cpp installer/discovery/TargetSearch.h
expect_include wrong installer/check/QuarnelCheck.cpp installer/startup/QuarnelMain.h
expect_include wrong installer/ui/DlgSetup.cpp window/TestDriver.h
expect_include wrong installer/ui/DlgSetup.cpp support/Fixtures.h
expect_include wrong installer/ui/DlgSetup.cpp platform/posix/CodePage.h
expect_include wrong driver/src/Zorva.cpp installer/package/PackageSettings.h
expect_include wrong installer/startup/QuarnelMain.cpp installer/ui/DlgInit.h installer/ui/DlgInit.h
expect_include wrong installer/ui/DlgSetup.cpp installer/ui/DlgInit.h installer/ui/DlgInit.h
expect_include wrong installer/startup/QuarnelMain.cpp installer/ui/DlgSetup.h installer/ui/include/installer/ui/DlgSetup.h
expect_include right installer/startup/DialogMode.cpp installer/engine/SetupDialogEntry.h
expect_include right tests/ui/DlgInitTest.cpp installer/ui/DlgInit.h installer/ui/DlgInit.h
expect_include right installer/ui/DlgSetup.cpp installer/engine/InstallJob.h
expect_include wrong installer/startup/QuarnelMain.cpp installer/ui/DlgSetup.h
expect_include right platform/posix/Files.cpp platform/Files.h
expect_include right platform/window/testing/TestDriver.cpp window/TestDriver.h
expect_include right tests/ui/DlgSetupTest.cpp window/TestDriver.h
expect_include right tests/platform/posix/CodePageTest.cpp platform/posix/CodePage.h

# expect_text VERDICT FILE LINE: a tree of one file holding LINE, for the
# product names in the platform and the text rules outside their homes.
expect_text() {
  local verdict=$1 file=$2 line=$3 tree="$work/tree-$RANDOM$RANDOM"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/$file"
  judge "$verdict" "$tree" "^$file:1: " "$file holding '$line'"
}

expect_text wrong platform/posix/Shell.cpp 'const char* kRoot = "/srv/quarnel";'
expect_text wrong platform/window/win32/Native.cpp 'const char kProp[] = "Quarnel.Window";'
expect_text wrong platform/include/platform/Registry.h '// the file named by QUARNEL_REGISTRY'
expect_text wrong platform/rcgen/RcGen.cpp '//   rcgen Quarnel.rc Tables.cpp Tables'
expect_text right installer/resources/ProgramResources.cpp 'names.name = "quarnel";'
expect_text right tests/platform/ProductNamesTest.cpp 'EXPECT_EQ(prefix, ".quarnel-copy-");'
width='bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0xAC00 && code <= 0xD7A3);'
expect_text wrong installer/check/CheckReport.cpp "$width"
expect_text wrong platform/window/terminal/WindowSystem.cpp "$width"
expect_text right platform/src/CharCells.cpp "$width"
expect_text right installer/check/CheckReport.cpp '    return columns; // one table (0x115F and on) for both'
surrogates='if (unit >= 0xD800 && unit <= 0xDBFF) code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);'
expect_text wrong installer/check/IniScan.cpp "$surrogates"
expect_text wrong platform/win32/WidePath.cpp "$surrogates"
expect_text right platform/src/Utf8.cpp "$surrogates"
expect_text right tests/resources/posix/ResourcesGeneratorTest.cpp "$surrogates"
expect_text wrong platform/rcgen/RcLexer.cpp 'if ((t & 0xC0) != 0x80) return false;'
expect_text wrong installer/log/JsonText.cpp 'if (code > 0x10FFFF) code = 0xFFFD;'
expect_text right platform/src/Utf8.cpp 'if ((next & 0xC0) != 0x80) {'
lead='return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);'
expect_text wrong installer/check/IniScan.cpp "$lead"
expect_text wrong platform/posix/CodePage.cpp "$lead"
expect_text right platform/src/Text.cpp "$lead"
expect_text right installer/log/JsonText.cpp 'c == 0xC2 && next <= 0x9F; // a C1 control'

# expect_link VERDICT TARGET FOLDER DEPENDENCY FOLDER
expect_link() {
  local verdict=$1 list="$work/targets-$RANDOM$RANDOM.json"
  printf '[{"name": "%s", "folder": "%s", "dependencies": ["%s"]}, {"name": "%s", "folder": "%s", "dependencies": []}]\n' \
    "$2" "$3" "$4" "$4" "$5" >"$list"
  mkdir -p "$work/empty"
  local result=0
  "$check" --source "$work/empty" --targets "$list" >/dev/null 2>"$list.err" || result=$?
  case $verdict in
    wrong) [ "$result" = 1 ] && grep -q "^target $2 ($3) depends on $4" "$list.err" ||
             fail "$2 depending on $4 was not refused (exit $result)" ;;
    right) [ "$result" = 0 ] || fail "$2 depending on $4 was refused: $(cat "$list.err")" ;;
  esac
}

expect_link wrong quarnel_platform platform quarnel_resource_tables installer/resources
expect_link wrong quarnel_window platform/window quarnel_ui installer
expect_link wrong quarnel installer quarnel_window_testing platform/window/testing
expect_link wrong quarnel_ui installer quarnel_testsupport tests
expect_link wrong window_tests tests/window quarnel_resources installer/resources
expect_link wrong ZORVA driver quarnel_log installer
expect_link right ui_tests tests/ui quarnel_window_testing platform/window/testing
expect_link right quarnel_window_testing platform/window/testing quarnel_window platform/window
expect_link right quarnel_resources installer/resources quarnel_platform platform

[ "$failures" = 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
echo "every planted wrong-way arrow and misplaced text was found"
