// menu.js -- the caption's drop-down menu: open and close it, move through it from the keyboard
'use strict';

function VisibleItems(menu) {
  return [...menu.querySelectorAll(':scope > li > [role="menuitem"]')].filter(
    (item) => !item.closest('[hidden]'),
  );
}

export function WireMenu(button, menu) {
  const setOpen = (open, focusFirst = false) => {
    menu.hidden = !open;
    button.setAttribute('aria-expanded', String(open));
    if (open && focusFirst) {
      VisibleItems(menu)[0]?.focus();
    }
  };

  button.addEventListener('click', () => setOpen(menu.hidden, true));

  // Choosing an item closes the menu before the item's own action runs.
  menu.addEventListener('click', (event) => {
    if (event.target.closest('[role="menuitem"]') && !event.target.closest('[aria-haspopup]')) {
      setOpen(false);
    }
  });

  menu.addEventListener('keydown', (event) => {
    const items = VisibleItems(menu);
    const at = items.indexOf(document.activeElement);
    const moves = { ArrowDown: 1, ArrowUp: -1 };
    if (event.key in moves && items.length > 0) {
      event.preventDefault();
      items[(at + moves[event.key] + items.length) % items.length].focus();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      setOpen(false);
      button.focus();
    }
  });

  button.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setOpen(true, true);
    }
  });

  document.addEventListener('mousedown', (event) => {
    if (!menu.hidden && !event.target.closest('.menu')) {
      setOpen(false);
    }
  });

  menu.addEventListener('focusout', (event) => {
    if (!menu.hidden && !event.relatedTarget?.closest('.menu')) {
      setOpen(false);
    }
  });
}
