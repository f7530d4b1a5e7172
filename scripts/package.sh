#!/usr/bin/env bash
# Builds the program's Debian package, zhelvo_<version>_<arch>.deb, into the folder "package".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" --package
cmake -S "$top" -B "$top/build-package" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$top/build-package" -j"$(nproc)"
cpack -G DEB --config "$top/build-package/CPackConfig.cmake" -B "$top/package"
rm -rf "$top/package/_CPack_Packages"
ls "$top"/package/zhelvo_*.deb
