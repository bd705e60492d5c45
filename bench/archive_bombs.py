#!/usr/bin/env python3
"""Writes the three listing bombs into a directory: a 7z declaring millions of empty files (its
header packed by LZMA), a tar.xz of millions of "./" headers, and a ZIP64 with millions of central
directory records. Each is small on disk and costs far more to list than it holds.
Usage: bench/archive_bombs.py DIRECTORY [MILLIONS]   (default: 5)"""
import lzma
import os
import struct
import sys
import zlib


def number_7z(value):
    """7z's number: leading one bits of the first byte say how many little-endian bytes follow."""
    for extra in range(8):
        if value < 1 << (7 * (extra + 1)):
            high = value >> (8 * extra)
            first = (0xFF00 >> extra) & 0xFF | high
            return bytes([first]) + value.to_bytes(8, "little")[:extra]
    return b"\xff" + value.to_bytes(8, "little")


def seven_zip(path, files):
    names = b"A\0\0\0" * files
    empty = b"\xff" * ((files + 7) // 8)
    header = (b"\x01\x05" + number_7z(files)
              + b"\x0e" + number_7z(len(empty)) + empty          # every stream empty
              + b"\x0f" + number_7z(len(empty)) + empty          # and every one a file
              + b"\x11" + number_7z(len(names) + 1) + b"\x00" + names
              + b"\x00\x00")
    lc, lp, pb, dictionary = 3, 0, 2, 1 << 24
    packed = lzma.compress(header, format=lzma.FORMAT_RAW, filters=[
        {"id": lzma.FILTER_LZMA1, "dict_size": dictionary, "lc": lc, "lp": lp, "pb": pb}])
    properties = bytes([(pb * 5 + lp) * 9 + lc]) + dictionary.to_bytes(4, "little")
    encoded = (b"\x17"
               + b"\x06" + number_7z(0) + number_7z(1) + b"\x09" + number_7z(len(packed)) + b"\x00"
               + b"\x07\x0b" + number_7z(1) + b"\x00" + number_7z(1) + b"\x23\x03\x01\x01" + number_7z(5)
               + properties + b"\x0c" + number_7z(len(header)) + b"\x00"
               + b"\x00")
    start = struct.pack("<QQI", len(packed), len(encoded), zlib.crc32(encoded))
    with open(path, "wb") as out:
        out.write(b"7z\xbc\xaf\x27\x1c\x00\x04" + struct.pack("<I", zlib.crc32(start)) + start)
        out.write(packed)
        out.write(encoded)


def tar_header(name):
    block = bytearray(512)
    block[0:len(name)] = name
    block[100:107] = b"0000755"
    block[108:115] = b"0000000"
    block[116:123] = b"0000000"
    block[124:135] = b"00000000000"
    block[136:147] = b"00000000000"
    block[148:156] = b"        "
    block[156:157] = b"5"
    block[257:263] = b"ustar\0"
    block[263:265] = b"00"
    block[148:156] = b"%06o\0 " % sum(block)
    return bytes(block)


def tar_xz(path, headers):
    """xz streams one after another unpack as one: 4096 headers packed once, written again and again."""
    one = tar_header(b"./")
    stream = lzma.compress(one * 4096, format=lzma.FORMAT_XZ)
    with open(path, "wb") as out:
        for _ in range(headers // 4096):
            out.write(stream)
        out.write(lzma.compress(one * (headers % 4096) + bytes(1024), format=lzma.FORMAT_XZ))


def zip64(path, records):
    with open(path, "wb") as out:
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, 0, 0, 0, 1, 0) + b"A"
        out.write(local)
        central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                              0, 0) + b"A"
        chunk = central * 8192
        for _ in range(records // 8192):
            out.write(chunk)
        out.write(central * (records % 8192))
        size = len(central) * records
        at = len(local)
        end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, records, records, size, at)
        out.write(end64)
        out.write(struct.pack("<IIQI", 0x07064B50, 0, at + size, 1))
        out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0))


def main():
    directory = sys.argv[1]
    millions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    os.makedirs(directory, exist_ok=True)
    seven_zip(os.path.join(directory, "leer.7z"), millions * 10 ** 6)
    tar_xz(os.path.join(directory, "punkte.tar.xz"), millions * 10 ** 6)
    zip64(os.path.join(directory, "zip64.zip"), millions * 10 ** 6)


if __name__ == "__main__":
    main()
