#!/usr/bin/env python3
# make-packages.py -- write the benchmark's packages, sound and cut, into a folder
#
#   bench/make-packages.py OUTDIR [NAME...]     NAME: big, many, huge (default: big many)
#
# big.pptx   ~150 MB: 400 slides of 10-40 KB of PresentationML-like markup and
#            120 incompressible media files of 0.5-2 MB, all deflated (as
#            PowerPoint does, even where deflate cannot shrink anything).
# many.pptx  20,000 small markup parts of a few hundred bytes to a few KB.
# huge.pptx  200,000 parts made as many.pptx's (about 270 MB of markup): what
#            a workspace of that many files costs to fill and to remove.
# *-cut.pptx each cut at 90% of its entry data (the bytes before the central
#            directory): the tail entries and the central directory are gone,
#            and the last entry that remains is cut in its data. 90% of the
#            whole file would not do for many.pptx, whose central directory
#            alone is a tenth of it: the cut would fall inside the directory.
#
# The output depends on nothing but this file: fixed seeds, fixed timestamps,
# fixed attributes, standard library only.
import os
import random
import struct
import sys
import zipfile

TIMESTAMP = (2024, 3, 1, 12, 0, 0)
CUT_FRACTION = 0.9

NS = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
REL_NS = 'http://schemas.openxmlformats.org/package/2006/relationships'
DOC_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'

WORDS = ('quarterly revenue growth market share customer retention product roadmap '
         'launch timeline budget forecast operating margin regional sales team hiring '
         'plan risk mitigation supply chain logistics partner program pilot results '
         'survey feedback adoption churn pricing strategy competitive landscape '
         'milestone deliverable owner status review next steps summary overview '
         'analysis baseline target actual variance initiative priority').split()

MEDIA_MAGIC = {
    'png': b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR',
    'jpeg': b'\xff\xd8\xff\xe0\x00\x10JFIF\x00',
    'mp4': b'\x00\x00\x00\x20ftypisom\x00\x00\x02\x00',
}


def Info(name):
    info = zipfile.ZipInfo(name, date_time=TIMESTAMP)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 0  # as Office writes: no Unix attributes
    info.external_attr = 0
    return info


def Sentence(rng, count):
    return ' '.join(rng.choice(WORDS) for _ in range(count)).capitalize()


def Run(rng):
    size = rng.choice((1200, 1400, 1800, 2400, 2800))
    bold = ' b="1"' if rng.random() < 0.2 else ''
    return (f'<a:r><a:rPr lang="en-US" sz="{size}"{bold} dirty="0"/>'
            f'<a:t>{Sentence(rng, rng.randint(3, 14))}</a:t></a:r>')


def Shape(rng, shapeId):
    x, y = rng.randint(0, 9000000), rng.randint(0, 6000000)
    cx, cy = rng.randint(500000, 8000000), rng.randint(300000, 4000000)
    paragraphs = ''.join(
        f'<a:p><a:pPr lvl="{rng.randint(0, 2)}"/>'
        + ''.join(Run(rng) for _ in range(rng.randint(1, 3)))
        + '<a:endParaRPr lang="en-US" dirty="0"/></a:p>'
        for _ in range(rng.randint(1, 5)))
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shapeId}" name="TextBox {shapeId}"/>'
            '<p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
            f'<p:spPr><a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>'
            '<p:txBody><a:bodyPr wrap="square" rtlCol="0"><a:spAutoFit/></a:bodyPr>'
            f'<a:lstStyle/>{paragraphs}</p:txBody></p:sp>')


def Slide(rng, targetSize):
    head = (f'{XML_HEAD}<p:sld {NS}><p:cSld><p:spTree><p:nvGrpSpPr>'
            '<p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>'
            '<a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/>'
            '<a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>')
    tail = ('</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>')
    parts = [head]
    length = len(head) + len(tail)
    shapeId = 2
    while length < targetSize:
        shape = Shape(rng, shapeId)
        parts.append(shape)
        length += len(shape)
        shapeId += 1
    parts.append(tail)
    return ''.join(parts).encode()


def Rels(targets):
    rows = ''.join(f'<Relationship Id="rId{i + 1}" Type="{DOC_REL}/{kind}" Target="{target}"/>'
                   for i, (kind, target) in enumerate(targets))
    return f'{XML_HEAD}<Relationships xmlns="{REL_NS}">{rows}</Relationships>'.encode()


def ContentTypes(overrides):
    defaults = ''.join(f'<Default Extension="{ext}" ContentType="{ctype}"/>' for ext, ctype in (
        ('rels', 'application/vnd.openxmlformats-package.relationships+xml'),
        ('xml', 'application/xml'), ('png', 'image/png'), ('jpeg', 'image/jpeg'),
        ('mp4', 'video/mp4')))
    rows = ''.join(f'<Override PartName="/{name}" ContentType="{ctype}"/>'
                   for name, ctype in overrides)
    return (f'{XML_HEAD}<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
            f'content-types">{defaults}{rows}</Types>').encode()


def Presentation(slideCount):
    ids = ''.join(f'<p:sldId id="{256 + i}" r:id="rId{i + 2}"/>' for i in range(slideCount))
    return (f'{XML_HEAD}<p:presentation {NS}><p:sldMasterIdLst><p:sldMasterId '
            f'id="2147483648" r:id="rId1"/></p:sldMasterIdLst><p:sldIdLst>{ids}</p:sldIdLst>'
            '<p:sldSz cx="12192000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/>'
            '</p:presentation>').encode()


def DocProps(title):
    core = (f'{XML_HEAD}<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/'
            'package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/">'
            f'<dc:title>{title}</dc:title><dc:creator>Bench</dc:creator></cp:coreProperties>')
    app = (f'{XML_HEAD}<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/'
           '2006/extended-properties"><Application>Microsoft Office PowerPoint</Application>'
           '</Properties>')
    return [('docProps/core.xml', core.encode()), ('docProps/app.xml', app.encode())]


SLIDE_TYPE = 'application/vnd.openxmlformats-officedocument.presentationml.slide+xml'
PRESENTATION_TYPE = ('application/vnd.openxmlformats-officedocument.presentationml.'
                     'presentation.main+xml')


def Head(slideNames, title):
    overrides = [('ppt/presentation.xml', PRESENTATION_TYPE)]
    overrides += [(name, SLIDE_TYPE) for name in slideNames]
    rootRels = Rels([('officeDocument', 'ppt/presentation.xml')])
    presRels = Rels([('slideMaster', 'slideMasters/slideMaster1.xml')] +
                    [('slide', name[len('ppt/'):]) for name in slideNames])
    return [('[Content_Types].xml', ContentTypes(overrides)), ('_rels/.rels', rootRels),
            ('ppt/presentation.xml', Presentation(len(slideNames))),
            ('ppt/_rels/presentation.xml.rels', presRels)], DocProps(title)


def MediaName(index):
    ext = ('png', 'jpeg', 'png', 'mp4', 'jpeg')[index % 5]
    stem = 'media' if ext == 'mp4' else 'image'
    return f'ppt/media/{stem}{index + 1}.{ext}', ext


def BigParts():
    rng = random.Random(20240301)
    slideNames = [f'ppt/slides/slide{i + 1}.xml' for i in range(400)]
    head, tail = Head(slideNames, 'Big deck')
    yield from head
    media = [MediaName(i) for i in range(120)]
    for i, name in enumerate(slideNames):
        yield name, Slide(rng, rng.randint(10 * 1024, 40 * 1024))
        picture = media[i % len(media)][0][len('ppt/'):]
        yield (f'ppt/slides/_rels/slide{i + 1}.xml.rels',
               Rels([('slideLayout', '../slideLayouts/slideLayout1.xml'),
                     ('image', f'../{picture}')]))
    for name, ext in media:
        size = rng.randint(512 * 1024, 2 * 1024 * 1024)
        yield name, MEDIA_MAGIC[ext] + rng.randbytes(size - len(MEDIA_MAGIC[ext]))
    yield from tail


def SmallPart(rng, kind, index):
    if kind == 'rels':
        return Rels([('slideLayout', '../slideLayouts/slideLayout1.xml'),
                     ('notesSlide', f'../notesSlides/notesSlide{index}.xml')])
    if kind == 'tag':
        value = Sentence(rng, rng.randint(5, 60))
        return (f'{XML_HEAD}<p:tagLst {NS}><p:tag name="TAG{index}" val="{value}"/>'
                '</p:tagLst>').encode()
    return Slide(rng, rng.randint(300, 4 * 1024))


def ManyParts(count=5000, seed=20240302):
    # Four parts per slide: 5,000 slides make 20,000 entries.
    rng = random.Random(seed)
    slideNames = [f'ppt/slides/slide{i + 1}.xml' for i in range(count)]
    head, tail = Head(slideNames, 'Many parts')
    yield from head
    for i in range(count):
        n = i + 1
        yield slideNames[i], SmallPart(rng, 'slide', n)
        yield f'ppt/slides/_rels/slide{n}.xml.rels', SmallPart(rng, 'rels', n)
        yield f'ppt/notesSlides/notesSlide{n}.xml', SmallPart(rng, 'notes', n)
        yield f'ppt/tags/tag{n}.xml', SmallPart(rng, 'tag', n)
    yield from tail


def WritePackage(path, parts):
    with zipfile.ZipFile(path, 'w') as package:
        for name, data in parts:
            package.writestr(Info(name), data)


def CentralDirectoryOffset(data):
    # APPNOTE 4.3.16: the end record (no comment here) ends the file; the
    # directory's offset is its field at +16.
    end = data.rindex(b'PK\x05\x06')
    return struct.unpack_from('<I', data, end + 16)[0]


def WriteCut(sound, cut):
    with open(sound, 'rb') as f:
        data = f.read()
    with open(cut, 'wb') as f:
        f.write(data[:int(CentralDirectoryOffset(data) * CUT_FRACTION)])


def HugeParts():
    return ManyParts(count=50000, seed=20240303)


PACKAGES = {'big': BigParts, 'many': ManyParts, 'huge': HugeParts}


def main():
    if len(sys.argv) < 2 or any(name not in PACKAGES for name in sys.argv[2:]):
        sys.exit('usage: make-packages.py OUTDIR [' + '|'.join(PACKAGES) + ']...')
    outDir = sys.argv[1]
    os.makedirs(outDir, exist_ok=True)
    for stem in sys.argv[2:] or ('big', 'many'):
        parts = PACKAGES[stem]
        sound = os.path.join(outDir, f'{stem}.pptx')
        WritePackage(sound, parts())
        WriteCut(sound, os.path.join(outDir, f'{stem}-cut.pptx'))
        print(f'{sound}: {os.path.getsize(sound)} bytes, cut copy beside it')


if __name__ == '__main__':
    main()
