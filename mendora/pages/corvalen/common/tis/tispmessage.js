// tispmessage.js -- the About window: fill in name, version, legal line and home page; close
'use strict';

import { AboutWindow } from './config.js';

const kLegalQuery = '\\StringFileInfo\\%04x%04x\\LegalCopyright';

const parameters = host.parameters ?? {};

// Native calls reach the main window's methods; a failed call shows the fallback text.
async function Ask(call) {
  try {
    return (await call()) ?? '';
  } catch {
    return '';
  }
}

async function ShowAboutWindow() {
  const info = {
    appName: parameters.appName ?? '',
    version: await Ask(() => view.GetAppVersion()),
    legal: await Ask(() => view.GetAppIofo(kLegalQuery)),
    homeUrl: parameters.homeUrl ?? '',
  };
  const onHome = () => {
    if (info.homeUrl) {
      host.openExternal(info.homeUrl);
    }
  };
  document.getElementById('AboutPopupError').replaceChildren(AboutWindow(document, info, onHome));
  document.getElementById('AboutPagr').hidden = false;
}

function Ready() {
  host.setTitle('About');
  host.captionDrag(document.getElementById('caption'));
  for (const id of ['AboutOk', 'AboutClose']) {
    document.getElementById(id).addEventListener('click', () => host.close());
  }
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      host.close();
    }
  });
  document.getElementById('AboutOk').focus();
  ShowAboutWindow();
}

Ready();
