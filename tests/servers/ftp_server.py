#!/usr/bin/python3
"""A loopback FTP server for the tests (Debian's python3-pyftpdlib).

One named user with full rights in HOME, anonymous read-only access to ANON. Listens on a free
port on 127.0.0.1, prints "PORT <n>" on stdout once it accepts connections, "CONNECT" for
each control connection a client opens and "PASS" for each password it receives.

  ftp_server.py --home HOME --anon ANON --user NAME --password PW
                [--throttle BYTES_PER_SECOND] [--drop-after BYTES] [--exit-on-eof]
                [--tls CERT_DIR] [--no-mlsd]

With --drop-after the server dies in the middle of every file transfer (either way) once BYTES
have gone through the data connection: both the data and the control connection are closed
without a reply, as when the server process ends. Listings are not cut.

With --tls the server offers explicit TLS (AUTH TLS, optional) with a new self-signed certificate
for "localhost" only (no address in it), written to CERT_DIR/cert.pem for clients to trust.

With --no-mlsd the server neither offers nor answers MLST and MLSD, as older servers do: clients
must read LIST.

With --exit-on-eof the server also ends when its standard input closes, so that it never outlives
a test program that died without stopping it.
"""
import argparse
import logging
import os
import subprocess
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def dropping_dtp(base, limit):
    """A data channel that cuts both connections once limit bytes of a file went through it."""

    class DroppingDTP(base):
        def _is_file(self):
            return self.file_obj is not None and hasattr(self.file_obj, "fileno")

        def _die(self):
            self._resp = None
            cmd = self.cmd_channel
            self.close()
            cmd.close()

        def send(self, data):
            if self._is_file():
                room = limit - self.tot_bytes_sent
                if room <= 0:
                    self._die()
                    return 0
                data = data[:room]
            sent = super().send(data)
            if self._is_file() and self.tot_bytes_sent >= limit:
                self._die()
            return sent

        def handle_read(self):
            super().handle_read()
            if self._is_file() and not self._closed and self.tot_bytes_received >= limit:
                self._die()

        handle_read_event = handle_read

    return DroppingDTP


def tls_handler(base, cert_dir):
    """base with explicit TLS, on a certificate made for "localhost"."""
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    cert = os.path.join(cert_dir, "cert.pem")
    key = os.path.join(cert_dir, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
         "-keyout", key, "-out", cert],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    class DTP(TLS_DTPHandler):
        # A client's TLS hello makes the data connection readable before the transfer command
        # arrives; pyftpdlib would take that for an unexpected upload and close it.
        def readable(self):
            if getattr(self, "_ssl_accepting", False):
                return True
            return super().readable()

        # OpenSSL may hold decrypted bytes of an upload that the socket no longer signals;
        # read them before the next select, or the end of the file is lost at close.
        def handle_read(self):
            super().handle_read()
            while (not self._closed and getattr(self, "_ssl_established", False)
                   and self.socket.pending() > 0):
                super().handle_read()

    handler = type("TlsHandler", (TLS_FTPHandler, base), {})
    handler.certfile = cert
    handler.keyfile = key
    handler.tls_control_required = False
    handler.tls_data_required = False
    handler.dtp_handler = DTP
    # Without a session id OpenSSL resets data connections that resume the control
    # connection's session.
    handler.get_ssl_context().set_session_id(b"tessarine-test")
    return handler


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--home", required=True)
    ap.add_argument("--anon")
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--throttle", type=int, default=0)
    ap.add_argument("--drop-after", type=int, default=0)
    ap.add_argument("--exit-on-eof", action="store_true")
    ap.add_argument("--tls")
    ap.add_argument("--no-mlsd", action="store_true")
    args = ap.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")
    if args.anon:
        authorizer.add_anonymous(args.anon)

    def on_connect(self):
        print("CONNECT", flush=True)

    def ftp_PASS(self, line):
        print("PASS", flush=True)
        return FTPHandler.ftp_PASS(self, line)

    handler = type("Handler", (FTPHandler,), {"on_connect": on_connect, "ftp_PASS": ftp_PASS})
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.banner = "Tessarine test server ready."
    if args.tls:
        handler = tls_handler(handler, args.tls)
    if args.no_mlsd:
        handler.proto_cmds = {k: v for k, v in handler.proto_cmds.items() if k not in ("MLSD", "MLST")}
    if args.throttle:
        dtp = type("SlowDTP", (ThrottledDTPHandler,), {})
        dtp.read_limit = args.throttle
        dtp.write_limit = args.throttle
        handler.dtp_handler = dtp

    if args.drop_after:
        handler.dtp_handler = dropping_dtp(handler.dtp_handler, args.drop_after)
        # sendfile() would move the file past the counting below.
        handler.use_sendfile = False

    if args.exit_on_eof:
        def watch_stdin():
            sys.stdin.buffer.read()
            os._exit(0)

        threading.Thread(target=watch_stdin, daemon=True).start()

    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    logging.disable(logging.CRITICAL)
    sys.exit(main())
