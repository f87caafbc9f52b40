#!/usr/bin/env python3
"""Rewrites a package that cpack made so that its bytes depend only on what it holds.

cpack takes the staged files of an archive in whatever order the file system
lists them, gives the folders it makes the builder's umask, and counts a
.deb's Installed-Size with the size the file system gives each folder. Here
every entry keeps its name and bytes, and what depended on the machine goes:

- every archive (the .zip, the .tar.gz, and the two inside the .deb): entries
  in name order, each dated SOURCE_DATE_EPOCH and owned by root, folders
  readable by all (0755), files with the mode the install gave them, and a
  gzip header without a date;
- the .deb's Installed-Size counted as dpkg counts it (each file's size in
  KiB, rounded up, and 1 for every other entry).

    python3 normalize_package.py PACKAGE EPOCH
"""
import gzip
import io
import re
import sys
import tarfile
import time
import zipfile


def gzipped_tar(members, epoch):
    """A .tar.gz of (TarInfo, bytes or None) in name order."""
    out = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as packed:
        with tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as new:
            for member, data in sorted(members, key=lambda entry: entry[0].name):
                member.mtime = epoch
                if member.isdir():
                    member.mode = 0o755
                member.uid = member.gid = 0
                member.uname = member.gname = "root"
                member.pax_headers = {}
                new.addfile(member, io.BytesIO(data) if data is not None else None)
    return out.getvalue()


def read_tar(data):
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:*") as old:
        return [(m, old.extractfile(m).read() if m.isfile() else None) for m in old.getmembers()]


def normalize_zip(package, epoch):
    with zipfile.ZipFile(io.BytesIO(package)) as old:
        entries = [(info, old.read(info)) for info in old.infolist()]
    date = time.gmtime(max(epoch, 315532800))[:6]  # a zip holds no date before 1980
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as new:
        for info, data in sorted(entries, key=lambda entry: entry[0].filename):
            entry = zipfile.ZipInfo(info.filename, date_time=date)
            entry.create_system = 3  # Unix: the external attributes hold the mode
            entry.external_attr = (0o40755 << 16) | 0x10 if info.is_dir() else info.external_attr
            entry.compress_type = zipfile.ZIP_STORED if info.is_dir() else zipfile.ZIP_DEFLATED
            new.writestr(entry, data, compresslevel=9)
    return out.getvalue()


def read_ar(data):
    if not data.startswith(b"!<arch>\n"):
        sys.exit("normalize_package.py: not a .deb")
    members, at = [], 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name = header[:16].decode().strip()
        size = int(header[48:58].decode())
        members.append((name, header, data[at + 60:at + 60 + size]))
        at += 60 + size + (size & 1)
    return members


def ar_member(name, data, epoch):
    header = "%-16s%-12d%-6d%-6d%-8o%-10d`\n" % (name, epoch, 0, 0, 0o100644, len(data))
    return header.encode() + data + (b"\n" if len(data) & 1 else b"")


def normalize_deb(package, epoch):
    members = read_ar(package)
    parts = {name: data for name, _, data in members}
    contents = read_tar(parts["data.tar.gz"])
    kib = sum((m.size + 1023) // 1024 if m.isfile() else 1 for m, _ in contents if m.name not in (".", "./"))
    control = read_tar(parts["control.tar.gz"])
    for i, (member, data) in enumerate(control):
        if member.name.lstrip("./") == "control":
            text = re.sub(rb"(?m)^Installed-Size: \d+$", b"Installed-Size: %d" % kib, data)
            member.size = len(text)
            control[i] = (member, text)
    parts["control.tar.gz"] = gzipped_tar(control, epoch)
    parts["data.tar.gz"] = gzipped_tar(contents, epoch)
    return b"!<arch>\n" + b"".join(ar_member(name, parts[name], epoch) for name, _, _ in members)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: normalize_package.py PACKAGE EPOCH")
    path, epoch = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as file:
        package = file.read()
    if path.endswith(".zip"):
        package = normalize_zip(package, epoch)
    elif path.endswith(".tar.gz"):
        package = gzipped_tar(read_tar(package), epoch)
    elif path.endswith(".deb"):
        package = normalize_deb(package, epoch)
    else:
        sys.exit("normalize_package.py: not a .zip, .tar.gz or .deb: " + path)
    with open(path, "wb") as file:
        file.write(package)


if __name__ == "__main__":
    main()
