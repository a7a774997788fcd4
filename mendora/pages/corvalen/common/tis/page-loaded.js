// page-loaded.js -- wait until styles (imports included), images and fonts are in place
'use strict';

// A module script runs before the styles of its page are certain to apply; anything that
// measures the page waits for this first.
export async function PageLoaded() {
  if (document.readyState !== 'complete') {
    await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
  }
  await document.fonts.ready;
}
