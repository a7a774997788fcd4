#!/usr/bin/env python3
# report.py -- turn bench/run.sh's raw measurements into the table and the ratios
#
#   bench/report.py RESULTS.tsv
#
# RESULTS.tsv has one row per timed run: package, input bytes, job, round,
# seconds, peak RSS KiB, user seconds, system seconds, exit status. Round 0 is
# the warm-up and is left out. Times are medians with [min-max]; ratios are
# taken round by round (the jobs of one round ran side by side) and their
# median and [min-max] are shown.
import collections
import statistics
import sys

JOBS = [
    ('read', 'read floor: cat > /dev/null'),
    ('copy', 'copy floor: cp'),
    ('floor', 'inflate floor (memory only)'),
    ('decompress', 'decompress (salvage-only)'),
    ('bsdtar', 'bsdtar -xf'),
    ('phases', 'decompress+icompress (salvage-phases)'),
    ('dec-phase', '  its decompress phase'),
    ('pack-phase', '  its icompress phase'),
    ('salvage', 'main job: plexarc-salvage'),
    ('repair', 'whole repair: mendora-cli repair'),
    ('base-decompress', 'BASELINE decompress (salvage-only)'),
    ('base-repair', 'BASELINE mendora-cli repair'),
    ('zipff', 'zip -FF'),
    ('pipeline', 'bsdtar -xf; zip -qr'),
]

# (numerator, denominator, label, target or None, packages the target is for)
RATIOS = [
    ('decompress', 'bsdtar', 'decompress / bsdtar -xf', 0.8, None),
    ('repair', 'zipff', 'whole repair / zip -FF', 3.0, {'big-cut'}),
    ('repair', 'pipeline', 'whole repair / (bsdtar; zip -qr)', 0.1, {'big-cut'}),
    ('decompress', 'base-decompress', 'decompress / BASELINE decompress', None, None),
    ('repair', 'base-repair', 'whole repair / BASELINE repair', 1.0, {'many-cut'}),
    ('repair', 'copy', 'whole repair / copy floor (cp)', None, None),
    ('salvage', 'zipff', 'main job (plexarc-salvage) / zip -FF', 10.0, {'big-cut'}),
    ('phases', 'zipff', '(decompress+icompress) / zip -FF', 10.0, {'big-cut'}),
    ('decompress', 'floor', 'decompress / inflate floor', None, None),
    ('decompress', 'read', 'decompress / read floor', None, None),
    ('dec-phase', 'bsdtar', 'decompress phase / bsdtar -xf', None, None),
    ('pack-phase', 'zipff', 'icompress phase / zip -FF', None, None),
    ('phases', 'pipeline', '(decompress+icompress) / (bsdtar; zip -qr)', None, None),
]

RSS_LIMIT_MIB = 64
RSS_JOBS = [('dec-phase', 'peak RSS, decompress phase (MiB)'),
            ('decompress', 'peak RSS, salvage-only process (MiB)'),
            ('pack-phase', 'peak RSS, icompress phase (MiB)'),
            ('salvage', 'peak RSS, plexarc-salvage process (MiB)'),
            ('repair', 'peak RSS, mendora-cli repair (MiB)')]

LEGEND = ('whole repair = mendora-cli repair -q: salvage, the checks and mending of every part,\n'
          'packing, the report checked against the copy, the workspace removed, all in its time.\n'
          'BASELINE rows: the same jobs from another build (BASELINE=DIR), in the same rounds.\n'
          'main job: plexarc-salvage = decompress, list every file on stdout, icompress, remove\n'
          'its work folder, all inside its time; salvage-phases = the two calls alone. The other\n'
          "jobs' folders are removed outside the timing. read floor = cat FILE > /dev/null.\n"
          'exit 1 from bsdtar on a cut package: it reports the cut entry after extracting the rest.')


def Load(path):
    runs = collections.defaultdict(dict)  # (package, job) -> round -> row
    sizes = {}
    with open(path) as f:
        for line in f:
            package, size, job, rnd, seconds, kib, user, system, status = line.split('\t')
            if int(rnd) == 0:
                continue
            sizes[package] = int(size)
            runs[(package, job)][int(rnd)] = {
                'seconds': float(seconds), 'mib': int(kib) / 1024,
                'cpu': float(user) + float(system) if float(user) >= 0 else None,
                'status': int(status)}
    return runs, sizes


def Spread(values, fmt):
    return f'{fmt.format(statistics.median(values))} [{fmt.format(min(values))}-{fmt.format(max(values))}]'


def PrintTable(package, size, runs):
    rounds = max((len(runs.get((package, job), {})) for job, _ in JOBS), default=0)
    print(f'\n{package}.pptx: {size / 1e6:.1f} MB, {rounds} rounds; median [min-max]')
    print(f'  {"job":40} {"seconds":>21} {"MB/s":>7} {"CPU s":>6} {"peak RSS MiB":>13} {"exit":>5}')
    for job, label in JOBS:
        rows = list(runs.get((package, job), {}).values())
        if not rows:
            continue
        seconds = [r['seconds'] for r in rows]
        mib = [r['mib'] for r in rows]
        statuses = sorted({r['status'] for r in rows})
        cpu = [r['cpu'] for r in rows if r['cpu'] is not None]
        cpuText = f'{statistics.median(cpu):6.2f}' if cpu else f'{"-":>6}'
        print(f'  {label:40} {Spread(seconds, "{:.3f}"):>21} '
              f'{size / 1e6 / statistics.median(seconds):7.0f} {cpuText} '
              f'{statistics.median(mib):6.1f} (max {max(mib):5.1f}) '
              f'{",".join(map(str, statuses)):>4}')


def PairedRatios(runs, package, top, bottom, key='seconds'):
    a, b = runs.get((package, top), {}), runs.get((package, bottom), {})
    return [a[r][key] / b[r][key] for r in sorted(a.keys() & b.keys())
            if a[r][key] is not None and b[r][key]]


def Verdict(values, target):
    median = statistics.median(values)
    if median <= target:
        return f'met ({median / target:.0%} of the limit)'
    return f'MISSED by {median / target:.2f}x'


def PrintRatios(runs, packages):
    print('\nratios, paired by round: median [min-max]')
    print(f'  {"":44}' + ''.join(f'{p:>24}' for p in packages) + '  target')
    for top, bottom, label, target, only in RATIOS:
        cells, verdicts = [], []
        for package in packages:
            values = PairedRatios(runs, package, top, bottom)
            cells.append(Spread(values, '{:.2f}') if values else '-')
            if values and target is not None and (only is None or package in only):
                verdicts.append(f'{package}: {Verdict(values, target)}')
        aim = f'<= {target:g}: ' + '; '.join(verdicts) if verdicts else ''
        print(f'  {label:44}' + ''.join(f'{c:>24}' for c in cells) + f'  {aim}')
    print('\nthe same ratios on CPU seconds (user + system): steadier on a busy machine, '
          'blind to waiting')
    for top, bottom, label, _, _ in RATIOS:
        cells = []
        for package in packages:
            values = PairedRatios(runs, package, top, bottom, 'cpu')
            cells.append(Spread(values, '{:.2f}') if values else '-')
        print(f'  {label:44}' + ''.join(f'{c:>24}' for c in cells))
    print('\npeak resident memory, largest of all rounds')
    for job, label in RSS_JOBS:
        cells, verdicts = [], []
        for package in packages:
            mib = [r['mib'] for r in runs.get((package, job), {}).values()]
            cells.append(f'{max(mib):.1f}' if mib else '-')
            if mib:
                verdicts.append(f'{package}: ' + ('met' if max(mib) < RSS_LIMIT_MIB else 'MISSED'))
        aim = f'< {RSS_LIMIT_MIB} MiB: ' + '; '.join(verdicts) if verdicts else ''
        print(f'  {label:44}' + ''.join(f'{c:>24}' for c in cells) + f'  {aim}')


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: report.py RESULTS.tsv')
    runs, sizes = Load(sys.argv[1])
    print(LEGEND)
    packages = sorted(sizes, key=lambda p: (not p.endswith('-cut'), p))
    for package in packages:
        PrintTable(package, sizes[package], runs)
    PrintRatios(runs, packages)


if __name__ == '__main__':
    main()
