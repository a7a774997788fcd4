#!/usr/bin/env python3
"""changed-byte-corpus.py -- one changed byte in each corpus package's largest content part: how many parts come back whole

    bench/changed-byte-corpus.py BEFORE-SALVAGE AFTER-SALVAGE CORPUS-DIR [WORK-DIR]

BEFORE-SALVAGE and AFTER-SALVAGE are two builds of plexarc-salvage (the peer
and the build under test), run on the same damaged copies in the same run.
Each package of CORPUS-DIR/{pptx,docx,xlsx} gets the LibreOffice check's
changed-byte damage (one byte in the middle of the compressed data of its
largest deflated part that is not bookkeeping, XORed with 0x5A). Counts, for
XML parts and other parts apart, how the damaged stream decodes with zlib
(fails, or runs on to its end with the wrong bytes) and how many parts each
build gives back whole; prints both builds' total time and their ratio.
"""
import importlib.util
import io
import os
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    'check', os.path.join(HERE, '..', 'tests', 'libreoffice', 'check-repairs.py'))
check = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check)


def damaged_part(raw):
    """(name, original bytes, damaged package, how zlib decodes the damage)."""
    start, size = check.LargestContentPart(raw)
    with zipfile.ZipFile(io.BytesIO(raw)) as z:
        info = next(i for i in z.infolist()
                    if i.compress_size == size and check.EntryData(raw, i) == start)
        original = z.read(info)
    damaged = check.ChangedByte(raw)
    decoder = zlib.decompressobj(-15)
    try:
        decoder.decompress(damaged[start:start + size])
        decodes = 'runs to its end' if decoder.eof else 'stops'
    except zlib.error:
        decodes = 'stops'
    return info.filename, original, damaged, decodes


def whole_after(salvage, damaged, name, original, work):
    source = os.path.join(work, 'in.zip')
    output = os.path.join(work, 'out.zip')
    with open(source, 'wb') as f:
        f.write(damaged)
    if os.path.exists(output):
        os.remove(output)
    began = time.monotonic()
    subprocess.run([salvage, source, output], cwd=work, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    took = time.monotonic() - began
    try:
        with zipfile.ZipFile(output) as z:
            return z.read(name) == original, took
    except Exception:
        return False, took


def main():
    before, after, corpus = (os.path.abspath(a) for a in sys.argv[1:4])
    work = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp(prefix='changed-byte-')
    rows = {}
    seconds = {'before': 0.0, 'after': 0.0}
    for folder in ('pptx', 'docx', 'xlsx'):
        for entry in sorted(os.listdir(os.path.join(corpus, folder))):
            raw = open(os.path.join(corpus, folder, entry), 'rb').read()
            try:
                name, original, damaged, decodes = damaged_part(raw)
            except Exception:
                continue
            kind = 'XML' if original.lstrip()[:1] == b'<' else 'other'
            row = rows.setdefault((kind, decodes), {'parts': 0, 'before': 0, 'after': 0})
            row['parts'] += 1
            for label, tool in (('before', before), ('after', after)):
                whole, took = whole_after(tool, damaged, name, original, work)
                row[label] += int(whole)
                seconds[label] += took
    print('%-6s %-16s %6s %13s %12s' % ('part', 'damaged stream', 'parts', 'whole before',
                                         'whole after'))
    for (kind, decodes), row in sorted(rows.items()):
        print('%-6s %-16s %6d %13d %12d' % (kind, decodes, row['parts'], row['before'],
                                             row['after']))
    total = {k: sum(r[k] for r in rows.values()) for k in ('parts', 'before', 'after')}
    print('%-23s %6d %13d %12d' % ('all', total['parts'], total['before'], total['after']))
    print('time: before %.1f s, after %.1f s, after/before x%.2f' %
          (seconds['before'], seconds['after'], seconds['after'] / seconds['before']))


if __name__ == '__main__':
    main()
