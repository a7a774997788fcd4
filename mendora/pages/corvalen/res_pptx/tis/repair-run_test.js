// repair-run_test.js -- the ticks of a run, the repair call, the end and the failure paths
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { ChartShapes } from './chart-geometry.js';
import { DrawTrigger, RepairRun } from './repair-run.js';

// Fake page: every call settles on a later turn, the timer runs one tick at a time, and a tick
// that schedules the next one while its chart value is pending or another tick waits fails the
// test. `repairGate`, when given, is a Promise the repair waits for.
function FakePage({ repair = 1, pack = 1, chartValue = 7, onTick = () => {}, repairGate } = {}) {
  const page = {
    log: [],
    pendingCalls: 0,
    timers: [],
    ticks: 0,
    chart: {
      list: [0, 0],
      width: 0,
      get values() {
        return this.list;
      },
      set values(list) {
        this.list = list;
        // Drawing is what turns a lone value into two, as the real chart does.
        ChartShapes(list, this.width, 180);
        page.log.push(`draw ${list.length}@${this.width}`);
      },
      SetWidth(dip) {
        this.width = dip;
      },
    },
  };
  const call = async (name, result, gate) => {
    await new Promise((resolve) => setImmediate(resolve));
    await gate;
    page.log.push(name);
    return result;
  };
  const chartCall = async () => {
    page.pendingCalls += 1;
    const value = await call('chart', chartValue);
    page.pendingCalls -= 1;
    return value;
  };
  page.deps = {
    chartValue: chartCall,
    repair: (path) => call(`repair ${path}`, repair, repairGate),
    pack: (path) => call(`pack ${path}`, pack),
    message: (key) => call(`message ${key}`, 1),
    messageIdle: async () => {},
    chart: page.chart,
    schedule: (fn, ms) => {
      assert.equal(ms, 10);
      assert.equal(page.pendingCalls, 0, 'next tick scheduled while a call is pending');
      assert.equal(page.timers.length, 0, 'two ticks scheduled at once');
      page.timers.push(fn);
      return page.timers.length;
    },
    cancel: () => {
      page.timers.length = 0;
    },
    showFilePane: () => page.log.push('file pane'),
    enableSave: () => page.log.push('save enabled'),
  };
  page.RunAll = async (run) => {
    while (page.timers.length > 0) {
      const tick = page.timers.shift();
      page.ticks += 1;
      onTick(page, run);
      await tick();
    }
  };
  return page;
}

async function Run(trigger, options) {
  const page = FakePage(options);
  const run = new RepairRun(page.deps, { path: '/d/Deck.pptx', newFilePath: '/o/R.pptx', trigger });
  run.Start();
  assert.ok(run.running);
  await page.RunAll(run);
  return { page, run };
}

function TickOf(page, entry) {
  // Ticks are counted by their chart calls.
  return page.log.slice(0, page.log.indexOf(entry)).filter((e) => e === 'chart').length;
}

describe('a run that meets no failure', () => {
  for (const [trigger, repairTick] of [
    [1, 1],
    [2, 2],
    [499, 250],
    [500, 251],
  ]) {
    test(`trigger ${trigger} dip repairs in tick ${repairTick}, the run ends in tick 290`, async () => {
      const { page, run } = await Run(trigger);
      assert.equal(TickOf(page, 'repair /d/Deck.pptx'), repairTick);
      assert.ok(page.log.indexOf('pack /o/R.pptx') > page.log.indexOf('repair /d/Deck.pptx'));
      assert.equal(page.ticks, 290);
      assert.equal(page.chart.list.length, 582);
      assert.deepEqual(page.chart.list.slice(-3), [0, 7, 7]);
      assert.equal(page.chart.width, 578);
      assert.deepEqual(page.log.slice(-2), ['message SUCS_RECOVERY', 'save enabled']);
      assert.ok(!run.running);
    });
  }

  test('the chart restarts from one zero at width 0 and draws at the previous width', async () => {
    const { page } = await Run(300);
    assert.equal(page.log[0], 'draw 2@0');
    assert.equal(page.log[2], 'draw 4@0');
    assert.equal(page.log[4], 'draw 6@2');
  });

  test('DrawTrigger gives 1 to 500 dip', () => {
    assert.equal(DrawTrigger(() => 0), 1);
    assert.equal(DrawTrigger(() => 0.999999), 500);
  });
});

describe('failures end the run and leave it stopped', () => {
  const cases = [
    { name: 'file in use', repair: 2, pack: 1, message: 'ERROR_OCCUPY', filePane: true, packed: false },
    { name: 'damaged beyond repair', repair: 0, pack: 1, message: 'ERROR_RECOVERY', filePane: false, packed: false },
    { name: 'packing failed', repair: 1, pack: 0, message: 'ERROR_RECOVERY', filePane: false, packed: true },
    { name: 'any other result goes on', repair: 6, pack: 1, message: 'SUCS_RECOVERY', filePane: false, packed: true },
    { name: 'an empty file', repair: 3, pack: 1, message: 'ERROR_EMPTY', filePane: false, packed: false },
    { name: 'a password', repair: 4, pack: 1, message: 'ERROR_PASSWORD', filePane: false, packed: false },
    { name: 'an older binary file', repair: 5, pack: 1, message: 'ERROR_OLD_FORMAT', filePane: false, packed: false },
    { name: 'no room for the workspace', repair: 7, pack: 1, message: 'ERROR_DISK_FULL', filePane: false, packed: false },
    { name: 'no room for the copy', repair: 1, pack: 7, message: 'ERROR_DISK_FULL', filePane: false, packed: true },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { page, run } = await Run(40, { repair: c.repair, pack: c.pack });
      assert.ok(page.log.includes(`message ${c.message}`));
      assert.equal(page.log.includes('file pane'), c.filePane);
      assert.equal(page.log.includes('pack /o/R.pptx'), c.packed);
      assert.equal(page.log.includes('save enabled'), c.message === 'SUCS_RECOVERY');
      if (c.message !== 'SUCS_RECOVERY') {
        // The repair starts in tick 21; the ticks go on beside it and stop right after it fails.
        assert.ok(page.ticks > 21 && page.ticks < 30, `${page.ticks} ticks`);
        assert.ok(!page.log.includes('message ERROR_RECOVERY') || c.message === 'ERROR_RECOVERY');
      }
      assert.ok(!run.running, 'Previous must not ask after a failure');
    });
  }
});

describe('the chart keeps moving while the program repairs', () => {
  test('ticks go on during a long repair; a full chart scrolls until the copy is packed', async () => {
    let release;
    const repairGate = new Promise((resolve) => {
      release = resolve;
    });
    const page = FakePage({
      repairGate,
      onTick: (p) => {
        if (p.ticks === 400) {
          release();
        }
      },
    });
    const run = new RepairRun(page.deps, { path: '/d/Big.pptx', newFilePath: '/o/R.pptx', trigger: 10 });
    run.Start();
    await page.RunAll(run);
    assert.ok(page.ticks > 400, `${page.ticks} ticks`);
    assert.ok(page.log.indexOf('repair /d/Big.pptx') > TickOf(page, 'chart') + 390);
    assert.equal(page.chart.list.length, 582, 'the scrolled chart keeps its length');
    assert.equal(page.chart.width, 578);
    assert.deepEqual(page.log.slice(-2), ['message SUCS_RECOVERY', 'save enabled']);
  });
});

describe('a stop confirmed by the user', () => {
  test('the next tick ends the run silently; nothing is repaired later', async () => {
    const { page } = await Run(400, {
      onTick: (p, run) => {
        if (p.ticks === 10) {
          run.Cancel();
        }
      },
    });
    assert.equal(page.ticks, 10);
    assert.ok(!page.log.some((e) => e.startsWith('repair') || e.startsWith('message')));
  });

  test('a stop while the repair is running drops its result: no packing, no message', async () => {
    const page = FakePage();
    const run = new RepairRun(page.deps, { path: '/d/x.pptx', newFilePath: '/o/R.pptx', trigger: 1 });
    const repair = page.deps.repair;
    page.deps.repair = (path) => {
      run.Cancel();
      return repair(path);
    };
    run.Start();
    await page.RunAll(run);
    assert.ok(page.log.includes('repair /d/x.pptx'));
    assert.ok(!page.log.some((e) => e.startsWith('pack') || e.startsWith('message')));
  });

  test('a newer run abandons the old one, whose pending tick then does nothing', async () => {
    const page = FakePage();
    const old = new RepairRun(page.deps, { path: '/d/a.pptx', newFilePath: '/o/A.pptx', trigger: 1 });
    old.Start();
    const tick = page.timers.shift();
    const pending = tick();
    old.Abandon();
    await pending;
    assert.equal(page.timers.length, 0);
    assert.deepEqual(page.log, ['draw 2@0', 'chart']);
  });
});
