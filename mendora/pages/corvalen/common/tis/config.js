// config.js -- the page settings (help and home addresses, format word) and the About content
'use strict';

// Help and home are pages installed with the program (help/index.html in its data folder),
// opened in the default browser. The addresses here are relative to that folder; the start
// page resolves them once it knows where the program is installed (ResolveConfigUrl).
export const ConfigUrl = {
  HOME_PAGE_URL: 'help/index.html',
  WORD_HELP_URL: 'help/index.html#word',
  EXCEL_HELP_URL: 'help/index.html#excel',
  POWER_HELP_URL: 'help/index.html#powerpoint',
  OFFICE_HELP_URL: 'help/index.html#office',
  APP_NAME: 'WORD',
};

const kAddressKeys = Object.freeze([
  'HOME_PAGE_URL',
  'WORD_HELP_URL',
  'EXCEL_HELP_URL',
  'POWER_HELP_URL',
  'OFFICE_HELP_URL',
]);

// Makes every address absolute against the folder the help is installed in (a file:// address
// ending in "/"). Without such a folder the addresses become empty, so nothing is opened.
export function ResolveConfigUrl(config, dataFolderUrl) {
  for (const key of kAddressKeys) {
    config[key] = dataFolderUrl ? new URL(config[key], dataFolderUrl).href : '';
  }
  return config;
}

// "Corvalen Powerpoint Repair Refixa" -> "Powerpoint": words are split at single blanks.
export function FormatWord(displayName) {
  return String(displayName ?? '').split(' ')[1] ?? '';
}

const kHelpKeyByTag = Object.freeze({
  'WORD:HELP': 'WORD_HELP_URL',
  'EXCEL:HELP': 'EXCEL_HELP_URL',
  'POWERPOINT:HELP': 'POWER_HELP_URL',
  'OFFICE:HELP': 'OFFICE_HELP_URL',
});

export function HelpTag(formatWord) {
  return `${String(formatWord ?? '').toUpperCase()}:HELP`;
}

// The help address for the format word, or null when the word names no help page.
export function ReturnUrl(config, formatWord = config.APP_NAME) {
  const key = kHelpKeyByTag[HelpTag(formatWord)];
  return key && config[key] ? config[key] : null;
}

export const kFallbackAppName = 'Corvalen Office Repair';
export const kFallbackVersion = '(1.0.0.1)';
export const kBuiltInLegalLine = 'Copyright \u00a9 2019-2026 Corvalen. All rights reserved.';
export const kLegalNotice = 'Provided as is, without warranty of any kind.';

// The five paragraphs of the About window, as texts; the fourth is the home-page link.
export function AboutTexts({ appName, version, legal, homeUrl }) {
  return [
    appName || kFallbackAppName,
    `Version ${version || kFallbackVersion}`,
    legal || kBuiltInLegalLine,
    homeUrl || '',
    kLegalNotice,
  ];
}

// The About content as nodes of `doc`; `onHome` runs when the home-page link is clicked.
export function AboutWindow(doc, info, onHome) {
  const fragment = doc.createDocumentFragment();
  AboutTexts(info).forEach((text, i) => {
    const paragraph = doc.createElement('p');
    if (i === 3 && text !== '') {
      const link = doc.createElement('a');
      link.className = 'HomeHttp';
      link.href = '#';
      link.textContent = text;
      link.title = text;
      link.addEventListener('click', (event) => {
        event.preventDefault();
        onHome();
      });
      paragraph.append(link);
    } else {
      paragraph.textContent = text;
    }
    fragment.append(paragraph);
  });
  return fragment;
}

// Hides every element of class "hidden" (the Language entry of the menu).
export function HiddenTabs(root) {
  for (const element of root.querySelectorAll('.hidden')) {
    element.hidden = true;
  }
}
