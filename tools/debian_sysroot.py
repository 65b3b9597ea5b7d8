#!/usr/bin/env python3
"""Debian's own C library of another architecture as a sysroot, unpacked
from the archive's packages into a folder and never installed on this
machine (doc/platforms.md says why).

  debian_sysroot.py ARCH FOLDER      prints FOLDER once it is current

For the Debian architecture ARCH (arm64, s390x), libc6, libc6-dev and
linux-libc-dev at the version apt's candidate is for that architecture,
each architecture on its own (apt needs its indexes: dpkg
--add-architecture ARCH, then apt-get update). apt-get download fetches
them, and apt checks them against the signed indexes; dpkg-deb -x unpacks
each into FOLDER, whose absolute symbolic links are made relative so that
they stay inside it. FOLDER also holds
  debs/         the .deb files unpacked
  DEBIAN/       libc6's control files, for dpkg-shlibdeps -SFOLDER
  sysroot.json  what was unpacked: each package's name, version,
                architecture, source package and version, Built-Using,
                .deb file, its SHA-256 and its files, read from the .deb
                files themselves (tools/linked_packages.py reads it)
A FOLDER that holds the candidates already is left as it is; otherwise it
is made again beside and then put in its place.
"""

import fcntl
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

PACKAGES = ("libc6", "libc6-dev", "linux-libc-dev")
RECORD = "sysroot.json"


def apt_get(arguments, folder=None):
    return subprocess.run(["apt-get", "-q", "-o", "APT::Sandbox::User=root",
                           "download"] + arguments, capture_output=True,
                          text=True, cwd=folder)


def candidates(arch):
    """[(.deb file name, SHA-256)] of each package's candidate."""
    names = [f"{p}:{arch}" for p in PACKAGES]
    done = apt_get(["--print-uris"] + names)
    found = re.findall(r"^'[^']*' (\S+\.deb) \d+ SHA256:([0-9a-f]{64})$",
                       done.stdout, re.M)
    if done.returncode != 0 or len(found) != len(names):
        sys.exit(f"debian_sysroot: apt offers no {' '.join(names)} "
                 f"({done.stderr.strip()}): as root, dpkg --add-architecture "
                 f"{arch} && apt-get update")
    return found


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True,
                          text=True, check=True).stdout.strip()


def described(deb):
    """A package's record, read from its .deb."""
    package, version = field(deb, "Package"), field(deb, "Version")
    source = field(deb, "Source") or package
    found = re.fullmatch(r"(\S+)(?: \((\S+)\))?", source)
    listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb],
                             capture_output=True, check=True).stdout
    names = subprocess.run(["tar", "-t"], input=listing, capture_output=True,
                           check=True).stdout.decode().splitlines()
    with open(deb, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    return {"package": package, "version": version,
            "architecture": field(deb, "Architecture"),
            "source": found.group(1),
            "source_version": found.group(2) or version,
            "built_using": field(deb, "Built-Using"),
            "deb": os.path.basename(deb), "sha256": digest,
            "files": sorted(os.path.normpath(name[1:]) for name in names
                            if name.startswith("./") and not name.endswith("/")
                            and name != "./")}


def relative_links(root):
    """Absolute symbolic links made relative: the root is theirs."""
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            target = os.readlink(path) if os.path.islink(path) else ""
            if target.startswith("/"):
                os.remove(path)
                os.symlink(os.path.relpath(root + target, folder), path)


def current(folder, wanted):
    try:
        with open(os.path.join(folder, RECORD), encoding="utf-8") as f:
            record = json.load(f)
    except (OSError, ValueError):
        return False
    return sorted((p["deb"], p["sha256"]) for p in record) == sorted(wanted)


def make(arch, folder, wanted):
    parent = os.path.dirname(folder)
    os.makedirs(parent, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix=".sysroot-", dir=parent)
    debs = os.path.join(scratch, "debs")
    os.mkdir(debs)
    done = apt_get([f"{p}:{arch}" for p in PACKAGES], folder=debs)
    if done.returncode != 0:
        shutil.rmtree(scratch)
        sys.exit(f"debian_sysroot: apt-get download failed:\n{done.stderr}")
    record = []
    for name, digest in wanted:
        deb = os.path.join(debs, name)
        entry = described(deb)
        if entry["sha256"] != digest:
            shutil.rmtree(scratch)
            sys.exit(f"debian_sysroot: {name} is not the file apt lists")
        subprocess.run(["dpkg-deb", "-x", deb, scratch], check=True)
        if entry["package"] == "libc6":
            subprocess.run(["dpkg-deb", "-e", deb,
                            os.path.join(scratch, "DEBIAN")], check=True)
        record.append(entry)
    relative_links(scratch)
    with open(os.path.join(scratch, RECORD), "w", encoding="utf-8") as f:
        json.dump(record, f, indent=1)
        f.write("\n")
    old = None
    if os.path.exists(folder):
        old = tempfile.mkdtemp(prefix=".sysroot-old-", dir=parent)
        os.rename(folder, os.path.join(old, "root"))
    os.rename(scratch, folder)
    if old:
        shutil.rmtree(old)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    arch, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    wanted = candidates(arch)
    os.makedirs(os.path.dirname(folder), exist_ok=True)
    with open(folder + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not current(folder, wanted):
            make(arch, folder, wanted)
    print(folder)


if __name__ == "__main__":
    main()
