#!/usr/bin/env python3
"""Serves the web build (build/web) over http.  A file with a .gz beside it is sent
compressed (Content-Encoding: gzip) to browsers that accept it.

  web/serve.py [--dir DIR] [--host HOST] [--port PORT] [--port-file FILE]

Port 0 picks a free port; --port-file writes the chosen port there once listening."""
import argparse
import http.server
import os
import socketserver
import sys

TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.html': 'text/html; charset=utf-8',
         '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json'}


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
        size = os.fstat(f.fileno()).st_size
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(ext, 'application/octet-stream'))
        if use_gz:
            self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(size))
        self.send_header('Cache-Control', 'no-cache')
        self.end_headers()
        return f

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
