#!/usr/bin/env bash
# End to end under ja_JP.UTF-8: a package written on Japanese Windows
# (Install.INI, Extend.INI and the registry export in Shift-JIS with CRLF,
# names whose second byte is 0x5C) found and installed by the real quarnel
# in tmux. The settings files are read as code page 932 and converted, so
# SearchString_ja matches the converted registry names, the title and the
# explanation read as Japanese, and the checked copy gets the driver.
# quarnel-check, run on the same package, offers the same copies and finds
# no error and no bad byte. Exit 77 (skipped) where the locale is not there.
# Usage: terminal-japanese-package.sh QUARNEL SCRIPTS_DIR QUARNEL_CHECK
set -euo pipefail
quarnel=$1
scripts=$2
check=$3
locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' || { echo "SKIP: no ja_JP.UTF-8 locale"; exit 77; }
work=$(mktemp -d)
socket=quarnel-e2e-ja-$$
. "$(dirname "$0")/tmux-session.sh"

"$scripts/make-demo-package" "$work/demo" "$quarnel"
demo=$work/demo
pkg=$demo/package
sjis() { sed 's/$/\r/' | iconv -f UTF-8 -t CP932; }

sjis > "$pkg/Install.INI" <<'INI'
[Install]
Version=1.00
AppCount=1
SearchMethod=DisplayName
Maker_en=Brellan
Maker_ja=ブレラン
Protocol_en=ZORVA Serial
Protocol_ja=ZORVA シリアル

[Install@0]
SearchString_en=Tavorin Editor
SearchString_ja=表示ソフト,エディタ
ExcludeString_ja=ビューア
SupportVersion=2.00
SRCCount=2
UpdateInfo=ON
ShareFolder=CSIDL_COMMON_DOCUMENTS
Tavorin=Tavorin

[Install@0SRC0]
SupportVerOld=2.00
SupportVerLast=3.00
SRC=SRC\V2

[Install@0SRC1]
SupportVerOld=3.00
SRC=SRC\V3
INI
sjis > "$pkg/Extend.INI" <<'INI'
[SupportSite]
Support=ON
URL_ja=https://support.example.com/ja/zorva
ToolTipTitle_ja=ZORVA ドライバのサポートサイト

[Explanation]
Explanation_ja=表示ソフトのためのドライバです。
INI
LC_ALL=C grep -qF $'\x95\x5c\x8e\xa6' "$pkg/Install.INI" || fail "Install.INI is not Shift-JIS"

# The installed copies: a REGEDIT4 export from Japanese Windows, with the
# install folders under Japanese names.
rm -rf "$demo/targets"
reg=$demo/registry.reg
{
  printf 'REGEDIT4\n\n'
  n=0
  for entry in "表示ソフト エディタ 2|2.50|editor2" "表示ソフト エディタ 3|3.10|editor3" \
               "表示ソフト ビューア 3|3.10|viewer3"; do
    IFS='|' read -r name version dir <<<"$entry"
    target=$demo/targets/表示ソフト-$dir
    mkdir -p "$target/Protocol/DB/ja"
    printf '<drivers/>\n' > "$target/Protocol/DB/PlcInfo.xml"
    printf '<drivers/>\n' > "$target/Protocol/DB/ja/PlcInfo.xml"
    cat > "$target/Kelvost.exe" <<'TOOL'
#!/bin/sh
echo "Kelvost $*" >> "$(dirname "$0")/Kelvost.log"
TOOL
    chmod +x "$target/Kelvost.exe"
    printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{JA-%04d}]\n' "$n"
    printf '"DisplayName"="%s"\n"DisplayVersion"="%s"\n"InstallLocation"="%s"\n\n' "$name" "$version" "$target"
    n=$((n + 1))
  done
} | sjis > "$reg"

write_env "$demo" ja_JP.UTF-8
set +e
report=$(. "$work/env"; "$check" "$pkg")
checked=$?
set -e
[ "$checked" -eq 0 ] || fail "quarnel-check exit code $checked: $report"
# Warnings only: the package gives some keys in Japanese alone.
grep -qE ": error: |\(encoding\)" <<<"$report" && fail "quarnel-check found errors: $report"
grep -qF "Installed copies offered: 2" <<<"$report" || fail "quarnel-check offers other copies: $report"
grep -qF '"表示ソフト エディタ 3"' <<<"$report" || fail "quarnel-check does not show the Japanese name: $report"
tmux -L "$socket" new-session -d -s e2e -x 120 -y 40 \
  "bash -c '. $work/env; cd $pkg; ./quarnel; echo \$? > $work/exit; sleep 30'"
wait_for "インストール ]"
wait_for "表示ソフト エディタ 3"
wait_for "表示ソフト エディタ 2"
screen | grep -qF "ブレラン ZORVA シリアル 1.00" || fail "the title is not the package's Japanese name"
screen | grep -qF "表示ソフト ビューア" && fail "the excluded copy is listed"
flat() { screen | sed -E 's/^[ │x]+//; s/[ │x]+$//' | tr -d ' \n'; }
flat | grep -qF "表示ソフトのためのドライバです。" || fail "the explanation of Extend.INI is not shown"

keys Space                  # uncheck the first row (エディタ 2)
keys Tab Tab Enter          # the link, then Install
wait_for "インストールが正常に終了しました。"
keys Enter                  # the summary's OK
keys Tab Tab Tab Enter      # the link, Install, Close
wait_exit
code=$(cat "$work/exit")
[ "$code" -eq 0 ] || fail "exit code $code, expected 0"

three=$demo/targets/表示ソフト-editor3
[ -f "$three/Protocol/ZORVA/ZORVA.xml" ] || fail "the checked copy got no driver"
grep -q "ZORVA driver for V3" "$three/Protocol/ZORVA/ZORVA.txt" || fail "the checked copy got the wrong tree"
[ ! -e "$demo/targets/表示ソフト-editor2/Protocol/ZORVA" ] || fail "the unchecked copy got the driver"
grep -q -- "-f" "$three/Kelvost.log" || fail "the rebuild tool did not run with the list"
echo "PASS"
