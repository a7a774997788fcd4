// file-names.js -- names of the repaired copy and of the suggested save name, file addresses
'use strict';

// A name without a dot is taken as a presentation: the Open dialog offers only such files,
// and the repaired copy is a presentation package whatever the chosen file was called.
export const kDefaultExtension = 'pptx';

// The part after the last "/" (on this system a backslash is an ordinary character of a name).
export function FileNameOf(path) {
  const text = String(path ?? '');
  return text.slice(text.lastIndexOf('/') + 1);
}

// Splits at the last dot: "Q3.final.pptx" is base "Q3.final", extension "pptx".
export function SplitFileName(name) {
  const dot = name.lastIndexOf('.');
  if (dot < 0) {
    return { base: name, extension: kDefaultExtension };
  }
  return { base: name.slice(0, dot), extension: name.slice(dot + 1) };
}

// Local time of day on the 24-hour clock with leading zeros, "_" in place of ":": 14_05_09.
export function TimeStamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${two(date.getHours())}_${two(date.getMinutes())}_${two(date.getSeconds())}`;
}

// The repaired copy in the output folder: Repair_14_05_09.pptx.
export function NewFileName(path, date) {
  const { extension } = SplitFileName(FileNameOf(path));
  return `Repair_${TimeStamp(date)}.${extension}`;
}

// The name offered in the save dialog: Budget_Repair_14_05_09.pptx for Budget.pptx.
export function SuggestedFileName(path, date) {
  const { base, extension } = SplitFileName(FileNameOf(path));
  return `${base}_Repair_${TimeStamp(date)}.${extension}`;
}

// The file dialogs answer with a file:// address (or nothing); the native methods want a path.
export function FileUrlToPath(address) {
  if (!address) {
    return '';
  }
  const url = new URL(String(address));
  if (url.protocol !== 'file:') {
    return '';
  }
  try {
    return decodeURIComponent(url.pathname);
  } catch {
    // A name that is not UTF-8 cannot cross to the native methods as text; treat it as no
    // choice rather than pass a different name on.
    return '';
  }
}
