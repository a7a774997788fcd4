// msgbox.js -- build a message box and show it modally over the main window
'use strict';

import { ButtonsFor, EscapeAnswer } from '../../common/tis/msgbox-buttons.js';
import { DEF_TEXT, E_ButtonID } from '../../common/tis/resdef.js';

// The dialog page lies one folder up from this script.
const kMsgBoxPage = new URL('../msgbox.htm', import.meta.url).href;

// The centre of the main window, not of the screen.
const kAlignCentreOnParent = -5;

// One box at a time: a message asked for while another is open waits its turn.
let queue = Promise.resolve();

// Turns the content and the button list into a dialog definition; the returned function
// shows it and gives the answer (a flag value, or undefined when closed by its close button).
export function MsgBox(attributes, children) {
  const definition = {
    url: kMsgBoxPage,
    alignment: kAlignCentreOnParent,
    parameters: {
      caption: attributes.caption || DEF_TEXT.TITLE,
      // The dialog wraps the text in a paragraph of class tips-text inside a form.
      text: children.content,
      detail: children.detail ?? '',
      detailsButton: children.detailsButton ?? '',
      buttons: children.buttons,
      escapeAnswer: children.escapeAnswer,
    },
    width: 300,
    height: 200,
  };
  return () => host.dialog(definition);
}

// `extra.detail` is a second, plainer paragraph under the text; `extra.detailsButton`, when
// given, is the label of a button that opens the Details window without closing the box.
export function MessageBox(caption, text, flags = E_ButtonID.BTN_OK, extra = {}) {
  const show = MsgBox(
    { caption },
    {
      content: text,
      detail: extra.detail,
      detailsButton: extra.detailsButton,
      buttons: ButtonsFor(flags),
      escapeAnswer: EscapeAnswer(flags),
    },
  );
  const answer = queue.then(show);
  queue = answer.catch(() => undefined);
  return answer;
}

// Settles when no message box is open or waiting.
export async function MessageBoxIdle() {
  let seen;
  do {
    seen = queue;
    await seen;
  } while (seen !== queue);
}
