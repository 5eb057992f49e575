"""SMTP servers for the tests, on 127.0.0.1 and a free port.

    /usr/bin/python3 smtp_server.py MODE DIR [USER PASSWORD]

Prints the port on the first line of stdout, then serves until stdin closes.
Modes (aiosmtpd):
  plain      AUTH offered without TLS
  utf8       as plain, with SMTPUTF8 offered (addresses beyond ASCII)
  starttls   STARTTLS required before AUTH and MAIL
  implicit   TLS from the first byte, AUTH offered
  noauth     plain, no AUTH offered, MAIL accepted without a login
  nostarttls AUTH offered, no STARTTLS
  bench      as plain, but letters are only counted (DIR/count), not stored
  slowdata   as plain, but the reply to the end of DATA comes 4 s after the letter is stored
  dropdata   as plain, but the connection is cut after the letter is stored, with no reply
  stalldata  as plain, but the end of DATA is never answered (the letter is stored)
Raw stubs:
  stall      greets, then never answers EHLO
  silent     accepts the connection and never greets
  noop502    logs in, answers NOOP with 502
  noquit     logs in, accepts NOOP, closes on QUIT without a reply
  stallbody  logs in, accepts MAIL, RCPT and DATA, then reads nothing more
For the TLS modes DIR/cert.pem (SAN IP:127.0.0.1) and DIR/key.pem are made with openssl.
Every received letter goes to DIR/mail/N.eml and DIR/mail/N.json (envelope and summary).
RCPT to an address starting with "reject550" gets 550, with "temp451" 451.
Marks for tests that wait for a moment: DIR/accepted when a stub accepts a connection,
DIR/data when the DATA command came (stubs) or a letter was stored (aiosmtpd).
"""
import asyncio
import json
import logging
import os
import ssl
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mail_summary import summarize  # noqa: E402
from test_cert import make_cert as make_test_cert  # noqa: E402

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword  # noqa: E402

logging.getLogger("mail.log").setLevel(logging.ERROR)

MODE = sys.argv[1]
DIR = sys.argv[2]
USER = sys.argv[3].encode() if len(sys.argv) > 3 else b"user"
PASSWORD = sys.argv[4].encode() if len(sys.argv) > 4 else b"secret"
MAIL_DIR = os.path.join(DIR, "mail")
os.makedirs(MAIL_DIR, exist_ok=True)


def make_cert():
    cert, key = make_test_cert(DIR)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    return ctx


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("reject550"):
            return "550 5.1.1 Mailbox unavailable"
        if address.startswith("temp451"):
            return "451 4.3.0 Try again later"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        if MODE == "bench":
            return "250 Message accepted"
        raw = envelope.original_content
        base = os.path.join(MAIL_DIR, str(self.count))
        with open(base + ".eml.tmp", "wb") as f:
            f.write(raw)
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "authenticated": bool(session.authenticated),
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "summary": summarize(raw),
        }
        # Text beyond ASCII sent without SMTPUTF8 comes as its raw bytes: kept as they came.
        with open(base + ".json.tmp", "w", encoding="utf-8", errors="surrogateescape") as f:
            json.dump(info, f, ensure_ascii=False)
        os.replace(base + ".eml.tmp", base + ".eml")
        os.replace(base + ".json.tmp", base + ".json")
        mark("data")
        if MODE == "slowdata":
            await asyncio.sleep(4)
        elif MODE == "dropdata":
            server.transport.close()  # the reply below is never written
        elif MODE == "stalldata":
            await asyncio.Event().wait()
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login == USER and auth_data.password == PASSWORD:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


def mark(name):
    with open(os.path.join(DIR, name), "w"):
        pass


async def stub(reader, writer):
    async def line():
        data = await reader.readline()
        if not data:
            raise ConnectionError
        return data.decode("latin-1").rstrip("\r\n")

    try:
        mark("accepted")
        if MODE == "silent":
            await reader.read()
            return
        writer.write(b"220 stub ESMTP\r\n")
        await writer.drain()
        while True:
            cmd = await line()
            verb = cmd.split(" ", 1)[0].upper()
            if verb == "EHLO":
                if MODE == "stall":
                    await reader.read()
                    return
                writer.write(b"250-stub\r\n250 AUTH PLAIN\r\n")
            elif verb == "AUTH":
                if len(cmd.split(" ")) < 3:
                    writer.write(b"334 \r\n")
                    await writer.drain()
                    await line()
                writer.write(b"235 2.7.0 Authentication successful\r\n")
            elif verb in ("MAIL", "RCPT"):
                writer.write(b"250 OK\r\n")
            elif verb == "DATA":
                writer.write(b"354 Go ahead\r\n")
                await writer.drain()
                mark("data")
                await asyncio.Event().wait()
            elif verb == "NOOP":
                writer.write(b"250 OK\r\n" if MODE == "noquit" else b"502 5.5.1 Command not implemented\r\n")
            elif verb == "QUIT" and MODE == "noquit":
                writer.close()
                return
            elif verb == "QUIT":
                writer.write(b"221 Bye\r\n")
                await writer.drain()
                writer.close()
                return
            else:
                writer.write(b"500 5.5.2 Unknown command\r\n")
            await writer.drain()
    except (ConnectionError, asyncio.IncompleteReadError):
        pass
    finally:
        writer.close()


async def main():
    loop = asyncio.get_running_loop()
    handler = Handler()
    ssl_ctx = None
    if MODE in ("stall", "silent", "noop502", "noquit", "stallbody"):
        server = await asyncio.start_server(stub, "127.0.0.1", 0)
    else:
        kw = dict(hostname="stub.test", decode_data=False)
        if MODE in ("plain", "bench", "slowdata", "dropdata", "stalldata"):
            kw.update(authenticator=authenticator, auth_require_tls=False)
        elif MODE == "utf8":
            kw.update(authenticator=authenticator, auth_require_tls=False, enable_SMTPUTF8=True)
        elif MODE == "nostarttls":
            kw.update(authenticator=authenticator, auth_require_tls=False)
        elif MODE == "starttls":
            kw.update(tls_context=make_cert(), require_starttls=True, authenticator=authenticator,
                      auth_require_tls=True)
        elif MODE == "implicit":
            ssl_ctx = make_cert()
            kw.update(authenticator=authenticator, auth_require_tls=False)
        elif MODE == "noauth":
            pass
        else:
            raise SystemExit("unknown mode " + MODE)
        server = await loop.create_server(lambda: SMTP(handler, **kw), "127.0.0.1", 0, ssl=ssl_ctx)
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write(f"{port}\n")
    sys.stdout.flush()
    done = loop.create_future()

    def on_stdin():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.remove_reader(sys.stdin.fileno())
            done.set_result(None)

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    await done
    server.close()
    if MODE == "bench":
        with open(os.path.join(DIR, "count"), "w") as f:
            f.write(str(handler.count))


asyncio.run(main())
