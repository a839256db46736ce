#!/usr/bin/env python3
"""The expected result of replacing in files, made without the program: every occurrence of the
search text replaced in the file's bytes, the replacement in the file's encoding (named in the file
name: NAME.cp1252.txt or NAME.utf8.txt), every other byte copied.

    reference.py SOURCE TARGET SEARCH REPLACEMENT
"""
import os
import sys


def main():
    source, target, search, replacement = sys.argv[1:5]
    needle = search.encode("ascii")
    by_encoding = {"cp1252": replacement.encode("cp1252"), "utf8": replacement.encode("utf-8")}
    for folder, _, files in os.walk(source):
        out_folder = os.path.join(target, os.path.relpath(folder, source))
        os.makedirs(out_folder, exist_ok=True)
        for name in files:
            if not name.endswith(".txt"):
                continue
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            encoding = name.split(".")[-2]
            with open(os.path.join(out_folder, name), "wb") as f:
                f.write(data.replace(needle, by_encoding[encoding]))


if __name__ == "__main__":
    main()
