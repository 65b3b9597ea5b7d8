#!/usr/bin/env python3
"""What an artifact's programs took from the building machine: the files
their link maps name (archive members pulled in, objects, shared
libraries), the Debian package each belongs to, and that package's source
package and version, as dpkg knows them or, for a file of a sysroot that
tools/debian_sysroot.py unpacked, as its sysroot.json records them from
the .deb files (each entry's root: / or the sysroot, where its copyright
file lies); for the web page, the npm packages web/package.json depends
on, as installed in the build's node_modules.

  linked_packages.py [--npm NODE_MODULES] MAP...   prints the result as JSON

Paths that are not absolute are the build's own (shisoku's libraries).
An absolute path that no package holds stops it: a notice would be missing.
"""

import json
import os
import re
import subprocess
import sys
from pathlib import Path

# libc.a(printf.o) and libkernel32.a(dkxxxx.o): a member taken from an
# archive (an archive merely searched is named without one); crt1.o; and
# libc.so.6 or libc_nonshared.a-style scripts' shared objects.
MEMBER = re.compile(r"(?<!\S)(/[^\s()]+\.a)\(([^()\s]+)\)")
OBJECT = re.compile(r"(?<!\S)(/[^\s()]+\.(?:o|obj))(?=[\s:(]|$)")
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


def sysroot_of(path):
    """The sysroot (tools/debian_sysroot.py) that path lies in, or None."""
    for folder in Path(path).parents:
        if (folder / "sysroot.json").is_file():
            return folder
    return None


def sysroot_entry(root, path):
    """The record of the package that holds path in the sysroot root,
    its copyright file read from there."""
    inside = "/" + str(Path(path).relative_to(root))
    real = "/" + str(Path(os.path.realpath(path)).relative_to(root))
    with open(root / "sysroot.json", encoding="utf-8") as f:
        for entry in json.load(f):
            if inside in entry["files"] or real in entry["files"]:
                fields = {k: entry[k] for k in (
                    "package", "version", "architecture", "source",
                    "source_version", "built_using")}
                return dict(fields, root=str(root))
    sys.exit(f"linked_packages: no package of the sysroot {root} holds {path}")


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
         "${source:Version}\t${Built-Using}", package],
        capture_output=True, text=True, check=True).stdout.split("\t")
    return dict(zip(("package", "version", "architecture", "source",
                     "source_version", "built_using"), fields), root="/")


def linked_packages(maps):
    files = {}
    for path in maps:
        with open(path, encoding="utf-8", errors="replace") as f:
            for name, how in linked_files(f.read()).items():
                if files.get(name) != "static":
                    files[name] = how
    packages = {}
    for name in sorted(files):
        root = sysroot_of(name)
        if root:
            described = sysroot_entry(root, name)
            package = f"{described['package']}:{described['architecture']}"
        else:
            package = owner(name)
            described = None
        if package not in packages:
            packages[package] = dict(described or describe(package), files=[],
                                     linking=set())
        entry = packages[package]
        entry["files"].append(name)
        entry["linking"].add(files[name])
    result = []
    for package in sorted(packages):
        entry = packages[package]
        entry["linking"] = "static" if "static" in entry["linking"] else "dynamic"
        result.append(entry)
    return result


def npm_packages(node_modules):
    """The web page's dependencies, with their licence files."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "web", "package.json"),
              encoding="utf-8") as f:
        names = sorted(json.load(f)["dependencies"])
    found = []
    for name in names:
        folder = os.path.join(node_modules, name)
        with open(os.path.join(folder, "package.json"), encoding="utf-8") as f:
            described = json.load(f)
        licence = os.path.join(folder, "LICENSE")
        if not os.path.isfile(licence):
            sys.exit(f"linked_packages: {name} has no LICENSE in {folder}")
        found.append({"npm": name, "version": described["version"],
                      "license": described.get("license", "NOASSERTION"),
                      "licence_file": licence})
    return found


def main():
    arguments = sys.argv[1:]
    npm = []
    if arguments[:1] == ["--npm"] and len(arguments) >= 2:
        npm = npm_packages(arguments[1])
        arguments = arguments[2:]
    if not arguments:
        sys.exit(__doc__)
    json.dump(linked_packages(arguments) + npm, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
