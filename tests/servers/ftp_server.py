#!/usr/bin/python3
"""A loopback FTP server for the tests (Debian's python3-pyftpdlib).

One named user with full rights in HOME, anonymous read-only access to ANON. Listens on a free
port on 127.0.0.1, prints "PORT <n>" on stdout once it accepts connections and "CONNECT" for
each control connection a client opens.

  ftp_server.py --home HOME --anon ANON --user NAME --password PW
                [--throttle BYTES_PER_SECOND] [--drop-after BYTES] [--exit-on-eof]

With --drop-after the server dies in the middle of every file transfer (either way) once BYTES
have gone through the data connection: both the data and the control connection are closed
without a reply, as when the server process ends. Listings are not cut.

With --exit-on-eof the server also ends when its standard input closes, so that it never outlives
a test program that died without stopping it.
"""
import argparse
import logging
import os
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--home", required=True)
    ap.add_argument("--anon")
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--throttle", type=int, default=0)
    ap.add_argument("--drop-after", type=int, default=0)
    ap.add_argument("--exit-on-eof", action="store_true")
    args = ap.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")
    if args.anon:
        authorizer.add_anonymous(args.anon)

    def on_connect(self):
        print("CONNECT", flush=True)

    handler = type("Handler", (FTPHandler,), {"on_connect": on_connect})
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.banner = "Tessarine test server ready."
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
