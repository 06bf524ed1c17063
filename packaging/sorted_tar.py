#!/usr/bin/env python3
"""Rewrites a .tar.gz so that it is the same on every machine: members in sorted order,
owned by root, dated SOURCE_DATE_EPOCH, and gzip's header without a name or time.
Usage: sorted_tar.py ARCHIVE.tar.gz EPOCH
"""
import gzip
import io
import sys
import tarfile


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    with tarfile.open(path, "r:gz") as source:
        members = [(member, source.extractfile(member).read() if member.isfile() else None)
                   for member in source.getmembers()]
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as target:
        for member, data in sorted(members, key=lambda pair: pair[0].name):
            member.uid = member.gid = 0
            member.uname = member.gname = "root"
            member.mtime = min(member.mtime, epoch)
            target.addfile(member, io.BytesIO(data) if data is not None else None)
    with open(path, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as packed:
        packed.write(out.getvalue())


if __name__ == "__main__":
    main()
