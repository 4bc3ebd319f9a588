#!/usr/bin/python3
"""Times read_tags beside TagLib and mutagen over the same generated MP3s.

usage: compare_tag_readers.py [--files 1000] [--dir /tmp/zv-tagbench] [--runs 5]

Generates the files once (lame for the audio, mutagen and hand-made bytes for the tags:
ID3v2.2/2.3/2.4 in every text encoding, ID3v1, none, some with 100 KB pictures), then runs each
reader as a process over the list, best of --runs after one warm-up, and reports the times,
their ratios and how often the readers' answers agree.
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import time

from mutagen.id3 import ID3, APIC, COMM, TALB, TIT2, TPE1, TPE2, TPOS, TRCK, TXXX, TYER, TDRC, USLT

HERE = os.path.dirname(os.path.abspath(__file__))
BASES = [  # name, lame options
    ("cbr128", ["-b", "128"]),
    ("vbr", ["-V", "2"]),
    ("mono64", ["-b", "64", "-m", "m"]),
    ("mpeg2", ["-b", "32", "--resample", "22.05"]),
    ("cbr192", ["-b", "192"]),
]


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def v22_tag(title, artist, album):
    def frame(fid, data):
        return fid + struct.pack(">I", len(data))[1:] + data
    body = (frame(b"TT2", b"\0" + title.encode("latin-1")) + frame(b"TP1", b"\0" + artist.encode("latin-1")) +
            frame(b"TAL", b"\0" + album.encode("latin-1")) + frame(b"TRK", b"\x005/9"))
    return b"ID3\x02\0\0" + synchsafe(len(body) + 64) + body + b"\0" * 64


def v1_block(title, artist, album):
    def field(s, n):
        return s.encode("latin-1")[:n].ljust(n, b"\0")
    return b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + b"2001" + field("v1", 28) + b"\0\x07\x11"


def generate(folder, count):
    marker = os.path.join(folder, "list-%d.txt" % count)
    if os.path.exists(marker):
        return marker
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    wav = os.path.join(folder, "tone.wav")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-ac", "2",
                    wav], check=True)
    bases = []
    for name, opts in BASES:
        out = os.path.join(folder, name + ".base")
        subprocess.run(["lame", "--quiet"] + opts + [wav, out], check=True)
        with open(out, "rb") as f:
            bases.append(f.read())
    picture = hashlib.sha256(b"seed").digest() * (100 * 1024 // 32)
    paths = []
    for i in range(count):
        path = os.path.join(folder, "file%04d.mp3" % i)
        kind = i % 10
        audio = bases[i % len(bases)]
        title, artist, album = "Title %d" % i, "Artist %d" % (i % 37), "Album %d" % (i % 11)
        with open(path, "wb") as f:
            if kind == 6:
                f.write(v22_tag(title, artist, album))
            f.write(audio)
            if kind in (4, 5):
                f.write(v1_block(title, artist, album))
        if kind in (4, 6, 7):
            paths.append(path)
            continue
        t = ID3()
        enc = {0: 0, 1: 1, 2: 3, 3: 1, 5: 0, 8: 1, 9: 3}[kind]
        if kind in (1, 3, 8):
            title += " \u00e9t\u00e9 \u65e5\u672c"
        t.add(TIT2(encoding=enc, text=title))
        t.add(TPE1(encoding=enc, text=artist))
        t.add(TALB(encoding=enc, text=album))
        t.add(TRCK(encoding=enc, text="%d/12" % (i % 12 + 1)))
        t.add(TDRC(encoding=enc, text="2004") if kind in (2, 3, 9) else TYER(encoding=enc, text="2004"))
        if kind in (3, 8):
            t.add(APIC(encoding=enc, mime="image/jpeg", type=3, desc="Cover", data=picture))
        if kind in (8, 9):
            t.add(TXXX(encoding=enc, desc="REPLAYGAIN_TRACK_GAIN", text="-6.50 dB"))
            t.add(COMM(encoding=enc, lang="eng", desc="", text="Comment %d" % i))
            t.add(TPE2(encoding=enc, text="Album artist"))
            t.add(TPOS(encoding=enc, text="1/2"))
        if kind == 9:
            t.add(USLT(encoding=enc, lang="eng", desc="", text="la " * 700))
        t.save(path, v2_version=4 if kind in (2, 3, 9) else 3, v1=0)
        paths.append(path)
    with open(marker, "w", encoding="utf-8") as f:
        f.write("\n".join(paths) + "\n")
    return marker


def time_reader(cmd, runs):
    out = subprocess.run(cmd, check=True, capture_output=True).stdout  # warm-up, and the answers
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best, [line.split("\t") for line in out.decode("utf-8").splitlines()]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--files", type=int, default=1000)
    ap.add_argument("--dir", default="/tmp/zv-tagbench")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    listfile = generate(args.dir, args.files)
    total_mb = sum(os.path.getsize(p.strip()) for p in open(listfile) if p.strip()) / 1e6
    print("%d files, %.1f MB, in %s" % (args.files, total_mb, args.dir))

    readers = [
        ("read_tags (ours)", [os.path.join(HERE, "read_tags"), listfile]),
        ("TagLib", [os.path.join(HERE, "read_tags_taglib"), listfile]),
        ("mutagen", [sys.executable, os.path.join(HERE, "read_tags_mutagen.py"), listfile]),
    ]
    results = []
    for name, cmd in readers:
        took, lines = time_reader(cmd, args.runs)
        results.append((name, took, lines))
    ours = results[0][1]
    print("%-18s %10s %12s %10s" % ("reader", "total ms", "us per file", "x ours"))
    for name, took, _ in results:
        print("%-18s %10.1f %12.1f %10.2f" % (name, took * 1000, took * 1e6 / args.files, took / ours))

    mine = results[0][2]
    for name, _, lines in results[1:]:
        same_tags = sum(1 for a, b in zip(mine, lines) if a[1:4] == b[1:4])
        same_rate = sum(1 for a, b in zip(mine, lines) if a[5] == b[5])
        close_len = sum(1 for a, b in zip(mine, lines) if abs(int(a[6]) - int(b[6])) <= 1152 * 1000 // max(1, int(a[5]) or 1))
        print("agreement with %s: title/artist/album %d/%d, sample rate %d/%d, duration within a frame %d/%d" %
              (name, same_tags, len(mine), same_rate, len(mine), close_len, len(mine)))


main()
