// msgbox-buttons_test.js -- which buttons a flag set makes, their order, and the answers
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { AnswerIs, ButtonsFor, EscapeAnswer } from './msgbox-buttons.js';
import { DEF_TEXT, E_ButtonID } from './resdef.js';

const { BTN_OK, BTN_CANCEL, BTN_YES, BTN_NO, BTN_STOP } = E_ButtonID;

test('flags keep their values', () => {
  assert.deepEqual(E_ButtonID, { BTN_OK: 1, BTN_CANCEL: 2, BTN_YES: 4, BTN_NO: 8, BTN_STOP: 16 });
});

test('buttons by flag set, in the order OK, Cancel, No, Yes', () => {
  const cases = [
    [undefined, ['ok']],
    [BTN_OK, ['ok']],
    [BTN_YES | BTN_NO, ['no', 'yes']],
    [BTN_OK | BTN_CANCEL | BTN_YES | BTN_NO, ['ok', 'cancel', 'no', 'yes']],
    [BTN_CANCEL | BTN_OK, ['ok', 'cancel']],
    [0, []],
    [BTN_STOP, []],
    [BTN_STOP | BTN_NO, ['no']],
    ['12', ['no', 'yes']],
  ];
  for (const [flags, ids] of cases) {
    assert.deepEqual(
      ButtonsFor(flags).map((b) => b.id),
      ids,
      `flags ${flags}`,
    );
  }
});

test('each button answers its own flag, with its text and style', () => {
  assert.deepEqual(ButtonsFor(BTN_OK | BTN_CANCEL | BTN_YES | BTN_NO), [
    { id: 'ok', value: 1, text: 'OK', role: 'primary' },
    { id: 'cancel', value: 2, text: 'Cancel', role: 'secondary' },
    { id: 'no', value: 8, text: 'No', role: 'secondary' },
    { id: 'yes', value: 4, text: 'Yes', role: 'primary' },
  ]);
});

test('Escape answers Cancel, else OK, else nothing', () => {
  const cases = [
    [BTN_OK, BTN_OK],
    [BTN_OK | BTN_CANCEL, BTN_CANCEL],
    [BTN_YES | BTN_NO | BTN_CANCEL, BTN_CANCEL],
    [BTN_YES | BTN_NO, undefined],
    [0, undefined],
  ];
  for (const [flags, answer] of cases) {
    assert.equal(EscapeAnswer(flags), answer, `flags ${flags}`);
  }
});

test('answers compare by value, decimal text included; a closed box is no answer', () => {
  assert.ok(AnswerIs(4, BTN_YES));
  assert.ok(AnswerIs('4', BTN_YES));
  assert.ok(!AnswerIs(8, BTN_YES));
  for (const closed of [undefined, null, '']) {
    assert.ok(!AnswerIs(closed, BTN_YES));
    assert.ok(!AnswerIs(closed, 0));
  }
});

test('texts keep their spelling and trailing blanks', () => {
  assert.equal(DEF_TEXT.ERROR_OCCUPY, 'The file is in use. Plesea close the file and try again. ');
  assert.equal(DEF_TEXT.ERROR_SAVE, 'The document is severely damag\ted and cannot be saved. ');
  assert.equal(DEF_TEXT.PRO_STOP, 'Are you sure you want to stop the saving process? ');
  assert.equal(Object.keys(DEF_TEXT).length, 12);
});
