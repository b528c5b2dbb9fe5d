#!/usr/bin/env python3
"""Packs the vendor's folder into the ZIP, the same bytes wherever it is made.

    pack-zip.py FOLDER OUTPUT.zip

The entries are in sorted order (not the file system's), each dated SOURCE_DATE_EPOCH, folders
0755 and files 0644 whatever the umask; the text files a Windows user opens get CRLF line ends,
which every Notepad shows as lines (the shell and Python scripts keep theirs, for the shells that
run them). The ZIP is written beside OUTPUT and renamed into place, so a failed run leaves
none.
"""
import os
import stat
import sys
import time
import zipfile

TEXT_SUFFIXES = (".md", ".txt", ".ini", ".cpp", ".nsi", ".wxs")
ZIP_EPOCH = 315532800  # 1980-01-01, the earliest time a ZIP entry can carry


def entry(name, mode, date):
    info = zipfile.ZipInfo(name, date_time=date)
    info.create_system = 3  # Unix, so that the modes below are read as such
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_STORED if name.endswith("/") else zipfile.ZIP_DEFLATED
    return info


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def main(folder, output):
    folder = os.path.normpath(folder)
    date = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), ZIP_EPOCH))[:6]
    parent = os.path.dirname(folder)
    names = []
    for root, dirs, files in os.walk(folder):
        names.append(os.path.relpath(root, parent) + "/")
        names.extend(os.path.relpath(os.path.join(root, f), parent) for f in files)
    partial = output + ".part"
    with zipfile.ZipFile(partial, "w", compresslevel=9) as archive:
        for name in sorted(names):
            if name.endswith("/"):
                archive.writestr(entry(name, stat.S_IFDIR | 0o755, date), b"")
                continue
            with open(os.path.join(parent, name), "rb") as source:
                data = source.read()
            if name.endswith(TEXT_SUFFIXES):
                data = crlf(data)
            archive.writestr(entry(name, stat.S_IFREG | 0o644, date), data)
    os.replace(partial, output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: pack-zip.py FOLDER OUTPUT.zip")
    main(*sys.argv[1:])
