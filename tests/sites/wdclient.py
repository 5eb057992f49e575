"""A very small W3C WebDriver client (JSON over HTTP) for the site self-check."""

import json
import urllib.error
import urllib.request

ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"

CONTROL = "\ue009"
DELETE = "\ue017"
ENTER = "\ue007"
ESCAPE = "\ue00c"


class WebDriverError(Exception):
    def __init__(self, error, message):
        super().__init__("%s: %s" % (error, message))
        self.error = error


class Session:
    def __init__(self, base_url, capabilities):
        self.base = base_url.rstrip("/")
        value = self._call("POST", "/session", {"capabilities": capabilities})
        self.id = value["sessionId"]

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode("utf-8")
        req = urllib.request.Request(self.base + path, data=data, method=method)
        req.add_header("Content-Type", "application/json; charset=utf-8")
        try:
            with urllib.request.urlopen(req, timeout=120) as resp:
                payload = json.loads(resp.read().decode("utf-8"))
        except urllib.error.HTTPError as e:
            payload = json.loads(e.read().decode("utf-8"))
            value = payload.get("value", {})
            raise WebDriverError(value.get("error", "unknown"), value.get("message", ""))
        return payload.get("value")

    def cmd(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self.id, path), body)

    # navigation and scripts
    def get(self, url):
        self.cmd("POST", "/url", {"url": url})

    def url(self):
        return self.cmd("GET", "/url")

    def script(self, text, *args):
        return self.cmd("POST", "/execute/sync", {"script": text, "args": list(args)})

    # lookups
    def find(self, css, using="css selector"):
        return Element(self, self.cmd("POST", "/element", {"using": using, "value": css}))

    def find_all(self, css, using="css selector"):
        found = self.cmd("POST", "/elements", {"using": using, "value": css})
        return [Element(self, v) for v in found]

    def exists(self, css):
        return len(self.find_all(css)) > 0

    # input
    def actions(self, actions):
        self.cmd("POST", "/actions", {"actions": actions})
        self.cmd("DELETE", "/actions")

    def press(self, key):
        self.actions([{"type": "key", "id": "kb", "actions": [
            {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}])

    def hover(self, element):
        self.actions([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                       "actions": [{"type": "pointerMove", "duration": 0,
                                    "origin": element.ref(), "x": 0, "y": 0}]}])

    def quit(self):
        try:
            self._call("DELETE", "/session/%s" % self.id)
        except Exception:
            pass


class Element:
    def __init__(self, session, ref):
        self.s = session
        self.id = ref[ELEMENT_KEY]

    def ref(self):
        return {ELEMENT_KEY: self.id}

    def _cmd(self, method, path, body=None):
        return self.s.cmd(method, "/element/%s%s" % (self.id, path), body)

    def click(self):
        self._cmd("POST", "/click", {})

    def keys(self, text):
        self._cmd("POST", "/value", {"text": text})

    def text(self):
        return self._cmd("GET", "/text")

    def attr(self, name):
        return self._cmd("GET", "/attribute/%s" % name)

    def find(self, css):
        return Element(self.s, self._cmd("POST", "/element", {"using": "css selector", "value": css}))

    def find_all(self, css):
        found = self._cmd("POST", "/elements", {"using": "css selector", "value": css})
        return [Element(self.s, v) for v in found]
