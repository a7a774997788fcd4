// msgbox-buttons.js -- which buttons a flag set makes, in which order, and what answers mean
'use strict';

import { E_ButtonID } from './resdef.js';

// Order of appearance: OK, Cancel, No, Yes -- so a Yes/No question shows "No" first.
const kButtonRows = Object.freeze([
  { flag: E_ButtonID.BTN_OK, id: 'ok', text: 'OK', role: 'primary' },
  { flag: E_ButtonID.BTN_CANCEL, id: 'cancel', text: 'Cancel', role: 'secondary' },
  { flag: E_ButtonID.BTN_NO, id: 'no', text: 'No', role: 'secondary' },
  { flag: E_ButtonID.BTN_YES, id: 'yes', text: 'Yes', role: 'primary' },
]);

// The buttons for a flag set; BTN_STOP and unknown bits make none. `value` is the answer.
export function ButtonsFor(flags = E_ButtonID.BTN_OK) {
  const bits = Number(flags) | 0;
  return kButtonRows
    .filter((row) => (bits & row.flag) !== 0)
    .map((row) => ({ id: row.id, value: row.flag, text: row.text, role: row.role }));
}

// Escape answers as Cancel when there is one, else as OK; a Yes/No question has neither, so
// Escape closes it without an answer, like its close button (callers treat that as "No").
export function EscapeAnswer(flags) {
  const values = ButtonsFor(flags).map((button) => button.value);
  for (const wanted of [E_ButtonID.BTN_CANCEL, E_ButtonID.BTN_OK]) {
    if (values.includes(wanted)) {
      return wanted;
    }
  }
  return undefined;
}

// An answer may come back as the flag's decimal text; nothing (closed) matches no flag.
export function AnswerIs(answer, flag) {
  if (answer === undefined || answer === null || answer === '') {
    return false;
  }
  return Number(answer) === flag;
}
