#!/usr/bin/env python3
"""Packs a folder into a .tar.gz or a .zip whose bytes depend on the files'
contents and names alone.

  archive.py OUTPUT.tar.gz|OUTPUT.zip FOLDER

The archive holds FOLDER under its own name, members sorted by name, each
file's mode 0644 or, if its owner may execute it, 0755 (folders 0755),
owner and group root (0), and one time for every member: SOURCE_DATE_EPOCH,
which must be set. Nothing else about the files or the machine goes in: no
umask, owner, link count or local time. The gzip header names no file and
holds no time; the zip has no extra fields and its times are UTC.
"""

import gzip
import io
import os
import stat
import sys
import tarfile
import time
import zipfile

import release_facts  # the time stamp


def members(folder):
    """(path inside the archive, path on disk) for the folder and all under
    it, sorted by the archive path, folders before what they hold."""
    base = os.path.basename(os.path.normpath(folder))
    found = [(base, folder)]
    for root, folders, files in os.walk(folder):
        folders.sort()
        inside = os.path.join(base, os.path.relpath(root, folder))
        for name in folders + files:
            found.append((os.path.normpath(os.path.join(inside, name)),
                          os.path.join(root, name)))
    return sorted(found, key=lambda member: member[0].split(os.sep))


def mode(path):
    info = os.lstat(path)
    if stat.S_ISDIR(info.st_mode) or info.st_mode & stat.S_IXUSR:
        return 0o755
    return 0o644


def check_kind(path):
    info = os.lstat(path)
    if not (stat.S_ISDIR(info.st_mode) or stat.S_ISREG(info.st_mode)):
        sys.exit(f"{path}: neither a file nor a folder")


def write_tar_gz(output, folder, epoch):
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name, path in members(folder):
            check_kind(path)
            info = tarfile.TarInfo(name)
            info.mtime = epoch
            info.mode = mode(path)
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            if os.path.isdir(path):
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = os.path.getsize(path)
                with open(path, "rb") as f:
                    tar.addfile(info, f)
    with open(output, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw,
                           compresslevel=9, mtime=0) as packed:
            packed.write(data.getvalue())


def write_zip(output, folder, epoch):
    # A zip time has two-second steps and starts in 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(output, "w") as archive:
        for name, path in members(folder):
            check_kind(path)
            is_folder = os.path.isdir(path)
            info = zipfile.ZipInfo(name + ("/" if is_folder else ""), stamp)
            info.create_system = 3  # the modes below are Unix modes
            info.external_attr = ((stat.S_IFDIR if is_folder else stat.S_IFREG)
                                  | mode(path)) << 16
            if is_folder:
                archive.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    output, folder = sys.argv[1:]
    epoch = release_facts.epoch()
    if output.endswith(".tar.gz"):
        write_tar_gz(output, folder, epoch)
    elif output.endswith(".zip"):
        write_zip(output, folder, epoch)
    else:
        sys.exit(f"{output}: neither .tar.gz nor .zip")


if __name__ == "__main__":
    main()
