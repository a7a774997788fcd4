// report-lines.js -- the program's report of every part (JSON rows of name, fate and detail)
// as rows for the Details window, each with its kind for the style
'use strict';

const kLost = new Set(['left out', 'missing']);
const kPartial = new Set(['cut', 'damaged', 'closed', 'unverified']);

// The kind a fate is shown as: lost (not in the copy), partial (in it, not as its writer
// wrote it, or not proven so) or kept.
export function FateKind(fate) {
  return kLost.has(fate) ? 'lost' : kPartial.has(fate) ? 'partial' : 'kept';
}

// One row a part, as the program sent them; text that is not such an array gives none.
export function PartRows(json) {
  let parts;
  try {
    parts = JSON.parse(String(json));
  } catch {
    return [];
  }
  if (!Array.isArray(parts)) {
    return [];
  }
  return parts
    .filter((p) => p !== null && typeof p === 'object')
    .map((p) => {
      const fate = String(p.fate ?? '');
      return { name: String(p.name ?? ''), fate, detail: String(p.detail ?? ''), kind: FateKind(fate) };
    });
}
