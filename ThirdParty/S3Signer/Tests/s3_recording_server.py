#!/usr/bin/env python3
"""A local stand-in for an S3-compatible object store, for tests only.

Listens on 127.0.0.1 (free port, printed on the first line of stdout), checks every request's
AWS signature version 4 with its own implementation (hashlib/hmac) against the credentials given on
the command line, and keeps objects in memory: PUT /<bucket>/<key> stores the body, GET returns it.
Arguments: access-key-id secret-access-key region.
"""
import hashlib
import hmac
import http.server
import sys
import urllib.parse

ACCESS_KEY, SECRET, REGION = sys.argv[1], sys.argv[2], sys.argv[3]
OBJECTS = {}


def uri_encode(text, keep_slash):
    safe = '-_.~' + ('/' if keep_slash else '')
    return urllib.parse.quote(text, safe=safe)


def expected_signature(method, raw_path, headers, signed_names, payload_hash, amz_date, scope):
    path, _, query = raw_path.partition('?')
    canonical_path = uri_encode(urllib.parse.unquote(path), True)
    pairs = sorted((uri_encode(k, False), uri_encode(v, False))
                   for k, v in urllib.parse.parse_qsl(query, keep_blank_values=True))
    canonical_query = '&'.join(k + '=' + v for k, v in pairs)
    canonical_headers = ''.join(n + ':' + ' '.join(headers.get(n, '').split()) + '\n' for n in signed_names)
    canonical = '\n'.join([method, canonical_path, canonical_query, canonical_headers,
                           ';'.join(signed_names), payload_hash])
    to_sign = '\n'.join(['AWS4-HMAC-SHA256', amz_date, scope,
                         hashlib.sha256(canonical.encode()).hexdigest()])
    date, region, service, _ = scope.split('/')
    key = ('AWS4' + SECRET).encode()
    for part in (date, region, service, 'aws4_request'):
        key = hmac.new(key, part.encode(), hashlib.sha256).digest()
    return hmac.new(key, to_sign.encode(), hashlib.sha256).hexdigest()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def reply(self, code, body=b'', content_type='application/xml'):
        self.send_response(code)
        self.send_header('Content-Type', content_type)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def error(self, code, name):
        self.reply(code, ('<Error><Code>%s</Code></Error>' % name).encode())

    def verified(self, body):
        auth = self.headers.get('Authorization', '')
        if not auth.startswith('AWS4-HMAC-SHA256 '):
            return False
        fields = dict(p.strip().split('=', 1) for p in auth[len('AWS4-HMAC-SHA256 '):].split(','))
        access, _, scope = fields['Credential'].partition('/')
        if access != ACCESS_KEY or scope.split('/')[1] != REGION:
            return False
        payload_hash = self.headers.get('x-amz-content-sha256', '')
        if payload_hash != hashlib.sha256(body).hexdigest():
            return False
        headers = {k.lower(): v for k, v in self.headers.items()}
        signed = fields['SignedHeaders'].split(';')
        want = expected_signature(self.command, self.path, headers, signed, payload_hash,
                                  self.headers.get('x-amz-date', ''), scope)
        return hmac.compare_digest(want, fields['Signature'])

    def do_PUT(self):
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length)
        if not self.verified(body):
            return self.error(403, 'SignatureDoesNotMatch')
        OBJECTS[urllib.parse.unquote(self.path)] = body
        self.reply(200)

    def do_GET(self):
        if not self.verified(b''):
            return self.error(403, 'SignatureDoesNotMatch')
        key = urllib.parse.unquote(self.path)
        if key not in OBJECTS:
            return self.error(404, 'NoSuchKey')
        self.reply(200, OBJECTS[key], 'application/octet-stream')


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
