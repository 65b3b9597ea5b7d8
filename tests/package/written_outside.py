#!/usr/bin/env python3
"""Lists the paths that the processes in an strace log (strace -f -e
trace=%file) changed outside the given folders: files opened for writing or
created, folders made, and anything renamed, removed, linked or whose mode,
owner or times were set. A relative path counts as outside.

  written_outside.py TRACE FOLDER...
"""

import os
import re
import sys

CALL = re.compile(r"^\d+ +([a-z0-9_]+)\((.*)\) += (\d+)")
CHANGES = {"open", "openat", "creat", "mkdir", "mkdirat", "rename", "renameat",
           "renameat2", "unlink", "unlinkat", "rmdir", "symlink", "symlinkat",
           "link", "linkat", "chmod", "fchmodat", "truncate", "utimensat",
           "chown", "fchownat", "lchown"}
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def changed_paths(trace):
    for line in trace:
        found = CALL.match(line)
        if not found or found.group(1) not in CHANGES:
            continue
        call, arguments = found.group(1), found.group(2)
        if call.startswith("open") and not re.search(
                r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC", arguments):
            continue
        paths = STRING.findall(arguments)
        if call.startswith("symlink"):
            paths = paths[1:]  # the first is what the link says, not a file
        yield from paths


def inside(path, folders):
    real = os.path.realpath(path)
    return any(real == f or real.startswith(f + "/") for f in folders)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    folders = [os.path.realpath(f) for f in sys.argv[2:]]
    with open(sys.argv[1], encoding="utf-8", errors="replace") as trace:
        outside = sorted({path for path in changed_paths(trace)
                          if path != "/dev/null" and not (
                              os.path.isabs(path) and inside(path, folders))})
    print("\n".join(outside))


if __name__ == "__main__":
    main()
