#!/usr/bin/env python3
"""resync-corpus.py -- damage the largest deflated part of each corpus package and count what comes back

    bench/resync-corpus.py BEFORE-SALVAGE AFTER-SALVAGE CORPUS-DIR [WORK-DIR]

BEFORE-SALVAGE and AFTER-SALVAGE are two builds of tools' plexarc-salvage (the
peer and the build under test), run on the same damaged copies in the same
run. Each package of CORPUS-DIR/{pptx,docx,xlsx} gets three damaged copies of
its largest deflated part: one changed byte in the middle of its data, one
4 KiB block aligned on the file zeroed inside it, and the whole file put
through an LF -> CR LF conversion. For each salvaged copy the damaged part is
compared with the original: bytes at their place (equal to the original),
garbage (a byte that is neither the original's nor a zero), and whether it
came back whole. Prints the totals of each kind for both builds and their ratio.
"""
import os
import subprocess
import sys
import tempfile
import zipfile


def largest_deflated(path):
    with zipfile.ZipFile(path) as z:
        infos = [i for i in z.infolist() if i.compress_type == zipfile.ZIP_DEFLATED]
        if not infos:
            return None
        info = max(infos, key=lambda i: i.compress_size)
        if info.compress_size < 8192:
            return None
        data = z.read(info)
    with open(path, 'rb') as f:
        f.seek(info.header_offset + 26)
        lengths = f.read(4)
    start = info.header_offset + 30 + int.from_bytes(lengths[:2], 'little') + \
        int.from_bytes(lengths[2:], 'little')
    return info.filename, data, start, info.compress_size


def damaged_copies(raw, start, size):
    middle = start + size // 2
    changed = bytearray(raw)
    changed[middle] ^= 0x5A
    zeroed = bytearray(raw)
    block = ((start + size // 3) // 4096 + 1) * 4096
    if block + 4096 > start + size:
        block = (start // 4096 + 1) * 4096
    zeroed[block:block + 4096] = bytes(4096)
    return {'changed byte': bytes(changed), 'zeroed 4 KiB in part': bytes(zeroed),
            'LF -> CRLF': raw.replace(b'\n', b'\r\n')}


def measure(salvage, damaged, name, original, work):
    source = os.path.join(work, 'in.zip')
    output = os.path.join(work, 'out.zip')
    with open(source, 'wb') as f:
        f.write(damaged)
    if os.path.exists(output):
        os.remove(output)
    subprocess.run([salvage, source, output], cwd=work, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    try:
        with zipfile.ZipFile(output) as z:
            got = z.read(name)
    except Exception:
        return 0, 0, 0
    placed = sum(1 for a, b in zip(got, original) if a == b and a != 0)
    garbage = sum(1 for a, b in zip(got, original) if a != b and a != 0)
    return placed, garbage, int(got == original)


def main():
    before, after, corpus = sys.argv[1:4]
    work = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp(prefix='resync-corpus-')
    totals = {}
    for folder in ('pptx', 'docx', 'xlsx'):
        for entry in sorted(os.listdir(os.path.join(corpus, folder))):
            path = os.path.join(corpus, folder, entry)
            try:
                found = largest_deflated(path)
            except Exception:
                continue
            if found is None:
                continue
            name, original, start, size = found
            raw = open(path, 'rb').read()
            for kind, damaged in damaged_copies(raw, start, size).items():
                row = totals.setdefault(kind, {'parts': 0, 'bytes': 0, 'before': [0, 0, 0],
                                               'after': [0, 0, 0]})
                row['parts'] += 1
                row['bytes'] += sum(1 for b in original if b != 0)
                for label, tool in (('before', before), ('after', after)):
                    got = measure(tool, damaged, name, original, work)
                    row[label] = [x + y for x, y in zip(row[label], got)]
    print('%-22s %6s %12s | %-34s | %-34s' % ('damage', 'parts', 'bytes', 'before: placed/garbage/whole',
                                               'after: placed/garbage/whole'))
    for kind, row in totals.items():
        b, a = row['before'], row['after']
        print('%-22s %6d %12d | %12d %10d %6d | %12d %10d %6d | placed x%.2f' %
              (kind, row['parts'], row['bytes'], b[0], b[1], b[2], a[0], a[1], a[2],
               a[0] / b[0] if b[0] else float('inf')))


if __name__ == '__main__':
    main()
