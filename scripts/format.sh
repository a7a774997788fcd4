#!/usr/bin/env bash
# format.sh -- clang-format every C++ file of the project with the root .clang-format
#
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; list the files that differ and fail if any do
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find cli engine fuzz bench mendora platform plexarc tests \
    \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
if [ "${1:-}" = --check ]; then
    # One run over every file; clang-format names each place that differs.
    exec clang-format --dry-run --Werror "${files[@]}"
fi
clang-format -i "${files[@]}"
