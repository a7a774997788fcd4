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
import { ADDED_TEXT, DEF_TEXT, E_ButtonID, MESSAGE_TEXT } from '../../common/tis/resdef.js';
import { MicroChart } from './micro-chart.js';
import { MessageBox, MessageBoxIdle } from './msgbox.js';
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
    message: (key) => (key === 'SUCS_RECOVERY' ? RecoveredMessage() : GetMessageBox(MESSAGE_TEXT[key])),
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

// "The file is restored!" with one plain line of what was recovered under it, and Details.
async function RecoveredMessage() {
  const line = await view.GetRecoveryReport('line');
  return MessageBox(DEF_TEXT.TITLE, DEF_TEXT.SUCS_RECOVERY, E_ButtonID.BTN_OK, {
    detail: line,
    detailsButton: ADDED_TEXT.DETAILS,
  });
}

// A file the user opened with the program (command line, a second start, a drop): its path
// fills the box, and the file pane shows unless a run is under way.
function TakeOpenedFile(path) {
  const box = $('FilePath');
  box.value = path;
  box.title = path;
  box.scrollLeft = box.scrollWidth;
  if (!currentRun?.running) {
    PreviousPage();
  }
}

// A file dropped on the window: its path, when the drop carries one. Otherwise the drop goes
// on to the host, which offers the file the same way.
function WireDrop() {
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    const list = event.dataTransfer?.getData('text/uri-list') ?? '';
    const address = list.split(/\r?\n/).find((line) => line.startsWith('file://'));
    if (address) {
      event.preventDefault();
      TakeOpenedFile(host.pathFromAddress(address));
    }
  });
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
  const copied = await view.CopyRepairFile(newFilePath, target);
  if (Number(copied) !== 1) {
    // The design's own text, then why; the repaired copy is kept, and the reason says where.
    await MessageBox(DEF_TEXT.TITLE, DEF_TEXT.ERROR_SAVE, E_ButtonID.BTN_OK, {
      detail: typeof copied === 'string' ? copied : '',
    });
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
  // Closing ends the run first: no tick of it runs while the closing handlers are awaited.
  host.onClosing(() => currentRun?.Abandon());
  if (await StartUp()) {
    WireDrop();
    host.onOpenFile(TakeOpenedFile);
    $('OpenButton').focus();
  }
  host.ready();
}

Ready();
