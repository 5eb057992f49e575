"""Parses letters with Python's email package and describes them as JSON.

Used by the SMTP test server for every message it receives, and on its own:
    /usr/bin/python3 mail_summary.py FILE... prints a JSON array, one entry per file.
"""
import email
import email.policy
import email.utils
import hashlib
import json
import sys


def _header_section(raw: bytes) -> bytes:
    for sep in (b"\r\n\r\n", b"\n\n"):
        at = raw.find(sep)
        if at >= 0:
            return raw[:at]
    return raw


def _part(p) -> dict:
    d = {
        "content_type": p.get_content_type(),
        "params": {k: v for k, v in (p.get_params() or [])[1:]},
        "cte": p.get("Content-Transfer-Encoding"),
        "disposition": p.get_content_disposition(),
        "filename": p.get_filename(),
        "defects": [type(x).__name__ for x in p.defects],
        "header_names": list(p.keys()),
    }
    if p.is_multipart():
        d["parts"] = [_part(c) for c in p.iter_parts()]
    else:
        payload = p.get_payload(decode=True) or b""
        d["size"] = len(payload)
        d["sha256"] = hashlib.sha256(payload).hexdigest()
        if p.get_content_maintype() == "text":
            d["text"] = p.get_content()
    return d


def _mailboxes(header) -> list:
    if header is None:
        return []
    return [{"name": a.display_name, "address": a.addr_spec} for a in header.addresses]


def summarize(raw: bytes) -> dict:
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    head = _header_section(raw)
    lines = head.split(b"\r\n")
    header_defects = {}
    for name, value in msg.items():
        defects = [type(x).__name__ for x in getattr(value, "defects", ())]
        if defects:
            header_defects[name] = defects
    date = msg.get("Date")
    return {
        "headers": [[k, str(v)] for k, v in msg.items()],
        "subject": msg.get("Subject"),
        "from": _mailboxes(msg.get("From")),
        "to": _mailboxes(msg.get("To")),
        "reply_to": _mailboxes(msg.get("Reply-To")),
        "list_unsubscribe": msg.get("List-Unsubscribe"),
        "message_id": msg.get("Message-ID"),
        "mime_version": msg.get("MIME-Version"),
        "date": str(date) if date is not None else None,
        "date_epoch": int(date.datetime.timestamp()) if date is not None and date.datetime else None,
        "header_defects": header_defects,
        "raw_header_ascii": all(b < 0x80 for b in head),
        "raw_header_max_line": max((len(x) for x in lines), default=0),
        "raw_bare_lf": b"\n" in raw.replace(b"\r\n", b""),
        "raw_max_line": max((len(x) for x in raw.split(b"\r\n")), default=0),
        "body": _part(msg),
    }


if __name__ == "__main__":
    out = []
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            out.append(summarize(f.read()))
    sys.stdout.buffer.write(json.dumps(out, ensure_ascii=False).encode("utf-8"))
