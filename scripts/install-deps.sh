#!/usr/bin/env bash
# Installs the Debian packages the program needs; with --test also those its tests need, with
# --package those that build its Debian package.
set -euo pipefail

packages=(cmake g++ make pkg-config
    qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-psql
    libxlsxwriter-dev libsodium-dev libsqlite3-dev libpq-dev
    fonts-noto-cjk fonts-arphic-ukai fonts-arphic-uming fonts-wqy-zenhei)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(poppler-utils xvfb xdotool cups printer-driver-cups-pdf python3-openpyxl sqlite3 postgresql iproute2
        dpkg-dev file desktop-file-utils appstream)
elif [[ "${1:-}" == "--package" ]]; then
    packages+=(dpkg-dev file)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} > 0)); then
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
