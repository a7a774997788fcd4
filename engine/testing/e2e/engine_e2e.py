#!/usr/bin/env python3
# engine_e2e.py -- the page host end to end: engine_probe under Xvfb, driven by WebKitWebDriver
#
#   engine_e2e.py PATH/TO/engine_probe [SCREENSHOT.png]
#
# Exit 0 when every check passes, 1 when one fails, 77 when Xvfb or the driver is missing.
import http.server
import os
import shutil
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webdriver  # noqa: E402

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


class CountingServer(http.server.ThreadingHTTPServer):
    """A loopback web server that only counts requests: a page must never reach it."""
    requests = 0


class CountingHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.server.requests += 1
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.end_headers()

    def log_message(self, *args):
        pass


# (script expression, expected result); "<undefined>" is how run() shows undefined.
ROUND_TRIPS = [
    ("view.Echo(5)", 5),
    ("view.Echo(-7)", -7),
    ("view.Echo('text with é and 😀')", "text with é and 😀"),
    ("view.Echo('a\\u0000b')", "a\u0000b"),
    ("view.Echo(undefined)", "<undefined>"),
    ("view.Text(2.5)", "2.5"),
    ("view.Text(4294967296)", "4294967296"),
    ("view.Text(true)", "true"),
    ("view.Text(null)", ""),
    ("view.Text(12)", "12"),
    ("view.Add(2, 3)", 5),
    ("view.Nothing()", "<undefined>"),
]

UNHANDLED = ["view.Missing()", "view.echo(1)", "view.Add(1)", "view.Nothing(1)",
             "view.Add(1, 2, 3)"]


def check_start_page(s):
    webdriver.wait_until(lambda: s.run("return window.probe && window.probe.ready"),
                         timeout=60, what="the probe's ready handler")
    check("start address", s.url(), "this://app/probe/index.html")
    check("title", s.run("return document.title"), "Bridge probe")
    # probe.css is stored in lower case and linked as "Probe.CSS".
    check("style from a differently cased item",
          s.run("return getComputedStyle(document.getElementById('caption')).backgroundColor"),
          "rgb(235, 118, 80)")
    check("missing item fails",
          s.run("return fetch('this://app/probe/none.css').then(() => 'served', () => 'failed')"),
          "failed")
    check("window moved and sized by the page",
          s.run("return host.windowBox().then(b => [b.width, b.height])"), [480, 320])


def check_bridge(s):
    for expression, expected in ROUND_TRIPS:
        check(expression, s.run(f"return await {expression}"), expected)
    for expression in UNHANDLED:
        try:
            s.run(f"return await {expression}")
            failures.append(f"{expression}: resolved, expected a rejection")
        except webdriver.ScriptError as error:
            check(f"{expression} rejects naming the method", "no native method" in str(error),
                  True)
    # A list longer than the widest method (Add: 2) is refused before it is read.
    try:
        s.run("return await view.Echo(...new Array(200000).fill('x'.repeat(100)))")
        failures.append("a call of 200000 arguments resolved")
    except webdriver.ScriptError as error:
        check("a call longer than any method is refused unread",
              "takes 200000 arguments" in str(error), True)


def check_facilities(s, work):
    answers = os.path.join(work, "answers")
    log = os.path.join(work, "automation.log")
    with open(answers, "w") as f:
        f.write("/tmp/some where/deck.pptx\n\n/tmp/x y.pptx\n")
    options = "{mode: 'open', filter: 'Decks|*.pptx', defaultExtension: 'pptx'}"
    check("open dialog answered by the test",
          s.run(f"return host.selectFile({options})"), "file:///tmp/some%20where/deck.pptx")
    check("cancelled dialog", s.run(f"return host.selectFile({options})"), None)
    check("a save dialog answered by the test",
          s.run("return host.selectFile({mode: 'save'})"), "file:///tmp/x%20y.pptx")
    check("no answers left means cancelled", s.run(f"return host.selectFile({options})"), None)
    check("address to path",
          s.run("return host.pathFromAddress('file:///tmp/some%20where/deck.pptx')"),
          "/tmp/some where/deck.pptx")
    check("file exists", s.run("return host.fileExists(arguments[0])", answers), True)
    check("a folder is no file", s.run("return host.fileExists(arguments[0])", work), False)
    check("folder exists", s.run("return host.folderExists(arguments[0])", work), True)
    check("output folder", s.run("return host.outputFolder('Name Of App')"),
          os.path.join(work, "data", "Name Of App") + "/")
    check("a file chosen in a save dialog of this run opens",
          s.run("return host.openExternal('/tmp/x y.pptx')"), True)
    for refused in ["/tmp/some where/deck.pptx", "/etc/passwd", "file:///etc/passwd",
                    "ftp://example.com/x", "javascript:alert(1)", "smb://host/share",
                    "file:///tmp/x%20y.pptx?query"]:
        check(f"openExternal refuses {refused}",
              s.run("return host.openExternal(arguments[0])", refused), False)
    check("openExternal takes a web address",
          s.run("return host.openExternal('https://example.com/a')"), True)
    area = s.run("return host.workArea()")
    check("work area of the Xvfb screen", [area["width"], area["height"]], [1280, 800])
    answer = s.run("return host.dialog({url: 'dialog.html', width: 300, height: 200,"
                   " parameters: {text: 'say \"hi\" </script>', autoClose: true}})")
    check("dialog answers its opener", answer,
          {"text": 'say "hi" </script>', "echoed": "from the dialog"})
    with open(log) as f:
        lines = f.read().splitlines()
    check("automation log", [l for l in lines if l.startswith("open ")],
          ["open file:///tmp/x%20y.pptx", "open https://example.com/a"])


def check_driven_dialog(s):
    """A modal dialog is a window of its own: centred on the main window, answering with the
    button pressed in it."""
    main = s.current()
    s.run("window.answer = 'pending';"
          "host.dialog({url: 'dialog.html', width: 200, height: 100, parameters: {text: 'hi'}})"
          ".then(a => { window.answer = a; });")
    dialog = s.wait_for_new_window([main])
    s.switch_to(dialog)
    webdriver.wait_until(lambda: s.run("return document.readyState") == "complete",
                         what="the dialog page")
    check("dialog page from the archive", s.url(), "this://app/probe/dialog.html")
    check("dialog parameters", s.run("return document.getElementById('text').textContent"), "hi")
    box = s.run("return host.windowBox()")
    s.click(s.find_css("#yes"))
    webdriver.wait_until(lambda: dialog not in s.handles(), what="the dialog to close")
    s.switch_to(main)
    check("answer of the pressed button", s.run("return window.answer"), "yes")
    # The main window is at (10, 10) and 480 x 320: its centre is (250, 170).
    check("dialog centred on the main window",
          [box["x"] + box["width"] // 2, box["y"] + box["height"] // 2], [250, 170])


def check_no_remote_content(s, work):
    server = CountingServer(("127.0.0.1", 0), CountingHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    remote = f"http://127.0.0.1:{server.server_address[1]}/x.png"
    try:
        s.run("document.getElementById('remote').src = arguments[0];"
              "await fetch(arguments[0]).catch(() => null);"
              "await new Promise(r => setTimeout(r, 300));", remote)
        s.run("location.href = arguments[0]; await new Promise(r => setTimeout(r, 300));", remote)
        check("still on the archive page after a script navigation", s.url(),
              "this://app/probe/index.html")
        # A link the user follows goes to the default browser (recorded in automation).
        s.run("const a = document.createElement('a'); a.id = 'web'; a.href = arguments[0];"
              "a.textContent = 'web'; document.body.append(a);", remote)
        s.click(s.find_css("#web"))
        webdriver.wait_until(lambda: "open " + remote in open(os.path.join(work, "automation.log")).read(),
                             what="the link to reach the default browser")
        check("still on the archive page after a link", s.url(), "this://app/probe/index.html")
        check("requests that reached the web server", server.requests, 0)
    finally:
        server.shutdown()


def main():
    if len(sys.argv) < 2:
        print(__doc__ or "usage: engine_e2e.py ENGINE_PROBE [SCREENSHOT]", file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="engine-e2e-")
    record = os.path.join(work, "record")
    env = {"ENGINE_PROBE_RECORD": record,
           "MENDORA_AUTOMATION_DIALOG_ANSWERS": os.path.join(work, "answers"),
           "MENDORA_AUTOMATION_LOG": os.path.join(work, "automation.log"),
           "XDG_DATA_HOME": os.path.join(work, "data")}
    try:
        s = webdriver.Session(binary, env)
    except FileNotFoundError as missing:
        print(f"skipped: {missing} is not installed", file=sys.stderr)
        return webdriver.SKIP
    try:
        check_start_page(s)
        if len(sys.argv) > 2:
            s.xvfb.screenshot(sys.argv[2])
        check_bridge(s)
        check_facilities(s, work)
        check_driven_dialog(s)
        check_no_remote_content(s, work)
        s.close_window()
        webdriver.wait_until(lambda: os.path.exists(record), what="the closing handler")
        with open(record) as f:
            check("closing handler ran before the window went", f.read(), "closing handler ran\n")
    except webdriver.WebDriverError as error:
        failures.append(f"driver: {error}\n{s.driver_log()[-3000:]}")
    finally:
        s.stop()
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    print("engine end-to-end:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
