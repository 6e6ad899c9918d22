#!/usr/bin/env bash
# scripts/check-layers on the real tree's includes, and on small trees and
# target lists with one wrong-way arrow planted each: it must find every one.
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
  local result=0
  "$check" --source "$tree" --targets "$work/no-targets.json" >/dev/null 2>"$tree.err" || result=$?
  case $verdict in
    wrong) [ "$result" = 1 ] && grep -q "^$file:1: includes \"$include\"" "$tree.err" ||
             fail "$file including $include was not refused (exit $result)" ;;
    right) [ "$result" = 0 ] || fail "$file including $include was refused: $(cat "$tree.err")" ;;
  esac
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
echo "every planted wrong-way arrow was found"
