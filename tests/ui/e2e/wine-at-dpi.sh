#!/usr/bin/env bash
# Runs a command with the Wine display's pixels per inch set to DPI
# (HKCU\Control Panel\Desktop\LogPixels, which a Wine program reads when it
# starts), and sets 96 again afterwards. Needs WINEPREFIX and DISPLAY.
# Usage: wine-at-dpi.sh DPI COMMAND...
set -euo pipefail
dpi=$1
shift
set_dpi() {
  timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    </dev/null >/dev/null 2>&1
}
set_dpi "$dpi"
trap 'set_dpi 96' EXIT
"$@"
