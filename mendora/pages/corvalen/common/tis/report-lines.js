// report-lines.js -- the program's part lines ("  closed    a.xml: 538 bytes decoded") as rows
'use strict';

const kLost = new Set(['left out', 'missing']);
const kPartial = new Set(['cut', 'damaged', 'closed']);
const kFates = ['left out', 'whole', 'cut', 'damaged', 'closed', 'missing', 'rebuilt'];

// One row a line: the part's name, its fate, what follows the name (": 538 bytes decoded",
// "; references to lost parts removed"), and its kind for the style: lost, partial or kept.
// The fate is read from the fixed columns the program writes; the name is everything up to
// the program's own detail, which begins with ": <digits>", ": data" or "; references".
export function PartRows(text) {
  const rows = [];
  for (const line of String(text).split('\n')) {
    if (line.trim() === '') {
      continue;
    }
    const fate = kFates.find((f) => line.startsWith(`  ${f.padEnd(9)} `)) ?? '';
    const rest = fate ? line.slice(12) : line.trim();
    const detailAt = rest.search(/(: \d+( of \d+)? bytes|: data failed its check|; references to lost parts removed)/);
    const name = detailAt >= 0 ? rest.slice(0, detailAt) : rest;
    const detail = detailAt >= 0 ? rest.slice(detailAt) : '';
    const kind = kLost.has(fate) ? 'lost' : kPartial.has(fate) ? 'partial' : 'kept';
    rows.push({ name, fate, detail, kind });
  }
  return rows;
}
