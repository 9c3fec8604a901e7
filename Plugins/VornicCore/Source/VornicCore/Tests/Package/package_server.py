#!/usr/bin/env python3
"""Serves package files to the package manager's tests, on 127.0.0.1 (free port printed first).

GET /files/<name>      the file from the folder given as argument, with Content-Length; answers 304
                       when If-Modified-Since is not older than the file
GET /truncated/<name>  announces the whole file but sends half of it and closes the connection
GET /redirect/<name>   302 with a body of its own (and its Content-Length) to /chunked/<name>
GET /chunked/<name>    the file in the chunked transfer coding
GET /slow/<name>?ms=N  the file with Content-Length, in eight pieces spread over N milliseconds
GET /stall/<name>      announces the whole file, sends half of it and then nothing, keeping the
                       connection open until the client closes it
GET /trickle/<name>?bytes=B&ms=N
                       announces the whole file and sends it B bytes every N milliseconds (a
                       server that never stalls and never gets anywhere)
anything else          404
"""
import email.utils
import http.server
import os
import select
import sys
import time
import urllib.parse

ROOT = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split('?')[0].split('/')
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        kinds = ('files', 'truncated', 'redirect', 'chunked', 'slow', 'stall', 'trickle')
        if len(parts) != 3 or parts[1] not in kinds or '..' in parts[2]:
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
        if parts[1] == 'redirect':
            body = b'moved to the chunked copy'
            self.send_response(302)
            self.send_header('Location', '/chunked/' + parts[2])
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        data = open(path, 'rb').read()
        step = max(1, len(data) // 8)
        if parts[1] == 'chunked':
            self.send_response(200)
            self.send_header('Content-Type', 'application/octet-stream')
            self.send_header('Transfer-Encoding', 'chunked')
            self.end_headers()
            for start in range(0, len(data), step):
                piece = data[start:start + step]
                self.wfile.write(b'%x\r\n' % len(piece) + piece + b'\r\n')
                self.wfile.flush()
            self.wfile.write(b'0\r\n\r\n')
            return
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        if parts[1] == 'stall':
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            # Nothing more until the client gives up (or half a minute has passed).
            select.select([self.connection], [], [], 30)
            self.close_connection = True
            return
        if parts[1] == 'trickle':
            size = int(query.get('bytes', ['2'])[0])
            pause = int(query.get('ms', ['1000'])[0]) / 1000.0
            try:
                for start in range(0, len(data), size):
                    self.wfile.write(data[start:start + size])
                    self.wfile.flush()
                    time.sleep(pause)
            except OSError:
                pass
            self.close_connection = True
            return
        if parts[1] == 'truncated':
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        # Several writes, so that the client sees progress.
        pause = int(query.get('ms', ['0'])[0]) / 8000.0 if parts[1] == 'slow' else 0
        for start in range(0, len(data), step):
            self.wfile.write(data[start:start + step])
            self.wfile.flush()
            if pause:
                time.sleep(pause)


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
