#!/usr/bin/env bash
# run.sh -- build, make the packages once, time the salvage against its peers, print the table
#
#   bench/run.sh [ROUNDS]                        ROUNDS timed rounds (default 5)
#   PACKAGES="big-cut many-cut" bench/run.sh     only these packages
#   LEVELS=0 bench/run.sh                        skip the deflate level table
#   JOBS="decompress bsdtar repair zipff" bench/run.sh   only these jobs
#   BUILD=build bench/run.sh                     time the programs of an existing build
#                                                (RelWithDebInfo) instead of building
#                                                build-bench/
#   BASELINE=/path/to/other/build bench/run.sh   also time that build's decompress and
#                                                repair, alternated with this one's
#
# A benchmark, not a test: it prints what it measured and fails only when a job
# cannot run at all. Never add it to ctest.
#
# Jobs, on each package: cat > /dev/null (the read floor), cp (the copy floor), inflate-floor,
# salvage-only (decompress alone), bsdtar -xf, salvage-phases (decompress then
# icompress, each timed), plexarc-salvage (the main job), mendora-cli repair (the
# whole repair: salvage, the checks of every part, packing, the checked report),
# zip -FF, and bsdtar -xf followed by zip -qr. With BASELINE, base-decompress and
# base-repair run the other build's salvage-only and mendora-cli in the same
# rounds, so a change is measured against what it replaced, pair by pair. The helpers build in build-bench/ (RelWithDebInfo, as
# scripts/build.sh builds); the packages go to bench/out/ (git ignores it).
#
# The page cache is not dropped (that needs more privilege than this machine
# grants, and would disturb its other users); it is warmed instead: every
# package is read before the first round, and round 0 runs every job once
# untimed. The jobs run interleaved, their order rotating from round to round,
# so a busy neighbour spreads over all of them instead of one. Each job gets a
# fresh empty folder; folders and outputs are removed and the disk synced
# between runs, outside the timing. Wall time is taken around /usr/bin/time
# (nanosecond clock), peak RSS and CPU from it (%M %U %S).
#
# zip -FF asks whether the archive is a single disk; with stdin at its end it
# takes the archive for a split one and asks for the next part forever, writing
# gigabytes of prompts. Every job therefore reads a file of "y" lines, and
# zip -FF runs under timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/bench/out
build=$root/${BUILD:-build-bench}
baseline=${BASELINE:-}
rounds=${1:-5}
read -r -a packages <<< "${PACKAGES:-big-cut many-cut big many}"
read -r -a jobs <<< "${JOBS:-read copy floor decompress bsdtar phases salvage repair zipff pipeline}"
if [ -n "$baseline" ]; then
    jobs+=(base-decompress base-repair)
fi
results=$out/results.tsv
work=$out/work
answers=$out/answers.txt  # stdin for every job: zip -FF asks whether the archive is one disk

NeedTools() {
    local missing=()
    for tool in /usr/bin/time bsdtar zip python3 cmake; do
        command -v "$tool" > /dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing: ${missing[*]}; run: sudo scripts/install-deps.sh --bench" >&2
        exit 2
    fi
}

Build() {
    if [ -n "${BUILD:-}" ]; then
        cmake --build "$build" -j "$(nproc)" --target plexarc-salvage salvage-only \
            salvage-phases inflate-floor deflate-levels mendora-cli > /dev/null
        return
    fi
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMENDORA_TESTS=OFF \
        -DMENDORA_BENCH=ON > /dev/null
    cmake --build "$build" -j "$(nproc)" --target plexarc-salvage salvage-only salvage-phases \
        inflate-floor deflate-levels mendora-cli > /dev/null
}

# The packages are made once and remade only when the generator changes.
MakePackages() {
    local stamp=$out/packages/.made
    if [ ! -f "$stamp" ] || [ bench/make-packages.py -nt "$stamp" ]; then
        python3 bench/make-packages.py "$out/packages"
        touch "$stamp"
    fi
}

Package() { echo "$out/packages/$1.pptx"; }

# The command line of one job on one package, one word per line.
Command() {
    local job=$1 package=$2
    case $job in
        read) printf '%s\n' sh -c 'cat "$1" > /dev/null' sh "$package" ;;
        copy) printf '%s\n' cp "$package" "$work/out.pptx" ;;
        floor) printf '%s\n' "$build/bench/inflate-floor" "$package" ;;
        decompress) printf '%s\n' "$build/bench/salvage-only" "$package" "$work/d/" ;;
        bsdtar) printf '%s\n' bsdtar -xf "$package" -C "$work/d" ;;
        phases) printf '%s\n' "$build/bench/salvage-phases" "$package" "$work/d/" "$work/out.pptx" ;;
        salvage) printf '%s\n' "$build/plexarc/plexarc-salvage" "$package" "$work/out.pptx" ;;
        repair) printf '%s\n' "$build/cli/mendora-cli" repair -q "$package" "$work/out.pptx" ;;
        base-decompress) printf '%s\n' "$baseline/bench/salvage-only" "$package" "$work/d/" ;;
        base-repair) printf '%s\n' "$baseline/cli/mendora-cli" repair -q "$package" \
            "$work/out.pptx" ;;
        zipff) printf '%s\n' timeout 600 zip -FF "$package" --out "$work/fixed.zip" ;;
        pipeline) printf '%s\n' sh -c 'bsdtar -xf "$1" -C "$2"; cd "$2" && zip -qr ../out.zip .' \
            sh "$package" "$work/d" ;;
    esac
}

Record() {  # package job round seconds kib user sys status
    local size
    size=$(stat -c %s "$(Package "$1")")
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$size" "$2" "$3" "$4" "$5" "$6" "$7" "$8" \
        >> "$results"
}

# salvage-phases prints "phases DEC_S DEC_KIB DEC_CPU PACK_S PACK_KIB PACK_CPU"; each
# phase becomes a row (its CPU seconds go in the user column).
RecordPhases() {
    local package=$1 round=$2 status=$3 word decS decKib decCpu packS packKib packCpu
    read -r word decS decKib decCpu packS packKib packCpu < <(grep '^phases ' "$out/job.out" || echo x)
    [ "$word" = phases ] || return 0
    Record "$package" dec-phase "$round" "$decS" "$decKib" "$decCpu" 0 "$status"
    Record "$package" pack-phase "$round" "$packS" "$packKib" "$packCpu" 0 "$status"
}

Measure() {
    local package=$1 job=$2 round=$3 command start end status kib user sys seconds
    mapfile -t command < <(Command "$job" "$(Package "$package")")
    rm -rf "$work" && mkdir -p "$work/d" "$TMPDIR"
    start=$(date +%s%N)
    status=0
    /usr/bin/time -o "$out/time.txt" -f '%M %U %S' "${command[@]}" \
        < "$answers" > "$out/job.out" 2> "$out/job.err" || status=$?
    end=$(date +%s%N)
    read -r kib user sys < <(tail -n 1 "$out/time.txt")
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
    Record "$package" "$job" "$round" "$seconds" "$kib" "$user" "$sys" "$status"
    [ "$job" != phases ] || RecordPhases "$package" "$round" "$status"
    rm -rf "$work"
    sync
}

RunRounds() {
    local n=${#jobs[@]} r k
    : > "$results"
    for ((r = 0; r <= rounds; r++)); do
        echo "round $r of $rounds$([ "$r" -eq 0 ] && echo ' (warm-up, not counted)')" >&2
        for package in "${packages[@]}"; do
            for ((k = 0; k < n; k++)); do
                Measure "$package" "${jobs[(k + r) % n]}" "$r"
            done
        done
    done
}

# Untimed: do the outputs hold what they should?
Check() {
    local package sound cut names
    echo
    echo "checks (untimed)"
    for package in "${packages[@]}"; do
        sound=${package%-cut}
        cut=$([ "$sound" != "$package" ] && echo --cut || true)
        rm -rf "$work" && mkdir -p "$work/d" "$work/b"
        "$build/plexarc/plexarc-salvage" "$(Package "$package")" "$work/out.pptx" > /dev/null
        echo -n "  plexarc-salvage $package vs $sound.pptx: "
        python3 bench/same-entries.py "$(Package "$sound")" "$work/out.pptx" $cut | sed 's/^[^:]*: //'
        rm -f "$work/out.pptx"
        "$build/cli/mendora-cli" repair -q "$(Package "$package")" "$work/out.pptx" > /dev/null || true
        echo -n "  mendora-cli repair $package vs $sound.pptx: "
        # A repaired cut package has mended parts: only the counts are shown.
        python3 bench/same-entries.py "$(Package "$sound")" "$work/out.pptx" $cut \
            | head -n 1 | sed 's/^[^:]*: //' || true
        "$build/bench/salvage-only" "$(Package "$package")" "$work/d/"
        bsdtar -xf "$(Package "$package")" -C "$work/b" 2> /dev/null || true
        timeout 600 zip -FF "$(Package "$package")" --out "$work/fixed.zip" < "$answers" > /dev/null 2>&1 || true
        names=$(python3 -c 'import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))' \
            "$work/fixed.zip" 2> /dev/null || echo "no archive")
        echo "  $package files: decompress $(find "$work/d" -type f | wc -l)," \
            "bsdtar -xf $(find "$work/b" -type f | wc -l), zip -FF entries $names"
    done
    rm -rf "$work"
}

Levels() {
    [ "${LEVELS:-1}" != 0 ] || return 0
    echo
    echo "deflate levels for markup, each part deflated alone as the packer does (median of 3)"
    for package in big many; do
        "$build/bench/deflate-levels" "$(Package "$package")" 3 | sed 's/^/  /'
    done
}

main() {
    NeedTools
    Build
    mkdir -p "$out"
    MakePackages
    printf 'y\n%.0s' {1..1000} > "$answers"
    export TMPDIR=$out/tmp  # plexarc-salvage's private folder, on the same disk as the rest
    for package in "${packages[@]}"; do
        cat "$(Package "$package")" > /dev/null  # warm the page cache
    done
    echo "$(date -u '+%F %T') UTC, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)," \
        "RelWithDebInfo, page cache warm (not dropped)"
    RunRounds
    python3 bench/report.py "$results"
    Check
    Levels
}

main
