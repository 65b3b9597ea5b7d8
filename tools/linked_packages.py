#!/usr/bin/env python3
"""What a program's link took from the building machine: the files its
link map names (archive members it pulled in, objects, shared libraries),
the Debian package each belongs to, and that package's source package and
version, as dpkg knows them.

  linked_packages.py MAP...   prints the result as JSON

Paths that are not absolute are the build's own (shisoku's libraries).
An absolute path that no package holds stops it: a notice would be missing.
"""

import json
import os
import re
import subprocess
import sys

# libc.a(printf.o) and libkernel32.a(dkxxxx.o): a member taken from an
# archive (an archive merely searched is named without one); crt1.o; and
# libc.so.6 or libc_nonshared.a-style scripts' shared objects.
MEMBER = re.compile(r"(/[^\s()]+\.a)\(([^()\s]+)\)")
OBJECT = re.compile(r"(?:^|\s)(/[^\s()]+\.(?:o|obj))(?=[\s:(]|$)")
SHARED = re.compile(r"^LOAD (/[^\s()]+\.so(?:\.[0-9]+)*)$")


def linked_files(map_text):
    """{path: 'static' or 'dynamic'} of the machine's files in one map."""
    found = {}
    for line in map_text.splitlines():
        for path, _ in MEMBER.findall(line):
            found[os.path.normpath(path)] = "static"
        for path in OBJECT.findall(line):
            found[os.path.normpath(path)] = "static"
        shared = SHARED.match(line.strip())
        if shared:
            found.setdefault(os.path.normpath(shared.group(1)), "dynamic")
    return found


def owner(path):
    """The binary package holding path (merged /usr: either spelling)."""
    for candidate in dict.fromkeys([path, os.path.realpath(path),
                                    re.sub(r"^/usr/lib/", "/lib/", path),
                                    re.sub(r"^/lib/", "/usr/lib/", path)]):
        done = subprocess.run(["dpkg-query", "-S", candidate],
                              capture_output=True, text=True)
        for line in done.stdout.splitlines():
            if line.startswith("diversion "):
                continue
            packages, _, listed = line.partition(": ")
            if listed == candidate:
                return packages.split(", ")[0]
    sys.exit(f"linked_packages: no Debian package holds {path}")


def describe(package):
    fields = subprocess.run(
        ["dpkg-query", "-W", "-f",
         "${Package}\t${Version}\t${Architecture}\t${source:Package}\t"
         "${source:Version}", package],
        capture_output=True, text=True, check=True).stdout.split("\t")
    return dict(zip(("package", "version", "architecture", "source",
                     "source_version"), fields))


def linked_packages(maps):
    files = {}
    for path in maps:
        with open(path, encoding="utf-8", errors="replace") as f:
            for name, how in linked_files(f.read()).items():
                if files.get(name) != "static":
                    files[name] = how
    packages = {}
    for name in sorted(files):
        package = owner(name)
        entry = packages.setdefault(package, dict(describe(package), files=[],
                                                  linking=set()))
        entry["files"].append(name)
        entry["linking"].add(files[name])
    result = []
    for package in sorted(packages):
        entry = packages[package]
        entry["linking"] = "static" if "static" in entry["linking"] else "dynamic"
        result.append(entry)
    return result


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    json.dump(linked_packages(sys.argv[1:]), sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
