#!/usr/bin/env python3
"""The Debian source packages of a C library linked in statically, for
the release to carry beside its programs (doc/release.md says why).

  c_library_sources.py CONTENTS.json CACHE DESTINATION

CONTENTS.json is what tools/linked_packages.py printed. For each C library
package linked statically, its source package at the version linked and,
when Debian built it from another source package (a cross C library's
Built-Using glibc, as CONTENTS.json gives it), that one too. Each is fetched once, with apt-get
source from an apt configuration of its own in CACHE (deb-src entries for
this machine's Debian release on deb.debian.org), and every file the .dsc
lists is checked each time it is used: the .dsc against the SHA-256 of the
archive's signed Sources index, the others against the .dsc. The files are
copied into DESTINATION; standard output is one line per source package:
NAME VERSION FILE.... A source package that is not in the archive, or a
file that does not check out, stops it with the package's name.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

import release_facts  # the C library's package name

ARCHIVE = "http://deb.debian.org/debian"
SECURITY = "http://deb.debian.org/debian-security"


def wanted(contents):
    """(source package, version) pairs, in order, each once."""
    pairs = []
    for entry in contents:
        if "npm" in entry or entry["linking"] != "static":
            continue
        if not release_facts.C_LIBRARY.match(entry["package"]):
            continue
        pairs.append((entry["source"], entry["source_version"]))
        for name, version in re.findall(r"(\S+) \(= ([^)]+)\)",
                                        entry.get("built_using", "")):
            if name == "glibc":
                pairs.append((name, version))
    return list(dict.fromkeys(pairs))


def apt(cache):
    """apt-get with an apt configuration of the cache's own."""
    folder = os.path.join(cache, "apt")
    sources = os.path.join(folder, "sources.list")
    if not os.path.exists(sources):
        codename = re.search(r"^VERSION_CODENAME=(\S+)",
                             open("/etc/os-release").read(), re.M).group(1)
        for sub in ("lists/partial", "cache/archives/partial", "state"):
            os.makedirs(os.path.join(folder, sub), exist_ok=True)
        with open(sources, "w") as f:
            f.write(f"deb-src {ARCHIVE} {codename} main\n"
                    f"deb-src {ARCHIVE} {codename}-updates main\n"
                    f"deb-src {SECURITY} {codename}-security main\n")
    options = [f"Dir::Etc::SourceList={sources}",
               "Dir::Etc::SourceParts=/nonexistent",
               f"Dir::State={folder}/state",
               f"Dir::State::Lists={folder}/lists",
               f"Dir::Cache={folder}/cache", "Debug::NoLocking=1",
               "APT::Sandbox::User=root"]
    return ["apt-get", "-q"] + [a for o in options for a in ("-o", o)]


def dsc_files(dsc):
    """(name, SHA-256) of every file a .dsc lists."""
    text = open(dsc, encoding="utf-8", errors="replace").read()
    block = re.search(r"^Checksums-Sha256:\n((?: .*\n)+)", text, re.M)
    if not block:
        sys.exit(f"c_library_sources: {dsc} lists no SHA-256 sums")
    return [(line.split()[2], line.split()[0])
            for line in block.group(1).splitlines()]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def checked(folder, dsc, what):
    """The files of a .dsc in folder, each checked, or None if one is not
    there; a file that is there with other bytes stops the release."""
    names = [os.path.basename(dsc)]
    for name, digest in dsc_files(dsc):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            return None
        if sha256(path) != digest:
            sys.exit(f"c_library_sources: {what}: {path} is not the file "
                     f"{dsc} lists (remove it to fetch it again)")
        names.append(name)
    return names


def listed_dsc(command, name, version):
    """The .dsc's file name and SHA-256 in the archive's Sources index
    (signed, and checked by apt), or None when the index has no such
    source package."""
    for refresh in (False, True):
        if refresh:
            done = subprocess.run(command + ["update"], capture_output=True,
                                  text=True)
            if done.returncode != 0:
                sys.exit(f"c_library_sources: apt-get update failed:\n"
                         f"{done.stderr}")
        done = subprocess.run(command + ["source", "--print-uris",
                                         f"{name}={version}"],
                              capture_output=True, text=True)
        found = re.search(r"^'[^']*' (\S+\.dsc) \d+ SHA256:([0-9a-f]{64})$",
                          done.stdout, re.M)
        if done.returncode == 0 and found:
            return found.group(1), found.group(2)
    return None


def fetch(cache, name, version):
    """The files of a source package, checked: its .dsc against Debian's
    index, the rest against the .dsc. Anything else stops the release,
    naming the package."""
    what = f"{name} {version}"
    folder = os.path.join(cache, "files")
    os.makedirs(folder, exist_ok=True)
    command = apt(cache)
    listed = listed_dsc(command, name, version)
    if listed is None:
        sys.exit(f"c_library_sources: {what}: not in Debian's archive "
                 f"(deb-src in {cache}/apt/sources.list), so its source "
                 f"cannot go into the release")
    dsc_name, digest = listed
    dsc = os.path.join(folder, dsc_name)
    if not (os.path.exists(dsc) and checked(folder, dsc, what)):
        done = subprocess.run(command + ["source", "--download-only",
                                         f"{name}={version}"],
                              capture_output=True, text=True, cwd=folder)
        if done.returncode != 0:
            sys.exit(f"c_library_sources: {what}: apt-get source failed:\n"
                     f"{done.stderr}")
    if sha256(dsc) != digest:
        sys.exit(f"c_library_sources: {what}: {dsc} is not the .dsc "
                 f"Debian's archive lists (remove it to fetch it again)")
    files = checked(folder, dsc, what)
    if not files:
        sys.exit(f"c_library_sources: {what}: apt-get source left {dsc} "
                 f"incomplete")
    return files


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    contents_path, cache, destination = sys.argv[1:]
    with open(contents_path, encoding="utf-8") as f:
        contents = json.load(f)
    for name, version in wanted(contents):
        files = fetch(cache, name, version)
        for file in files:
            shutil.copyfile(os.path.join(cache, "files", file),
                            os.path.join(destination, file))
        print(name, version, *files)


if __name__ == "__main__":
    main()
