#!/usr/bin/python3
"""A small FTP server for the tests: one user, one folder, optional TLS with a self-signed
certificate made here, downloads and uploads of files named drop-* that break off, and a log of the command names every client sent (never arguments, but
the names files are renamed to, which tell the order in which uploads landed)."""

import argparse
import os
import subprocess
import sys

from pyftpdlib import handlers
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.servers import FTPServer


class DroppingProducer(handlers.FileProducer):
    """Files named drop-* break off after half their bytes, as a dropped connection does."""

    def __init__(self, file, type):
        super().__init__(file, type)
        self.dropping = os.path.basename(getattr(file, "name", "")).startswith("drop-")
        self.sent = False

    def more(self):
        if not self.dropping:
            return super().more()
        if self.sent:
            raise handlers._FileReadWriteError(OSError("connection dropped"))
        self.sent = True
        data = self.file.read()
        return data[: max(1, len(data) // 2)]


handlers.FileProducer = DroppingProducer


def make_certificate(folder):
    cert = os.path.join(folder, "server.crt")
    key = os.path.join(folder, "server.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
    return cert, key


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls-dir")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    base = handlers.TLS_FTPHandler if args.tls_dir else handlers.FTPHandler
    log = open(args.log, "a", buffering=1)
    dropped_uploads = set()

    class Handler(base):
        use_sendfile = False

        def pre_process_command(self, line, cmd, arg):
            log.write(cmd + (" " + arg if cmd == "RNTO" else "") + "\n")
            if cmd == "STOR" and self.drops_upload(arg):
                return
            return super().pre_process_command(line, cmd, arg)

        def drops_upload(self, arg):
            """The first upload of a file named drop-* breaks off: the server keeps what came
            of it (a few bytes) and drops the connection, as a server that goes down does."""
            if not os.path.basename(arg).startswith("drop-") or arg in dropped_uploads:
                return False
            dropped_uploads.add(arg)
            path = self.fs.ftp2fs(arg)
            with open(path, "wb") as partial:
                partial.write(b"cut off")
            self.close()
            return True

    if args.tls_dir:
        cert = os.path.join(args.tls_dir, "server.crt")
        key = os.path.join(args.tls_dir, "server.key")
        # A restarted server keeps its certificate, which its clients trust already.
        if os.path.exists(cert) and os.path.exists(key):
            Handler.certfile, Handler.keyfile = cert, key
        else:
            Handler.certfile, Handler.keyfile = make_certificate(args.tls_dir)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    Handler.passive_ports = None
    server = FTPServer(("127.0.0.1", args.port), Handler)
    port = server.socket.getsockname()[1]
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.rename(args.port_file + ".tmp", args.port_file)
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
