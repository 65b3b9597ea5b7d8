#!/usr/bin/env python3
"""What the release tools and their tests read the same way, each read
here alone: the version, the time stamp and the C library's package name.

  release_facts.py version   prints project(VERSION) of CMakeLists.txt
  release_facts.py epoch     prints the release's time stamp:
                             SOURCE_DATE_EPOCH, else the commit's date

The Debian packages carry a Debian revision (debian/changelog: 1.1.0-1);
everything else carries the upstream version, which upstream() takes from
a Debian one.
"""

import os
import re
import subprocess
import sys

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# The Debian package a static C library comes from: libc6-dev of any
# architecture (libc6-dev:arm64), or a cross one (libc6-dev-riscv64-cross).
C_LIBRARY = re.compile(r"^libc6-dev(?:$|[:-])")


def version():
    """project(shisoku VERSION ...) of CMakeLists.txt."""
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"^project\(shisoku VERSION ([0-9][0-9.]*) ",
                          f.read(), re.M)
    if not found:
        sys.exit("no project(shisoku VERSION ...) in CMakeLists.txt")
    return found.group(1)


def upstream(debian_version):
    """1.1.0 of 1.1.0-1 (and of 1:1.1.0-1)."""
    return re.sub(r"-[^-]*$", "", debian_version.split(":", 1)[-1])


def debian_version():
    """The newest debian/changelog entry's version."""
    with open(os.path.join(SOURCE, "debian", "changelog"),
              encoding="utf-8") as f:
        found = re.match(r"shisoku \(([^)]*)\)", f.read())
    if not found:
        sys.exit("debian/changelog starts with no shisoku (VERSION) entry")
    return found.group(1)


def epoch():
    """SOURCE_DATE_EPOCH as a number; without one, the program stops (a
    tool that writes time stamps is given the release's)."""
    value = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not value.isdigit():
        sys.exit("SOURCE_DATE_EPOCH is not set to a time")
    return int(value)


def release_epoch():
    """The release's time stamp: SOURCE_DATE_EPOCH when set, else the
    date of the commit checked out."""
    if "SOURCE_DATE_EPOCH" in os.environ:
        return epoch()
    done = subprocess.run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"],
                          capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout.strip().isdigit():
        sys.exit("no SOURCE_DATE_EPOCH, and no commit to take a date from")
    return int(done.stdout)


if __name__ == "__main__":
    commands = {"version": version, "epoch": release_epoch,
                "debian-version": debian_version}
    if len(sys.argv) != 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    print(commands[sys.argv[1]]())
