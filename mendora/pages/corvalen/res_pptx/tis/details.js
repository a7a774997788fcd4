// details.js -- the Details window: every part of the last repair with its fate
'use strict';

import { PartRows } from '../../common/tis/report-lines.js';
import { ADDED_TEXT } from '../../common/tis/resdef.js';

function Cell(text, className) {
  const cell = document.createElement('td');
  cell.textContent = text;
  if (className) {
    cell.className = className;
  }
  return cell;
}

async function Fill() {
  const [line, parts] = await Promise.all([
    view.GetRecoveryReport('line'),
    view.GetRecoveryReport('parts'),
  ]);
  document.getElementById('summary').textContent = line ?? '';
  const body = document.querySelector('#parts tbody');
  for (const row of PartRows(parts ?? '')) {
    const tr = document.createElement('tr');
    tr.className = row.kind;
    tr.append(Cell(row.name), Cell(row.fate + row.detail, 'fate'));
    body.append(tr);
  }
}

function Ready() {
  document.title = ADDED_TEXT.DETAILS_TITLE;
  document.getElementById('caption-text').textContent = ADDED_TEXT.DETAILS_TITLE;
  host.setTitle(ADDED_TEXT.DETAILS_TITLE);
  host.captionDrag(document.getElementById('caption'));
  for (const id of ['DetailsClose', 'DialogClose']) {
    document.getElementById(id).addEventListener('click', () => host.close());
  }
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      host.close();
    }
  });
  document.getElementById('DetailsClose').focus();
  Fill().finally(() => document.body.classList.add('filled'));
}

Ready();
