// report-lines_test.js -- the program's part rows read back for the Details window
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PartRows } from './report-lines.js';

test('each row gives its name, fate, detail and kind, whatever the name holds', () => {
  const rows = PartRows(
    JSON.stringify([
      { name: '[Content_Types].xml', fate: 'rebuilt', detail: '' },
      { name: 'ppt/slideLayouts/slideLayout10.xml', fate: 'closed', detail: ': 538 bytes decoded' },
      { name: 'ppt/media/a: 3 bytes.png', fate: 'cut', detail: ': 100 of 400 bytes kept' },
      { name: 'ppt/_rels/presentation.xml.rels', fate: 'whole', detail: '; references to lost parts removed' },
      { name: 'ppt/media/image2.wmf', fate: 'missing',
        detail: ": the package's directory lists it, but the damage took its data" },
      { name: 'ppt/media/image1.png', fate: 'damaged',
        detail: ': recovered past damage, 10 bytes before the gap, 5 lost in it (zeros), 7 recovered after it' },
      { name: 'word/document.xml', fate: 'repaired',
        detail: ": one damaged byte found and undone, its writer's CRC-32 proves it" },
      { name: 'odd\nname', fate: 'left out', detail: ': 3 bytes decoded' },
      { name: 'ppt/notes.xml', fate: 'unverified', detail: "; the salvage's record is missing" },
    ]),
  );
  assert.deepEqual(
    rows.map((r) => [r.name, r.fate, r.kind]),
    [
      ['[Content_Types].xml', 'rebuilt', 'kept'],
      ['ppt/slideLayouts/slideLayout10.xml', 'closed', 'partial'],
      ['ppt/media/a: 3 bytes.png', 'cut', 'partial'],
      ['ppt/_rels/presentation.xml.rels', 'whole', 'kept'],
      ['ppt/media/image2.wmf', 'missing', 'lost'],
      ['ppt/media/image1.png', 'damaged', 'partial'],
      ['word/document.xml', 'repaired', 'kept'],
      ['odd\nname', 'left out', 'lost'],
      ['ppt/notes.xml', 'unverified', 'partial'],
    ],
  );
  assert.equal(rows[4].detail, ": the package's directory lists it, but the damage took its data");
});

test('nothing, or what is not the program\'s rows, gives no rows', () => {
  for (const text of ['', '[]', 'not json', '{"name": "a"}', 'null']) {
    assert.deepEqual(PartRows(text), [], text);
  }
});
