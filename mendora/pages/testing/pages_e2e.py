#!/usr/bin/env python3
# pages_e2e.py -- the pages in the real program: each state of a repair, driven under Xvfb
#
#   pages_e2e.py PATH/TO/mendora CORPUS_FOLDER SCREENSHOT_FOLDER
#
# The corpus is MENDORA_CORPUS_DIR when that is set, else CORPUS_FOLDER; its pptx/ is used.
#
# Drives `mendora` with WebKitWebDriver through the user's road: Recover before any file,
# a cancelled Open, a damaged presentation (a corpus file cut at 80%) repaired, saved and
# offered for opening, a file that cannot be read, Previous during a run, the About window, and
# Help and Home, and a second instance. Every state is saved as a screenshot, once more at GDK_SCALE=2. The file
# dialogs take their answers from a file (automation mode of the host). Exit 0 passed, 1
# failed, 77 when Xvfb, the driver or the corpus is missing.
import os
import shutil
import sys
import tempfile
import time
import traceback
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "engine", "testing", "e2e"))
import webdriver  # noqa: E402

DISPLAY_NAME = "Corvalen Powerpoint Repair Refixa"
PROMPT = "Please select PowerPoint file"
TEXTS = {
    "ERROR_ISFILE": "The file does not exist, please select other files.",
    "EMPRY_PATH": "Please select the file to be restored.",
    "SUCS_RECOVERY": "The file is restored!",
    "SUCS_SAVE": "The file was saved successfully! Open it now?",
    "ERROR_OCCUPY": "The file is in use. Plesea close the file and try again. ",
    "CANCEL_RECOVER": "Whether to cancel the current file repair and return to the superior?",
    "RUN_STATE": "The program is already running",
}
KEY_ENTER = "\ue007"
KEY_ESCAPE = "\ue00c"
HIDDEN = 0x2

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


class Program:
    """The main window of one session and the secondary windows it opens."""

    def __init__(self, session, shots, scale):
        self.s = session
        self.shots = shots
        self.scale = scale
        self.main = session.command("GET", "/window")

    def js(self, body, *args):
        return self.s.run(body, *args)

    def value(self, selector, prop):
        return self.js(f"return document.querySelector({selector!r}).{prop}")

    def click(self, selector):
        self.s.click(self.s.find_css(selector))

    def keys(self, selector, text):
        self.s.command("POST", f"/element/{self.s.find_css(selector)}/value", {"text": text})

    def handles(self):
        return self.s.command("GET", "/window/handles")

    def switch(self, handle):
        self.s.command("POST", "/window", {"handle": handle})

    def shot(self, name):
        time.sleep(0.4)  # let the last change reach the screen
        self.s.xvfb.screenshot(os.path.join(self.shots, f"{name}@{self.scale}x.png"))

    def open_window(self, ready_script, what):
        """Switches to the window the main one opened, once `ready_script` is true there."""
        handle = webdriver.wait_until(
            lambda: next((h for h in self.handles() if h != self.main), None), timeout=60,
            what=what)
        self.switch(handle)
        webdriver.wait_until(lambda: self.js(ready_script), what=f"{what} to fill in")

    def message(self, name):
        """Waits for a message box; returns its text and its buttons, in order."""
        self.open_window("return document.querySelectorAll('#button-bar button').length > 0",
                         f"message box ({name})")
        text = self.value(".tips-text", "textContent")
        buttons = self.js("return [...document.querySelectorAll('#button-bar button')]"
                          ".map((b) => b.textContent)")
        self.shot(name)
        return text, buttons

    def answer(self, selector, keys=None):
        """Presses a button of the open box (or sends keys to it) and returns to the main
        window once the box is gone."""
        try:
            if keys is None:
                self.click(selector)
            else:
                self.keys(selector, keys)
        except webdriver.WebDriverError:
            pass  # the window may go before the driver has answered; what counts is below
        self.switch(self.main)
        webdriver.wait_until(lambda: len(self.handles()) == 1, what="the box to close")

    def shown(self, element_id):
        return not self.value(f"#{element_id}", "hidden")


def attribute_word(path):
    try:
        return int(os.getxattr(path, "user.mendora.attributes").decode(), 16)
    except OSError:
        return None


def damaged_copy(corpus, folder):
    """The largest corpus presentation under 1 MiB, cut at 80%, as Q3.final.pptx."""
    decks = sorted((os.path.getsize(p), p) for p in
                   (os.path.join(corpus, n) for n in os.listdir(corpus) if n.endswith(".pptx"))
                   if os.path.getsize(p) < 1 << 20)
    size, source = decks[-1]
    target = os.path.join(folder, "Q3.final.pptx")
    with open(source, "rb") as whole, open(target, "wb") as cut:
        cut.write(whole.read(size * 8 // 10))
    return target


def unreadable_file(folder):
    """A file the repair cannot read: no read permission, or for root, who reads everything,
    a name whose ending (upper-case PPTX) no repairer takes -- the same answer either way."""
    if os.geteuid() != 0:
        path = os.path.join(folder, "locked.pptx")
        with open(path, "wb") as f:
            f.write(b"PK\3\4")
        os.chmod(path, 0)
        return path
    path = os.path.join(folder, "Locked.PPTX")
    with open(path, "wb") as f:
        f.write(b"PK\3\4")
    return path


def wait_for_start(p, folders):
    webdriver.wait_until(lambda: os.path.exists(folders["stamp"]), timeout=30,
                         what="the start page's ready handler")
    webdriver.wait_until(lambda: p.value("#AppName", "textContent") == DISPLAY_NAME,
                         what="the display name")


def choosing(p, folders):
    p.shot("01-start")
    check("the path box starts with its prompt", p.value("#FilePath", "value"), PROMPT)
    check("the window has the body's size", p.js("return [innerWidth, innerHeight]"), [680, 525])
    p.click("#RecoverButton")
    text, buttons = p.message("02-recover-before-open")
    check("Recover at start-up", text, TEXTS["ERROR_ISFILE"])
    check("a message has one OK", buttons, ["OK"])
    p.answer("#ok", KEY_ESCAPE)  # Escape answers as OK
    check("the file pane stays", p.shown("tabs_one_div"), True)

    with open(folders["answers"], "w") as answers:
        answers.write("\n")  # the Open dialog is cancelled
    p.click("#OpenButton")
    webdriver.wait_until(lambda: p.value("#FilePath", "value") == "", what="an empty path")
    p.click("#RecoverButton")
    text, _ = p.message("03-recover-empty-path")
    check("Recover after a cancelled Open", text, TEXTS["EMPRY_PATH"])
    p.answer("#ok")

    gone = os.path.join(folders["home"], "gone.pptx")
    open(gone, "wb").close()
    open_file(p, folders, gone)
    os.remove(gone)
    p.click("#RecoverButton")
    p.message("03-recover-deleted-file")
    check("a file deleted after it was chosen", p.value(".tips-text", "textContent"),
          TEXTS["ERROR_ISFILE"])
    p.answer("#ok")


def open_file(p, folders, path):
    with open(folders["answers"], "w") as answers:
        answers.write(path + "\n")
    p.click("#OpenButton")
    webdriver.wait_until(lambda: p.value("#FilePath", "value") == path, what="the chosen path")


def repair_and_save(p, folders, deck):
    open_file(p, folders, deck)
    p.shot("04-file-chosen")
    p.click("#RecoverButton")
    check("Save is disabled while running", p.value("#SaveButton", "disabled"), True)
    time.sleep(1.0)
    p.shot("05-running")
    check("the progress pane shows", p.shown("tabs_two_div"), True)
    started = time.monotonic()
    text, _ = p.message("06-restored")
    print(f"a run at scale {p.scale} took {time.monotonic() - started:.1f} s", file=sys.stderr)
    check("a damaged presentation", text, TEXTS["SUCS_RECOVERY"])
    p.answer("#ok", KEY_ENTER)  # Enter on the focused OK
    webdriver.wait_until(lambda: not p.value("#SaveButton", "disabled"), what="Save enabled")
    check("the chart ends with 582 values",
          p.js("return document.getElementById('updating').value.length"), 582)
    p.shot("07-repaired")

    copies = [n for n in os.listdir(folders["output"]) if n.startswith("Repair_")]
    check("one repaired copy in the output folder", len(copies), 1)
    copy = os.path.join(folders["output"], copies[0]) if copies else None
    if copy:
        word = attribute_word(copy)
        if word is not None:
            check("the repaired copy is hidden", bool(word & HIDDEN), True)

    target = os.path.join(folders["home"], "saved.pptx")
    with open(folders["answers"], "w") as answers:
        answers.write(target + "\n")
    p.click("#SaveButton")
    text, buttons = p.message("08-saved")
    check("Save", text, TEXTS["SUCS_SAVE"])
    check("a question shows No before Yes", buttons, ["No", "Yes"])
    p.answer("#yes")
    with zipfile.ZipFile(target) as package:
        check("the saved file is a sound package", package.testzip(), None)
        check("the saved package has its content types",
              "[Content_Types].xml" in package.namelist(), True)
    word = attribute_word(target)
    if word is not None:
        check("the saved file is visible", bool(word & HIDDEN), False)
    webdriver.wait_until(lambda: os.path.exists(folders["log"]), what="the open request")
    with open(folders["log"]) as log:
        check("Yes opens the saved file", f"open file://{target}" in log.read(), True)
    p.click("#tabs_two")
    webdriver.wait_until(lambda: p.shown("tabs_one_div"), what="Previous after a run")
    return copy


def in_use(p, folders):
    path = unreadable_file(folders["home"])
    open_file(p, folders, path)
    copies = lambda: {n for n in os.listdir(folders["output"]) if n.startswith("Repair_")}  # noqa: E731
    before = copies()
    p.click("#RecoverButton")
    text, _ = p.message("09-in-use")
    check("a file that cannot be read", text, TEXTS["ERROR_OCCUPY"])
    p.answer("#ok")
    webdriver.wait_until(lambda: p.shown("tabs_one_div"), what="the file pane after in-use")
    check("the path is kept", p.value("#FilePath", "value"), path)
    check("no new repaired copy", copies(), before)


def previous_answered_no(p, folders, deck):
    """No leaves the run going: it reaches its end as if nothing was asked."""
    open_file(p, folders, deck)
    p.click("#RecoverButton")
    p.click("#tabs_two")
    p.message("10-cancel-question-no")
    p.answer("#no")
    check("No keeps the progress pane", p.shown("tabs_two_div"), True)
    text, _ = p.message("10-run-went-on")
    check("the run goes on after No", text, TEXTS["SUCS_RECOVERY"])
    p.answer("#ok")
    p.click("#tabs_two")
    webdriver.wait_until(lambda: p.shown("tabs_one_div"), what="Previous after the run")


def previous_during_run(p, folders, deck):
    open_file(p, folders, deck)
    p.click("#RecoverButton")
    p.click("#tabs_two")
    text, buttons = p.message("10-cancel-question")
    check("Previous during a run", text, TEXTS["CANCEL_RECOVER"])
    p.answer("#yes")
    webdriver.wait_until(lambda: p.shown("tabs_one_div"), what="the file pane after Yes")
    check("Recover is back", p.shown("RecoverButton"), True)


def about(p):
    p.click("#MenuButton")
    p.shot("11-menu")
    p.click("#AboutButton")
    check("the main page is disabled while About is open", p.js("return document.body.inert"),
          True)
    p.open_window("return !document.getElementById('AboutPagr').hidden", "the About window")
    lines = p.js("return [...document.querySelectorAll('#AboutPopupError p')]"
                 ".map((e) => e.textContent)")
    check("About: name and version", lines[:2], [DISPLAY_NAME, "Version 3.0.2.2"])
    check("About: a legal line", bool(lines[2].strip()), True)
    check("About: the home page", lines[3].endswith("/mendora/help/index.html"), True)
    p.shot("12-about")
    p.click("#AboutOk")
    p.switch(p.main)
    webdriver.wait_until(lambda: not p.js("return document.body.inert"), what="the page back")


def keyboard(p):
    """Tab walks the page in a sensible order; the menu opens and moves with the arrows."""
    def key(value):
        p.s.command("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]}]})

    p.js("document.getElementById('OpenButton').focus()")
    order = []
    for _ in range(5):
        key("\ue004")  # Tab
        order.append(p.js("return document.activeElement.id"))
    check("Tab order", order,
          ["RecoverButton", "MenuButton", "MinimizeButton", "CloseButton", "OpenButton"])
    p.js("document.getElementById('MenuButton').focus()")
    key("\ue015")  # Down opens the menu on its first item
    key("\ue015")
    check("Down moves through the menu", p.js("return document.activeElement.id"), "AboutButton")
    key(KEY_ESCAPE)
    check("Escape closes the menu", p.js("return [document.getElementById('Menu').hidden, "
                                         "document.activeElement.id]"), [True, "MenuButton"])


def help_and_home(p, folders):
    """Help and Home open the help installed with the program, in the browser."""
    help_page = "file://" + folders["help"]
    for item, address in (("#HelpButton", help_page + "#powerpoint"), ("#HomeButton", help_page)):
        p.click("#MenuButton")
        p.click(item)
        webdriver.wait_until(lambda: os.path.exists(folders["log"]) and
                             f"open {address}\n" in open(folders["log"]).read(),
                             what=f"{item} to open {address}")
    check("the menu closes after a choice", p.value("#Menu", "hidden"), True)


def second_instance(binary, env, shots, scale, copy):
    """A second program while the first runs: it says so, closes, and leaves the files."""
    stamp = env["MENDORA_READY_STAMP"] + ".second"
    second = webdriver.Session(binary, dict(env, MENDORA_READY_STAMP=stamp))
    try:
        p = Program(second, shots, scale)
        text, _ = p.message("13-second-instance")
        check("a second instance", text, TEXTS["RUN_STATE"])
        p.click("#ok")
        webdriver.wait_until(lambda: not second.command("GET", "/window/handles"),
                             what="the second instance to close")
    except webdriver.WebDriverError:
        pass  # the session ends with its only window
    finally:
        second.stop()
    if copy:
        check("the first instance's repaired copy survives", os.path.exists(copy), True)


def scenario(binary, corpus, shots, scale):
    root = tempfile.mkdtemp(prefix="mendora-pages-e2e-")
    folders = {name: os.path.join(root, name) for name in ("tmp", "data", "runtime", "home")}
    for path in folders.values():
        os.makedirs(path, mode=0o700)
    folders.update(output=os.path.join(folders["data"], DISPLAY_NAME),
                   workspace=os.path.join(folders["tmp"], f"mendora-{os.geteuid()}", "CORVALEN"),
                   stamp=os.path.join(root, "ready"), answers=os.path.join(root, "answers"),
                   log=os.path.join(root, "automation.log"))
    env = {"TMPDIR": folders["tmp"], "XDG_DATA_HOME": folders["data"],
           "XDG_RUNTIME_DIR": folders["runtime"], "HOME": folders["home"],
           "MENDORA_READY_STAMP": folders["stamp"], "GDK_SCALE": str(scale),
           "MENDORA_AUTOMATION_DIALOG_ANSWERS": folders["answers"],
           "MENDORA_AUTOMATION_LOG": folders["log"]}
    size = "1280x800x24" if scale == 1 else "2560x1600x24"
    deck = damaged_copy(corpus, folders["home"])
    # The build keeps the help page where an installed program finds it: <prefix>/share/mendora
    # beside the program's folder.
    folders["help"] = os.path.normpath(os.path.join(os.path.dirname(binary), "..", "share",
                                                    "mendora", "help", "index.html"))
    check("the build holds the help page beside the program", os.path.isfile(folders["help"]),
          True)
    s = webdriver.Session(binary, env, display_size=size)
    try:
        p = Program(s, shots, scale)
        wait_for_start(p, folders)
        choosing(p, folders)
        copy = repair_and_save(p, folders, deck)
        in_use(p, folders)
        if scale == 1:
            previous_answered_no(p, folders, deck)
        previous_during_run(p, folders, deck)
        about(p)
        help_and_home(p, folders)
        if scale == 1:
            keyboard(p)
            second_instance(binary, env, shots, scale, copy)
        s.close_window()
        webdriver.wait_until(lambda: not any(n.startswith("Repair_")
                                             for n in os.listdir(folders["output"])),
                             what="closing to delete the repaired copies")
        check("the saved file stays", os.path.isfile(os.path.join(folders["home"], "saved.pptx")),
              True)
    except webdriver.WebDriverError as error:
        failures.append(f"driver at scale {scale}: {error}\n{traceback.format_exc()}"
                        f"{s.driver_log()[-2000:]}")
    finally:
        s.stop()
        shutil.rmtree(root, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        print("usage: pages_e2e.py MENDORA CORPUS_FOLDER SCREENSHOT_FOLDER", file=sys.stderr)
        return 2
    binary, corpus, shots = (os.path.abspath(a) for a in sys.argv[1:])
    corpus = os.path.join(os.environ.get("MENDORA_CORPUS_DIR") or corpus, "pptx")
    if not os.path.isdir(corpus):
        print(f"skipped: no corpus at {corpus}", file=sys.stderr)
        return webdriver.SKIP
    os.makedirs(shots, exist_ok=True)
    try:
        for scale in [int(x) for x in os.environ.get("PAGES_E2E_SCALES", "1 2").split()]:
            scenario(binary, corpus, shots, scale)
    except FileNotFoundError as missing:
        print(f"skipped: {missing} is not installed", file=sys.stderr)
        return webdriver.SKIP
    for failure in failures:
        print("FAIL", failure)
    print("pages end-to-end:", "failed" if failures else f"passed; screenshots in {shots}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
