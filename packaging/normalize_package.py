#!/usr/bin/env python3
"""Rewrites a package that CPack made so that it is the same on every machine, whatever
the builder's umask and time zone: directories 0755, programs 0755 (what has any
execute bit), other files 0644, all owned by root and dated EPOCH (for a zip, in UTC).
A .tar.gz and a .zip list their members in sorted order; a .deb keeps its members in
CPack's order, which dpkg needs (each folder before what it holds), and its ar members
become 0644. gzip's header carries no name or time.
Usage: normalize_package.py PACKAGE EPOCH
"""
import gzip
import io
import stat
import sys
import tarfile
import time
import zipfile


def mode_of(mode, is_dir):
    if is_dir or mode & 0o111:
        return 0o755
    return 0o644


def gzipped(data):
    out = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as packed:
        packed.write(data)
    return out.getvalue()


def tar_bytes(data, epoch, sort):
    """An uncompressed tar's bytes, each member normalised."""
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:*") as source:
        members = [(member, source.extractfile(member).read() if member.isfile() else None)
                   for member in source.getmembers()]
    if sort:
        members.sort(key=lambda pair: pair[0].name)
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as target:
        for member, content in members:
            member.uid = member.gid = 0
            member.uname = member.gname = "root"
            member.mtime = epoch
            if not member.issym():
                member.mode = mode_of(member.mode, member.isdir())
            target.addfile(member, io.BytesIO(content) if content is not None else None)
    return out.getvalue()


def tar_gz(path, epoch):
    with open(path, "rb") as raw:
        data = gzip.decompress(raw.read())
    with open(path, "wb") as raw:
        raw.write(gzipped(tar_bytes(data, epoch, sort=True)))


def zip_file(path, epoch):
    # A zip records local time; the time of EPOCH in UTC, so that every builder writes it
    # alike (a DOS time counts seconds in twos).
    when = time.gmtime(epoch - epoch % 2)[:6]
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as target:
        for info, content in sorted(entries, key=lambda pair: pair[0].filename):
            is_dir = info.is_dir()
            entry = zipfile.ZipInfo(info.filename, date_time=when)
            entry.create_system = 3  # Unix, so that unzip applies the modes
            kind = stat.S_IFDIR if is_dir else stat.S_IFREG
            entry.external_attr = ((kind | mode_of(info.external_attr >> 16, is_dir)) << 16) | (0x10 if is_dir else 0)
            entry.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
            target.writestr(entry, content, compresslevel=9)
    with open(path, "wb") as raw:
        raw.write(out.getvalue())


def deb(path, epoch):
    with open(path, "rb") as raw:
        data = raw.read()
    if not data.startswith(b"!<arch>\n"):
        sys.exit(f"{path}: not an ar archive")
    members, at = [], 8
    while at < len(data):
        header = data[at:at + 60]
        name = header[:16].decode("ascii").rstrip().rstrip("/")
        size = int(header[48:58].decode("ascii"))
        members.append((name, data[at + 60:at + 60 + size]))
        at += 60 + size + (size & 1)
    out = bytearray(b"!<arch>\n")
    for name, content in members:
        if name.endswith(".tar.gz"):
            content = gzipped(tar_bytes(gzip.decompress(content), epoch, sort=False))
        elif name.endswith(".tar"):
            content = tar_bytes(content, epoch, sort=False)
        elif name.startswith(("control.tar", "data.tar")):
            sys.exit(f"{path}: {name} is compressed in a way this script does not rewrite")
        out += f"{name:<16}{epoch:<12}{0:<6}{0:<6}{0o100644:<8o}{len(content):<10}`\n".encode("ascii")
        out += content + (b"\n" if len(content) & 1 else b"")
    with open(path, "wb") as raw:
        raw.write(out)


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    if path.endswith(".tar.gz"):
        tar_gz(path, epoch)
    elif path.endswith(".zip"):
        zip_file(path, epoch)
    elif path.endswith(".deb"):
        deb(path, epoch)
    else:
        sys.exit(f"{path}: not a package this script knows")


if __name__ == "__main__":
    main()
