#!/usr/bin/env python3
"""Writes the notices of an archive: what its programs contain besides
shisoku's own code, with each part's copyright notices and licence texts
as the Debian packages the build took them from hold them
(/usr/share/doc/PACKAGE/copyright, on this machine or in the sysroot the
package was unpacked into, and this machine's /usr/share/common-licenses
texts those refer to) and, for the web page, the npm packages' LICENSE.

  notices.py CONTENTS.json OUTPUT [--crlf]
             [--source-archive NAME --c-library-sources LIST]

CONTENTS.json is what tools/linked_packages.py printed. A statically
linked C library's notice says where the sources are: shisoku's in the
archive NAME, the library's as tools/c_library_sources.py listed them in
LIST, all beside the archive in the release. --crlf writes Windows line
breaks.
"""

import argparse
import json
import os
import re
import sys

import release_facts  # the C library's package name

COMMON_LICENCES = "/usr/share/common-licenses"

# What a reader should know about a part, beyond its notices: the link
# map's packages, by binary package name.
GCC_RUNTIME = re.compile(r"^(libgcc|libstdc\+\+|gcc-mingw|g\+\+-mingw)")
MINGW_RUNTIME = re.compile(r"^mingw-w64")

GCC_EXCEPTION = """\
This is the GCC runtime (libgcc, libstdc++ and the start-up objects
crtbegin and crtend): GNU General Public License version 3 or later with
the GCC Runtime Library Exception version 3.1, whose text is in the
notice below. The exception lets a program that a compiler of the GNU
Compiler Collection (or another GPL-compatible compiler) made from its own
sources combine these libraries with its own code and be passed on under
terms of its own choosing; it asks for no notice. shisoku is compiled so,
and stays under its own MIT licence; the notice is here so that you know
what the programs contain."""

MINGW_NOTICE = """\
This is the mingw-w64 runtime, with winpthreads (libpthread.a) and the
import libraries of the Windows system libraries. Its licences ask that
their copyright notices and conditions go with the programs: they follow."""


def c_library_note(source_archive, listed):
    """listed: lines NAME VERSION FILE..."""
    found = []
    for line in listed.splitlines():
        name, version, *files = line.split()
        found.append(f"{name} {version} ({', '.join(files)})")
    text = ("The programs are linked statically with the GNU C Library, which "
            "is under the GNU Lesser General Public License version 2.1 or "
            "later (its text is below). You may change the library and link "
            "the programs again with your changed library. For that, the "
            f"release that holds this archive holds shisoku's own source, "
            f"{source_archive}, and the library's as Debian's source "
            f"package{'s' if len(found) > 1 else ''} {' and '.join(found)}, "
            "each listed in the release's SHA256SUMS.")
    return wrapped(text)


def wrapped(text, width=76):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    return "\n".join(lines + [line])


def copyright_file(entry):
    """(the file to read, the path the notices name): a package's copyright
    file on this machine or in the sysroot it was unpacked into
    (tools/debian_sysroot.py), named by its path in the package."""
    root = entry.get("root", "/")
    path = os.path.realpath(os.path.join(
        root, f"usr/share/doc/{entry['package']}/copyright"))
    return path, "/" + os.path.relpath(path, root)


def referenced_licences(text):
    return re.findall(re.escape(COMMON_LICENCES) + r"/([A-Za-z0-9.+-]+[A-Za-z0-9+])",
                      text)


def notices(contents, source_archive="", listed=""):
    rule = "=" * 76
    parts = [wrapped("Notices of what the programs contain besides "
                     "shisoku's own code (MIT licence, in the LICENSE file): "
                     "the parts below were put in when the programs were "
                     "built, and their notices and licences are those of the "
                     "packages the build took them from.")]
    # Binary packages of one source package often share a copyright file.
    groups = {}
    for entry in contents:
        if "npm" in entry:
            with open(entry["licence_file"], encoding="utf-8") as f:
                text = f.read().strip()
            parts.append(f"{rule}\n{entry['npm']} {entry['version']} (npm "
                         f"package, {entry['license']})\n{rule}\n\n{text}")
        else:
            groups.setdefault(copyright_file(entry), []).append(entry)
    licences = []
    for (path, named), entries in groups.items():
        source = entries[0]
        taken = "; ".join(
            f"{e['package']} {e['version']}: " + ", ".join(
                sorted({os.path.basename(f) for f in e["files"]}))
            for e in entries)
        heading = wrapped(f"{source['source']} {source['source_version']} "
                          f"(Debian source package), from {taken}")
        notes = []
        if any(release_facts.C_LIBRARY.match(e["package"]) and e["linking"] == "static"
               for e in entries):
            if not source_archive:
                sys.exit("notices: a static C library, and no sources named")
            notes.append(c_library_note(source_archive, listed))
        if any(GCC_RUNTIME.match(e["package"]) for e in entries):
            notes.append(GCC_EXCEPTION)
        if any(MINGW_RUNTIME.match(e["package"]) for e in entries):
            notes.append(MINGW_NOTICE)
        with open(path, encoding="utf-8") as f:
            text = f.read().strip()
        for name in referenced_licences(text):
            licence = os.path.realpath(os.path.join(COMMON_LICENCES, name))
            # A folder's name in passing ("GPL" in prose) is no file.
            if os.path.isfile(licence) and licence not in licences:
                licences.append(licence)
        parts.append("\n\n".join([f"{rule}\n{heading}\n{rule}"] + notes
                                  + [f"{named}:", text]))
    for path in licences:
        with open(path, encoding="utf-8") as f:
            parts.append(f"{rule}\n{path}, which the notices above refer "
                         f"to\n{rule}\n\n{f.read().strip()}")
    return "\n\n\n".join(parts) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("contents")
    parser.add_argument("output")
    parser.add_argument("--crlf", action="store_true")
    parser.add_argument("--source-archive", default="")
    parser.add_argument("--c-library-sources")
    args = parser.parse_args()
    with open(args.contents, encoding="utf-8") as f:
        contents = json.load(f)
    listed = ""
    if args.c_library_sources:
        with open(args.c_library_sources, encoding="utf-8") as f:
            listed = f.read()
    text = notices(contents, args.source_archive, listed)
    with open(args.output, "w", encoding="utf-8",
              newline="\r\n" if args.crlf else "\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
