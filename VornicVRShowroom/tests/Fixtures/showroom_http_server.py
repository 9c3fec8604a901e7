#!/usr/bin/env python3
"""Stand-in web service and file server for the showroom's process tests.

Serves on a free 127.0.0.1 port and prints the port on the first line of standard output.
  POST /content/can/download -> {"status": true, "message": ""}  (false for URLs containing "refuse")
  GET  /files/<name>         -> the file <name> from the served folder
  GET  /broken/<name>        -> announces 1 MB, sends 1000 bytes and closes the connection
Every request line is appended to requests.log in the served folder.
"""
import http.server
import json
import os
import sys

ROOT = os.path.abspath(sys.argv[1])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _record(self, body=b""):
        with open(os.path.join(ROOT, "requests.log"), "ab") as log:
            log.write(self.command.encode() + b" " + self.path.encode() + b" " + body + b"\n")

    def _send(self, status, body, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if 0 <= length <= 65536 else b""
        self._record(body)
        if self.path != "/content/can/download":
            self._send(404, b"{}", "application/json")
            return
        try:
            url = json.loads(body.decode("utf-8")).get("url", "")
        except ValueError:
            url = ""
        allowed = "refuse" not in url
        answer = {"status": allowed, "message": "" if allowed else "This package is not shared."}
        self._send(200, json.dumps(answer).encode(), "application/json")

    def do_GET(self):
        self._record()
        name = os.path.basename(self.path.split("?")[0])
        if self.path.startswith("/files/"):
            path = os.path.join(ROOT, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    self._send(200, f.read())
                return
        if self.path.startswith("/broken/"):
            self.send_response(200)
            self.send_header("Content-Length", str(1 << 20))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.close_connection = True
            return
        self._send(404, b"missing")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
