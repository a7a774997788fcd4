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

// Texts added beside the design's own, in its tone: what the program now tells apart.
export const ADDED_TEXT = Object.freeze({
  ERROR_EMPTY: 'The file is empty: nothing is left in it to restore. Please look for an earlier copy.',
  ERROR_PASSWORD:
    'The file is protected by a password; it is not damaged. Please open it with its password.',
  ERROR_OLD_FORMAT:
    'The file is an older PowerPoint file (.ppt) with a new name. Please give it the .ppt extension and open it.',
  ERROR_DISK_FULL: 'The disk is full. Please free some space and try again.',
  DETAILS: 'Details',
  DETAILS_TITLE: 'What was recovered',
  CLOSE: 'Close',
});

// Every key a message of the pages may name.
export const MESSAGE_TEXT = Object.freeze({ ...DEF_TEXT, ...ADDED_TEXT });
