#!/usr/bin/env bash
# Builds the program and starts it in the clerk's data folder, where it keeps its ledger
# (ZVPrintData.zvd), its print fonts (FontSet.ini) and its seal picture (signet.bmp).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$top/build-release" -j"$(nproc)"
data="${ZHELVO_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/zhelvo}"
mkdir -p "$data"
echo "Data folder: $data"
cd "$data"
exec "$top/build-release/src/zhelvo"
