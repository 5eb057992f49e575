#!/usr/bin/python3
"""Self-check of the fake sites: serves each site with the page server
of the browser tests (tests/support/servers/page_server.py), drives
Chromium through chromedriver with the same steps and default selectors the
engine uses, and checks the events every page posts. Not part of ctest.

Usage: /usr/bin/python3 tests/sites/selfcheck.py [whatsapp max telegram avito]
Needs chromium, chromedriver and Xvfb (started here when DISPLAY is unset).
As root, chromedriver runs as the user 65534 (setpriv), as the tests do.
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

from wdclient import CONTROL, DELETE, ENTER, ESCAPE, Session, WebDriverError  # noqa: E402

SITES = ["whatsapp", "max", "telegram", "avito"]

# The engine's built-in default selectors.
SEL = {
    "logged_in": ['div[data-testid="chat-list-search"]', "#pane-side", '[data-testid="sidebar"]'],
    "send_icon": ['span[data-icon="send"]', 'button span[data-icon="send"]'],
    "send_aria_en": 'footer button[aria-label*="Send"]',
    "send_aria_ru": 'footer button[aria-label*="Отправ"]',
    "max_logged_in": ['nav.navigation[aria-label*="Папки"]', "div.app.app--mainActive"],
    "max_qr_form": ["form.auth--qr-code"],
    "max_search_input": ['nav input.field[type="text"]', 'input.field[type="text"]', 'input[placeholder*="оиск"]'],
    "max_editor": ['div[contenteditable][data-lexical-editor="true"]'],
    "attach_clip": ['div[title="Прикрепить"]', 'span[data-icon="plus"]', 'span[data-icon="clip"]', 'div[aria-label*="Прикрепить"]'],
    "attach_image_input": ['input[type="file"][accept*="image"]', 'input[type="file"][accept*="video"]', 'input[type="file"]'],
    "caption_box": ['div[contenteditable="true"][data-tab="10"]', 'div[contenteditable="true"][aria-label*="одпис"]', 'div[contenteditable="true"][role="textbox"]'],
    "attach_send": ['span[data-icon="send"]', 'div[aria-label="Отправить"]', 'button[aria-label*="Отправ"]'],
    "tg_logged_in": ["#column-left .chatlist", ".chatlist-container", "#folders-container"],
    "tg_editor": ['div.input-message-input[contenteditable="true"]', '.input-message-container div[contenteditable="true"]'],
    "tg_send": ["button.btn-send", ".btn-send-container button"],
    "wa_incoming": ["div.message-in", '[data-testid="msg-container"].message-in'],
    "tg_incoming": [".bubbles .bubble.is-in", ".message.is-in", ".bubble:not(.is-out)"],
    "max_incoming": ['[class*="message"][class*="in"]', "div.message--in"],
    "avito_logged_in": ['[data-marker="header/user-menu"]', '[data-marker="header/account-button"]', 'a[href*="/profile"]'],
    "avito_listing_card": ['[data-marker="item"]', 'div[itemtype*="Product"]'],
    "avito_seller_key": ['a[href*="/user/"]', 'a[href*="/brands/"]'],
    "avito_write_button": ['[data-marker="item-message-button"]', 'button[data-marker*="message"]', '[data-marker*="messeng"]'],
    "avito_message_box": ['[data-marker="messenger-input"]', 'textarea[data-marker*="input"]', 'div[contenteditable="true"][data-marker*="input"]', "textarea"],
    "avito_send": ['[data-marker="messenger/send-button"]', 'button[data-marker*="send"]', 'button[type="submit"]'],
    "avito_captcha": [".firewall-container", '[class*="captcha"]', "#geetest"],
}

WA_COMPOSE = ['div[contenteditable="true"][data-tab="10"]', 'div[contenteditable="true"][role="textbox"]', "footer"]
TG_NOTICES = ".toast, .popup-description, .error-message"

# Short waits: this checks the pages, not the engine's pace.
OK_PASSES, OK_WAIT = 4, 0.2
COMPOSE_PASSES, COMPOSE_WAIT = 12, 0.25
TG_PASSES, TG_WAIT = 10, 0.3


class Fail(Exception):
    pass


# ---- infrastructure -----------------------------------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http(method, url, body=None):
    data = None if body is None else json.dumps(body).encode("utf-8")
    req = urllib.request.Request(url, data=data, method=method)
    req.add_header("Content-Type", "application/json")
    with urllib.request.urlopen(req, timeout=10) as resp:
        return json.loads(resp.read().decode("utf-8"))


class SiteServer:
    def __init__(self, name, workdir):
        self.name = name
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", "-u", os.path.join(HERE, "..", "support", "servers", "page_server.py"), os.path.join(HERE, name)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline()
        if not line.strip():
            raise RuntimeError("server of %s did not start" % name)
        self.port = int(line.strip())
        self.base = "http://127.0.0.1:%d" % self.port

    def events(self, kind=None):
        got = http("GET", self.base + "/__events")
        return [e for e in got if kind is None or e.get("kind") == kind]

    def clear(self):
        http("DELETE", self.base + "/__events")

    def config(self, values):
        http("DELETE", self.base + "/__config")
        if values:
            http("POST", self.base + "/__config", values)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)


class Browser:
    """Xvfb (when needed) + chromedriver (as 65534 when root) + one session per profile."""

    def __init__(self, workdir):
        self.procs = []
        self.workdir = workdir
        env = dict(os.environ)
        if not env.get("DISPLAY"):
            r, w = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            num = b""
            while not num.endswith(b"\n"):
                chunk = os.read(r, 16)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                num += chunk
            os.close(r)
            self.procs.append(xvfb)
            env["DISPLAY"] = ":" + num.decode().strip()
        home = os.path.join(workdir, "home")
        os.makedirs(home, exist_ok=True)
        self.port = free_port()
        cmd = ["chromedriver", "--port=%d" % self.port]
        if os.geteuid() == 0:
            os.chown(home, 65534, 65534)
            cmd = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + cmd
        env["HOME"] = home
        self.procs.append(subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.time() + 15
        while True:
            try:
                http("GET", "http://127.0.0.1:%d/status" % self.port)
                break
            except Exception:
                if time.time() > deadline:
                    raise RuntimeError("chromedriver did not start")
                time.sleep(0.1)

    def session(self, name):
        profile = os.path.join(self.workdir, "profile-" + name)
        os.makedirs(profile, exist_ok=True)
        if os.geteuid() == 0:
            os.chown(profile, 65534, 65534)
        return Session("http://127.0.0.1:%d" % self.port, {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"args": ["--user-data-dir=" + profile, "--no-first-run",
                                            "--window-size=1200,900"]}}})

    def stop(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


# ---- the engine's page operations (default selectors, same order) -------------

def find_one_any(s, sels):
    for sel in sels:
        try:
            return s.find(sel)
        except WebDriverError:
            pass
    return None


def find_all_any(s, sels):
    for sel in sels:
        try:
            found = s.find_all(sel)
        except WebDriverError:
            found = []
        if found:
            return found
    return []


def find_within_any(el, sels):
    for sel in sels:
        try:
            return el.find(sel)
        except WebDriverError:
            pass
    return None


def any_exists(s, sels):
    return find_one_any(s, sels) is not None


def count_incoming(s, sels):
    return len(find_all_any(s, sels))


def insert_text_js(s, el, text):
    try:
        el.click()
    except WebDriverError as e:
        raise Fail("фокус поля: %s" % e)
    for keys in (CONTROL + "a", DELETE):
        try:
            el.keys(keys)
        except WebDriverError:
            pass
    try:
        s.script("document.execCommand('insertText', false, arguments[0]);", text)
    except WebDriverError as e:
        raise Fail("вставка текста (execCommand): %s" % e)


def click_first(s, sels):
    for sel in sels:
        try:
            s.find(sel).click()
            return sel
        except WebDriverError:
            pass
    return None


def click_send_button(s):
    hit = click_first(s, SEL["send_icon"] + [SEL["send_aria_en"], SEL["send_aria_ru"]])
    if hit:
        return hit
    try:
        footer = s.find("footer")
    except WebDriverError as e:
        raise Fail("footer: %s" % e)
    buttons = footer.find_all("button")
    for b in buttons:
        try:
            b.find('span[data-icon="send"]')
        except WebDriverError:
            continue
        b.click()
        return "footer icon"
    if len(buttons) >= 5:
        s.script("\n            var evt = document.createEvent('MouseEvents');\n"
                 "            evt.initMouseEvent('click', true, true, window, 0, 0, 0, 0, 0, false, false, false, false, 0, null);\n"
                 "            arguments[0].dispatchEvent(evt);\n        ", buttons[4].ref())
        return "fifth"
    raise Fail("Кнопка «Отправить» не найдена — обновите selectors.json")


def detect_ok(s, passes=OK_PASSES):
    for _ in range(passes):
        for sel in ('div[role="button"]', "button"):
            try:
                found = s.find_all(sel)
            except WebDriverError:
                continue
            for el in found:
                try:
                    text = el.text().strip()
                except WebDriverError:
                    continue
                if len(text) == 2 and text.lower() == "ok":
                    try:
                        el.click()
                    except WebDriverError:
                        pass
                    return True
        time.sleep(OK_WAIT)
    return False


def click_max_send(s):
    try:
        s.find("//button[.//use[@href='#icon_send']]", using="xpath").click()
        return "xpath"
    except WebDriverError:
        pass
    hit = click_first(s, ['button[aria-label*="Отправить"]', 'button[aria-label*="отправить"]'])
    if hit:
        return hit
    raise Fail("Max: кнопка отправки не найдена (ожидался use#icon_send или aria-label «Отправить»)")


def pct(text):
    return urllib.parse.quote(text, safe="-._~")


def wait_login(s, sels, tries=100):
    for i in range(tries):
        if any_exists(s, sels):
            return i
        time.sleep(0.1)
    raise Fail("no login marker")


# ---- messenger dialogues -----------------------------------------------------

def wa_send(s, base, phone, text, image=None):
    url = base + "/send?phone=" + phone + ("" if image else "&text=" + pct(text))
    s.get(url)
    time.sleep(0.2)
    if detect_ok(s):
        return ("Invalid", "Нет в WhatsApp / неверный номер")
    for _ in range(COMPOSE_PASSES):
        if find_one_any(s, WA_COMPOSE) is not None:
            break
        time.sleep(COMPOSE_WAIT)
    else:
        return ("Temporary", "Таймаут интерфейса чата")
    if image:
        try:
            wa_attach(s, image, text)
        except Fail as e:
            return ("Temporary", "Вложение: %s" % e)
        return ("Sent", "image")
    try:
        return ("Sent", click_send_button(s))
    except Fail as e:
        return ("Temporary", "Ошибка отправки: %s" % e)


def wa_attach(s, path, caption):
    clip = find_one_any(s, SEL["attach_clip"])
    if clip is not None:
        try:
            clip.click()
        except WebDriverError:
            pass
    time.sleep(0.2)
    inp = find_one_any(s, SEL["attach_image_input"])
    if inp is None:
        raise Fail("не найден input для картинки")
    try:
        inp.keys(path)
    except WebDriverError as e:
        raise Fail("передача файла: %s" % e)
    time.sleep(0.5)
    if caption.strip():
        box = find_one_any(s, SEL["caption_box"])
        if box is not None:
            try:
                insert_text_js(s, box, caption)
            except Fail:
                pass
    if click_first(s, SEL["attach_send"]) is None:
        raise Fail("кнопка отправки вложения не найдена")
    time.sleep(0.3)


def wa_followup(s, text):
    box = find_one_any(s, WA_COMPOSE[:1]) or find_one_any(s, WA_COMPOSE[1:2])
    if box is None:
        raise Fail("WhatsApp: поле ввода для ответа не найдено")
    insert_text_js(s, box, text)
    time.sleep(0.1)
    click_send_button(s)


def max_send(s, base, query, text):
    s.get(base + "/")
    time.sleep(0.2)
    box = find_one_any(s, SEL["max_search_input"])
    if box is None:
        return ("Temporary", "Чат/поиск: Max: не найдено поле поиска контактов")
    box.click()
    for keys in (CONTROL + "a", DELETE):
        box.keys(keys)
    box.keys(query)
    time.sleep(0.2)
    box.keys(ENTER)
    time.sleep(0.2)
    if detect_ok(s):
        return ("Invalid", "Нет в Max / ошибка номера")
    for _ in range(COMPOSE_PASSES):
        if any_exists(s, SEL["max_editor"]):
            break
        time.sleep(COMPOSE_WAIT)
    else:
        return ("Temporary", "Таймаут интерфейса чата Max")
    try:
        max_type(s, text)
    except Fail as e:
        return ("Temporary", "Ввод текста: %s" % e)
    try:
        return ("Sent", click_max_send(s))
    except Fail as e:
        return ("Temporary", "Ошибка отправки: %s" % e)


def max_type(s, text):
    editor = find_one_any(s, SEL["max_editor"])
    if editor is None:
        raise Fail("Max: редактор сообщения не найден")
    insert_text_js(s, editor, text)


def tg_send(s, base, recipient, text, wait_stale=None):
    r = recipient.strip()
    if r.startswith("@") or any(c.isascii() and c.isalpha() for c in r):
        link = "tg://resolve?domain=" + r.lstrip("@")
    else:
        link = "tg://resolve?phone=7" + "".join(c for c in r if c.isdigit())[-10:]
    s.get(base + "/k/#?tgaddr=" + pct(link))
    if wait_stale is not None:
        # the mend: wait until the previous chat's editor is gone
        deadline = time.time() + 8
        while time.time() < deadline:
            try:
                wait_stale.attr("class")
            except WebDriverError:
                break
            time.sleep(0.1)
        else:
            return ("Temporary", "previous editor still there"), None
    time.sleep(0.2)
    editor = None
    for _ in range(TG_PASSES):
        editor = find_one_any(s, SEL["tg_editor"])
        if editor is not None:
            break
        for el in s.find_all(TG_NOTICES):
            try:
                t = el.text().lower()
            except WebDriverError:
                continue
            if any(p in t for p in ("не найден", "not found", "no telegram", "does not exist")):
                return ("Invalid", "Нет в Telegram / номер скрыт"), None
        time.sleep(TG_WAIT)
    else:
        return ("Temporary", "Таймаут интерфейса чата Telegram"), None
    try:
        insert_text_js(s, editor, text)
    except Fail as e:
        return ("Temporary", "Ввод текста: %s" % e), editor
    time.sleep(0.1)
    if click_first(s, SEL["tg_send"]):
        return ("Sent", "button"), editor
    editor.keys(ENTER)
    return ("Sent", "enter"), editor


def tg_followup(s, text):
    editor = find_one_any(s, SEL["tg_editor"])
    if editor is None:
        raise Fail("Telegram: поле ввода не найдено")
    insert_text_js(s, editor, text)
    time.sleep(0.1)
    if not click_first(s, SEL["tg_send"]):
        editor.keys(ENTER)


def wait_incoming(s, sels, base_count, checks=12, step=0.25):
    for _ in range(checks):
        time.sleep(step)
        if count_incoming(s, sels) > base_count:
            return True
    return False


# ---- checks -----------------------------------------------------------------

class Report:
    def __init__(self):
        self.failures = []
        self.count = 0

    def check(self, name, cond, detail=""):
        self.count += 1
        mark = "ok  " if cond else "FAIL"
        print("%s %s%s" % (mark, name, "" if cond else "  -- %s" % detail), flush=True)
        if not cond:
            self.failures.append(name)


def last_sent(srv):
    got = srv.events("sent")
    return got[-1] if got else None


def check_whatsapp(br, srv, rep, workdir):
    srv.config({"login_delay_ms": 1200, "reply_delay_ms": 600, "ok_delay_ms": 500})
    s = br.session("whatsapp")
    try:
        s.get(srv.base + "/")
        rep.check("wa: no login marker at first", not any_exists(s, SEL["logged_in"]))
        waited = wait_login(s, SEL["logged_in"])
        rep.check("wa: login marker after the delay", waited > 0, waited)
        s.get(srv.base + "/")
        rep.check("wa: login kept", any_exists(s, SEL["logged_in"]))
        rep.check("wa: chat list has no bubbles or buttons",
                  not s.exists("div.message-in") and not s.exists("button") and not s.exists('div[role="button"]'))

        text = "Привет, мир"
        cases = [
            ("chat", "79000000001", ("Sent", 'span[data-icon="send"]'), text),
            ("unknown number is a chat", "79123456789", ("Sent", 'span[data-icon="send"]'), text),
            ("invalid", "79000000004", ("Invalid", "Нет в WhatsApp / неверный номер"), None),
            ("decoy popup", "79000000006", ("Temporary", "Таймаут интерфейса чата"), None),
            ("never", "79000000007", ("Temporary", "Таймаут интерфейса чата"), None),
            ("hidden icon", "79000000010", ("Sent", SEL["send_aria_en"]), text),
            ("aria en", "79000000011", ("Sent", SEL["send_aria_en"]), text),
            ("aria ru", "79000000012", ("Sent", SEL["send_aria_ru"]), text),
            ("fifth button", "79000000013", ("Sent", "fifth"), text),
            ("four buttons", "79000000014", ("Temporary", "Ошибка отправки: Кнопка «Отправить» не найдена — обновите selectors.json"), None),
            ("no footer", "79000000015", ("Temporary", "Ошибка отправки: footer:"), None),
            ("compose textbox", "79000000016", ("Sent", 'span[data-icon="send"]'), text),
            ("footer only", "79000000017", ("Sent", 'span[data-icon="send"]'), text),
        ]
        for name, phone, want, sent_text in cases:
            srv.clear()
            got = wa_send(s, srv.base, phone, text)
            ok = got[0] == want[0] and got[1].startswith(want[1])
            rep.check("wa %s: outcome" % name, ok, got)
            sent = srv.events("sent")
            if sent_text is None:
                rep.check("wa %s: nothing sent" % name, not sent, sent)
            else:
                rep.check("wa %s: text received" % name,
                          len(sent) == 1 and sent[0]["text"] == sent_text and sent[0]["phone"] == phone, sent)
        srv.clear()
        wa_send(s, srv.base, "79000000004", text)
        rep.check("wa invalid: OK clicked", len(srv.events("ok_click")) == 1)
        opened = srv.events("open")
        rep.check("wa: open event carries decoded text and phone",
                  opened and opened[0]["text"] == text and opened[0]["phone"] == "79000000004", opened)

        srv.clear()
        s.get(srv.base + "/send?phone=%2B79000000001&text=a%2Bb%20c")
        opened = srv.events("open")
        rep.check("wa: '+' kept, %20 is a blank", opened[0]["text"] == "a+b c" and opened[0]["phone"] == "+79000000001", opened)

        # late OK popup: found by polling
        srv.clear()
        s.get(srv.base + "/send?phone=79000000005&text=x")
        rep.check("wa late popup: absent at load", not any(e.text().strip() == "OK" for e in s.find_all('div[role="button"]')))
        rep.check("wa late popup: found by polling", detect_ok(s, passes=8))

        # second attempt
        srv.clear()
        first = wa_send(s, srv.base, "79000000008", text)
        second = wa_send(s, srv.base, "79000000008", text)
        rep.check("wa second: temporary then sent", first[0] == "Temporary" and second[0] == "Sent", (first, second))
        rep.check("wa second: one message", len(srv.events("sent")) == 1)

        # check-only: chat opens, nothing sent
        srv.clear()
        s.get(srv.base + "/send?phone=79000000001&text=" + pct(text))
        rep.check("wa check-only: compose prefilled",
                  s.find(WA_COMPOSE[0]).text() == text and not srv.events("sent"))

        # wait for reply + follow-up
        for name, phone, base_want in (("reply", "79000000002", 0), ("history", "79000000003", 2),
                                       ("compose textbox", "79000000016", 0)):
            srv.clear()
            got = wa_send(s, srv.base, phone, text)
            base_count = count_incoming(s, SEL["wa_incoming"])
            rep.check("wa %s: base count" % name, got[0] == "Sent" and base_count == base_want, (got, base_count))
            rep.check("wa %s: reply arrives" % name, wait_incoming(s, SEL["wa_incoming"], base_count))
            wa_followup(s, "Отлично, высылаю")
            sent = srv.events("sent")
            rep.check("wa %s: follow-up received" % name,
                      [e["text"] for e in sent] == [text, "Отлично, высылаю"], sent)
        srv.clear()
        wa_send(s, srv.base, "79000000001", text)
        rep.check("wa chat: no reply", not wait_incoming(s, SEL["wa_incoming"], 0, checks=4))
        srv.clear()
        wa_send(s, srv.base, "79000000009", text)
        rep.check("wa blocked: reply arrives", wait_incoming(s, SEL["wa_incoming"], 0))
        try:
            wa_followup(s, "x")
            rep.check("wa blocked: follow-up fails", False, "sent")
        except Fail as e:
            rep.check("wa blocked: follow-up fails", "поле ввода для ответа не найдено" in str(e), e)

        # image path
        image = os.path.join(workdir, "photo.png")
        with open(image, "wb") as f:
            f.write(bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cfc0f01f0005000201a5f1ad6b0000000049454e44ae426082"))
        os.chmod(image, 0o644)
        size = os.path.getsize(image)
        cases = [
            ("image", "79000000001", ("Sent", "image"), "Подпись"),
            ("image, blank caption", "79000000001", ("Sent", "image"), ""),
            ("image no input", "79000000020", ("Temporary", "Вложение: не найден input для картинки"), None),
            ("image no caption box", "79000000021", ("Sent", "image"), ""),
            ("image send div", "79000000022", ("Sent", "image"), "Подпись"),
            ("image send button", "79000000023", ("Sent", "image"), "Подпись"),
            ("image no send", "79000000024", ("Temporary", "Вложение: кнопка отправки вложения не найдена"), None),
            ("image clip icon", "79000000025", ("Sent", "image"), "Подпись"),
        ]
        for name, phone, want, caption in cases:
            srv.clear()
            typed = "   " if name == "image, blank caption" else "Подпись"
            got = wa_send(s, srv.base, phone, typed, image=image)
            rep.check("wa %s: outcome" % name, got == want, got)
            sent = srv.events("sent")
            if caption is None:
                rep.check("wa %s: nothing sent" % name, not sent, sent)
            else:
                rep.check("wa %s: image received" % name,
                          len(sent) == 1 and sent[0]["image"]["name"] == "photo.png" and sent[0]["image"]["size"] == size
                          and sent[0]["caption"] == caption and sent[0]["input"] == "image", sent)
        opened = srv.events("open")
        rep.check("wa image: address without text", opened and opened[-1]["text"] is None, opened)
    finally:
        s.quit()


def check_max(br, srv, rep):
    srv.config({"login_delay_ms": 1200, "reply_delay_ms": 600, "ok_delay_ms": 500})
    s = br.session("max")
    try:
        s.get(srv.base + "/")
        rep.check("max: QR form first", any_exists(s, SEL["max_qr_form"]) and not any_exists(s, SEL["max_logged_in"]))
        waited = wait_login(s, SEL["max_logged_in"])
        rep.check("max: login marker after the delay", waited > 0, waited)
        s.get(srv.base + "/")
        rep.check("max: login kept", any_exists(s, SEL["max_logged_in"]) and not any_exists(s, SEL["max_qr_form"]))

        text = "Здравствуйте!"
        cases = [
            ("chat", "+79000000001", ("Sent", "xpath")),
            ("unknown number", "+79161234567", ("Sent", "xpath")),
            ("invalid", "+79000000004", ("Invalid", "Нет в Max / ошибка номера")),
            ("decoy", "+79000000006", ("Temporary", "Таймаут интерфейса чата Max")),
            ("nobody", "+79000000007", ("Temporary", "Таймаут интерфейса чата Max")),
            ("aria", "+79000000010", ("Sent", 'button[aria-label*="Отправить"]')),
            ("aria lower", "+79000000011", ("Sent", 'button[aria-label*="отправить"]')),
            ("no send button", "+79000000012", ("Temporary", "Ошибка отправки: Max: кнопка отправки не найдена")),
            ("svg icon", "+79000000013", ("Sent", 'button[aria-label*="Отправить"]')),
            ("hidden icon", "+79000000014", ("Sent", 'button[aria-label*="Отправить"]')),
        ]
        for name, query, want in cases:
            srv.clear()
            got = max_send(s, srv.base, query, text)
            rep.check("max %s: outcome" % name, got[0] == want[0] and got[1].startswith(want[1]), got)
            sent = srv.events("sent")
            if want[0] == "Sent":
                rep.check("max %s: text received" % name,
                          len(sent) == 1 and sent[0]["text"] == text and sent[0]["query"] == query, sent)
            else:
                rep.check("max %s: nothing sent" % name, not sent, sent)
        srv.clear()
        max_send(s, srv.base, "+79000000004", text)
        rep.check("max invalid: OK clicked", len(srv.events("ok_click")) == 1)

        srv.clear()
        s.get(srv.base + "/")
        box = find_one_any(s, SEL["max_search_input"])
        box.click()
        box.keys("+79000000005")
        box.keys(ENTER)
        rep.check("max late popup: absent at first", not any(b.text() == "OK" for b in s.find_all("button")))
        rep.check("max late popup: found by polling", detect_ok(s, passes=8))

        srv.clear()
        first = max_send(s, srv.base, "+79000000008", text)
        second = max_send(s, srv.base, "+79000000008", text)
        rep.check("max second: temporary then sent", first[0] == "Temporary" and second[0] == "Sent", (first, second))

        for name, query, base_want in (("reply", "+79000000002", 0), ("history", "+79000000003", 2)):
            srv.clear()
            got = max_send(s, srv.base, query, text)
            base_count = count_incoming(s, SEL["max_incoming"])
            rep.check("max %s: base count" % name, got[0] == "Sent" and base_count == base_want, (got, base_count))
            rep.check("max %s: reply arrives" % name, wait_incoming(s, SEL["max_incoming"], base_count))
            max_type(s, "Спасибо за ответ")
            click_max_send(s)
            rep.check("max %s: follow-up received" % name,
                      [e["text"] for e in srv.events("sent")] == [text, "Спасибо за ответ"], srv.events("sent"))
        srv.clear()
        max_send(s, srv.base, "+79000000001", text)
        rep.check("max chat: no reply", not wait_incoming(s, SEL["max_incoming"], 0, checks=4))
        srv.clear()
        max_send(s, srv.base, "+79000000009", text)
        rep.check("max blocked: reply arrives", wait_incoming(s, SEL["max_incoming"], 0))
        try:
            max_type(s, "x")
            rep.check("max blocked: follow-up fails", False)
        except Fail as e:
            rep.check("max blocked: follow-up fails", str(e) == "Max: редактор сообщения не найден", e)

        srv.config({"no_search": 1})
        got = max_send(s, srv.base, "+79000000001", text)
        rep.check("max no search box", got == ("Temporary", "Чат/поиск: Max: не найдено поле поиска контактов"), got)
    finally:
        s.quit()


def check_telegram(br, srv, rep):
    srv.config({"login_delay_ms": 1200, "reply_delay_ms": 600, "ok_delay_ms": 500,
                "resolve_ms": 100, "switch_ms": 3000})
    s = br.session("telegram")
    try:
        s.get(srv.base + "/k/")
        rep.check("tg: no login marker at first", not any_exists(s, SEL["tg_logged_in"]))
        waited = wait_login(s, SEL["tg_logged_in"])
        rep.check("tg: login marker after the delay", waited > 0, waited)
        s.get(srv.base + "/k/")
        rep.check("tg: login kept", any_exists(s, SEL["tg_logged_in"]))

        text = "Добрый день"
        cases = [
            ("user name", "abc_shop", ("Sent", "button"), "@abc_shop"),
            ("at user name", "@Abc_Shop", ("Sent", "button"), "@abc_shop"),
            ("phone", "+7 (900) 000-00-01", ("Sent", "button"), "+79000000001"),
            ("not found", "ghost_user", ("Invalid", "Нет в Telegram / номер скрыт"), None),
            ("not found caps", "caps_ghost", ("Invalid", "Нет в Telegram / номер скрыт"), None),
            ("not found en", "toast_en_user", ("Invalid", "Нет в Telegram / номер скрыт"), None),
            ("popup notice", "popup_user", ("Invalid", "Нет в Telegram / номер скрыт"), None),
            ("error notice", "errmsg_user", ("Invalid", "Нет в Telegram / номер скрыт"), None),
            ("phone not found", "89000000004", ("Invalid", "Нет в Telegram / номер скрыт"), None),
            ("late not found", "late_ghost", ("Invalid", "Нет в Telegram / номер скрыт"), None),
            ("unrelated toast", "noisy_user", ("Temporary", "Таймаут интерфейса чата Telegram"), None),
            ("silent", "silent_user", ("Temporary", "Таймаут интерфейса чата Telegram"), None),
            ("hidden phone", "9000000007", ("Temporary", "Таймаут интерфейса чата Telegram"), None),
            ("editor and toast", "both_user", ("Sent", "button"), "@both_user"),
            ("alt button", "altbtn_user", ("Sent", "button"), "@altbtn_user"),
            ("enter", "enter_user", ("Sent", "enter"), "@enter_user"),
        ]
        for name, who, want, peer in cases:
            # a real navigation before each case, so no earlier chat is around
            s.get(srv.base + "/k/")
            srv.clear()
            got, _ = tg_send(s, srv.base, who, text)
            rep.check("tg %s: outcome" % name, got[0] == want[0] and got[1].startswith(want[1]), got)
            sent = srv.events("sent")
            if peer is None:
                rep.check("tg %s: nothing sent" % name, not sent, sent)
            else:
                rep.check("tg %s: text received" % name,
                          len(sent) == 1 and sent[0]["text"] == text and sent[0]["peer"] == peer
                          and not sent[0]["wrong_chat"], sent)
        opened = srv.events("open")
        rep.check("tg: resolve link percent-encoded in the hash",
                  opened and "tgaddr=tg%3A%2F%2Fresolve%3Fdomain%3Denter_user" in opened[-1]["hash"], opened)

        s.get(srv.base + "/k/")
        srv.clear()
        first, _ = tg_send(s, srv.base, "shy_user", text)
        s.get(srv.base + "/k/")
        second, _ = tg_send(s, srv.base, "shy_user", text)
        rep.check("tg second: temporary then sent", first[0] == "Temporary" and second[0] == "Sent", (first, second))

        for name, who, base_want in (("reply", "reply_user", 0), ("history", "history_user", 2)):
            s.get(srv.base + "/k/")
            srv.clear()
            got, _ = tg_send(s, srv.base, who, text)
            base_count = count_incoming(s, SEL["tg_incoming"])
            rep.check("tg %s: base count" % name, got[0] == "Sent" and base_count == base_want, (got, base_count))
            rep.check("tg %s: reply arrives" % name, wait_incoming(s, SEL["tg_incoming"], base_count))
            tg_followup(s, "Супер")
            rep.check("tg %s: follow-up received" % name,
                      [e["text"] for e in srv.events("sent")] == [text, "Супер"], srv.events("sent"))
        s.get(srv.base + "/k/")
        srv.clear()
        tg_send(s, srv.base, "chat_user", text)
        rep.check("tg chat: no reply", not wait_incoming(s, SEL["tg_incoming"], 0, checks=4))
        s.get(srv.base + "/k/")
        tg_send(s, srv.base, "fragile_user", text)
        rep.check("tg blocked: reply arrives", wait_incoming(s, SEL["tg_incoming"], 0))
        try:
            tg_followup(s, "x")
            rep.check("tg blocked: follow-up fails", False)
        except Fail as e:
            rep.check("tg blocked: follow-up fails", str(e) == "Telegram: поле ввода не найдено", e)

        # switching chats by the hash alone: the previous chat stays for a while
        s.get(srv.base + "/k/")
        srv.clear()
        got, _ = tg_send(s, srv.base, "first_peer", "для первого")
        got2, _ = tg_send(s, srv.base, "second_peer", "для второго")
        sent = srv.events("sent")
        rep.check("tg hash switch: the hazard is real (old editor used)",
                  got2[0] == "Sent" and len(sent) == 2 and sent[1]["peer"] == "@first_peer" and sent[1]["wrong_chat"], sent)
        rep.check("tg hash switch: one page load", s.script("return performance.getEntriesByType('navigation').length") == 1)
        s.get(srv.base + "/k/")
        srv.clear()
        got, editor = tg_send(s, srv.base, "first_peer", "для первого")
        got2, _ = tg_send(s, srv.base, "second_peer", "для второго", wait_stale=editor)
        sent = srv.events("sent")
        rep.check("tg hash switch: waiting for the old editor to go helps",
                  got2[0] == "Sent" and [e["peer"] for e in sent] == ["@first_peer", "@second_peer"]
                  and not any(e["wrong_chat"] for e in sent), (got2, sent))
        srv.config({"login_delay_ms": 1200, "resolve_ms": 100, "switch_ms": 3000, "keep_chat_on_error": 1})
        s.get(srv.base + "/k/")
        got, editor = tg_send(s, srv.base, "first_peer", "для первого")
        got2, _ = tg_send(s, srv.base, "ghost_user", "x", wait_stale=editor)
        rep.check("tg keep_chat_on_error: the old chat stays after a not-found toast",
                  got2[0] == "Temporary" and any_exists(s, SEL["tg_editor"]), got2)
    finally:
        s.quit()


def avito_run(s, srv, url, contacted=(), dedup=True, msg_limit=0, text="Здравствуйте, диван ещё продаётся?"):
    """The engine's Avito loop, shortened; returns (records, new_keys, lines)."""
    s.get(url)
    wait_login(s, SEL["avito_logged_in"])
    records, new_keys, lines = [], [], []
    written, page = 0, 1

    def norm(k):
        k = k.strip()
        while k.endswith("/"):
            k = k[:-1]
        return k.lower()

    while True:
        if any_exists(s, SEL["avito_captcha"]):
            lines.append("captcha")
            time.sleep(1.0)
        cards = find_all_any(s, SEL["avito_listing_card"])
        if not cards:
            lines.append("page %d: none" % page)
            break
        lines.append("page %d: %d" % (page, len(cards)))
        for card in cards:
            if msg_limit and written >= msg_limit:
                lines.append("limit")
                return records, new_keys, lines
            seller_el = find_within_any(card, SEL["avito_seller_key"])
            seller = seller_el.attr("href") if seller_el is not None else None
            try:
                listing = card.find("a[href]").attr("href") or ""
            except WebDriverError:
                listing = ""
            source = seller if seller else listing
            key = norm(source)
            if dedup and key and (key in contacted or any(norm(k) == key for k in new_keys)):
                records.append((listing, seller or "", "Пропущен — уже писали"))
                continue
            reason = avito_write(s, card, text)
            if reason is None:
                written += 1
                if key:
                    new_keys.append(source)
                records.append((listing, seller or "", "Отправлено"))
            else:
                records.append((listing, seller or "", reason))
        page += 1
        parts = [p for p in url.split("?", 1)[1].split("&") if p and not p.startswith("p=")] if "?" in url else []
        s.get(url.split("?", 1)[0] + "?" + "&".join(parts + ["p=%d" % page]))
        time.sleep(0.1)
    return records, new_keys, lines


def avito_write(s, card, text):
    try:
        s.script('arguments[0].scrollIntoView({block: "center", inline: "center"});', card.ref())
    except WebDriverError:
        pass
    try:
        s.hover(card)
    except WebDriverError as e:
        return "наведение: наведение мыши: %s" % e
    button = None
    for _ in range(8):
        button = find_within_any(card, SEL["avito_write_button"])
        if button is None:
            found = find_all_any(s, SEL["avito_write_button"])
            button = found[0] if found else None
        if button is not None:
            break
        time.sleep(0.15)
    if button is None:
        return "кнопка «Написать» не найдена (наведение/селектор)"
    try:
        button.click()
    except WebDriverError:
        try:
            s.script("arguments[0].click();", button.ref())
        except WebDriverError:
            pass
    box = None
    for _ in range(12):
        found = find_all_any(s, SEL["avito_message_box"])
        if found:
            box = found[0]
            break
        time.sleep(0.2)
    if box is None:
        return "поле ввода сообщения не появилось"
    try:
        insert_text_js(s, box, text)
    except Fail as e:
        return "ввод текста: %s" % e
    found = find_all_any(s, SEL["avito_send"])
    try:
        if found:
            try:
                found[0].click()
            except WebDriverError:
                box.keys(ENTER)
        else:
            box.keys(ENTER)
    except WebDriverError:
        pass
    time.sleep(0.2)
    try:
        s.press(ESCAPE)
    except WebDriverError:
        pass
    time.sleep(0.1)
    return None


def check_avito(br, srv, rep):
    srv.config({})
    s = br.session("avito")
    try:
        base = srv.base + "/catalog?q=divan&login_delay_ms=1200"
        s.get(base)
        rep.check("avito: no login marker at first", not any_exists(s, SEL["avito_logged_in"]))
        rep.check("avito: cards shown before login", len(find_all_any(s, SEL["avito_listing_card"])) == 4)
        srv.clear()
        text = "Здравствуйте, диван ещё продаётся?"
        records, new_keys, lines = avito_run(s, srv, base, contacted={"/user/known_seller"})
        rep.check("avito default: pages", lines == ["page 1: 4", "page 2: 4", "page 3: 5", "page 4: none"], lines)
        want = [
            ("/moskva/divany/item_1_1", "/user/alice", "Отправлено"),
            ("/moskva/divany/item_1_2", "/brands/Mebel_Plus/", "Отправлено"),
            ("/moskva/divany/item_1_3", "", "Отправлено"),
            ("", "", "Отправлено"),
            ("/moskva/divany/item_2_1", "/user/alice", "Пропущен — уже писали"),
            ("/moskva/divany/item_2_2", "/user/known_seller", "Пропущен — уже писали"),
            ("/moskva/divany/item_2_3", "/user/seller_2_3", "кнопка «Написать» не найдена (наведение/селектор)"),
            ("/moskva/divany/item_2_4", "/user/seller_2_4", "поле ввода сообщения не появилось"),
            ("/moskva/divany/item_3_1", "/user/bob", "Отправлено"),
            ("/moskva/divany/item_3_2", "/user/carol", "Отправлено"),
            ("/moskva/divany/item_3_3", "/user/dave", "Отправлено"),
            ("/moskva/divany/item_3_4", "/user/erin", "Отправлено"),
            ("/moskva/divany/item_3_5", "/user/frank", "Отправлено"),
        ]
        rep.check("avito default: records", records == want, records)
        rep.check("avito default: new keys are raw hrefs",
                  new_keys == ["/user/alice", "/brands/Mebel_Plus/", "/moskva/divany/item_1_3",
                               "/user/bob", "/user/carol", "/user/dave", "/user/erin", "/user/frank"], new_keys)
        sent = srv.events("sent")
        rep.check("avito default: what each card's dialog sent",
                  [(e["item"], e["seller"], e["via"]) for e in sent] == [
                      ("item_1_1", "/user/alice", "button"), ("item_1_2", "/brands/Mebel_Plus/", "button"),
                      ("item_1_3", None, "button"), ("item_1_4", None, "button"),
                      ("item_3_1", "/user/bob", "button"), ("item_3_2", "/user/carol", "button"),
                      ("item_3_3", "/user/dave", "button"), ("item_3_4", "/user/erin", "button"),
                      ("item_3_5", "/user/frank", "enter")] and all(e["text"] == text for e in sent), sent)
        closes = [e for e in srv.events("dialog_close") if e["reason"] == "escape"]
        rep.check("avito default: Escape closes every written dialog", len(closes) == 9, len(closes))
        pages = [e["p"] for e in srv.events("page")]
        rep.check("avito default: pages visited", pages == [1, 2, 3, 4], pages)

        srv.clear()
        records, new_keys, lines = avito_run(s, srv, srv.base + "/catalog?pages=5&per_page=1", msg_limit=3)
        rep.check("avito many pages: limit reached on page 4",
                  len(records) == 3 and lines[-1] == "limit" and lines[-2] == "page 4: 1", (records, lines))

        srv.clear()
        records, _, lines = avito_run(s, srv, srv.base + "/catalog?layout=ok:a1;ok:a2&firewall=2&firewall_clear_ms=300")
        rep.check("avito firewall cleared: cards after the wait",
                  lines == ["page 1: 1", "captcha", "page 2: 1", "page 3: none"] and len(srv.events("sent")) == 2, lines)
        srv.clear()
        records, _, lines = avito_run(s, srv, srv.base + "/catalog?layout=ok:a1;ok:a2&firewall=2")
        rep.check("avito firewall kept: run ends", lines == ["page 1: 1", "captcha", "page 2: none"], lines)

        srv.clear()
        records, _, _ = avito_run(s, srv, srv.base + "/catalog?layout=slowbtn:s1,slowbox:s2&btn_delay_ms=300&box_delay_ms=600")
        rep.check("avito slow button and slow box", [r[2] for r in records] == ["Отправлено", "Отправлено"], records)
        srv.clear()
        records, _, _ = avito_run(s, srv, srv.base + "/catalog?layout=ok:p1,ok:p2&card_markup=itemtype")
        rep.check("avito itemtype cards", [r[1] for r in records] == ["/user/p1", "/user/p2"], records)
        s.get(srv.base + "/catalog?layout=covered:c1,nobtn:c2")
        card = find_all_any(s, SEL["avito_listing_card"])[0]
        rep.check("avito: no write button before the hover", find_within_any(card, SEL["avito_write_button"]) is None)
        s.hover(card)
        button = find_within_any(card, SEL["avito_write_button"])
        rep.check("avito: write button shown on hover", button is not None)
        try:
            button.click()
            rep.check("avito covered: native click intercepted", False, "click went through")
        except WebDriverError as e:
            rep.check("avito covered: native click intercepted", "intercepted" in e.error, e)
        s.hover(find_all_any(s, SEL["avito_listing_card"])[1])
        rep.check("avito: button gone when the pointer leaves",
                  find_all_any(s, SEL["avito_write_button"]) == [])

        srv.clear()
        records, new_keys, _ = avito_run(s, srv, srv.base + "/catalog?layout=ok:same;ok:same", dedup=False)
        rep.check("avito no dedup: both written", new_keys == ["/user/same", "/user/same"], new_keys)
    finally:
        s.quit()


def main(argv):
    chosen = argv[1:] or SITES
    rep = Report()
    workdir = tempfile.mkdtemp(prefix="sites-selfcheck-")
    os.chmod(workdir, 0o755)
    servers = {}
    browser = None
    try:
        for site in chosen:
            servers[site] = SiteServer(site, workdir)
        browser = Browser(workdir)
        for site in chosen:
            srv = servers[site]
            if site == "whatsapp":
                check_whatsapp(browser, srv, rep, workdir)
            elif site == "max":
                check_max(browser, srv, rep)
            elif site == "telegram":
                check_telegram(browser, srv, rep)
            elif site == "avito":
                check_avito(browser, srv, rep)
    finally:
        if browser:
            browser.stop()
        for srv in servers.values():
            srv.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    print("%d checks, %d failed" % (rep.count, len(rep.failures)))
    for name in rep.failures:
        print("  failed: " + name)
    return 1 if rep.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
