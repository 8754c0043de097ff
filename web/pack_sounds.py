#!/usr/bin/env python3
"""Packs 16-bit PCM WAV files for the web download: each sample is stored as its
difference from the previous sample of its channel, low bytes then high bytes, so
gzip on the way to the browser takes about a quarter more off than on the plain
file.  Lossless: the page (web/pre.js) turns every NAME.wav.fkd back into NAME.wav
before the game starts.  Files of any other kind are left as they are.

  pack_sounds.py DIR     packs DIR/*.wav in place (NAME.wav -> NAME.wav.fkd)"""
import os
import struct
import sys


def pack(data):
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        return None
    pos, channels, bits, fmt = 12, 0, 0, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = pos + 8
        if cid == b'fmt ':
            fmt, channels, _, _, _, bits = struct.unpack('<HHIIHH', data[body:body + 16])
        elif cid == b'data':
            if fmt != 1 or bits != 16 or channels < 1 or size % (2 * channels) or body + size > len(data):
                return None
            n = size // 2
            samples = struct.unpack('<%dh' % n, data[body:body + size])
            prev = [0] * channels
            lo, hi = bytearray(n), bytearray(n)
            for i, v in enumerate(samples):
                c = i % channels
                d = (v - prev[c]) & 0xFFFF
                prev[c] = v
                lo[i], hi[i] = d & 0xFF, d >> 8
            header, trailer = data[:body], data[body + size:]
            return (b'FKD1' + struct.pack('<IIII', len(header), channels, n, len(trailer)) +
                    header + bytes(lo) + bytes(hi) + trailer)
        pos = body + size + (size & 1)
    return None


def main():
    folder = sys.argv[1]
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.wav'):
            continue
        path = os.path.join(folder, name)
        with open(path, 'rb') as f:
            packed = pack(f.read())
        if packed is None:
            continue
        st = os.stat(path)
        with open(path + '.fkd', 'wb') as f:
            f.write(packed)
        os.utime(path + '.fkd', ns=(st.st_atime_ns, st.st_mtime_ns))  # unchanged sound, unchanged link
        os.remove(path)


if __name__ == '__main__':
    main()
