#!/usr/bin/env bash
# fuzz.sh -- build a libFuzzer target with clang and fuzz it for a while
#
#   scripts/fuzz.sh [--target salvage|mend-xml|classify|resync] [SECONDS [LIBFUZZER FLAGS...]]
#   scripts/fuzz.sh 1800 -max_len=16384                (smaller inputs, about twice as many runs)
#   scripts/fuzz.sh --target mend-xml 1800             (the mend of a cut XML part)
#
# salvage (the default, 60 seconds, one process) runs decompress + icompress;
# mend-xml runs MendXmlPart on each input as the decoded bytes of an XML part,
# and needs no scratch folder: it touches no file; classify runs ClassifyInput
# on each input (compound file directories above all), from a file in memory;
# resync deflates each input, damages it as its first bytes say, and recovers
# it (or recovers the input as raw deflate data), touching no file.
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
target=salvage
if [ "${1:-}" = --target ]; then
    target=${2:?--target needs salvage, mend-xml or classify}
    shift 2
fi
case "$target" in
    salvage | mend-xml | classify | resync) ;;
    *) echo "unknown target: $target (salvage, mend-xml, classify or resync)" >&2; exit 2 ;;
esac
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMENDORA_FUZZ=ON -DMENDORA_TESTS=OFF -DMENDORA_SANITIZE=ON > /dev/null

if [ "$target" = mend-xml ]; then
    cmake --build build-fuzz --target fuzz_mend_xml -j "$(nproc)"
    work=fuzz/corpus-work/mend-xml
    mkdir -p "$work/corpus" "$work/seeds" "$work/shared" "$work/artifacts"
    i=0
    for seed in '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' \
        '<p:sld xmlns:a="http://a" xmlns:p="http://p"><p:cSld><a:t>caf\xc3\xa9</a:t>' \
        '<r><s><![CDATA[a<b]]></s><!-- c --><?pi x?><x a="1" b=\x27&amp;&#10;\x27/>t&lt;</r>' \
        '<!DOCTYPE r [<!ENTITY e "x"><!ATTLIST r a CDATA "d">]><r>&e;</r>' \
        '<r><a>1</a></b><c>2</c></r>tail' '<w:document xmlns:w="urn:w"><w:body><w:p>x</w:body>'; do
        printf '%b' "$seed" > "$work/seeds/seed$((i += 1))"
    done
    # The XML parts of the small packages of the shared corpus, cut in the middle too.
    corpus=${MENDORA_CORPUS_DIR:-../shared/corpus}
    for package in $(find "$corpus"/pptx "$corpus"/docx "$corpus"/xlsx -maxdepth 1 -type f \
        -size -64k 2>/dev/null | head -n 40); do
        for part in $(unzip -Z1 "$package" 2>/dev/null | grep -E '\.(xml|rels)$' | head -n 8); do
            name=$(basename "$package")-$(echo "$part" | tr '/[]' '___')
            unzip -p "$package" "$part" 2>/dev/null | head -c 16384 > "$work/shared/$name" || true
            head -c $(($(stat -c %s "$work/shared/$name") / 2)) "$work/shared/$name" > "$work/shared/$name.cut"
        done
    done
    exec build-fuzz/fuzz/fuzz_mend_xml -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -dict=fuzz/xml.dict -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$PWD/$work/artifacts/" "$@" "$work/corpus" "$work/seeds" "$work/shared"
fi

if [ "$target" = resync ]; then
    cmake --build build-fuzz --target fuzz_resync -j "$(nproc)"
    work=fuzz/corpus-work/resync
    mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"
    # Texts behind each kind of damage: zeros (02), a changed byte (04), none
    # (00), and raw data (01); the XML parts of small corpus packages besides.
    i=0
    for head in '\x02\x06\x00\x40\x00\x02\x00\x00' '\x04\x06\x00\x20\x5a\x00\x00\x00' \
        '\x00\x09\x00\x00\x00\x00\x00\x00' '\x01\x00\x00\x00\x00\x00\x10\x00'; do
        { printf '%b' "$head"; for n in $(seq 1 300); do printf '<w:p><w:t>line %d of %d</w:t></w:p>' $((n * 7919 % 1000)) "$n"; done; } \
            > "$work/seeds/seed$((i += 1))"
    done
    corpus=${MENDORA_CORPUS_DIR:-../shared/corpus}
    for package in $(find "$corpus"/docx "$corpus"/pptx -maxdepth 1 -type f -size -64k 2>/dev/null | head -n 20); do
        part=$(unzip -Z1 "$package" 2>/dev/null | grep -E '\.xml$' | head -n 1)
        { printf '%b' '\x02\x06\x00\x60\x00\x01\x00\x00'; unzip -p "$package" "$part" 2>/dev/null | head -c 60000; } \
            > "$work/seeds/$(basename "$package").seed" || true
    done
    exec build-fuzz/fuzz/fuzz_resync -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$PWD/$work/artifacts/" "$@" "$work/corpus" "$work/seeds"
fi

if [ "$target" = classify ]; then
    cmake --build build-fuzz --target fuzz_classify_input -j "$(nproc)"
    work=fuzz/corpus-work/classify
    mkdir -p "$work/corpus" "$work/shared" "$work/artifacts"
    # The damaged files of the shared corpus hold a real password-protected package.
    corpus=${MENDORA_CORPUS_DIR:-../shared/corpus}
    if [ -d "$corpus/broken" ]; then
        find "$corpus/broken" -maxdepth 1 -type f -size -600k -exec cp -t "$work/shared" {} +
    fi
    exec build-fuzz/fuzz/fuzz_classify_input -max_len=600000 -timeout=10 \
        -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$PWD/$work/artifacts/" "$@" "$work/corpus" "$work/shared"
fi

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
