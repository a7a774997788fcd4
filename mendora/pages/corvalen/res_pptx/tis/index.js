// index.js -- the main page: file choice, the Recover run, Save, switching between the panes
'use strict';

import {
  App,
  CloseWindow,
  GetFileName,
  GetMessageBox,
  GetNewFileName,
  OpenAbout,
  OpenHelp,
  OpenHome,
  StartUp,
} from '../../common/tis/buttonevent.js';
import { FileUrlToPath } from '../../common/tis/file-names.js';
import { AnswerIs } from '../../common/tis/msgbox-buttons.js';
import { PageLoaded } from '../../common/tis/page-loaded.js';
import { DEF_TEXT, E_ButtonID } from '../../common/tis/resdef.js';
import { MicroChart } from './micro-chart.js';
import { MessageBoxIdle } from './msgbox.js';
import { DrawTrigger, RepairRun } from './repair-run.js';
import { WireMenu } from './menu.js';

const kFilter = 'Microsoft PowerPoint (*.pptx)|*.pptx';
const kExtension = 'pptx';

const $ = (id) => document.getElementById(id);

// The run of the progress pane, or null before the first Recover.
let currentRun = null;
let newFilePath = '';

// Open and save dialogs; the answer is a path, or '' when cancelled.
async function FileOption(mode, suggestedName) {
  const address = await host.selectFile({
    mode,
    filter: kFilter,
    defaultExtension: kExtension,
    initialFolder: await host.documentsFolder(),
    suggestedName: suggestedName ?? '',
    caption: '',
  });
  return FileUrlToPath(address);
}

function Nextpage() {
  $('RecoverButton').hidden = true;
  $('tabs_one_div').hidden = true;
  $('tabs_two').hidden = false;
  $('tabs_two_div').hidden = false;
  $('tabs_two').focus();
}

function PreviousPage() {
  $('RecoverButton').hidden = false;
  $('tabs_one_div').hidden = false;
  $('tabs_two').hidden = true;
  $('tabs_two_div').hidden = true;
  $('RecoverButton').focus();
}

// The chart as the run sees it: its value list and its width.
function ChartPort(element) {
  return {
    get values() {
      return element.value;
    },
    set values(list) {
      element.value = list;
    },
    SetWidth(dip) {
      element.setAttribute('width', `${dip}`);
      element.style.width = `${dip}px`;
    },
  };
}

function RunDeps() {
  return {
    chartValue: () => view.WordRecovery('chart'),
    repair: (path) => view.WordRecovery(path),
    pack: (path) => view.SaveFilePath(path),
    message: (key) => GetMessageBox(DEF_TEXT[key]),
    messageIdle: MessageBoxIdle,
    chart: ChartPort($('updating')),
    schedule: (fn, ms) => setTimeout(fn, ms),
    cancel: (id) => clearTimeout(id),
    showFilePane: PreviousPage,
    enableSave: () => {
      $('SaveButton').disabled = false;
      $('SaveButton').focus();
    },
  };
}

// CreateFolderDir makes one level; a fresh account may lack the data folder above the
// output folder too, so each missing level is made from the top down.
async function MakeOutputFolder(folder) {
  const missing = [];
  let path = folder.replace(/\/+$/, '');
  while (path && !(await host.folderExists(path))) {
    missing.unshift(path);
    path = path.slice(0, path.lastIndexOf('/'));
  }
  for (const level of missing) {
    await view.CreateFolderDir(`${level}/`);
  }
}

async function OnOpen() {
  const box = $('FilePath');
  box.value = await FileOption('open');
  // A long path shows its end, the file name, and the whole of it on hover.
  box.title = box.value;
  box.scrollLeft = box.scrollWidth;
}

async function OnRecover() {
  const path = $('FilePath').value;
  if (path === '') {
    await GetMessageBox(DEF_TEXT.EMPRY_PATH);
    return;
  }
  if (!(await host.fileExists(path))) {
    await GetMessageBox(DEF_TEXT.ERROR_ISFILE);
    return;
  }
  await MakeOutputFolder(App.initDir);
  $('SaveButton').disabled = true;
  newFilePath = App.initDir + GetNewFileName();
  Nextpage();
  currentRun?.Abandon();
  currentRun = new RepairRun(RunDeps(), { path, newFilePath, trigger: DrawTrigger() });
  currentRun.Start();
}

async function OnPrevious() {
  const run = currentRun;
  if (run && run.running) {
    const answer = await GetMessageBox(
      DEF_TEXT.CANCEL_RECOVER,
      E_ButtonID.BTN_YES | E_ButtonID.BTN_NO,
    );
    if (AnswerIs(answer, E_ButtonID.BTN_YES)) {
      run.Cancel();
      PreviousPage();
    }
    return;
  }
  PreviousPage();
}

async function OnSave() {
  const target = await FileOption('save', GetFileName());
  if (target === '') {
    return;
  }
  if (Number(await view.CopyRepairFile(newFilePath, target)) !== 1) {
    return;
  }
  const answer = await GetMessageBox(DEF_TEXT.SUCS_SAVE, E_ButtonID.BTN_YES | E_ButtonID.BTN_NO);
  if (AnswerIs(answer, E_ButtonID.BTN_YES)) {
    host.openExternal(target);
  }
}

// A click handler that ignores presses while its previous press is still being answered.
function OneAtATime(handler) {
  let busy = false;
  return async () => {
    if (busy) {
      return;
    }
    busy = true;
    try {
      await handler();
    } finally {
      busy = false;
    }
  };
}

function WireButtons() {
  const actions = {
    OpenButton: OnOpen,
    RecoverButton: OnRecover,
    tabs_two: OnPrevious,
    SaveButton: OnSave,
    HomeButton: OpenHome,
    HelpButton: OpenHelp,
    AboutButton: OpenAbout,
    MinimizeButton: () => host.minimize(),
    CloseButton: CloseWindow,
  };
  for (const [id, action] of Object.entries(actions)) {
    $(id).addEventListener('click', OneAtATime(action));
  }
}

async function Ready() {
  await PageLoaded();
  MicroChart.BindBehaviors(document);
  host.captionDrag($('caption'));
  WireMenu($('MenuButton'), $('Menu'));
  WireButtons();
  if (await StartUp()) {
    $('OpenButton').focus();
  }
  host.ready();
}

Ready();
