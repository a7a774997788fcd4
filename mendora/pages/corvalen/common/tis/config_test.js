// config_test.js -- format word, Help tag rules, resolved addresses, About texts
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  AboutTexts,
  ConfigUrl,
  FormatWord,
  HelpTag,
  ResolveConfigUrl,
  ReturnUrl,
  kBuiltInLegalLine,
} from './config.js';

const kDataFolder = 'file:///usr/share/mendora/';

function Resolved() {
  return ResolveConfigUrl({ ...ConfigUrl }, kDataFolder);
}

test('the format word is the second word of the display name', () => {
  const cases = [
    ['Corvalen Powerpoint Repair Refixa', 'Powerpoint'],
    ['Corvalen Word Repair', 'Word'],
    ['Corvalen  Powerpoint', ''],
    ['Corvalen', ''],
    ['', ''],
  ];
  for (const [name, word] of cases) {
    assert.equal(FormatWord(name), word, name);
  }
});

test('Help opens the page of the format word, in any letter case', () => {
  const config = Resolved();
  const cases = [
    ['Powerpoint', `${kDataFolder}help/index.html#powerpoint`],
    ['POWERPOINT', `${kDataFolder}help/index.html#powerpoint`],
    ['word', `${kDataFolder}help/index.html#word`],
    ['Excel', `${kDataFolder}help/index.html#excel`],
    ['Office', `${kDataFolder}help/index.html#office`],
    ['Power', null],
    ['', null],
  ];
  for (const [word, address] of cases) {
    assert.equal(HelpTag(word), `${word.toUpperCase()}:HELP`);
    assert.equal(ReturnUrl(config, word), address, word);
  }
});

test('without an installed help folder nothing is opened', () => {
  const config = ResolveConfigUrl({ ...ConfigUrl }, '');
  assert.equal(ReturnUrl(config, 'Powerpoint'), null);
  assert.equal(config.HOME_PAGE_URL, '');
});

test('the start-up format word picks the presentation help', () => {
  const config = Resolved();
  config.APP_NAME = FormatWord('Corvalen Powerpoint Repair Refixa');
  assert.equal(ReturnUrl(config), config.POWER_HELP_URL);
  assert.equal(ConfigUrl.APP_NAME, 'WORD');
});

test('About texts fall back when a source is empty', () => {
  const full = AboutTexts({
    appName: 'Corvalen Powerpoint Repair Refixa',
    version: '3.0.2.2',
    legal: 'Copyright Corvalen',
    homeUrl: `${kDataFolder}help/index.html`,
  });
  assert.deepEqual(full.slice(0, 4), [
    'Corvalen Powerpoint Repair Refixa',
    'Version 3.0.2.2',
    'Copyright Corvalen',
    `${kDataFolder}help/index.html`,
  ]);
  assert.equal(full.length, 5);
  const empty = AboutTexts({ appName: '', version: '', legal: '', homeUrl: '' });
  assert.deepEqual(empty.slice(0, 3), [
    'Corvalen Office Repair',
    'Version (1.0.0.1)',
    kBuiltInLegalLine,
  ]);
});
