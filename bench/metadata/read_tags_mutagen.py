#!/usr/bin/python3
"""The read_tags line format, read by mutagen (comparison only)."""
import sys

from mutagen.mp3 import MP3, BitrateMode


def text(tags, key):
    frame = tags.get(key) if tags is not None else None
    return str(frame.text[0]) if frame is not None and frame.text else ""


def main():
    out = sys.stdout
    with open(sys.argv[1], encoding="utf-8") as lst:
        for line in lst:
            path = line.rstrip("\n")
            if not path:
                continue
            try:
                f = MP3(path)
                info, tags = f.info, f.tags
                out.write("%s\t%s\t%s\t%s\t%d\t%d\t%d\t%d\n" % (
                    path, text(tags, "TIT2"), text(tags, "TPE1"), text(tags, "TALB"),
                    info.bitrate // 1000, info.sample_rate, round(info.length * 1000),
                    int(info.bitrate_mode == BitrateMode.VBR)))
            except Exception as e:  # a file mutagen can't read still gets its line
                out.write("%s\t\t\t\t0\t0\t0\t0\n" % path)


main()
