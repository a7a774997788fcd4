#!/usr/bin/env python3
# mendora_e2e.py -- the real program end to end: mendora under Xvfb, driven by WebKitWebDriver
#
#   mendora_e2e.py PATH/TO/mendora [PATH/TO/mendora-cli] [SCREENSHOT.png]
#
# Checks that the start page comes from the archive, that native calls round-trip and unknown
# ones reject, and that closing the window empties the repair workspace and deletes the
# repaired copy. Every folder the program touches (temporary folder, data folder, runtime
# folder, home) is a fresh one. Exit 0 passed, 1 failed, 77 when Xvfb or the driver is missing.
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webdriver  # noqa: E402

START = "this://app/corvalen/res_pptx/index.html"
DISPLAY_NAME = "Corvalen Powerpoint Repair Refixa"
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def rejects(session, expression):
    try:
        session.run(f"return await {expression}")
    except webdriver.ScriptError:
        return True
    return False


def write_presentation(path):
    """A small, sound presentation package: enough for a repair to salvage and pack."""
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats'
            '.org/package/2006/content-types"><Default Extension="rels" ContentType="applicat'
            'ion/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" Conte'
            'ntType="application/xml"/></Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openx'
            'mlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://s'
            'chemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Targe'
            't="ppt/presentation.xml"/></Relationships>',
        "ppt/presentation.xml": '<?xml version="1.0"?><p:presentation xmlns:p="urn:p"/>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in parts.items():
            package.writestr(name, text)


def cli_version(cli):
    if not cli:
        return None
    result = subprocess.run([cli, "--version"], capture_output=True, text=True)
    return result.stdout.strip()


def run_checks(s, folders, cli, screenshot):
    webdriver.wait_until(lambda: os.path.exists(folders["stamp"]), timeout=60,
                         what="the start page's ready handler")
    check("start address", s.url(), START)
    if screenshot:
        s.xvfb.screenshot(screenshot)
    check("an item asked for in other letter case",
          s.run("return fetch('this://app/Corvalen/RES_PPTX/Index.HTML').then(r => r.ok)"), True)
    check("a missing item fails",
          s.run("return fetch('this://app/corvalen/none.html').then(() => 1, () => 0)"), 0)

    version = s.run("return view.GetAppVersion()")
    check("GetAppVersion round-trips", version, "3.0.2.2")
    expected_cli = cli_version(cli)
    if expected_cli is not None:
        check("mendora-cli --version names the same version", version in expected_cli, True)
    check("GetAppIofo", s.run("return view.GetAppIofo(arguments[0])",
                              "\\StringFileInfo\\%04x%04x\\FileDescription"), DISPLAY_NAME)
    # The start page's own call found no other instance (the window is still there); the lock
    # is held now, so any further call, even from this process, reports one.
    check("SciterCallC once the lock is held", s.run("return view.SciterCallC('call')"), 1)
    for expression in ["view.NoSuchMethod()", "view.getappversion()", "view.GetAppVersion(1)",
                       "view.CopyRepairFile('x')", "view.WordRecovery()"]:
        check(f"{expression} rejects", rejects(s, expression), True)

    write_presentation(folders["deck"])
    check("WordRecovery of a presentation", s.run("return view.WordRecovery(arguments[0])",
                                                  folders["deck"]), 1)
    copy = os.path.join(folders["output"], "Repair_e2e.pptx")
    check("SaveFilePath packs the repaired copy",
          s.run("return view.SaveFilePath(arguments[0])", copy), 1)
    check("the workspace holds the salvaged parts", bool(os.listdir(folders["workspace"])), True)
    check("the repaired copy is there", os.path.isfile(copy), True)

    s.close_window()
    webdriver.wait_until(lambda: not os.listdir(folders["workspace"]) and not os.path.exists(copy),
                         what="closing to empty the workspace and delete the repaired copy")
    check("the workspace folder itself stays", os.path.isdir(folders["workspace"]), True)
    check("the user's own file stays", os.path.isfile(folders["deck"]), True)


def main():
    if len(sys.argv) < 2:
        print("usage: mendora_e2e.py MENDORA [MENDORA_CLI] [SCREENSHOT]", file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    cli = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2] else None
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    root = tempfile.mkdtemp(prefix="mendora-e2e-")
    folders = {name: os.path.join(root, name) for name in ("tmp", "data", "runtime", "home")}
    for path in folders.values():
        os.makedirs(path, mode=0o700)
    folders["workspace"] = os.path.join(folders["tmp"], f"mendora-{os.geteuid()}", "CORVALEN")
    folders["output"] = os.path.join(folders["data"], DISPLAY_NAME)
    folders["stamp"] = os.path.join(root, "ready")
    folders["deck"] = os.path.join(folders["home"], "deck.pptx")
    os.makedirs(folders["output"])
    env = {"TMPDIR": folders["tmp"], "XDG_DATA_HOME": folders["data"],
           "XDG_RUNTIME_DIR": folders["runtime"], "HOME": folders["home"],
           "MENDORA_READY_STAMP": folders["stamp"],
           "MENDORA_AUTOMATION_LOG": os.path.join(root, "automation.log")}
    try:
        s = webdriver.Session(binary, env)
    except FileNotFoundError as missing:
        print(f"skipped: {missing} is not installed", file=sys.stderr)
        return webdriver.SKIP
    try:
        run_checks(s, folders, cli, screenshot)
    except webdriver.WebDriverError as error:
        failures.append(f"driver: {error}\n{s.driver_log()[-3000:]}")
    finally:
        s.stop()
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    print("mendora end-to-end:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
