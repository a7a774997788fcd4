#!/usr/bin/env python3
# run.py -- start-up time and memory of mendora beside a bare WebKitGTK window, under Xvfb
#
#   bench/desktop/run.py BUILD_DIR [ROUNDS] [NAME=PROGRAM...]      (default 5 rounds)
#
# NAME=PROGRAM adds another program to each round (an older build of mendora, say), measured
# the same way and compared with the bare window too.
#
# A benchmark, not a test. Each round starts mendora and bare-window once each (the order
# alternating) on a private Xvfb and measures
#   ready  wall time from starting the process to its ready mark: mendora's start page
#          calling host.ready() at the end of its ready handler; the bare window's load of
#          the same start page finishing (MENDORA_READY_STAMP, written by each program)
#   RSS    resident memory of the program and every process below it (the WebKit web and
#          network processes), read from /proc one second after the ready mark
# and prints the medians and the ratios mendora / bare.
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "engine", "testing", "e2e"))
import webdriver  # noqa: E402


def children_of():
    tree = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                tree.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    return tree


def tree_rss_kib(root):
    tree = children_of()
    total, pending, names = 0, [root], []
    while pending:
        pid = pending.pop()
        pending.extend(tree.get(pid, []))
        try:
            with open(f"/proc/{pid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            total += int(status.get("VmRSS", "0 kB").split()[0])
            names.append(status["Name"].strip())
        except OSError:
            pass
    return total, names


def measure(binary, display, work):
    stamp = os.path.join(work, "ready")
    if os.path.exists(stamp):
        os.unlink(stamp)
    env = dict(os.environ, DISPLAY=display, MENDORA_READY_STAMP=stamp,
               TMPDIR=work, XDG_RUNTIME_DIR=work, XDG_DATA_HOME=os.path.join(work, "data"))
    env.pop("MENDORA_AUTOMATION", None)
    started = time.time()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        webdriver.wait_until(lambda: os.path.exists(stamp) and os.path.getsize(stamp) > 0,
                             timeout=60, step=0.005, what=binary)
        with open(stamp) as f:
            ready = int(f.read()) / 1e6 - started
        time.sleep(1.0)
        rss, names = tree_rss_kib(proc.pid)
    finally:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=20)
    return ready, rss, names


def main():
    if len(sys.argv) < 2:
        print("usage: run.py BUILD_DIR [ROUNDS]", file=sys.stderr)
        return 2
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    programs = {"mendora": os.path.join(build, "mendora", "shell", "mendora"),
                "bare": os.path.join(build, "bench", "bare-window")}
    for extra in sys.argv[3:]:
        name, _, program = extra.partition("=")
        programs[name] = os.path.abspath(program)
    xvfb = webdriver.Xvfb()
    results = {name: [] for name in programs}
    try:
        with tempfile.TemporaryDirectory(prefix="bench-desktop-") as work:
            os.chmod(work, 0o700)
            for name, binary in programs.items():  # warm the page cache, untimed
                measure(binary, xvfb.display, work)
            for i in range(rounds):
                order = list(programs) if i % 2 == 0 else list(reversed(programs))
                for name in order:
                    ready, rss, names = measure(programs[name], xvfb.display, work)
                    results[name].append((ready, rss))
                    print(f"round {i + 1} {name:8} ready {ready * 1000:7.1f} ms"
                          f"  RSS {rss / 1024:6.1f} MiB  ({', '.join(sorted(names))})")
    finally:
        xvfb.stop()
    med = {name: (statistics.median(r for r, _ in rows), statistics.median(m for _, m in rows))
           for name, rows in results.items()}
    print()
    print(f"{'':10}{'ready (ms)':>12}{'RSS (MiB)':>12}")
    for name, (ready, rss) in med.items():
        print(f"{name:10}{ready * 1000:12.1f}{rss / 1024:12.1f}")
    for name in (n for n in med if n != "bare"):
        label = "ratio" if name == "mendora" else f"{name}/bare"
        print(f"{label:10}{med[name][0] / med['bare'][0]:12.2f}"
              f"{med[name][1] / med['bare'][1]:12.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
