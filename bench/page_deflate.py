#!/usr/bin/env python3
"""What single-threaded zlib needs for a PDF's page contents: reads every page content
stream Folvet's writer made (a stream whose dictionary holds only /Filter and /Length),
inflates them, then times deflating each page again at the given levels, one after
another on one thread, as the writer would without help. Prints, per level, the seconds
(best of --runs) and the bytes the pages take."""
import re
import sys
import time
import zlib

def main():
    args = sys.argv[1:]
    runs = 3
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    pdf, levels = args[0], [int(x) for x in (args[1:] or ["6"])]
    data = open(pdf, "rb").read()
    pages = []
    for m in re.finditer(rb"<</Filter/FlateDecode/Length (\d+)>>\nstream\n", data):
        start = m.end()
        pages.append(zlib.decompress(data[start:start + int(m.group(1))]))
    raw = sum(len(p) for p in pages)
    print(f"pages {len(pages)} content {raw} bytes")
    for level in levels:
        best = None
        for _ in range(runs):
            t = time.perf_counter()
            packed = sum(len(zlib.compress(p, level)) for p in pages)
            t = time.perf_counter() - t
            best = t if best is None else min(best, t)
        print(f"level {level}: {best:.3f} s {packed} bytes")

main()
