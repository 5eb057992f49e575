"""A self-signed certificate for the local TLS test servers.

    /usr/bin/python3 test_cert.py DIR      makes DIR/cert.pem and DIR/key.pem

The certificate names 127.0.0.1 as an IP address and as a DNS name (Schannel, in the Windows
build, matches only DNS names). Its ECDSA signature is made again until both of its numbers
are 32 bytes long: wine's crypt32 refuses a signature whose r or s starts with a zero byte
(about one certificate in 128), which would fail a test under wine at random.
"""
import base64
import os
import subprocess
import sys


def _element(der, at):
    """(tag, start of contents, length) of the DER element at `at`."""
    tag, length, at = der[at], der[at + 1], at + 2
    if length & 0x80:
        n = length & 0x7F
        length, at = int.from_bytes(der[at:at + n], "big"), at + n
    return tag, at, length


def signature_numbers(pem_text):
    """The lengths of r and s in the certificate's ECDSA signature, leading zeros left out."""
    body = "".join(line for line in pem_text.splitlines() if line and not line.startswith("-----"))
    der = base64.b64decode(body)
    _, at, _ = _element(der, 0)  # Certificate
    for _ in range(2):  # tbsCertificate, signatureAlgorithm
        _, start, length = _element(der, at)
        at = start + length
    _, start, length = _element(der, at)  # signatureValue (BIT STRING)
    sig = der[start + 1:start + length]
    _, at, _ = _element(sig, 0)
    sizes = []
    for _ in range(2):
        _, start, length = _element(sig, at)
        sizes.append(len(sig[start:start + length].lstrip(b"\0")))
        at = start + length
    return tuple(sizes)


def make_cert(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    for _ in range(50):
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
             "-addext", "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        with open(cert, encoding="ascii") as f:
            if signature_numbers(f.read()) == (32, 32):
                return cert, key
    raise RuntimeError("no certificate with a full-length signature in 50 tries")


if __name__ == "__main__":
    make_cert(sys.argv[1])
