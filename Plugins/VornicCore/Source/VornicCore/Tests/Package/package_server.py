#!/usr/bin/env python3
"""Serves package files to the package manager's tests, on 127.0.0.1 (free port printed first).

GET /files/<name>      the file from the folder given as argument, with Content-Length; answers 304
                       when If-Modified-Since is not older than the file
GET /truncated/<name>  announces the whole file but sends half of it and closes the connection
anything else          404
"""
import email.utils
import http.server
import os
import sys

ROOT = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split('?')[0].split('/')
        if len(parts) != 3 or parts[1] not in ('files', 'truncated') or '..' in parts[2]:
            return self.send_error(404)
        path = os.path.join(ROOT, parts[2])
        if not os.path.isfile(path):
            return self.send_error(404)
        since = self.headers.get('If-Modified-Since')
        if since and parts[1] == 'files':
            when = email.utils.parsedate_to_datetime(since).timestamp()
            if int(os.path.getmtime(path)) <= when:
                self.send_response(304)
                self.send_header('Content-Length', '0')
                self.end_headers()
                return
        data = open(path, 'rb').read()
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        if parts[1] == 'truncated':
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        # Several writes, so that the client sees progress.
        step = max(1, len(data) // 8)
        for start in range(0, len(data), step):
            self.wfile.write(data[start:start + step])
            self.wfile.flush()


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
