#!/usr/bin/python3
"""A loopback SMTP sink for the tests (Debian's python3-aiosmtpd).

Keeps every message it accepts in OUT: N.eml holds the bytes as received (dot-stuffing undone),
N.env the envelope, one "KEY value" per line: MAIL <sender>, RCPT <recipient> (one line each),
AUTH <login> when the client authenticated, TLS yes|no. N counts from 1 in arrival order. Both
files are in place before the client hears 250, so a client that saw success finds them.

Listens on 127.0.0.1 (or the loopback address --host names), on a free port unless --port is given, and prints "PORT <n>" on stdout
once it accepts connections.

  smtp_sink.py --out OUT [--tls none|starttls|implicit] [--cert-dir DIR]
               [--user NAME --password PW] [--drop-after-data] [--delay SECONDS] [--port N]

--tls starttls|implicit makes a self-signed certificate for localhost, 127.0.0.1 and the host in DIR
(DIR/cert.pem, the file a client trusts, and DIR/key.pem). With --user, AUTH PLAIN and LOGIN are
offered (after STARTTLS when that is on) and required before MAIL.

Scripted refusals: a sender containing "reject" gets 553 to MAIL, a recipient containing "reject"
gets 550 to RCPT, and a message to a recipient containing "bounce" gets 554 after its data.
--drop-after-data cuts the connection once the data has arrived, without an answer and without
keeping the message. --delay waits that long before answering the end of the data.
"""
import argparse
import asyncio
import os
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class PromptingSMTP(SMTP):
    # aiosmtpd's own AUTH LOGIN prompts end in a NUL byte; real servers send these.
    AuthLoginUsernameChallenge = "Username:"
    AuthLoginPasswordChallenge = "Password:"


class Sink:
    def __init__(self, out, drop_after_data, delay):
        self.out = out
        self.drop_after_data = drop_after_data
        self.delay = delay
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if "reject" in address.lower():
            return "553 5.1.8 Sender refused"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "reject" in address.lower():
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.drop_after_data:
            server.transport.abort()
            return "421 4.3.0 Closing"
        if self.delay:
            await asyncio.sleep(self.delay)
        if any("bounce" in r.lower() for r in envelope.rcpt_tos):
            return "554 5.6.0 Message refused"
        self.count += 1
        base = os.path.join(self.out, str(self.count))
        lines = ["MAIL " + (envelope.mail_from or "")]
        lines += ["RCPT " + r for r in envelope.rcpt_tos]
        if session.authenticated and isinstance(session.auth_data, LoginPassword):
            lines.append("AUTH " + session.auth_data.login.decode("utf-8", "replace"))
        tls = session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None
        lines.append("TLS " + ("yes" if tls else "no"))
        write(base + ".eml", envelope.original_content)
        write(base + ".env", ("\n".join(lines) + "\n").encode("utf-8"))
        return "250 2.0.0 Queued"


def write(path, data):
    temp = path + ".part"
    with open(temp, "wb") as f:
        f.write(data)
    os.rename(temp, path)


def make_certificate(folder, host):
    os.makedirs(folder, exist_ok=True)
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:" + host,
         "-keyout", key, "-out", cert],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    ap.add_argument("--cert-dir")
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--drop-after-data", action="store_true")
    ap.add_argument("--delay", type=float, default=0.0)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--host", default="127.0.0.1")
    args = ap.parse_args()

    os.makedirs(args.out, exist_ok=True)
    context = None
    if args.tls != "none":
        context = make_certificate(args.cert_dir or args.out, args.host)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode("utf-8", "replace") == args.user
              and auth_data.password.decode("utf-8", "replace") == args.password)
        if ok:
            return AuthResult(success=True, auth_data=auth_data)
        # Not "handled": aiosmtpd then answers 535 itself.
        return AuthResult(success=False, handled=False)

    handler = Sink(args.out, args.drop_after_data, args.delay)

    def factory():
        options = dict(hostname="localhost", decode_data=False, data_size_limit=None,
                       enable_SMTPUTF8=True, ident="Tessarine test sink")
        if args.tls == "starttls":
            options.update(tls_context=context, require_starttls=False)
        if args.user:
            options.update(authenticator=authenticate, auth_required=True,
                           auth_require_tls=args.tls == "starttls")
        else:
            options.update(auth_require_tls=False)
        return PromptingSMTP(handler, **options)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, host=args.host, port=args.port,
        ssl=context if args.tls == "implicit" else None))
    port = server.sockets[0].getsockname()[1]
    print("PORT %d" % port, flush=True)
    try:
        loop.run_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
