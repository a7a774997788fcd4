// resdef.js -- message-box button flags and the one table of texts the pages show
'use strict';

// Flags combine by bitwise or; an answer is exactly one of them.
export const E_ButtonID = Object.freeze({
  BTN_OK: 1,
  BTN_CANCEL: 2,
  BTN_YES: 4,
  BTN_NO: 8,
  BTN_STOP: 16,
});

// Texts stand exactly as users have always seen them, odd spellings and trailing blanks included.
export const DEF_TEXT = Object.freeze({
  TITLE: 'Tips',
  SUCS_RECOVERY: 'The file is restored!',
  SUCS_SAVE: 'The file was saved successfully! Open it now?',
  ERROR_RECOVERY: 'The document is severely damaged beyond repair.',
  ERROR_ISFILE: 'The file does not exist, please select other files.',
  ERROR_OCCUPY: 'The file is in use. Plesea close the file and try again. ',
  ERROR_SAVE: 'The document is severely damag\ted and cannot be saved. ',
  EMPRY_PATH: 'Please select the file to be restored.',
  CANCEL_RECOVER: 'Whether to cancel the current file repair and return to the superior?',
  PRO_STOP: 'Are you sure you want to stop the saving process? ',
  RUN_STATE: 'The program is already running',
  CLOSE_APP: 'Exit the program or not?',
});
