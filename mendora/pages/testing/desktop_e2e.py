#!/usr/bin/env python3
# desktop_e2e.py -- the desktop program's own flows under Xvfb: a long repair, closing and killing
# it midway, what was recovered, every failed save, the messages of files that are not damaged,
# files from the command line, from a second start and dropped on the window
#
#   desktop_e2e.py PATH/TO/mendora CORPUS_FOLDER SCREENSHOT_FOLDER
#
# Driven by WebKitWebDriver as pages_e2e.py is (its Program class). The cases that need a file
# system of their own (read-only, full) mount a small tmpfs and are skipped where mounting is
# not allowed. Exit 0 passed, 1 failed, 77 when Xvfb, the driver or the corpus is missing.
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import traceback
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "engine", "testing", "e2e"))
import pages_e2e  # noqa: E402
import webdriver  # noqa: E402
from pages_e2e import DISPLAY_NAME, Program, check, failures  # noqa: E402

ERROR_SAVE = "The document is severely damag\ted and cannot be saved. "
MESSAGES = {
    "empty": "The file is empty: nothing is left in it to restore. Please look for an earlier "
             "copy.",
    "encrypted": "The file is protected by a password; it is not damaged. Please open it with "
                 "its password.",
    "old": "The file is an older PowerPoint file (.ppt) with a new name. Please give it the "
           ".ppt extension and open it.",
    "full": "The disk is full. Please free some space and try again.",
}
BIG_MIB = 160  # large enough that salvage and packing take a visible while on any machine


def big_deck(corpus, folder):
    """A sound presentation with BIG_MIB of stored media added: every part of a corpus deck,
    then media entries of random bytes (stored, as the packer stores media)."""
    source = os.path.join(corpus, "poi-customGeo.pptx")
    target = os.path.join(folder, "Big deck.pptx")
    with zipfile.ZipFile(source) as small, zipfile.ZipFile(target, "w") as big:
        for info in small.infolist():
            big.writestr(info, small.read(info.filename))
        for i in range(BIG_MIB // 8):
            big.writestr(f"ppt/media/filler{i}.bin", os.urandom(8 << 20), zipfile.ZIP_STORED)
    return target


def mendora_pid(session, binary):
    """The program the driver started (a child of the driver)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            if parent == session.driver.pid and os.readlink(f"/proc/{entry}/exe") == binary:
                return int(entry)
        except OSError:
            pass
    return None


def gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def leftovers(folders):
    """What a run leaves: files in the workspace, copies and staged files in the output folder."""
    found = []
    for root, _, names in os.walk(folders["workspace"]):
        found += [os.path.join(root, n) for n in names]
    output = folders["output"]
    if os.path.isdir(output):
        found += [os.path.join(output, n) for n in os.listdir(output) if n.startswith("Repair_")]
        staging = os.path.join(output, ".staging")
        if os.path.isdir(staging):
            found += [os.path.join(staging, n) for n in os.listdir(staging)]
    return found


def workspace_filling(folders):
    return any(names for _, _, names in os.walk(folders["workspace"]))


class Mount:
    """A small tmpfs at `path` (read-only or of `size`), when this process may mount."""

    def __init__(self, path, options):
        os.makedirs(path, exist_ok=True)
        self.path = path
        self.ok = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", path],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
                                 ).returncode == 0

    def close(self):
        if self.ok:
            subprocess.run(["umount", "-l", self.path], stderr=subprocess.DEVNULL)


def recover(p, folders, deck):
    pages_e2e.open_file(p, folders, deck)
    p.click("#RecoverButton")


def recovered(p, folders, deck, shot):
    """Repairs `deck` to the restored message; returns its text and detail line."""
    recover(p, folders, deck)
    p.open_window("return document.querySelectorAll('#button-bar button').length > 0",
                  "the restored message")
    text = p.value(".tips-text", "textContent")
    detail = p.js("return document.querySelector('.tips-detail')?.textContent ?? ''")
    p.shot(shot)
    return text, detail


def long_repair_keeps_the_chart_moving(p, folders, deck):
    """While the big deck is salvaged and packed, the chart keeps getting values."""
    recover(p, folders, deck)
    webdriver.wait_until(lambda: workspace_filling(folders), timeout=60, step=0.01,
                         what="the salvage to start")
    samples = []
    while not any(n.startswith("Repair_") for n in os.listdir(folders["output"])):
        samples.append(p.js("return document.getElementById('updating').value.length"))
        if len(samples) > 400:
            break
        time.sleep(0.05)
    p.shot("20-long-repair")
    moved = sum(1 for a, b in zip(samples, samples[1:]) if b != a)
    print(f"long repair: {len(samples)} samples of the chart during the repair, "
          f"{moved} of them after it moved", file=sys.stderr)
    check("the chart moves while the program repairs", moved >= 2, True)
    p.open_window("return document.querySelectorAll('#button-bar button').length > 0",
                  "the end of the long run")
    check("the long run ends restored", p.value(".tips-text", "textContent"),
          pages_e2e.TEXTS["SUCS_RECOVERY"])
    p.answer("#ok")


def recovered_line_and_details(p, folders, deck):
    text, detail = recovered(p, folders, deck, "21-restored-with-line")
    check("restored", text, pages_e2e.TEXTS["SUCS_RECOVERY"])
    check("one plain line of what was recovered",
          bool(re.fullmatch(r"\d+ of \d+ slides recovered; .+ could not be recovered", detail)),
          True)
    box = p.s.current()
    p.click("#details")
    handle = webdriver.wait_until(
        lambda: next((h for h in p.handles() if h not in (p.main, box)), None),
        what="the Details window")
    p.switch(handle)
    webdriver.wait_until(lambda: p.js("return document.body.classList.contains('filled')"),
                         what="the Details window to fill in")
    rows = p.js("return [...document.querySelectorAll('#parts tbody tr')]"
                ".map((r) => [r.cells[0].textContent, r.cells[1].textContent])")
    p.shot("22-details")
    check("Details lists parts", len(rows) > 50, True)
    check("Details gives each part a fate",
          all(re.match(r"(whole|cut|damaged|closed|left out|missing|rebuilt|repaired|unverified)", f)
              for _, f in rows),
          True)
    check("Details names the missing parts", any(f == "missing" for _, f in rows), True)
    check("Details keeps each name apart from what it says of the part",
          [n for n, _ in rows if re.search(r"(: \d|: the |; )", n)], [])
    check("Details and the line agree on a lost slide or part",
          any(f in ("missing", "left out") for _, f in rows), True)
    p.click("#DetailsClose")
    p.switch(box)
    webdriver.wait_until(lambda: len(p.handles()) == 2, what="Details to close")
    p.answer("#ok")


def failed_saves(p, folders, root):
    """Each save that cannot be done says ERROR_SAVE with its reason; the copy is kept."""
    home = folders["home"]
    os.mkdir(os.path.join(home, "a folder.pptx"))
    os.mkfifo(os.path.join(home, "a fifo.pptx"))
    open(os.path.join(home, "target"), "w").close()
    os.symlink(os.path.join(home, "target"), os.path.join(home, "a link.pptx"))
    targets = [("folder", os.path.join(home, "a folder.pptx")),
               ("fifo", os.path.join(home, "a fifo.pptx")),
               ("link", os.path.join(home, "a link.pptx")),
               ("missing folder", os.path.join(home, "no such folder", "saved.pptx"))]
    mounts = [Mount(os.path.join(root, "ro"), "ro,size=64k"),
              Mount(os.path.join(root, "full"), "size=16k")]
    if mounts[0].ok:
        targets.append(("read-only", os.path.join(root, "ro", "saved.pptx")))
    if mounts[1].ok:
        targets.append(("full", os.path.join(root, "full", "saved.pptx")))
    else:
        print("skipped: the read-only and full file systems (cannot mount here)", file=sys.stderr)
    try:
        for name, target in targets:
            with open(folders["answers"], "w") as answers:
                answers.write(target + "\n")
            p.click("#SaveButton")
            text, _ = p.message(f"23-save-{name}")
            detail = p.js("return document.querySelector('.tips-detail')?.textContent ?? ''")
            check(f"a save to a {name}", text, ERROR_SAVE)
            check(f"a save to a {name} says why and where the copy is",
                  "The repaired copy is kept as " in detail and len(detail.split("\n")[0]) > 3,
                  True)
            if name == "full":
                check("a full disk says so", "No space left on device" in detail, True)
            p.answer("#ok")
    finally:
        for mount in mounts:
            mount.close()
    check("the fifo is still a fifo",
          stat.S_ISFIFO(os.lstat(os.path.join(home, "a fifo.pptx")).st_mode), True)
    check("the link is still a link", os.path.islink(os.path.join(home, "a link.pptx")), True)


def messages_of_files_that_are_not_damaged(p, folders, corpus_root):
    home = folders["home"]
    empty = os.path.join(home, "empty.pptx")
    open(empty, "wb").close()
    old = os.path.join(home, "old.pptx")
    with open(old, "wb") as f:
        f.write(bytes.fromhex("D0CF11E0A1B11AE1") + bytes(2048))
    encrypted = os.path.join(corpus_root, "broken", "oxsdk-encrypted_pptx.pptx")
    for name, path in (("empty", empty), ("encrypted", encrypted), ("old", old)):
        recover(p, folders, path)
        text, _ = p.message(f"24-{name}")
        check(f"the message for an {name} file", text, MESSAGES[name])
        p.answer("#ok")
        webdriver.wait_until(lambda: not p.js("return document.getElementById('SaveButton')"
                                              ".disabled === false"), what="no Save")
        p.click("#tabs_two")
        webdriver.wait_until(lambda: p.shown("tabs_one_div"), what="the file pane")


def full_output_folder(p, folders, deck):
    """The folder of repaired copies is full: the user reads that the disk is full."""
    mount = Mount(folders["output"], "size=64k,mode=0700")
    if not mount.ok:
        print("skipped: a full output folder (cannot mount here)", file=sys.stderr)
        return
    try:
        recover(p, folders, deck)
        text, _ = p.message("25-disk-full")
        check("a full output folder", text, MESSAGES["full"])
        p.answer("#ok")
        p.click("#tabs_two")
        webdriver.wait_until(lambda: p.shown("tabs_one_div"), what="the file pane")
    finally:
        mount.close()


def files_given_to_the_program(p, folders, binary, env, display):
    """A second start with a file hands it over; a dropped file fills the path as well."""
    other = os.path.join(folders["home"], "second start.pptx")
    shutil.copy(os.path.join(folders["home"], "Q3.final.pptx"), other)
    second = subprocess.run([binary, other], env=dict(os.environ, **env, DISPLAY=display),
                            timeout=60, capture_output=True)
    check("a second start with a file ends at once", second.returncode, 0)
    webdriver.wait_until(lambda: p.value("#FilePath", "value") == other,
                         what="the running window to show the handed-over file")
    p.shot("26-handed-over")
    dropped = os.path.join(folders["home"], "dropped.pptx")
    shutil.copy(other, dropped)
    p.js("const data = new DataTransfer();"
         "data.setData('text/uri-list', arguments[0]);"
         "document.querySelector('main').dispatchEvent("
         "new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));",
         "file://" + dropped.replace(" ", "%20"))
    webdriver.wait_until(lambda: p.value("#FilePath", "value") == dropped,
                         what="a dropped file to fill the path")
    # A drop the page does not take makes WebKit load the file (as the driver's navigation
    # does here): the host keeps the page and offers the file instead.
    loaded = os.path.join(folders["home"], "loaded by a drop.pptx")
    shutil.copy(other, loaded)
    try:
        p.s._request("POST", f"/session/{p.s.id}/url",
                     {"url": "file://" + loaded.replace(" ", "%20")}, timeout=3)
    except (webdriver.WebDriverError, OSError):
        pass  # the driver waits for a load that never comes; what counts is the path below
    webdriver.wait_until(lambda: p.value("#FilePath", "value") == loaded,
                         what="a file the window was asked to load to fill the path")
    check("the page stays", p.s.url(), "this://app/corvalen/res_pptx/index.html")


def closing_mid_run(binary, env, folders, deck, shots):
    """Closing the window while the big deck is repaired: nothing of the run stays."""
    s = webdriver.Session(binary, env)
    try:
        p = Program(s, shots, 1)
        pages_e2e.wait_for_start(p, folders)
        pid = mendora_pid(s, binary)
        recover(p, folders, deck)
        webdriver.wait_until(lambda: workspace_filling(folders), timeout=60, step=0.01,
                             what="the salvage to start")
        s.close_window()
        webdriver.wait_until(lambda: pid is None or gone(pid), timeout=120,
                             what="the program to end after its run")
        check("closing mid-run leaves nothing behind", leftovers(folders), [])
    finally:
        s.stop()


def killed_mid_run(binary, env, folders, deck, shots):
    """A run killed midway leaves its files; the next start removes them."""
    s = webdriver.Session(binary, env)
    try:
        p = Program(s, shots, 1)
        pages_e2e.wait_for_start(p, folders)
        pid = mendora_pid(s, binary)
        recover(p, folders, deck)
        webdriver.wait_until(lambda: workspace_filling(folders), timeout=60, step=0.01,
                             what="the salvage to start")
        os.kill(pid, signal.SIGKILL)
        webdriver.wait_until(lambda: gone(pid), what="the program to die")
    finally:
        s.stop()
    check("a killed run leaves its workspace", bool(leftovers(folders)), True)
    os.unlink(env["MENDORA_READY_STAMP"])
    s = webdriver.Session(binary, env)
    try:
        p = Program(s, shots, 1)
        pages_e2e.wait_for_start(p, folders)
        webdriver.wait_until(lambda: not leftovers(folders), timeout=60,
                             what="the next start to remove what the killed run left")
    except webdriver.WebDriverError as error:
        failures.append(f"after a killed run: {error}; left: {leftovers(folders)[:5]}")
    finally:
        s.stop()


def scenario(binary, corpus_root, shots):
    corpus = os.path.join(corpus_root, "pptx")
    root = tempfile.mkdtemp(prefix="mendora-desktop-e2e-")
    folders = {name: os.path.join(root, name) for name in ("tmp", "data", "runtime", "home")}
    for path in folders.values():
        os.makedirs(path, mode=0o700)
    folders.update(output=os.path.join(folders["data"], DISPLAY_NAME),
                   workspace=os.path.join(folders["tmp"], f"mendora-{os.geteuid()}", "CORVALEN"),
                   stamp=os.path.join(root, "ready"), answers=os.path.join(root, "answers"),
                   log=os.path.join(root, "automation.log"))
    env = {"TMPDIR": folders["tmp"], "XDG_DATA_HOME": folders["data"],
           "XDG_RUNTIME_DIR": folders["runtime"], "HOME": folders["home"],
           "MENDORA_READY_STAMP": folders["stamp"],
           "MENDORA_AUTOMATION_DIALOG_ANSWERS": folders["answers"],
           "MENDORA_AUTOMATION_LOG": folders["log"]}
    deck = pages_e2e.damaged_copy(corpus, folders["home"])
    started = time.monotonic()
    big = big_deck(corpus, folders["home"])
    print(f"the big deck ({os.path.getsize(big) >> 20} MiB) took "
          f"{time.monotonic() - started:.1f} s to write", file=sys.stderr)
    # DESKTOP_E2E_SCALE=2 runs the main session at GDK_SCALE 2 (for looking at the pages).
    scale = int(os.environ.get("DESKTOP_E2E_SCALE", "1"))
    size = "1280x800x24" if scale == 1 else "2560x1600x24"
    # The program starts with the damaged deck given on its command line.
    s = webdriver.Session(binary, dict(env, GDK_SCALE=str(scale)), display_size=size,
                          args=[deck])
    try:
        p = Program(s, shots, scale)
        pages_e2e.wait_for_start(p, folders)
        check("a file on the command line fills the path", p.value("#FilePath", "value"), deck)
        p.shot("19-file-from-command-line")
        long_repair_keeps_the_chart_moving(p, folders, big)
        p.click("#tabs_two")
        recovered_line_and_details(p, folders, deck)
        webdriver.wait_until(lambda: not p.value("#SaveButton", "disabled"), what="Save")
        failed_saves(p, folders, root)
        # The copy whose saves failed is the newest one (the repair just before them).
        copies = sorted((n for n in os.listdir(folders["output"]) if n.startswith("Repair_")),
                        key=lambda n: os.path.getmtime(os.path.join(folders["output"], n)))[-1:]
        p.click("#tabs_two")
        messages_of_files_that_are_not_damaged(p, folders, corpus_root)
        full_output_folder(p, folders, deck)
        files_given_to_the_program(p, folders, binary, env, s.xvfb.display)
        s.close_window()
        webdriver.wait_until(lambda: not any(
            os.listdir(os.path.join(folders["workspace"]))), what="closing to empty the workspace")
        kept = [n for n in copies if os.path.exists(os.path.join(folders["output"], n))]
        for name in kept:
            word = pages_e2e.attribute_word(os.path.join(folders["output"], name))
            check("the kept copy is visible", word is None or not word & pages_e2e.HIDDEN, True)
        check("a copy whose save failed is kept after closing", kept, copies)
        check("the copy whose save failed is there", len(copies), 1)
    except webdriver.WebDriverError as error:
        failures.append(f"driver: {error}\n{traceback.format_exc()}{s.driver_log()[-2000:]}")
    finally:
        s.stop()
    for name in os.listdir(folders["output"]):
        if name.startswith("Repair_"):
            os.unlink(os.path.join(folders["output"], name))
    try:
        closing_mid_run(binary, env, folders, big, shots)
        killed_mid_run(binary, env, folders, big, shots)
    except webdriver.WebDriverError as error:
        failures.append(f"driver: {error}\n{traceback.format_exc()}")
    shutil.rmtree(root, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        print("usage: desktop_e2e.py MENDORA CORPUS_FOLDER SCREENSHOT_FOLDER", file=sys.stderr)
        return 2
    binary, corpus, shots = (os.path.abspath(a) for a in sys.argv[1:])
    corpus = os.environ.get("MENDORA_CORPUS_DIR") or corpus
    if not os.path.isdir(os.path.join(corpus, "pptx")):
        print(f"skipped: no corpus at {corpus}", file=sys.stderr)
        return webdriver.SKIP
    os.makedirs(shots, exist_ok=True)
    try:
        scenario(binary, corpus, shots)
    except FileNotFoundError as missing:
        print(f"skipped: {missing} is not installed", file=sys.stderr)
        return webdriver.SKIP
    for failure in failures:
        print("FAIL", failure)
    print("desktop end-to-end:", "failed" if failures else f"passed; screenshots in {shots}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
