#!/usr/bin/env python3
"""line-endings-corpus.py -- put every corpus package through a line-ending conversion and count what comes back

    bench/line-endings-corpus.py BEFORE-SALVAGE AFTER-SALVAGE CORPUS-DIR [WORK-DIR]

BEFORE-SALVAGE and AFTER-SALVAGE are two builds of plexarc-salvage (the peer
and the build under test), run on the same converted copies in the same run.
Each package of CORPUS-DIR/{pptx,docx,xlsx} that holds a CR LF pair is written
with every CR LF as LF (an ASCII-mode transfer towards a system whose lines end
in LF), and each that holds an LF is written with every LF as CR LF (the other
way). For each salvaged copy, every entry of the original is looked up in the
repacked copy: whole when its bytes are the original's. Prints, per conversion
and build, the packages that came back whole and the entries that lost bytes
to the conversion and came back whole, by how many bytes each lost.
"""
import collections
import os
import subprocess
import sys
import tempfile
import zipfile

CONVERSIONS = {'CR LF -> LF': lambda raw: raw.replace(b'\r\n', b'\n'),
               'LF -> CR LF': lambda raw: raw.replace(b'\n', b'\r\n')}


def entry_span(raw, info):
    start = info.header_offset
    data = start + 30 + len(info.filename.encode()) + len(info.extra)
    return raw[start:data + info.compress_size]


def touched(raw, info, conversion):
    """How many bytes the conversion takes out of (or puts into) the entry's header and data."""
    span = entry_span(raw, info)
    return abs(len(CONVERSIONS[conversion](span)) - len(span))


def salvage(tool, data, work):
    source, output = os.path.join(work, 'in.zip'), os.path.join(work, 'out.zip')
    with open(source, 'wb') as f:
        f.write(data)
    if os.path.exists(output):
        os.remove(output)
    subprocess.run([tool, source, output], cwd=work, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    try:
        z = zipfile.ZipFile(output)
        return {name: z.read(name) for name in z.namelist()}
    except Exception:
        return {}


def main():
    before, after, corpus = sys.argv[1:4]
    work = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp(prefix='line-endings-')
    os.makedirs(work, exist_ok=True)
    totals = collections.defaultdict(lambda: collections.Counter())
    for folder in ('pptx', 'docx', 'xlsx'):
        for entry in sorted(os.listdir(os.path.join(corpus, folder))):
            path = os.path.join(corpus, folder, entry)
            raw = open(path, 'rb').read()
            try:
                original = zipfile.ZipFile(path)
                infos = [i for i in original.infolist() if not i.is_dir()]
            except Exception:
                continue
            for conversion, convert in CONVERSIONS.items():
                converted = convert(raw)
                if converted == raw:
                    continue
                row = totals[conversion]
                row['packages'] += 1
                hit = [(i, min(touched(raw, i, conversion), 4)) for i in infos]
                for i, lost in hit:
                    if lost:
                        row[f'entries {lost if lost < 4 else "4+"}'] += 1
                for label, tool in (('before', before), ('after', after)):
                    got = salvage(tool, converted, work)
                    whole = [got.get(i.filename) == original.read(i) for i in infos]
                    row[f'{label} packages'] += all(whole)
                    for (i, lost), ok in zip(hit, whole):
                        if lost and ok:
                            row[f'{label} {lost if lost < 4 else "4+"}'] += 1
    for conversion, row in totals.items():
        print(f'{conversion}: {row["packages"]} packages changed; whole: before {row["before packages"]}, '
              f'after {row["after packages"]}')
        for lost in ('1', '2', '3', '4+'):
            n = row[f'entries {lost}']
            if n:
                print(f'  entries with {lost} byte(s) changed: {n:4}   whole before {row[f"before {lost}"]:4}'
                      f'   after {row[f"after {lost}"]:4}')


if __name__ == '__main__':
    main()
