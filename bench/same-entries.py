#!/usr/bin/env python3
# same-entries.py -- compare a repacked package with the sound original, entry by entry
#
#   bench/same-entries.py ORIGINAL REPACKED [--cut]
#
# Every entry of REPACKED is read and sorted into: identical to the original's
# entry of the same name; cut (the original's first bytes, then only zeros, as
# a salvage pads an entry whose data ended early); different; or extra (no such
# name in the original). Original entries absent from REPACKED are missing.
# Without --cut, anything but identical entries (and the two package parts the
# salvage adds when absent) fails; with --cut, missing and cut entries are
# expected, different ones still fail. Exit status 0 on success.
import sys
import zipfile

ADDED_PARTS = {'_rels/.rels', '[Content_Types].xml'}


def Classify(mine, theirs):
    if mine == theirs:
        return 'identical'
    if len(mine) <= len(theirs) and theirs.startswith(mine.rstrip(b'\0')):
        return 'cut'
    return 'different'


def Compare(originalPath, repackedPath):
    counts = {'identical': 0, 'cut': 0, 'different': 0, 'extra': 0, 'missing': 0}
    problems = []
    with zipfile.ZipFile(originalPath) as original, zipfile.ZipFile(repackedPath) as repacked:
        known = set(original.namelist())
        seen = set()
        for info in repacked.infolist():
            seen.add(info.filename)
            if info.filename not in known:
                counts['extra'] += 1
                if info.filename not in ADDED_PARTS:
                    problems.append(f'extra entry {info.filename}')
                continue
            kind = Classify(repacked.read(info), original.read(info.filename))
            counts[kind] += 1
            if kind != 'identical':
                problems.append(f'{kind} entry {info.filename}')
        counts['missing'] = len(known - seen)
    return counts, problems


def main():
    args = [a for a in sys.argv[1:] if a != '--cut']
    if len(args) != 2:
        sys.exit('usage: same-entries.py ORIGINAL REPACKED [--cut]')
    cut = '--cut' in sys.argv
    counts, problems = Compare(*args)
    print(f'{args[1]}: ' + ', '.join(f'{n} {k}' for k, n in counts.items()))
    bad = [p for p in problems if p.startswith('different')] if cut else problems
    if not cut and counts['missing']:
        bad.append(f"{counts['missing']} entries missing")
    for line in bad[:10]:
        print(f'  {line}')
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
