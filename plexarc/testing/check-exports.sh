#!/bin/sh
# check-exports.sh -- the shared library defines exactly decompress and icompress
set -eu
lib=$1
found=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort | tr '\n' ' ')
expected="decompress icompress "
if [ "$found" != "$expected" ]; then
    echo "exports of $lib: '$found', expected '$expected'" >&2
    exit 1
fi
echo "exports: $found"
