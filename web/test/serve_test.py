#!/usr/bin/env python3
"""Checks web/serve.py on a folder of its own: the gzip form goes only to a browser that
takes it, every answer has a validator, an unchanged file comes back as 304 with no body
(and a changed one whole), and nothing outside the folder is served.

  serve_test.py      (run by web/test/run.sh)"""
import gzip
import http.client
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        site = os.path.join(tmp, 'site')
        os.mkdir(site)
        with open(os.path.join(tmp, 'secret.txt'), 'w') as f:
            f.write('outside the folder')
        body = b'(function(){})();' * 100
        with open(os.path.join(site, 'a.js'), 'wb') as f:
            f.write(body)
        with open(os.path.join(site, 'a.js.gz'), 'wb') as f:
            f.write(gzip.compress(body))
        port_file = os.path.join(tmp, 'port')
        server = subprocess.Popen([sys.executable, os.path.join(HERE, '..', 'serve.py'), '--dir', site,
                                   '--port', '0', '--port-file', port_file], stdout=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if os.path.exists(port_file):
                    break
                time.sleep(0.05)
            port = int(open(port_file).read())

            def get(path, **headers):
                c = http.client.HTTPConnection('127.0.0.1', port, timeout=10)
                c.request('GET', path, headers=headers)
                r = c.getresponse()
                data = r.read()
                c.close()
                return r, data

            failures = []

            def check(cond, what):
                print(('  ok: ' if cond else '  FAILED: ') + what)
                if not cond:
                    failures.append(what)

            r, data = get('/a.js', **{'Accept-Encoding': 'gzip'})
            zipped_tag = r.getheader('ETag')
            check(r.status == 200 and r.getheader('Content-Encoding') == 'gzip' and gzip.decompress(data) == body,
                  'a browser that takes gzip gets the compressed form')
            check(bool(zipped_tag) and r.getheader('Cache-Control') == 'no-cache' and r.getheader('Vary') == 'Accept-Encoding',
                  'with a validator, to be checked before use, varying with the encoding')
            r, data = get('/a.js')
            plain_tag = r.getheader('ETag')
            check(r.status == 200 and r.getheader('Content-Encoding') is None and data == body and plain_tag != zipped_tag,
                  'one that does not gets the file itself, under a validator of its own')
            r, data = get('/a.js', **{'Accept-Encoding': 'gzip', 'If-None-Match': zipped_tag})
            check(r.status == 304 and data == b'' and r.getheader('ETag') == zipped_tag, 'an unchanged file: 304, no body')
            r, data = get('/a.js', **{'If-None-Match': zipped_tag})
            check(r.status == 200 and data == body, "another form's validator does not match")
            time.sleep(0.02)
            with open(os.path.join(site, 'a.js'), 'wb') as f:
                f.write(body + b'//')
            r, data = get('/a.js', **{'Accept-Encoding': 'gzip', 'If-None-Match': zipped_tag})
            check(r.status == 200 and data == body + b'//' and r.getheader('Content-Encoding') is None,
                  'a changed file comes whole (its gzip form, now older, is not sent)')
            for path in ('/../secret.txt', '/%2e%2e/secret.txt', '/a.js/../../secret.txt'):
                r, data = get(path)
                check(r.status == 404 and b'outside' not in data, 'nothing outside the folder: ' + path)
            check(get('/missing.js')[0].status == 404, 'a missing file: 404')
        finally:
            server.terminate()
            server.wait()
    print('serve test: ' + ('FAILED' if failures else 'passed'))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
