# webdriver.py -- a small W3C WebDriver client for driving a page-host program under Xvfb
#
# Standard library only. Starts Xvfb on a free display and WebKitWebDriver on a free
# loopback port, opens a session whose browser is the program under test
# (webkitgtk:browserOptions), and offers the few commands the end-to-end tests need.
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77  # CTest's SKIP_RETURN_CODE when a tool is missing


class WebDriverError(Exception):
    pass


class ScriptError(WebDriverError):
    """The script threw or its Promise rejected; .message holds the page's message."""


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout=30.0, step=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise WebDriverError(f"timed out waiting for {what}")


class Xvfb:
    """A private X server; .display is ':N'."""

    def __init__(self, size="1280x800x24"):
        if not shutil.which("Xvfb"):
            raise FileNotFoundError("Xvfb")
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.proc.kill()
            raise WebDriverError("Xvfb did not start")
        self.display = ":" + number

    def screenshot(self, path):
        """Saves the whole screen as PNG (needs ImageMagick's import); False if it cannot."""
        if not shutil.which("import"):
            return False
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(["import", "-window", "root", path], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Session:
    """One WebDriver session driving `binary` with the given environment additions."""

    def __init__(self, binary, env_extra=None, display_size="1280x800x24", args=None):
        if not shutil.which("WebKitWebDriver"):
            raise FileNotFoundError("WebKitWebDriver")
        self.xvfb = Xvfb(display_size)
        self.port = free_port()
        env = dict(os.environ, DISPLAY=self.xvfb.display, MENDORA_AUTOMATION="1")
        env.update(env_extra or {})
        self.log = tempfile.TemporaryFile()
        self.driver = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"], env=env,
            stdout=self.log, stderr=subprocess.STDOUT)
        self.base = f"http://127.0.0.1:{self.port}"
        self.id = None
        try:
            wait_until(self._driver_up, what="WebKitWebDriver")
            caps = {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": binary, "args": list(args or [])}}}}
            self.id = self._request("POST", "/session", caps)["sessionId"]
        except Exception:
            self.stop()
            raise

    def _driver_up(self):
        try:
            self._request("GET", "/status")
            return True
        except (OSError, WebDriverError):
            return False

    def _request(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            value = json.loads(error.read() or b"{}").get("value", {})
            kind = ScriptError if value.get("error") == "javascript error" else WebDriverError
            raise kind(value.get("message", str(error))) from None

    def command(self, method, path, body=None):
        return self._request(method, f"/session/{self.id}{path}", body)

    def run(self, body, *args):
        """Runs an async function body with `args` in the page and returns its result.
        A throw or a rejected Promise raises ScriptError."""
        script = ("const done = arguments[arguments.length - 1];"
                  f"(async (...args) => {{ {body} }})(...Array.from(arguments).slice(0, -1))"
                  ".then((v) => done({ok: v === undefined ? '<undefined>' : v}),"
                  " (e) => done({error: String(e && e.message || e)}));")
        reply = self.command("POST", "/execute/async", {"script": script, "args": list(args)})
        if "error" in reply:
            raise ScriptError(reply["error"])
        return reply["ok"]

    def url(self):
        return self.command("GET", "/url")

    def find_css(self, selector):
        found = self.command("POST", "/element", {"using": "css selector", "value": selector})
        return next(iter(found.values()))

    def click(self, element):
        self.command("POST", f"/element/{element}/click", {})

    def handles(self):
        """The session's windows: the main window and every dialog or popup open over it."""
        return self.command("GET", "/window/handles")

    def current(self):
        return self.command("GET", "/window")

    def switch_to(self, handle):
        """Commands after this go to the window `handle`."""
        self.command("POST", "/window", {"handle": handle})

    def wait_for_new_window(self, known, timeout=30.0):
        """Waits until a window that is not in `known` exists and returns its handle."""
        def new_handle():
            fresh = [h for h in self.handles() if h not in known]
            return fresh[0] if fresh else None
        return wait_until(new_handle, timeout=timeout, what="a new window")

    def close_window(self):
        return self.command("DELETE", "/window")

    def driver_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def stop(self):
        if self.id:
            try:
                self._request("DELETE", f"/session/{self.id}", timeout=20)
            except (OSError, WebDriverError):
                pass
            self.id = None
        if self.driver.poll() is None:
            self.driver.terminate()
            try:
                self.driver.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
        self.xvfb.stop()
