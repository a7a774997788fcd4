#!/usr/bin/env python3
# tick_gap.py -- does the window keep drawing while a large package is repaired?
#
#   bench/desktop/tick_gap.py BUILD_DIR [SIZE_MIB]        (default 1024 MiB)
#
# A benchmark, not a test. Writes a presentation of SIZE_MIB (a corpus deck's parts and stored
# media of random bytes), starts the build's mendora under Xvfb driven by WebKitWebDriver (a
# test build: it needs the automation hooks), records the wall-clock time of every drawing of
# the progress chart, presses Recover and waits for "The file is restored!". It prints
#   repair   from the salvage's first file in the workspace to the packed copy's arrival in
#            the output folder (the repair and packing, timed from outside)
#   ticks    chart drawings within that span, and the longest gap between two drawings that
#            falls in it (a window blocked by the repair would show a gap as long as the repair)
#   cli      mendora-cli repair -q of the same file, for the repair's own cost
import os
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "engine", "testing", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "mendora", "pages", "testing"))
import pages_e2e  # noqa: E402
import webdriver  # noqa: E402

RECORD_TICKS = """
const chart = document.getElementById('updating');
const own = Object.getOwnPropertyDescriptor(chart, 'value');
window.__ticks = [];
Object.defineProperty(chart, 'value', {
  configurable: true,
  get: own.get,
  set: (list) => { window.__ticks.push(Date.now()); own.set(list); },
});
"""


def write_package(corpus, path, mib):
    source = os.path.join(corpus, "pptx", "poi-customGeo.pptx")
    with zipfile.ZipFile(source) as small, zipfile.ZipFile(path, "w") as big:
        for info in small.infolist():
            big.writestr(info, small.read(info.filename))
        for i in range(mib // 8):
            big.writestr(f"ppt/media/filler{i}.bin", os.urandom(8 << 20), zipfile.ZIP_STORED)


def main():
    if len(sys.argv) < 2:
        print("usage: tick_gap.py BUILD_DIR [SIZE_MIB]", file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    mib = int(sys.argv[2]) if len(sys.argv) > 2 else 1024
    corpus = os.environ.get("MENDORA_CORPUS_DIR") or os.path.join(HERE, "..", "..", "..",
                                                                   "shared", "corpus")
    binary = os.path.join(build, "mendora", "shell", "mendora")
    with tempfile.TemporaryDirectory(prefix="bench-tick-gap-") as root:
        folders = {n: os.path.join(root, n) for n in ("tmp", "data", "runtime", "home")}
        for path in folders.values():
            os.makedirs(path, mode=0o700)
        folders.update(output=os.path.join(folders["data"], pages_e2e.DISPLAY_NAME),
                       workspace=os.path.join(folders["tmp"], f"mendora-{os.geteuid()}",
                                              "CORVALEN"),
                       stamp=os.path.join(root, "ready"), answers=os.path.join(root, "answers"))
        deck = os.path.join(folders["home"], "big.pptx")
        write_package(corpus, deck, mib)
        env = {"TMPDIR": folders["tmp"], "XDG_DATA_HOME": folders["data"],
               "XDG_RUNTIME_DIR": folders["runtime"], "HOME": folders["home"],
               "MENDORA_READY_STAMP": folders["stamp"],
               "MENDORA_AUTOMATION_DIALOG_ANSWERS": folders["answers"]}
        s = webdriver.Session(binary, env)
        try:
            p = pages_e2e.Program(s, root, 1)
            pages_e2e.wait_for_start(p, folders)
            p.js(RECORD_TICKS)
            pages_e2e.open_file(p, folders, deck)
            p.click("#RecoverButton")
            webdriver.wait_until(lambda: any(n for _, _, n in os.walk(folders["workspace"])),
                                 timeout=600, step=0.002, what="the salvage to start")
            started = time.time()
            webdriver.wait_until(lambda: any(n.startswith("Repair_")
                                             for n in os.listdir(folders["output"])),
                                 timeout=1200, step=0.002, what="the packed copy")
            ended = time.time()
            p.message("restored")
            p.switch(p.main)
            ticks = [t / 1000 for t in p.js("return window.__ticks")]
        finally:
            s.stop()
        inside = [t for t in ticks if started <= t <= ended]
        edges = [max([t for t in ticks if t < started], default=started)] + inside + \
                [min([t for t in ticks if t > ended], default=ended)]
        gap = max(b - a for a, b in zip(edges, edges[1:]))
        out = os.path.join(root, "cli.pptx")
        cli_started = time.time()
        subprocess.run([os.path.join(build, "cli", "mendora-cli"), "repair", "-q", deck, out],
                       check=True, env=dict(os.environ, TMPDIR=folders["tmp"]))
        cli_seconds = time.time() - cli_started
    print(f"package  {os.path.getsize(deck) / 2**20 if os.path.exists(deck) else mib:.0f} MiB")
    print(f"repair   {ended - started:.2f} s in the window (salvage to packed copy)")
    print(f"ticks    {len(inside)} drawings of the chart during the repair; "
          f"longest gap {gap * 1000:.0f} ms")
    print(f"cli      {cli_seconds:.2f} s for mendora-cli repair -q of the same file")
    return 0


if __name__ == "__main__":
    sys.exit(main())
