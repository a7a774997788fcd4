// msgbox-page.js -- the message box window: shows the text and buttons it was given, answers
'use strict';

import { PageLoaded } from '../../common/tis/page-loaded.js';

const parameters = host.parameters ?? {};

const kDetailsPage = new URL('../details.htm', import.meta.url).href;
const kMinimumWidth = 300;
const kMinimumHeight = 200;

function FillContent() {
  const form = document.createElement('form');
  const paragraph = document.createElement('p');
  paragraph.className = 'tips-text';
  paragraph.textContent = parameters.text ?? '';
  form.append(paragraph);
  if (parameters.detail) {
    const detail = document.createElement('p');
    detail.className = 'tips-detail';
    detail.textContent = parameters.detail;
    form.append(detail);
  }
  form.addEventListener('submit', (event) => event.preventDefault());
  document.getElementById('content').replaceChildren(form);
}

// Opens the list of every part over this box; the box stays open.
function DetailsButton(label) {
  const button = document.createElement('button');
  button.id = 'details';
  button.className = 'button secondary';
  button.textContent = label;
  button.addEventListener('click', () =>
    host.dialog({ url: kDetailsPage, width: 620, height: 440 }),
  );
  return button;
}

function FillButtons() {
  const bar = document.getElementById('button-bar');
  for (const wanted of parameters.buttons ?? []) {
    const button = document.createElement('button');
    button.id = wanted.id;
    button.value = String(wanted.value);
    button.className = `button ${wanted.role}`;
    button.textContent = wanted.text;
    button.addEventListener('click', () => host.close(wanted.value));
    bar.append(button);
  }
  // The first button has the focus, so Enter never takes the bolder answer by surprise.
  const first = bar.querySelector('button');
  if (parameters.detailsButton) {
    bar.prepend(DetailsButton(parameters.detailsButton));
  }
  first?.focus();
}

// The body's widest natural width and its height at that width, never below the minimum.
function ContentSize() {
  const body = document.body;
  const saved = body.style.width;
  body.style.width = 'max-content';
  const width = Math.max(kMinimumWidth, Math.ceil(body.getBoundingClientRect().width));
  body.style.width = `${width}px`;
  const height = Math.max(kMinimumHeight, Math.ceil(body.scrollHeight));
  body.style.width = saved;
  return { width, height };
}

// The host centred the window at its first size; keep that centre while fitting the content.
async function FitToContent() {
  const size = ContentSize();
  // Read the box first: a larger minimum size grows the window at once, off centre.
  const box = await host.windowBox();
  await host.setMinimumSize(size.width, size.height);
  const left = box.x + Math.trunc((box.width - size.width) / 2);
  const top = box.y + Math.trunc((box.height - size.height) / 2);
  await host.move(left, top, size.width, size.height);
}

async function Ready() {
  const caption = parameters.caption || 'Tips';
  document.title = caption;
  document.getElementById('caption-text').textContent = caption;
  host.setTitle(caption);
  host.captionDrag(document.getElementById('caption'));
  FillContent();
  FillButtons();
  document.getElementById('DialogClose').addEventListener('click', () => host.close());
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      host.close(parameters.escapeAnswer);
    }
  });
  await PageLoaded();
  window.addEventListener('resize', () => {
    const size = ContentSize();
    host.setMinimumSize(size.width, size.height);
  });
  await FitToContent();
}

Ready();
