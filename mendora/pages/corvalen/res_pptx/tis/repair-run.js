// repair-run.js -- one run of the progress pane: the ticks, the repair call, the end and failures
//
// Every tick widens the chart by 2 dip and appends a random value twice. At the first tick
// whose width passes the trigger (1-500 dip) the repair starts and its result is packed; after
// the tick that passes 579 dip the run ends. A tick waits for its chart value and schedules the
// next tick only when it has finished, so ticks never overlap; the repair and the packing run
// on the program's worker and are not waited for by the ticks: the chart keeps moving. When
// the chart is full before they are done, it scrolls (the oldest pair goes as a new one comes)
// until they are, then the run ends. A failure stops the ticks before its message shows.
//
// The run talks to the page only through `deps` (so Node can drive it with fakes):
//   chartValue() -> Promise<number>      WordRecovery("chart")
//   repair(path) -> Promise<number>      WordRecovery(path)
//   pack(path)   -> Promise<*>           SaveFilePath(path)
//   message(key) -> Promise<answer>      a message box with one of the text keys
//   messageIdle() -> Promise             settles when no message box is open
//   chart        { values (list, read/assign), SetWidth(dip) }
//   schedule(fn, ms) -> id, cancel(id)
//   showFilePane(), enableSave()
'use strict';

export const kTickMs = 10;
export const kStepDip = 2;
export const kEndDip = 579;
export const kTriggerMaxDip = 500;

export const kRepairInUse = 2;
export const kRepairFailed = 0;
export const kRepairDone = 1;

// The program's answers for inputs that are not damaged packages, and for a full disk: each
// has its own text, never "damaged beyond repair".
export const kFailureKeys = Object.freeze({
  3: 'ERROR_EMPTY',
  4: 'ERROR_PASSWORD',
  5: 'ERROR_OLD_FORMAT',
  7: 'ERROR_DISK_FULL',
});

// A whole number of dip from 1 to 500; `random` gives [0, 1) like Math.random.
export function DrawTrigger(random = Math.random) {
  return Math.floor(random() * kTriggerMaxDip) + 1;
}

export class RepairRun {
  constructor(deps, { path, newFilePath, trigger }) {
    this.deps = deps;
    this.path = path;
    this.newFilePath = newFilePath;
    this.trigger = trigger;
    this.width = 0;
    // The run flag: false while running, true once the run ended or a stop was asked for.
    this.state = true;
    this.cancelled = false;
    this.abandoned = false;
    this.timer = null;
    // The repair and packing: null before the trigger, then a Promise of true (packed, go on)
    // or false (the run ended); `workDone` is what it settled with, undefined while pending.
    this.work = null;
    this.workDone = undefined;
    this.finished = new Promise((resolve) => {
      this.resolveFinished = resolve;
    });
  }

  get running() {
    return !this.state;
  }

  Start() {
    this.ClaerChart();
    this.state = false;
    this.Schedule();
  }

  // One zero is left (the chart draws it as two points) and the chart starts at width 0.
  ClaerChart() {
    const values = this.deps.chart.values;
    values.splice(1);
    values[0] = 0;
    this.deps.chart.values = values;
    this.width = 0;
    this.deps.chart.SetWidth(0);
  }

  // The user confirmed a stop: the next tick ends the run, and a tick that is waiting for a
  // call drops its result (a repair or packing already done stays done).
  Cancel() {
    this.state = true;
    this.cancelled = true;
  }

  // A newer run replaced this one: no further tick of this run does anything.
  Abandon() {
    this.abandoned = true;
    this.cancelled = true;
    this.state = true;
    this.deps.cancel(this.timer);
    this.Stop();
  }

  Schedule() {
    this.timer = this.deps.schedule(() => this.Tick(), kTickMs);
  }

  Stop() {
    this.timer = null;
    this.resolveFinished();
  }

  async Tick() {
    this.timer = null;
    this.width += kStepDip;
    const value = await this.deps.chartValue();
    if (this.abandoned) {
      return;
    }
    const values = this.deps.chart.values;
    values.push(value, value);
    this.deps.chart.values = values;
    if (this.state) {
      // A failure's message, or a stop during the work: the run ends when the work has.
      await this.work;
      this.Stop();
      return;
    }
    if (this.trigger >= 0 && this.trigger < this.width) {
      this.trigger = -1;
      this.work = this.RepairAndPack().then((goOn) => {
        this.workDone = goOn;
        return goOn;
      });
    } else if (this.width > kEndDip) {
      if (this.workDone === undefined) {
        this.Scroll(values);
        this.Schedule();
        return;
      }
      await this.End(values);
      this.Stop();
      return;
    }
    this.deps.chart.SetWidth(this.width);
    this.Schedule();
  }

  // The chart is full and the work still runs: the newest pair pushed the oldest one out
  // (the first value, the chart's base, stays), at the same width.
  Scroll(values) {
    values.splice(1, 2);
    this.deps.chart.values = values;
    this.width -= kStepDip;
  }

  // True when the run goes on; false when it ended (a failure, or a stop during the calls).
  // A failure stops the ticks first (the run flag), then says which failure it was.
  async RepairAndPack() {
    const result = Number(await this.deps.repair(this.path));
    if (this.cancelled) {
      return false;
    }
    if (result === kRepairInUse) {
      this.state = true;
      if (await this.Message('ERROR_OCCUPY')) {
        this.deps.showFilePane();
      }
      return false;
    }
    if (result !== kRepairDone && result !== kRepairFailed && kFailureKeys[result]) {
      this.state = true;
      await this.Message(kFailureKeys[result]);
      return false;
    }
    if (result !== kRepairFailed) {
      const packed = Number(await this.deps.pack(this.newFilePath));
      if (this.cancelled) {
        return false;
      }
      if (packed === kRepairDone) {
        return true;
      }
      this.state = true;
      await this.Message(kFailureKeys[packed] ?? 'ERROR_RECOVERY');
      return false;
    }
    this.state = true;
    await this.Message('ERROR_RECOVERY');
    return false;
  }

  async End(values) {
    values[values.length - 3] = 0;
    this.deps.chart.values = values;
    this.width = kEndDip;
    if (await this.Message('SUCS_RECOVERY')) {
      this.deps.enableSave();
    }
    this.state = true;
  }

  // A message of this run waits for any other box (the cancel question) to close first; when
  // that question stopped the run, the message is no longer wanted. True when it was shown.
  async Message(key) {
    await this.deps.messageIdle();
    if (this.cancelled) {
      return false;
    }
    await this.deps.message(key);
    return true;
  }
}
