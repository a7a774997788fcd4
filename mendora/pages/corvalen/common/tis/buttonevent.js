// buttonevent.js -- start-up, the menu items, file names, closing, and GetMessageBox
'use strict';

import { MessageBox } from '../../res_pptx/tis/msgbox.js';
import {
  ConfigUrl,
  FormatWord,
  HiddenTabs,
  ResolveConfigUrl,
  ReturnUrl,
} from './config.js';
import { NewFileName, SuggestedFileName } from './file-names.js';
import { DEF_TEXT, E_ButtonID } from './resdef.js';

const kDisplayNameQuery = '\\StringFileInfo\\%04x%04x\\FileDescription';
const kAboutPage = new URL('../../res_pptx/tips.html', import.meta.url).href;
const kAboutSize = Object.freeze({ width: 400, height: 303 });

// What start-up learns; initDir stays empty when start-up stopped early.
export const App = { displayName: '', initDir: '' };

export function GetMessageBox(msg, btn = E_ButtonID.BTN_OK) {
  return MessageBox(DEF_TEXT.TITLE, msg, btn);
}

// The body's laid-out size; when that is empty, its intrinsic size.
export function GetViewDimension() {
  const box = document.body.getBoundingClientRect();
  if (box.width > 0 && box.height > 0) {
    return { width: Math.round(box.width), height: Math.round(box.height) };
  }
  const saved = document.body.style.width;
  document.body.style.width = 'min-content';
  const width = Math.ceil(document.body.scrollWidth);
  const height = Math.ceil(document.body.scrollHeight);
  document.body.style.width = saved;
  return { width, height };
}

async function CentreWindow() {
  const area = await host.workArea();
  const size = GetViewDimension();
  const left = area.x + Math.trunc((area.width - size.width) / 2);
  const top = area.y + Math.trunc((area.height - size.height) / 2);
  await host.move(left, top, size.width, size.height);
}

// Help is installed with the program into <prefix>/share/mendora/help/ (a build tree keeps a
// copy in the same place relative to the program); failing that, the first of the usual data
// folders that holds it wins (the user's own first, as XDG orders them).
async function FindHelpFolder() {
  const candidates = [
    await host.programDataFolder(),
    await host.outputFolder('mendora'),
    '/usr/local/share/mendora/',
    '/usr/share/mendora/',
  ];
  for (const folder of candidates.filter(Boolean)) {
    if (await host.fileExists(`${folder}help/index.html`)) {
      return host.addressFromPath(folder);
    }
  }
  return '';
}

function PathText() {
  return document.getElementById('FilePath').value;
}

export function GetNewFileName() {
  return NewFileName(PathText(), new Date());
}

export function GetFileName() {
  return SuggestedFileName(PathText(), new Date());
}

// Runs once the document is ready. False when this window is closing because another
// instance runs; then nothing else of the page is started.
export async function StartUp() {
  host.onClosing(() => view.Close(App.initDir || 0));
  await CentreWindow();
  HiddenTabs(document);
  if (Number(await view.SciterCallC('call')) !== 0) {
    await GetMessageBox(DEF_TEXT.RUN_STATE);
    host.close();
    return false;
  }
  const appName = document.getElementById('AppName');
  const found = await view.GetAppIofo(kDisplayNameQuery);
  if (found) {
    appName.textContent = found;
  }
  App.displayName = appName.textContent;
  document.title = App.displayName;
  host.setTitle(App.displayName);
  ConfigUrl.APP_NAME = FormatWord(App.displayName);
  App.initDir = await host.outputFolder(App.displayName);
  ResolveConfigUrl(ConfigUrl, await FindHelpFolder());
  return true;
}

export function OpenHome() {
  if (ConfigUrl.HOME_PAGE_URL) {
    host.openExternal(ConfigUrl.HOME_PAGE_URL);
  }
}

export function OpenHelp() {
  const address = ReturnUrl(ConfigUrl);
  if (address) {
    host.openExternal(address);
  }
}

// The About window is not modal for the host; the page disables itself until it closes.
export async function OpenAbout() {
  document.body.inert = true;
  try {
    await host.popup({
      url: kAboutPage,
      parameters: {
        appName: document.getElementById('AppName').textContent,
        homeUrl: ConfigUrl.HOME_PAGE_URL,
      },
      ...kAboutSize,
    });
  } finally {
    document.body.inert = false;
  }
}

export function CloseWindow() {
  host.close();
}
