#!/usr/bin/env python3
"""Serves the web build (build/web) over http.  A file with a .gz beside it is sent
compressed (Content-Encoding: gzip) to browsers that accept it.  Every answer carries a
validator (an ETag made from the bytes sent) and asks the browser to check it before use
(Cache-Control: no-cache): a file that has not changed since the browser's copy comes
back as "304 Not Modified", with no body.

  web/serve.py [--dir DIR] [--host HOST] [--port PORT] [--port-file FILE]

Port 0 picks a free port; --port-file writes the chosen port there once listening."""
import argparse
import hashlib
import http.server
import os
import socketserver
import sys
import threading

TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.html': 'text/html; charset=utf-8',
         '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
         '.webmanifest': 'application/manifest+json'}

_tags = {}
_tags_lock = threading.Lock()


def etag(path, st):
    """A strong validator for the file's bytes, worked out once per version of the file."""
    key = (path, st.st_size, st.st_mtime_ns)
    with _tags_lock:
        tag = _tags.get(key)
    if tag is None:
        h = hashlib.sha256()
        with open(path, 'rb') as f:
            for block in iter(lambda: f.read(1 << 20), b''):
                h.update(block)
        tag = '"' + h.hexdigest()[:32] + '"'
        with _tags_lock:
            _tags[key] = tag
    return tag


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        ext = os.path.splitext(path)[1]
        gz = path + '.gz'
        accepts = 'gzip' in self.headers.get('Accept-Encoding', '')
        if not os.path.isfile(path):
            self.send_error(404, 'not found')
            return None
        use_gz = accepts and os.path.isfile(gz) and os.path.getmtime(gz) >= os.path.getmtime(path)
        f = open(gz if use_gz else path, 'rb')
        st = os.fstat(f.fileno())
        tag = etag(gz if use_gz else path, st)
        wanted = [t.strip() for t in self.headers.get('If-None-Match', '').split(',')]
        if tag in wanted or 'W/' + tag in wanted:
            f.close()
            self.send_response(304)
            self.send_common(tag)
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(ext, 'application/octet-stream'))
        if use_gz:
            self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(st.st_size))
        self.send_common(tag)
        self.end_headers()
        return f

    def send_common(self, tag):
        self.send_header('ETag', tag)
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('Vary', 'Accept-Encoding')

    def log_message(self, fmt, *args):
        if os.environ.get('FK_SERVE_LOG'):
            sys.stderr.write('serve: ' + fmt % args + '\n')


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument('--dir', default=os.path.join(here, '..', 'build', 'web'))
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=8080)
    ap.add_argument('--port-file')
    a = ap.parse_args()
    os.chdir(a.dir)
    with Server((a.host, a.port), Handler) as httpd:
        port = httpd.server_address[1]
        if a.port_file:
            with open(a.port_file + '.tmp', 'w') as f:
                f.write(str(port))
            os.replace(a.port_file + '.tmp', a.port_file)
        print(f'serving {os.getcwd()} at http://{a.host}:{port}/', flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
