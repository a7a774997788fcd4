#!/usr/bin/env bash
# fuzz.sh -- build the libFuzzer target with clang and fuzz decompress + icompress for a while
#
#   scripts/fuzz.sh [SECONDS [LIBFUZZER FLAGS...]]     (default 60 seconds, one process)
#   scripts/fuzz.sh 1800 -max_len=16384                (smaller inputs, about twice as many runs)
#
# A flag given here overrides the one the script sets. Inputs run one by one
# (about 10 a second under the sanitizers), since every run writes a package
# to disk, unpacks it and packs it again.
#
# Everything it makes stays in fuzz/corpus-work/, which git ignores: the seeds
# (regenerated from fuzz/MakeSeeds.cpp on every run), the growing corpus, copies
# of the small packages of the shared corpus when it is present, and the inputs
# that found a fault (artifacts/). The library writes under a scratch folder
# below $TMPDIR (default /tmp), which is removed afterwards; an input can make
# it write about 1000 times its size, mostly sparse, so keep that on a disk.
# Not for CI: a fault is found by running for a long time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMENDORA_FUZZ=ON -DMENDORA_TESTS=OFF -DMENDORA_SANITIZE=ON > /dev/null
cmake --build build-fuzz --target fuzz_salvage fuzz_make_seeds -j "$(nproc)"

work=fuzz/corpus-work
mkdir -p "$work/corpus" "$work/seeds" "$work/shared" "$work/artifacts"
build-fuzz/fuzz/fuzz_make_seeds "$work/seeds"
# Real packages make good seeds, but they are not ours to commit: copy the small
# ones into the ignored work folder only.
corpus=${MENDORA_CORPUS_DIR:-../shared/corpus}
for folder in pptx docx xlsx broken; do
    if [ -d "$corpus/$folder" ]; then
        find "$corpus/$folder" -maxdepth 1 -type f -size -64k -exec cp -t "$work/shared" {} +
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-salvage.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
TMPDIR=$scratch build-fuzz/fuzz/fuzz_salvage -max_len=65536 -timeout=10 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$PWD/$work/artifacts/" \
    "$@" "$work/corpus" "$work/seeds" "$work/shared"
