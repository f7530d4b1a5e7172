#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it: its files, its control fields,
# the launcher and the AppStream metadata, and the installed program itself, unpacked into a
# throw-away root and started offscreen. Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/zhelvo_2.4.6_*.deb) || fail "no zhelvo_2.4.6 package"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in ./usr/bin/zhelvo \
    ./usr/share/applications/org.zhelvo.ReceiptBook.desktop \
    ./usr/share/metainfo/org.zhelvo.ReceiptBook.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/zhelvo.svg \
    ./usr/share/icons/hicolor/16x16/apps/zhelvo.png \
    ./usr/share/icons/hicolor/256x256/apps/zhelvo.png; do
    grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done
[[ $(dpkg-deb -f "$deb" Version) == 2.4.6 ]] || fail "version"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql libpq5 qt6-translations-l10n fonts-wqy-zenhei \
    fonts-arphic-ukai libxlsxwriter libsodium; do
    grep -q "$package" <<<"$depends" || fail "$package missing from Depends: $depends"
done

dpkg -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/org.zhelvo.ReceiptBook.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.zhelvo.ReceiptBook.metainfo.xml"

program="$work/root/usr/bin/zhelvo"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# The command line works in a terminal without a display.
terminal=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
[[ $("${terminal[@]}" "$program" --version) == "zhelvo 2.4.6" ]] || fail "--version"
"${terminal[@]}" "$program" --help | grep -q -- "--use-server" || fail "--help"
status=0
"${terminal[@]}" "$program" --no-such-option >/dev/null 2>"$work/usage" || status=$?
[[ $status -eq 2 ]] || fail "an unknown option ended with status $status"
grep -q -- "--desktop" "$work/usage" || fail "no usage for an unknown option"
status=0
"${terminal[@]}" "$program" 2>"$work/no-display" || status=$?
[[ $status -eq 1 && $(wc -l <"$work/no-display") -eq 1 ]] || fail "a window start without a display"
export QT_QPA_PLATFORM=offscreen

# From the launcher: the ledger is made in the clerk's data folder, whatever the current one.
cd "$work"
"$program" --desktop &
pid=$!
for _ in $(seq 100); do
    [[ -s "$work/data/zhelvo/ZVPrintData.zvd" ]] && break
    sleep 0.2
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[[ -s "$work/data/zhelvo/ZVPrintData.zvd" ]] || fail "--desktop made no ledger in the data folder"
[[ ! -e "$work/ZVPrintData.zvd" ]] || fail "--desktop made a ledger in the current folder"
echo "package checked: $(basename "$deb")"
