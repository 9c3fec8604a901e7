#!/usr/bin/env python3
"""Stand-in web service and file server for the showroom's process tests.

Serves on a free 127.0.0.1 port and prints the port on the first line of standard output.
  POST /content/can/download -> {"status": true, "message": ""}  (false for URLs containing "refuse",
                                 and for a "secret_key" other than the key the service shares)
  GET  /files/<name>         -> the file <name> from the served folder
  GET  /broken/<name>        -> announces 1 MB, sends 1000 bytes and closes the connection
  any request named in answers.json of the served folder -> that answer (see below)
Every request line is appended to requests.log in the served folder, and the whole request
(method, path, headers, body) as one JSON line to requests.jsonl.

answers.json, read at every request, maps "METHOD /path" to {"code": 200, "body": <JSON value or
text>, "delay": seconds}; a missing code is 200.
"""
import http.server
import json
import os
import sys
import time

ROOT = os.path.abspath(sys.argv[1])

# The download-check key that the web service shares with the viewer and the showroom.
DOWNLOAD_CHECK_KEY = (
    "Vq7Hk2LmN9pR4sT6wX8yZ1aB3cD5eF7gJ0hK2mP4rS6tU8vW1xY3zA5bC7dE9fG2hJ4kL6mN8pQ0rS2tU4vW6xY8zA1bC3dE5fG7hJ9kL1mN3pQ5rS7tU9vW"
)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _record(self, body=b""):
        with open(os.path.join(ROOT, "requests.log"), "ab") as log:
            log.write(self.command.encode() + b" " + self.path.encode() + b" " + body + b"\n")
        entry = {
            "method": self.command,
            "path": self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body": body.decode("utf-8", "replace"),
        }
        with open(os.path.join(ROOT, "requests.jsonl"), "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def _body(self):
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            length = 0
        return self.rfile.read(length) if 0 < length <= 65536 else b""

    def _canned(self):
        """Answers the request from answers.json when it names it; True when answered."""
        try:
            with open(os.path.join(ROOT, "answers.json"), encoding="utf-8") as f:
                answers = json.load(f)
        except (OSError, ValueError):
            return False
        answer = answers.get(self.command + " " + self.path)
        if answer is None:
            return False
        time.sleep(float(answer.get("delay", 0)))
        body = answer.get("body", "")
        data = body.encode() if isinstance(body, str) else json.dumps(body).encode()
        self._send(int(answer.get("code", 200)), data, "application/json")
        return True

    def _send(self, status, body, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_PUT(self):
        self._record(self._body())
        if not self._canned():
            self._send(404, b"{}", "application/json")

    do_PATCH = do_PUT

    def do_POST(self):
        body = self._body()
        self._record(body)
        if self._canned():
            return
        if self.path != "/content/can/download":
            self._send(404, b"{}", "application/json")
            return
        try:
            request = json.loads(body.decode("utf-8"))
        except ValueError:
            request = {}
        url = request.get("url", "")
        if request.get("secret_key") != DOWNLOAD_CHECK_KEY:
            answer = {"status": False, "message": "The download key is not valid."}
        elif "refuse" in url:
            answer = {"status": False, "message": "This package is not shared."}
        else:
            answer = {"status": True, "message": ""}
        self._send(200, json.dumps(answer).encode(), "application/json")

    def do_GET(self):
        self._record(self._body())
        if self._canned():
            return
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
