#!/usr/bin/env python3
# check-repairs.py -- damage real packages, repair them, and ask LibreOffice to open the repairs
#
#   tests/libreoffice/check-repairs.py [options] MENDORA_CLI CORPUS_DIR WORK_DIR
#
# For every sound package of the corpus that mendora-cli accepts, the original
# is first converted to PDF by LibreOffice, every page of it (an original that
# does not convert is reported and skipped). Then each is damaged in the ways of
# KINDS, every damaged copy is repaired with mendora-cli (one batch per kind,
# --json), the report and the repaired packages are checked, and every repaired
# copy is converted to PDF. A copy "opens" when LibreOffice made a PDF with a
# page. The damaged files of the corpus's broken/ folder are repaired and
# converted too.
#
# The kinds that leave every part intact must reach 100%: a repaired copy of
# those must be written, reported as the damage asks, keep every part byte for
# byte, open wherever its original opens and show as many pages (see
# PageRange: the originals alone are exported in full, which takes a minute or
# two; a copy exports one or two pages), and its report must call every part
# whole. A cut or corrupted copy has lost data for good: its kind fails the
# check when the share of copies that open falls below the kind's target (how
# many corrupt-slide copies still show every page is reported, never held), or
# when its report breaks its promise: a part reported whole must be in the copy
# with the original's bytes, and a part of the original that the copy lacks
# must be reported missing or left out. A file of
# broken/ must open after the repair unless mendora-cli found no package in it
# (empty, encrypted, an older binary file, no entries) or found its main part
# lost. A report that contradicts itself or the files fails the check anywhere.
#
# With --tools, the same damaged copies also go through the peers for
# comparison (report only): "unrepaired" (the damaged copy as it is),
# "bsdtar-zip" (bsdtar -xf, then zip -r) and "zip-FF" (zip -FF).
#
# The damaged and repaired copies and their PDFs stay in WORK_DIR when the
# check fails, or with --keep. MENDORA_CORPUS_DIR, when set, replaces
# CORPUS_DIR, as for the other corpus tests. Exit status: 0 pass, 1 failure,
# 77 when LibreOffice or the corpus is not there (CTest counts that as skipped).
import argparse
import collections
import concurrent.futures
import dataclasses
import hashlib
import io
import json
import os
import posixpath
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zipfile
from pathlib import Path
from xml.etree import ElementTree

SKIP = 77
FORMATS = ('pptx', 'docx', 'xlsx')
# Every ending mendora-cli takes, by the corpus folder (and filter) of its format.
FAMILIES = {
    'pptx': 'pptx', 'pptm': 'pptx', 'ppsx': 'pptx', 'ppsm': 'pptx', 'potx': 'pptx', 'potm': 'pptx',
    'docx': 'docx', 'docm': 'docx', 'dotx': 'docx', 'dotm': 'docx',
    'xlsx': 'xlsx', 'xlsm': 'xlsx', 'xltx': 'xlsx', 'xltm': 'xlsx',
}
CONTENT_TYPES = '[Content_Types].xml'
ROOT_RELS = '_rels/.rels'
PAGE_CACHE = Path(__file__).resolve().parent / 'original-pages.tsv'
BOOKKEEPING = (CONTENT_TYPES, ROOT_RELS)

# The import filter is named so that a copy LibreOffice cannot read as a package
# is refused instead of being opened as plain text; each filter reads every form
# of its format. A copy exports one page or two (see PageRange), since long
# decks take a minute in full.
FILTERS = {
    'pptx': ('Impress MS PowerPoint 2007 XML', 'impress_pdf_Export'),
    'docx': ('MS Word 2007 XML', 'writer_pdf_Export'),
    'xlsx': ('Calc MS Excel 2007 XML', 'calc_pdf_Export'),
}
ALL_PAGES = ''
# Hidden slides are exported too, so that a page range counts every slide, as
# the page count does.
EXPORT_OPTIONS = {'pptx': {'ExportHiddenSlides': {'type': 'boolean', 'value': 'true'}}}
# mendora-cli refuses these inputs as holding no package at all (empty, password
# protected, an older binary file, no entries): there is no main part to save.
NO_PACKAGE_STATUSES = (3, 4, 5, 6)
LOST_MAIN_PART = re.compile(r'not repaired: (\S+) is lost')


def Family(path):
    return FAMILIES.get(Path(path).suffix[1:].lower())


def Say(text):
    print(text, flush=True)


# ---------------------------------------------------------------- damage


def CentralDirectoryOffset(data):
    """Offset of the first central directory header, read from the end record."""
    end = data.rfind(b'PK\x05\x06')
    if end < 0 or end + 22 > len(data):
        raise ValueError('no end of central directory record')
    offset = struct.unpack_from('<I', data, end + 16)[0]
    if offset == 0xFFFFFFFF:  # the real offset is in the zip64 end record
        locator = end - 20
        if data[locator:locator + 4] != b'PK\x06\x07':
            raise ValueError('zip64 offset without a zip64 locator')
        record = struct.unpack_from('<Q', data, locator + 8)[0]
        offset = struct.unpack_from('<Q', data, record + 48)[0]
    if data[offset:offset + 4] != b'PK\x01\x02':
        raise ValueError(f'no central directory header at offset {offset}')
    return offset


class Unseekable:
    """A write-only stream: zipfile then writes every entry with a data
    descriptor and zero sizes in its local header, as a streaming writer does."""

    def __init__(self):
        self.buffer = io.BytesIO()

    def write(self, data):
        return self.buffer.write(data)

    def flush(self):
        pass


def FreshInfo(info):
    """The entry's name, time, method and attributes, without the original's
    offsets, flags and extra fields, which would not hold in a new archive."""
    fresh = zipfile.ZipInfo(info.filename, info.date_time)
    fresh.compress_type = info.compress_type
    fresh.external_attr = info.external_attr
    fresh.create_system = info.create_system
    fresh.comment = info.comment
    return fresh


def Rewrite(data, change=lambda name, body: body, streamed=False, zip64=False):
    """The package rewritten entry by entry in the same order; change() returns
    an entry's new bytes, or None to leave it out. With zip64 every local header
    carries its sizes in a Zip64 extra field (0xFFFFFFFF in the header), as
    writers that always use Zip64 do; streamed too, its data descriptors hold
    8-byte sizes."""
    target = Unseekable() if streamed else io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as source, zipfile.ZipFile(target, 'w') as out:
        for info in source.infolist():
            body = change(info.filename, source.read(info))
            if body is None:
                continue
            fresh = FreshInfo(info)
            if info.is_dir():
                out.writestr(fresh, body)
                continue
            with out.open(fresh, 'w', force_zip64=zip64) as entry:
                entry.write(body)
    return (target.buffer if streamed else target).getvalue()


def Without(part):
    return lambda data: Rewrite(data, lambda name, body: None if name == part else body)


def HalfOf(part):
    return lambda data: Rewrite(data, lambda name, body: body[:len(body) // 2] if name == part else body)


def CutAt(percent):
    return lambda data: data[:len(data) * percent // 100]


def LocalHeaderOffsets(data):
    """Where each entry's local header starts, in file order (read from the
    central directory of a sound package)."""
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return sorted(i.header_offset for i in z.infolist())


def CutAtEntry(into):
    """The package cut at the local header of its middle entry, `into` bytes
    into it: 0 ends the file exactly at an entry boundary, 15 inside the
    header's fixed fields."""
    def make(data):
        offsets = LocalHeaderOffsets(data)
        if len(offsets) < 2:
            raise ValueError('fewer than two entries')
        return data[:offsets[len(offsets) // 2] + into]
    return make


def EntryData(data, info):
    """Where an entry's compressed data starts in a sound package."""
    header = info.header_offset
    if data[header:header + 4] != b'PK\x03\x04':
        raise ValueError(f'no local header for {info.filename} at offset {header}')
    nameLength, extraLength = struct.unpack_from('<HH', data, header + 26)
    return header + 30 + nameLength + extraLength


def LargestContentPart(data):
    """(start, size) of the compressed data of the package's largest deflated
    part that is not bookkeeping (content types, relationships)."""
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        parts = [i for i in z.infolist() if i.compress_type == zipfile.ZIP_DEFLATED
                 and i.filename != CONTENT_TYPES and not i.filename.endswith('.rels')]
    if not parts:
        raise ValueError('no deflated content part')
    part = max(parts, key=lambda i: i.compress_size)
    return EntryData(data, part), part.compress_size


def ChangedByte(data):
    """One byte in the middle of the largest content part's data changed."""
    start, size = LargestContentPart(data)
    damaged = bytearray(data)
    damaged[start + size // 2] ^= 0x5A
    return bytes(damaged)


BLOCK = 4096


def ZeroedBlock(data, at):
    damaged = bytearray(data)
    damaged[at:at + BLOCK] = bytes(BLOCK)
    return bytes(damaged)


def ZeroedInPart(data):
    """One 4 KiB block aligned on the file, zeroed inside the largest content
    part's data, as a disk's lost sector or block leaves it."""
    start, size = LargestContentPart(data)
    block = (start + size // 2) // BLOCK * BLOCK
    if block < start:
        block += BLOCK
    if block + BLOCK > start + size:
        raise ValueError(f'no aligned {BLOCK}-byte block inside the largest part ({size} bytes)')
    return ZeroedBlock(data, block)


def ZeroedAnywhere(data):
    """One 4 KiB block aligned on the file zeroed in its middle, wherever
    that falls: data, a header, the directory."""
    if len(data) < 2 * BLOCK:
        raise ValueError(f'smaller than {2 * BLOCK} bytes')
    return ZeroedBlock(data, len(data) // 2 // BLOCK * BLOCK)


SLIDE = re.compile(r'ppt/slides/slide\d+\.xml')
STRETCH = 64


def CorruptSlide(data):
    """The largest deflated slide with STRETCH bytes in the middle of its
    compressed data changed (each one XOR 0x5A); every other byte as it was."""
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        slides = [i for i in z.infolist() if SLIDE.fullmatch(i.filename)
                  and i.compress_type == zipfile.ZIP_DEFLATED and i.compress_size >= 3 * STRETCH]
    if not slides:
        raise ValueError(f'no deflated slide of {3 * STRETCH} bytes or more')
    slide = max(slides, key=lambda i: i.compress_size)
    start = EntryData(data, slide) + slide.compress_size // 2 - STRETCH // 2
    damaged = bytearray(data)
    damaged[start:start + STRETCH] = bytes(b ^ 0x5A for b in data[start:start + STRETCH])
    return bytes(damaged)


@dataclasses.dataclass(frozen=True)
class Kind:
    name: str
    make: object  # original bytes -> damaged bytes
    intact: bool  # every part survives: held to every part, the page count and 100%
    damagedPart: str = ''  # the report field that must say "rebuilt"
    target: float = 1.0  # the share of copies that must open
    families: tuple = FORMATS  # the formats it damages
    pagesCounted: bool = None  # every copy's page count is compared (None: when intact)
    # The package's end is gone: nothing tells it from one cut at an entry
    # boundary, so the repair must treat it as damaged and drop relationships
    # that lead nowhere, even those its writer left. A part may then differ
    # from the original where the report says references were removed, and a
    # part the original never held may be reported missing.
    endMissing: bool = False
    # With --words, the copies are exported in full and their words counted
    # against the original's (damage inside a part, where pages say little).
    words: bool = False

    @property
    def countPages(self):
        return self.intact if self.pagesCounted is None else self.pagesCounted


KINDS = [
    Kind('truncated-95', CutAt(95), intact=False, target=0.95),
    Kind('truncated-80', CutAt(80), intact=False, target=0.90),
    # At half the length, a sixth of the corpus lost a main part that nothing
    # left can rebuild (a document's, or a workbook or presentation whose every
    # sheet or slide lay past the cut); the repair says so and writes nothing.
    Kind('truncated-50', CutAt(50), intact=False, target=0.84),
    # Its page count is reported, not held: the copy may keep the slide, mended, or lose it.
    Kind('corrupt-slide', CorruptSlide, intact=False, target=0.95, families=('pptx',), pagesCounted=True,
         words=True),
    Kind('no-central-directory', lambda data: data[:CentralDirectoryOffset(data)], intact=True, endMissing=True),
    Kind('no-content-types', Without(CONTENT_TYPES), True, 'contentTypes'),
    Kind('broken-content-types', HalfOf(CONTENT_TYPES), True, 'contentTypes'),
    Kind('no-rels', Without(ROOT_RELS), True, 'relationships'),
    Kind('broken-rels', HalfOf(ROOT_RELS), True, 'relationships'),
    Kind('streamed', lambda data: Rewrite(data, streamed=True), intact=True),
    Kind('zip64', lambda data: Rewrite(data, zip64=True), intact=True),
    Kind('streamed-zip64', lambda data: Rewrite(data, streamed=True, zip64=True), intact=True),
    # Half the entries gone with nothing cut inside one: the end of the
    # package is missing, and the report must say what went with it.
    Kind('cut-at-entry', CutAtEntry(0), intact=False, target=0.80),
    Kind('cut-in-header', CutAtEntry(15), intact=False, target=0.80),
    # Damage inside a part, as disks and transfers leave it.
    Kind('changed-byte', ChangedByte, intact=False, target=1.0, words=True),
    Kind('zeroed-in-part', ZeroedInPart, intact=False, target=1.0, words=True),
    # Four small files lose their main part to a block in the middle of the file.
    Kind('zeroed-anywhere', ZeroedAnywhere, intact=False, target=0.95, words=True),
    # Every 0A written as 0D 0A (a package sent as text): undone and proven part by part.
    Kind('lf-to-crlf', lambda data: data.replace(b'\n', b'\r\n'), intact=True, words=True),
    # Every 0D 0A written as 0A: each lost 0D goes back where its entry's CRC
    # proves it; an entry where none does (a large picture that lost many) is
    # reported damaged.
    Kind('crlf-to-lf', lambda data: data.replace(b'\r\n', b'\n'), intact=False, target=1.0, words=True),
]
# The files of broken/ go through the same steps as one more kind, held to
# their own rule (see BrokenProblems).
BROKEN = Kind('broken', None, intact=False, target=None)


# ---------------------------------------------------------------- trials


@dataclasses.dataclass
class Trial:
    """One damaged copy of one original, as one tool left it."""
    original: Path
    kind: Kind
    damaged: Path
    candidate: Path = None  # what the tool wrote; None when it wrote nothing
    repaired: bool = False  # the tool says it succeeded (for a peer: it wrote a package)
    problems: list = dataclasses.field(default_factory=list)  # the report contradicts itself or the files
    error: str = ''  # mendora-cli's reason for writing nothing
    exitStatus: int = None  # mendora-cli's status for this input
    partProblems: list = dataclasses.field(default_factory=list)  # parts lost or changed
    countPages: bool = False  # held to the original's page count
    opens: bool = False  # LibreOffice made a PDF page of the candidate
    pagesNote: str = ''  # how its page count differs from the original's; '' when it does not
    referencesRemoved: set = dataclasses.field(default_factory=set)  # parts the report says lost references
    pdf: Path = None  # LibreOffice's PDF of the candidate
    words: int = None  # with --words: the original's words that the copy shows

    @property
    def fmt(self):
        return Family(self.original)


def DamagedName(original, kind):
    return f'{original.stem}.{kind.name}{original.suffix}'


def MakeDamaged(originals, kinds, folder):
    """{kind name: [(original, damaged path)]}; a copy that cannot be made is reported."""
    folder.mkdir(parents=True)
    made = {kind.name: [] for kind in kinds}
    for original in originals:
        data = original.read_bytes()
        for kind in (k for k in kinds if Family(original) in k.families):
            try:
                damaged = kind.make(data)
            except (ValueError, zipfile.BadZipFile) as e:
                Say(f'  cannot make {kind.name} of {original.name}: {e}')
                continue
            path = folder / DamagedName(original, kind)
            path.write_bytes(damaged)
            made[kind.name].append((original, path))
    return made


# ---------------------------------------------------------------- mendora-cli


def FateProblems(kind, result):
    """A damaged bookkeeping part must be reported rebuilt; a sound one must not."""
    problems = []
    for field in ('contentTypes', 'relationships'):
        fate = result.get(field)
        if field == kind.damagedPart and fate != 'rebuilt':
            problems.append(f'report says {field} {fate}, expected rebuilt')
        elif field != kind.damagedPart and fate == 'rebuilt':
            problems.append(f'report says {field} rebuilt, but it was not damaged')
    return problems


def ResultProblems(kind, result, expectedOutput):
    problems = []
    if result.get('output') != str(expectedOutput):
        problems.append(f'report names output {result.get("output")!r}')
    written = expectedOutput.is_file()
    if result.get('ok') is not True:
        if written:
            problems.append('report says failed, but the output exists')
        return problems
    if not written:
        return problems + ['report says ok, but no output was written']
    if result.get('bytesWritten') != expectedOutput.stat().st_size:
        problems.append(f'report says {result.get("bytesWritten")} bytes written, '
                        f'file has {expectedOutput.stat().st_size}')
    # A truncated copy may have lost either part, so only an intact one is held to the fates.
    return problems + (FateProblems(kind, result) if kind.intact else [])


def ParseReport(stdout, inputs):
    report = json.loads(stdout)
    results = report['results']
    if [r.get('input') for r in results] != [str(p) for p in inputs]:
        raise ValueError('the report does not list the inputs in order')
    return report


def ReportedParts(result):
    """{name: part} of the recovery report in a result (empty when it has none)."""
    report = result.get('report') or {}
    return {part.get('name'): part for part in report.get('parts', []) if isinstance(part, dict)}


def PromiseProblems(kind, trial, result):
    """A report is a promise: a part it calls whole (with nothing removed) is
    in the copy with the original's bytes, and every part of the original the
    copy lacks is listed as lost. A copy of an intact kind reports every part
    whole but the bookkeeping part its kind damaged. Only sound originals are
    held to it: their bytes are known."""
    if kind is BROKEN or trial.candidate is None:
        return []
    reported = ReportedParts(result)
    try:
        original = PartsOf(trial.original)
        with zipfile.ZipFile(trial.candidate) as z:
            copy = {i.filename: i for i in z.infolist() if not i.is_dir()}
            problems = []
            for name, part in reported.items():
                if part.get('fate') != 'whole' or part.get('referencesRemoved'):
                    continue
                if name not in copy:
                    problems.append(f'report says {name} whole, but the copy lacks it')
                elif name in original and z.read(name) != original[name]:
                    problems.append(f'report says {name} whole, but its bytes are not the original\'s')
    except zipfile.BadZipFile:
        return []  # PartProblems and the open check say so
    named = NamedBySurvivors(trial.original, trial.damaged)
    lost = sorted(n for n in original if n not in copy and n in named)
    for name in lost:
        fate = reported.get(name, {}).get('fate')
        if fate not in ('missing', 'left out'):
            problems.append(f'{name} is not in the copy, but the report says {fate or "nothing of it"}')
    if kind.intact:
        damaged = {'contentTypes': CONTENT_TYPES, 'relationships': ROOT_RELS}.get(kind.damagedPart)
        problems += [f'report says {name} {part.get("fate")}' for name, part in sorted(reported.items())
                     if name != damaged and part.get('fate') != 'whole'
                     and not (kind.endMissing and part.get('fate') == 'missing' and name not in original)]
    return problems[:5] + ([f'... {len(problems) - 5} more'] if len(problems) > 5 else [])


def RelationshipTargets(relsName, body):
    """The part names a relationships part points at (external targets left out)."""
    source = relsName.replace('_rels/', '', 1)[:-len('.rels')] if relsName != ROOT_RELS else ''
    base = posixpath.dirname(source)
    try:
        root = ElementTree.fromstring(body)
    except ElementTree.ParseError:
        return set()
    targets = set()
    for rel in root:
        target = urllib.parse.unquote(rel.get('Target', '').split('#')[0])
        if rel.get('TargetMode') == 'External' or not target:
            continue
        path = target.lstrip('/') if target.startswith('/') else posixpath.join(base, target)
        targets.add(posixpath.normpath(path))
    return targets


def NamedBySurvivors(original, damaged):
    """The part names that what is left of a damaged copy can tell of: its
    central directory when one can be read, and the targets of every
    relationships part whose stored bytes are still in it. A part that nothing
    left names cannot be reported lost by anyone."""
    data = damaged.read_bytes()
    named = set()
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            named |= set(z.namelist())
    except zipfile.BadZipFile:
        pass
    raw = original.read_bytes()
    with zipfile.ZipFile(original) as z:
        for info in z.infolist():
            if not info.filename.endswith('.rels'):
                continue
            nameLength, extraLength = struct.unpack_from('<HH', raw, info.header_offset + 26)
            end = info.header_offset + 30 + nameLength + extraLength + info.compress_size
            stored = raw[info.header_offset:end]
            if stored and stored in data:
                named |= RelationshipTargets(info.filename, z.read(info))
    return named


def RunMendora(cli, kind, trials, outDir):
    """Repairs one kind's damaged copies in one batch; fills each trial's
    candidate and problems. Returns problems of the batch as a whole."""
    outDir.mkdir(parents=True, exist_ok=True)
    inputs = [t.damaged for t in trials]
    try:
        proc = subprocess.run([str(cli), 'repair', '--json', '-o', str(outDir)] + [str(p) for p in inputs],
                              capture_output=True, text=True, errors='replace', timeout=1800)
    except subprocess.TimeoutExpired:
        for t in trials:
            t.problems.append('mendora-cli did not finish the batch in 30 minutes')
        return ['mendora-cli timed out']
    (outDir / f'{kind.name}.stderr').write_text(proc.stderr)
    try:
        report = ParseReport(proc.stdout, inputs)
    except (ValueError, KeyError, TypeError) as e:
        for t in trials:
            t.problems.append(f'unusable report ({e}); exit status {proc.returncode}')
        return [f'unusable report: {e}']
    for trial, result in zip(trials, report['results']):
        output = outDir / trial.damaged.name
        trial.problems += ResultProblems(kind, result, output)
        trial.repaired = result.get('ok') is True
        trial.error = '' if trial.repaired else str(result.get('error'))
        trial.exitStatus = result.get('exitStatus')
        trial.candidate = output if output.is_file() else None
        trial.referencesRemoved = {n for n, part in ReportedParts(result).items() if part.get('referencesRemoved')}
        trial.problems += PromiseProblems(kind, trial, result)
    allOk = all(r.get('ok') is True for r in report['results'])
    batch = []
    if report.get('exitStatus') != proc.returncode:
        batch.append(f'report says exit status {report.get("exitStatus")}, process returned {proc.returncode}')
    if (proc.returncode == 0) != allOk:
        batch.append(f'exit status {proc.returncode}, but every result ok is {allOk}')
    return batch


def PartsOf(package):
    """{name: bytes} of every part but the folders and the two bookkeeping parts."""
    with zipfile.ZipFile(package) as z:
        return {i.filename: z.read(i) for i in z.infolist()
                if not i.is_dir() and i.filename not in BOOKKEEPING}


def PartProblems(original, repaired, excused=frozenset()):
    """The repair of a copy that lost no part must keep each one byte for byte
    (but the parts in `excused`, which the report says lost references) and
    leave both bookkeeping parts well-formed."""
    try:
        with zipfile.ZipFile(repaired) as z:
            bad = z.testzip()
            if bad is not None:
                return [f'repaired package: entry {bad} fails its CRC']
            names = set(z.namelist())
            problems = []
            for name, body in PartsOf(original).items():
                if name not in names:
                    problems.append(f'part {name} lost')
                elif z.read(name) != body and name not in excused:
                    problems.append(f'part {name} changed')
            for part in BOOKKEEPING:
                if part not in names:
                    problems.append(f'{part} missing')
                    continue
                try:
                    ElementTree.fromstring(z.read(part))
                except ElementTree.ParseError as e:
                    problems.append(f'{part} not well-formed: {e}')
            return problems
    except zipfile.BadZipFile as e:
        return [f'repaired package unreadable: {e}']


def RepairWithMendora(cli, kinds, damaged, folder):
    """{kind name: [Trial]}, and the problems of whole batches as (kind, text).
    The page counts of intact kinds are compared with the originals'."""
    trials, batchProblems = {}, []
    for kind in kinds:
        trials[kind.name] = [Trial(o, kind, d, countPages=kind.countPages) for o, d in damaged[kind.name]]
        if not trials[kind.name]:
            continue
        batchProblems += [(kind, p) for p in RunMendora(cli, kind, trials[kind.name], folder)]
        for t in trials[kind.name]:
            if kind.intact and t.candidate is not None:
                t.partProblems = PartProblems(t.original, t.candidate,
                                              t.referencesRemoved if kind.endMissing else set())
    return trials, batchProblems


def MainPartOf(package):
    """The main part _rels/.rels names, or '' when it cannot be read."""
    try:
        with zipfile.ZipFile(package) as z:
            root = ElementTree.fromstring(z.read(ROOT_RELS))
    except (zipfile.BadZipFile, KeyError, ElementTree.ParseError, OSError):
        return ''
    for rel in root:
        if rel.get('Type', '').endswith('/officeDocument') and rel.get('TargetMode') != 'External':
            return rel.get('Target', '').lstrip('/')
    return ''


def LossSummary(trial):
    """What a repaired copy of a damaged original lost: how many parts, and
    whether the main part is among them."""
    if trial.candidate is None:
        return trial.error.removeprefix(f'{trial.damaged}: ') or 'nothing written'
    try:
        with zipfile.ZipFile(trial.candidate) as z:
            kept = {n.lower() for n in z.namelist()}
    except zipfile.BadZipFile as e:
        return f'written copy unreadable: {e}'
    parts = PartsOf(trial.original)
    lost = sorted(n for n in parts if n.lower() not in kept)
    main = MainPartOf(trial.original)
    text = f'{len(lost)} of {len(parts)} parts lost'
    if lost:
        text += ' (' + ', '.join(lost[:3]) + (', ...' if len(lost) > 3 else '') + ')'
    if main and main.lower() not in kept:
        text += f'; main part {main} not in the copy'
    return text


# ---------------------------------------------------------------- peers


def Quietly(command, timeout=300, **kwargs):
    try:
        return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=timeout, **kwargs).returncode
    except subprocess.TimeoutExpired:
        return None


def BsdtarZip(damaged, out, scratch):
    """Salvage with bsdtar, repack with zip: what a user with standard tools does."""
    folder = scratch / damaged.name
    folder.mkdir()
    Quietly(['bsdtar', '-xf', str(damaged), '-C', str(folder)])  # fails on damage; keep what came out
    if not any(p.is_file() for p in folder.rglob('*')):
        return
    Quietly(['zip', '-q', '-r', '-X', str(out.resolve()), '.'], cwd=folder)


def ZipFF(damaged, out, scratch):
    # Without an end record zip asks whether the archive is on one disk.
    Quietly(['zip', '-FF', str(damaged), '--out', str(out)], input=b'y\n')


def Unrepaired(damaged, out, scratch):
    shutil.copyfile(damaged, out)


PEERS = {'unrepaired': (Unrepaired, ()), 'bsdtar-zip': (BsdtarZip, ('bsdtar', 'zip')),
         'zip-FF': (ZipFF, ('zip',))}


def RepairWithPeer(name, kinds, damaged, folder):
    run, needs = PEERS[name]
    missing = [tool for tool in needs if shutil.which(tool) is None]
    if missing:
        Say(f'  {name}: skipped, {" ".join(missing)} not installed')
        return None
    out, scratch = folder / name, folder / f'{name}.scratch'
    out.mkdir(parents=True)
    scratch.mkdir()
    trials = {}
    for kind in kinds:
        trials[kind.name] = []
        for original, path in damaged[kind.name]:
            trial = Trial(original, kind, path, countPages=kind.countPages)
            run(path, out / path.name, scratch)
            trial.candidate = out / path.name if (out / path.name).is_file() else None
            trial.repaired = trial.candidate is not None
            trials[kind.name].append(trial)
    shutil.rmtree(scratch)
    return trials


# ---------------------------------------------------------------- LibreOffice


def CountPages(pdf):
    """Pages in a PDF; 0 when there is none or it cannot be read."""
    if not pdf.is_file():
        return 0
    if shutil.which('pdfinfo'):
        proc = subprocess.run(['pdfinfo', str(pdf)], capture_output=True, text=True, errors='replace')
        found = re.search(r'^Pages:\s+(\d+)', proc.stdout, re.M)
        return int(found.group(1)) if proc.returncode == 0 and found else 0
    data = pdf.read_bytes()  # LibreOffice writes page objects uncompressed
    if not data.startswith(b'%PDF') or b'%%EOF' not in data[-1024:]:
        return 0
    return len(re.findall(rb'/Type\s*/Page(?![A-Za-z])', data))


class LibreOffice:
    """Converts files to PDF in batches, one soffice per worker, each worker
    with a fresh profile of its own; a profile is replaced after a kill, since
    a killed soffice leaves it locked."""

    def __init__(self, binary, jobs, batchSize):
        self.binary, self.jobs, self.batchSize = binary, jobs, batchSize
        self.tempRoot = Path(tempfile.mkdtemp(prefix='check-repairs-lo-'))
        self.local = threading.local()
        self.counter = 0
        self.lock = threading.Lock()
        self.kills = 0

    def Close(self):
        shutil.rmtree(self.tempRoot, ignore_errors=True)  # best effort: it is in the temporary folder

    def Profile(self, fresh=False):
        if fresh or getattr(self.local, 'profile', None) is None:
            with self.lock:
                self.counter += 1
                self.local.profile = self.tempRoot / f'profile-{self.counter}'
        return self.local.profile

    def Run(self, files, fmt, outDir, pageRange, timeout):
        """True when soffice finished by itself; False when it crashed or was killed."""
        infilter, export = FILTERS[fmt]
        options = dict(EXPORT_OPTIONS.get(fmt, {}))
        if pageRange != ALL_PAGES:
            options['PageRange'] = {'type': 'string', 'value': pageRange}
        target = f'pdf:{export}:{json.dumps(options)}' if options else f'pdf:{export}'
        command = [self.binary, f'-env:UserInstallation={self.Profile().as_uri()}', '--headless',
                   '--norestore', f'--infilter={infilter}', '--convert-to', target,
                   '--outdir', str(outDir)] + [str(f) for f in files]
        proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        try:
            return proc.wait(timeout=timeout) == 0
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)  # soffice, oosplash and soffice.bin share the group
            proc.wait()
            with self.lock:
                self.kills += 1
            self.Profile(fresh=True)
            return False

    def ConvertBatch(self, files, fmt, outDir, pageRange):
        """{file: pages}. When a batch hangs or crashes, the first file without
        a PDF is tried alone and the rest of them as a new batch."""
        perFile = 90 if pageRange == ALL_PAGES else 20
        finished = self.Run(files, fmt, outDir, pageRange, timeout=90 + perFile * len(files))
        pages = {f: CountPages(PdfFor(f, outDir)) for f in files}
        left = [f for f in files if pages[f] == 0]
        if finished or len(files) == 1 or not left:
            return pages
        for f in left:
            PdfFor(f, outDir).unlink(missing_ok=True)  # possibly half written
        pages.update(self.ConvertBatch(left[:1], fmt, outDir, pageRange))
        if left[1:]:
            pages.update(self.ConvertBatch(left[1:], fmt, outDir, pageRange))
        return pages

    def Convert(self, groups):
        """groups: {(fmt, outDir, pageRange): [files]} -> {file: pages}."""
        batches = []
        for (fmt, outDir, pageRange), files in groups.items():
            outDir.mkdir(parents=True, exist_ok=True)
            for i in range(0, len(files), self.batchSize):
                batches.append((files[i:i + self.batchSize], fmt, outDir, pageRange))
        batches.sort(key=lambda b: -len(b[0]) * (8 if b[3] == ALL_PAGES else 1))  # the longest first
        pages = {}
        with concurrent.futures.ThreadPoolExecutor(self.jobs) as pool:
            for result in pool.map(lambda b: self.ConvertBatch(*b), batches):
                pages.update(result)
        return pages


def PdfFor(path, outDir):
    return outDir / (Path(path).stem + '.pdf')


def PageRange(trial, originalPages, words=False):
    """The pages to export: the first proves that a copy opens. A copy held
    to its original's N pages exports N to N+1, which costs about one page
    where exporting all of them would cost minutes: exactly one page comes
    out when the copy has N, two when it has more, none when it has fewer
    (or does not open). A copy whose words are counted exports every page."""
    if words and trial.kind.words:
        return ALL_PAGES
    if not trial.countPages:
        return '1'
    n = originalPages[trial.original]
    return f'{n}-{n + 1}'


def ConvertTrials(office, toolTrials, pdfRoot, originalPages, words=False):
    everyTrial = [t for trials in toolTrials.values() for kt in trials.values() for t in kt]
    groups = {}
    for tool, trials in toolTrials.items():
        for t in (t for kt in trials.values() for t in kt if t.candidate is not None):
            t.pdf = PdfFor(t.candidate, pdfRoot / tool / t.fmt)
            groups.setdefault((t.fmt, t.pdf.parent, PageRange(t, originalPages, words)), []).append(t.candidate)
    pages = office.Convert(groups)
    for t in everyTrial:
        got = pages.get(t.candidate, 0) if t.candidate is not None else 0
        t.opens = got > 0
        wanted = originalPages[t.original] if PageRange(t, originalPages, words) == ALL_PAGES else 1
        if t.countPages and got != wanted:
            t.pagesNote = f'shows {"more" if got > wanted else "fewer"} pages than the original\'s {originalPages[t.original]}'
    # A copy that showed no page of its range is asked for its first, to tell
    # one with fewer pages from one that does not open.
    pageless = [t for t in everyTrial if t.countPages and t.candidate is not None and not t.opens]
    groups = {}
    for t in pageless:
        groups.setdefault((t.fmt, pdfRoot / 'first-page' / t.fmt, '1'), []).append(t.candidate)
    pages = office.Convert(groups)
    for t in pageless:
        t.opens = pages.get(t.candidate, 0) > 0


# ---------------------------------------------------------------- words


WORD = re.compile(r'\w+')


def Words(pdf):
    """The multiset of \\w+ words pdftotext reads in a PDF; empty without one."""
    if pdf is None or not pdf.is_file():
        return collections.Counter()
    proc = subprocess.run(['pdftotext', '-q', str(pdf), '-'], capture_output=True, timeout=300)
    return collections.Counter(WORD.findall(proc.stdout.decode('utf-8', 'replace')))


def CountWords(toolTrials, originalWords):
    """Sets each counted copy's share of its original's words: a word counts as
    often as the original shows it, at most, so text copied over other text
    gains nothing. A copy that does not open shows none."""
    for trials in toolTrials.values():
        for t in (t for kt in trials.values() for t in kt if t.kind.words):
            shown = Words(t.pdf) if t.opens else collections.Counter()
            t.words = sum(min(n, shown[w]) for w, n in originalWords[t.original].items())


def WordsShare(trials, originalWords):
    total = sum(sum(originalWords[t.original].values()) for t in trials)
    if not total:
        return '-'
    return f'{100 * sum(t.words for t in trials) / total:.1f}%'


def PrintWords(toolTrials, kinds, originalWords):
    Say('\nwords of the originals that the copies show (pdftotext of LibreOffice\'s PDF; a copy'
        '\nthat does not open shows none; each word counts at most as often as the original has it)')
    Say(f'{"kind":24} {"files":>6} {"words":>9}' + ''.join(f' {name:>13}' for name in toolTrials))
    for kind in (k for k in kinds if k.words):
        first = next(iter(toolTrials.values()))[kind.name]
        total = sum(sum(originalWords[t.original].values()) for t in first)
        Say(f'{kind.name:24} {len(first):6} {total:9}'
            + ''.join(f' {WordsShare(trials[kind.name], originalWords):>13}' for trials in toolTrials.values()))


# ---------------------------------------------------------------- report


def Problems(trial, originalPages):
    """Everything that fails a copy of an intact kind."""
    problems = trial.problems + ([] if trial.repaired else [f'not repaired: {trial.error}']) + trial.partProblems
    if not trial.opens:
        problems.append('does not open in LibreOffice')
    elif trial.pagesNote:
        problems.append(trial.pagesNote)
    return problems


def Opens(trials):
    return sum(t.opens for t in trials)


def SamePages(trials):
    return sum(t.opens and not t.pagesNote for t in trials)


def MeetsTarget(kind, trials):
    return not trials or Opens(trials) >= kind.target * len(trials)


def Share(trials, count=Opens):
    if not trials:
        return '-'
    return f'{count(trials)}/{len(trials)} {100 * count(trials) / len(trials):.0f}%'


def PagesShare(trials):
    return Share(trials, SamePages)


def PrintMendoraTable(trials, kinds, originalPages):
    Say('\nmendora-cli (repaired: reported ok and written; parts kept: every part byte for byte;'
        '\nsame pages: as many pages as the original; opens: LibreOffice made a PDF page;'
        '\nthe kinds marked * keep every part and are held to all of it)')
    Say(f'{"kind":24} {"files":>6} {"repaired":>9} {"parts kept":>11} {"same pages":>11} {"opens":>6}')
    for kind in kinds:
        kt = trials[kind.name]
        repaired = sum(t.repaired for t in kt)
        kept = str(sum(t.repaired and not t.partProblems for t in kt)) if kind.intact else '-'
        same = str(SamePages(kt)) if kind.countPages else '-'
        Say(f'{kind.name + ("*" if kind.intact else ""):24} {len(kt):6} {repaired:9} {kept:>11} {same:>11} {Opens(kt):6}')


def PrintComparison(toolTrials, kinds):
    """Each tool's share of damaged copies that open, beside the target."""
    peers = [name for name in toolTrials if name != 'mendora']
    ours = toolTrials.get('mendora')
    Say('\ncopies that open in LibreOffice, of the damaged copies of sound originals')
    Say(f'{"kind":24} {"target":>7} {"mendora-cli":>13} {"":7}' + ''.join(f' {name:>13}' for name in peers))
    for kind in kinds:
        mendora, verdict = '-', ''
        if ours is not None:
            mendora, verdict = Share(ours[kind.name]), 'met' if MeetsTarget(kind, ours[kind.name]) else 'MISSED'
        Say(f'{kind.name:24} {kind.target * 100:6.0f}% {mendora:>13} {verdict:7}'
            + ''.join(f' {Share(toolTrials[name][kind.name]):>13}' for name in peers))
    for kind in (k for k in kinds if k.countPages and not k.intact):
        shares = [PagesShare(toolTrials[name][kind.name]) for name in (['mendora'] if ours else []) + peers]
        Say(f'{kind.name + ", all pages":24} {"-":>7}' + (f' {shares.pop(0):>13} {"":7}' if ours else f' {"-":>13} {"":7}')
            + ''.join(f' {share:>13}' for share in shares))


def PrintFailures(trials, kinds, batchProblems, originalPages):
    """Prints every failing copy and batch, and the copies of the other kinds
    that do not open with what they lost; returns how many fail the check."""
    failing = 0
    for kind in kinds:
        kt = trials[kind.name]
        batch = [text for k, text in batchProblems if k is kind]
        if kind.intact:
            failures = [(t, Problems(t, originalPages)) for t in kt]
        else:
            failures = [(t, t.problems + ([] if t.opens else [f'does not open: {LossSummary(t)}'])) for t in kt]
        failures = [(t, problems) for t, problems in failures if problems]
        if not failures and not batch:
            continue
        contract = len(failures) if kind.intact else sum(bool(t.problems) for t, _ in failures)
        missed = 0 if MeetsTarget(kind, kt) else 1
        Say(f'\n{kind.name}: {len(failures)} copies with problems; '
            f'{"fails the check" if contract + missed + len(batch) else "reported only"}')
        for text in batch:
            Say(f'  whole batch: {text}')
        for t, problems in failures:
            Say(f'  {t.original.parent.name}/{t.original.name}: {"; ".join(problems)}')
        failing += contract + missed + len(batch)
    return failing


def BrokenFiles(corpus):
    folder = corpus / 'broken'
    if not folder.is_dir():
        return []
    return sorted(p for p in folder.iterdir() if p.is_file() and Family(p))


def Exemption(trial):
    """Why a file of broken/ need not open after the repair: mendora-cli found
    no package in it, or found its main part lost; '' when it must open."""
    if trial.repaired:
        return ''
    if trial.exitStatus in NO_PACKAGE_STATUSES:
        return f'no package in it (status {trial.exitStatus})'
    lost = LOST_MAIN_PART.search(trial.error)
    return f'main part {lost.group(1)} lost' if lost else ''


def PrintBroken(toolTrials, batchProblems):
    """One line per file of broken/: what mendora-cli did, whether the copy
    opens and must; returns how many fail the check."""
    trials = toolTrials['mendora'][BROKEN.name]
    peers = [name for name in toolTrials if name != 'mendora']
    Say(f'\nbroken/: {len(trials)} files (must open after the repair unless exempt)')
    Say(f'{"file":52} {"mendora-cli":>11}' + ''.join(f' {name:>11}' for name in peers) + '  outcome')
    failing = 0
    for i, t in enumerate(trials):
        exemption = Exemption(t)
        fails = bool(t.problems) or (not exemption and not t.opens)
        failing += fails
        outcome = ('FAILS: ' if fails else '') + '; '.join(
            t.problems + ([f'exempt, {exemption}'] if exemption else [])
            + ([f'not repaired: {t.error}'] if not t.repaired and not exemption else []))
        Say(f'{t.original.name[:52]:52} {"opens" if t.opens else "-":>11}'
            + ''.join(f' {"opens" if toolTrials[name][BROKEN.name][i].opens else "-":>11}' for name in peers)
            + f'  {outcome}')
    for text in (text for k, text in batchProblems if k is BROKEN):
        Say(f'  FAILS, whole batch: {text}')
        failing += 1
    required = [t for t in trials if not Exemption(t)]
    Say(f'open: {Opens(trials)} of {len(trials)}; of the {len(required)} not exempt, {Opens(required)}')
    return failing


# ---------------------------------------------------------------- main


def Spread(files, count):
    """count files evenly spread through the sorted list (all when count is None)."""
    if count is None or count >= len(files):
        return files
    return [files[i * len(files) // count] for i in range(count)]


def SelectOriginals(corpus, subset, limit):
    selected = []
    for fmt in FORMATS:
        files = sorted(p for p in (corpus / fmt).iterdir() if p.is_file() and Family(p) == fmt)
        count = limit
        if subset == 'quick' and fmt != 'pptx':
            count = 3 if limit is None else min(3, limit)
        selected += Spread(files, count)
    return selected


def SofficeVersion(soffice):
    proc = subprocess.run([soffice, '--version'], capture_output=True, text=True, errors='replace', timeout=120)
    return proc.stdout.strip()


def Sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def ReadPageCache(cache, version):
    """{sha256: pages} that this LibreOffice gave the originals before; empty
    when the cache was made by another version."""
    if cache is None or not cache.is_file():
        return {}
    lines = cache.read_text().splitlines()
    if not lines or lines[0] != f'# {version}':
        return {}
    rows = (line.split('\t') for line in lines[1:] if line and not line.startswith('#'))
    return {row[0]: int(row[1]) for row in rows if len(row) >= 2}


def WritePageCache(cache, version, originals, pages):
    rows = sorted(f'{Sha256(o)}\t{pages.get(o, 0)}\t{o.parent.name}/{o.name}' for o in originals)
    cache.write_text(f'# {version}\n# sha256, pages (0: does not convert), file\n' + '\n'.join(rows) + '\n')


def ConvertOriginals(office, originals, pdfRoot, cached):
    """{original: pages} of those that convert, every page exported. The
    originals do not change between runs: a page count this LibreOffice gave
    one before (cached: {sha256: pages}) is taken as it is."""
    pages, groups = {}, {}
    for o in originals:
        if (known := cached.get(Sha256(o))) is not None:
            pages[o] = known
        else:
            groups.setdefault((Family(o), pdfRoot / 'original' / Family(o), ALL_PAGES), []).append(o)
    if pages:
        Say(f'  {len(pages)} page counts from the cache, {len(originals) - len(pages)} to convert')
    pages.update(office.Convert(groups))
    for o in originals:
        if pages.get(o, 0) == 0:
            Say(f'  original does not convert, skipped: {o.parent.name}/{o.name}')
    return {o: pages[o] for o in originals if pages.get(o, 0) > 0}


def ParseArguments():
    parser = argparse.ArgumentParser(description='Damage real packages, repair them, and ask LibreOffice to open the repairs.')
    parser.add_argument('cli', type=Path, help='mendora-cli')
    parser.add_argument('corpus', type=Path, help='corpus folder (MENDORA_CORPUS_DIR wins when set)')
    parser.add_argument('work', type=Path, help='work folder; its subfolders of this check are emptied first')
    parser.add_argument('--subset', choices=('all', 'quick'), default='all',
                        help='quick: every presentation, three documents and three workbooks')
    parser.add_argument('--limit', type=int, help='at most this many files per format')
    parser.add_argument('--kinds', help='comma-separated kinds of damage (default: all)')
    parser.add_argument('--tools', default='mendora',
                        help='comma-separated: mendora, unrepaired, bsdtar-zip, zip-FF, or "all"')
    parser.add_argument('--jobs', type=int, default=max(1, min(os.cpu_count() or 1, 4)),
                        help='LibreOffice processes at once')
    parser.add_argument('--batch', type=int, default=40, help='files per soffice call')
    parser.add_argument('--keep', action='store_true', help='keep the copies and PDFs when the check passes')
    parser.add_argument('--page-cache', type=Path, default=PAGE_CACHE,
                        help='page counts of the originals by an earlier run of this LibreOffice')
    parser.add_argument('--update-page-cache', action='store_true',
                        help='convert every original and write its page count to the cache')
    parser.add_argument('--words', action='store_true',
                        help='export the originals and the copies of damage inside a part in full, '
                             'and count the original\'s words each copy shows (needs pdftotext; slow)')
    args = parser.parse_args()
    if os.environ.get('MENDORA_CORPUS_DIR'):
        args.corpus = Path(os.environ['MENDORA_CORPUS_DIR'])
    names = [k.name for k in KINDS]
    wanted = args.kinds.split(',') if args.kinds else names
    if any(k not in names for k in wanted):
        parser.error(f'kinds are: {", ".join(names)}')
    args.kinds = [k for k in KINDS if k.name in wanted]
    args.tools = ['mendora', *PEERS] if args.tools == 'all' else args.tools.split(',')
    if any(t != 'mendora' and t not in PEERS for t in args.tools):
        parser.error('tools are: mendora, ' + ', '.join(PEERS))
    return args


def Prepare(args):
    """The soffice to use, or None after saying why the check is skipped."""
    soffice = shutil.which('soffice') or shutil.which('libreoffice')
    if soffice is None:
        Say('SKIP: soffice not found (install libreoffice-impress, -writer, -calc)')
        return None
    if not all((args.corpus / fmt).is_dir() for fmt in FORMATS):
        Say(f'SKIP: no corpus at {args.corpus} (set MENDORA_CORPUS_DIR)')
        return None
    RemoveCopies(args.work)
    args.work.mkdir(parents=True, exist_ok=True)
    return soffice


def RemoveCopies(work):
    for sub in ('damaged', 'repaired', 'pdf'):
        shutil.rmtree(work / sub, ignore_errors=True)


def Main():
    args = ParseArguments()
    start = time.monotonic()
    soffice = Prepare(args)
    if soffice is None:
        return SKIP
    if not os.access(args.cli, os.X_OK):
        Say(f'FAIL: {args.cli} is not an executable')
        return 1
    office = LibreOffice(soffice, args.jobs, args.batch)
    try:
        originals = SelectOriginals(args.corpus, args.subset, args.limit)
        Say(f'converting {len(originals)} originals, every page ({args.jobs} LibreOffice at a time)')
        version = SofficeVersion(soffice)
        # Counting words needs the originals' PDFs, which the cache does not hold.
        cached = {} if args.update_page_cache or args.words else ReadPageCache(args.page_cache, version)
        originalPages = ConvertOriginals(office, originals, args.work / 'pdf', cached)
        if args.update_page_cache:
            WritePageCache(args.page_cache, version, originals, originalPages)
        Say(f'{len(originalPages)} originals open ({time.monotonic() - start:.0f} s so far); '
            f'damaging them ({len(args.kinds)} kinds)')
        damaged = MakeDamaged(list(originalPages), args.kinds, args.work / 'damaged')
        damaged[BROKEN.name] = [(path, path) for path in BrokenFiles(args.corpus)]
        kinds = args.kinds + [BROKEN]
        toolTrials, batchProblems = {}, []
        if 'mendora' in args.tools:
            toolTrials['mendora'], batchProblems = RepairWithMendora(args.cli, kinds, damaged,
                                                                     args.work / 'repaired' / 'mendora')
        for peer in (t for t in args.tools if t in PEERS):
            if (trials := RepairWithPeer(peer, kinds, damaged, args.work / 'repaired')) is not None:
                toolTrials[peer] = trials
        Say(f'converting the copies ({time.monotonic() - start:.0f} s so far)')
        ConvertTrials(office, toolTrials, args.work / 'pdf', originalPages, args.words)
        if args.words:
            originalWords = {o: Words(PdfFor(o, args.work / 'pdf' / 'original' / Family(o))) for o in originalPages}
            CountWords(toolTrials, originalWords)
    finally:
        office.Close()
    if args.words:
        PrintWords(toolTrials, args.kinds, originalWords)
    status = Report(args, toolTrials, batchProblems, originalPages, office.kills, time.monotonic() - start)
    if status == 0 and not args.keep:
        RemoveCopies(args.work)  # some hundred megabytes; a failure keeps them to be looked at
    return status


def Report(args, toolTrials, batchProblems, originalPages, kills, seconds):
    failing = 0
    if 'mendora' in toolTrials:
        PrintMendoraTable(toolTrials['mendora'], args.kinds, originalPages)
    PrintComparison(toolTrials, args.kinds)
    if 'mendora' in toolTrials:
        failing = PrintFailures(toolTrials['mendora'], args.kinds, batchProblems, originalPages)
        if toolTrials['mendora'][BROKEN.name]:
            failing += PrintBroken(toolTrials, batchProblems)
    Say(f'\n{seconds:.0f} s; {kills} soffice call(s) killed after a timeout')
    Say('FAIL' if failing else 'PASS')
    return 1 if failing else 0


if __name__ == '__main__':
    sys.exit(Main())
