// probe.js -- the bridge probe page: closing handler, ready signal, a record for tests
'use strict';

window.probe = { ready: false };

host.onClosing(async () => {
    await view.Closing('closing handler ran');
});

window.addEventListener('DOMContentLoaded', async () => {
    host.captionDrag(document.getElementById('caption'));
    const area = await host.workArea();
    await host.move(area.x + 10, area.y + 10, 480, 320);
    document.getElementById('status').textContent = 'ready';
    window.probe.ready = true;
    await host.ready();
});
