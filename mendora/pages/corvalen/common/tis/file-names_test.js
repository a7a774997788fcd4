// file-names_test.js -- names of the repaired copy and the suggested save name
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  FileUrlToPath,
  NewFileName,
  SuggestedFileName,
  TimeStamp,
} from './file-names.js';

const kAfternoon = new Date(2026, 11, 15, 14, 5, 9);

test('the time stamp is the local 24-hour time with leading zeros and no colon', () => {
  const cases = [
    [new Date(2026, 0, 1, 0, 0, 0), '00_00_00'],
    [new Date(2026, 0, 1, 9, 7, 3), '09_07_03'],
    [new Date(2026, 0, 1, 23, 59, 59), '23_59_59'],
  ];
  for (const [date, expected] of cases) {
    assert.equal(TimeStamp(date), expected);
  }
});

test('repaired copy and suggested name by chosen file', () => {
  const cases = [
    ['/home/ann/Budget.pptx', 'Repair_14_05_09.pptx', 'Budget_Repair_14_05_09.pptx'],
    ['/home/ann/Q3.final.pptx', 'Repair_14_05_09.pptx', 'Q3.final_Repair_14_05_09.pptx'],
    ['/home/ann/Deck.PPTX', 'Repair_14_05_09.PPTX', 'Deck_Repair_14_05_09.PPTX'],
    // Without a dot the file is taken as a presentation.
    ['/home/ann/slides', 'Repair_14_05_09.pptx', 'slides_Repair_14_05_09.pptx'],
    // A dot in a folder name is not the file's.
    ['/home/ann/v1.2/notes', 'Repair_14_05_09.pptx', 'notes_Repair_14_05_09.pptx'],
    ['/tmp/a b/ü x.pptx', 'Repair_14_05_09.pptx', 'ü x_Repair_14_05_09.pptx'],
  ];
  for (const [path, copy, suggested] of cases) {
    assert.equal(NewFileName(path, kAfternoon), copy, path);
    assert.equal(SuggestedFileName(path, kAfternoon), suggested, path);
  }
});

test('dialog addresses become paths; anything else is no choice', () => {
  const cases = [
    ['file:///home/ann/Q3.final.pptx', '/home/ann/Q3.final.pptx'],
    ['file:///tmp/a%20b/%C3%BC%23.pptx', '/tmp/a b/ü#.pptx'],
    ['file:///tmp/latin1-%E9.pptx', ''],
    ['https://example.org/x.pptx', ''],
    [null, ''],
    ['', ''],
  ];
  for (const [address, path] of cases) {
    assert.equal(FileUrlToPath(address), path, String(address));
  }
});
