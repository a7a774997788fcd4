// report-lines_test.js -- the program's part lines read back as rows
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PartRows } from './report-lines.js';

test('each line gives its name, fate, detail and kind', () => {
  const rows = PartRows(
    [
      '  rebuilt   [Content_Types].xml',
      '  closed    ppt/slideLayouts/slideLayout10.xml: 538 bytes decoded',
      '  cut       ppt/media/a: b.png: 100 of 400 bytes kept',
      '  whole     ppt/_rels/presentation.xml.rels; references to lost parts removed',
      '  left out  odd name: 3 bytes decoded',
      '  missing   ppt/slides/slide1.xml',
      '',
    ].join('\n'),
  );
  assert.deepEqual(
    rows.map((r) => [r.name, r.fate, r.detail, r.kind]),
    [
      ['[Content_Types].xml', 'rebuilt', '', 'kept'],
      ['ppt/slideLayouts/slideLayout10.xml', 'closed', ': 538 bytes decoded', 'partial'],
      ['ppt/media/a: b.png', 'cut', ': 100 of 400 bytes kept', 'partial'],
      ['ppt/_rels/presentation.xml.rels', 'whole', '; references to lost parts removed', 'kept'],
      ['odd name', 'left out', ': 3 bytes decoded', 'lost'],
      ['ppt/slides/slide1.xml', 'missing', '', 'lost'],
    ],
  );
});

test('no lines, no rows', () => {
  assert.deepEqual(PartRows(''), []);
});
