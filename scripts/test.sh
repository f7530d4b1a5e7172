#!/usr/bin/env bash
# Builds the program with its tests and runs the whole suite (widgets run offscreen).
# With ZHELVO_SANITIZE=ON the build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" --test
sanitize="${ZHELVO_SANITIZE:-OFF}"
build="$top/build"
[[ "$sanitize" == ON ]] && build="$top/build-sanitize"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZHELVO_SANITIZE="$sanitize"
cmake --build "$build" -j"$(nproc)"
# The printing tests print through the system's print service (CUPS) into a PDF queue.
if [[ $(id -u) -eq 0 ]]; then
    bash "$top/tests/start-cups.sh"
else
    sudo bash "$top/tests/start-cups.sh"
fi
# The store-level tests run a second time on a private PostgreSQL server of their own.
server_dir=$(mktemp -d)
trap 'bash "$top/tests/stop-postgres.sh" "$server_dir"' EXIT
if ZHELVO_TEST_SERVER=$(bash "$top/tests/start-postgres.sh" "$server_dir"); then
    export ZHELVO_TEST_SERVER
    echo "Test server: $ZHELVO_TEST_SERVER"
else
    echo "No PostgreSQL server could be started: the tests on the server engine are skipped." >&2
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
