#!/usr/bin/env bash
# test.sh -- build and run every test: the normal build (with the LibreOffice
# check of repaired copies and the end-to-end tests of the desktop program under Xvfb), then
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, less the end-to-end
# ones (WebKit's own processes are not built with the sanitizers, and its libraries keep
# memory for the life of the process). Fuzzing is separate: scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== build and test"
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMENDORA_SANITIZE=ON > /dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --label-exclude e2e

echo "== all tests passed"
