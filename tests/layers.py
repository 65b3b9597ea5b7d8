#!/usr/bin/env python3
"""The includes of src/ against the layers drawn in doc/design.md.

The drawing is the table between the lines "<!-- layers: begin -->" and
"<!-- layers: end -->": one row per folder (or file), bottom to top, its
first cell the folder and its last the folders it may include besides
itself. A file belongs to the longest folder of the drawing that holds it.
Each include is resolved as the compiler resolves it: a name written "..."
first beside the including file, then, like one written <...>, in src/
(the one folder of ours on the include path), with ".." taken as the file
system takes it. Fails, naming the file and the line, on an include that
the drawing does not allow, and on a drawing whose rows do not run one way.

Usage: layers.py SOURCE_ROOT
"""
import re
import sys
from pathlib import Path

BEGIN, END = "<!-- layers: begin -->", "<!-- layers: end -->"
# Ours are written "...": one of ours written <...> is checked all the same.
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def read_drawing(design):
    """[(folder, [folders it may include])], bottom to top."""
    text = design.read_text(encoding="utf-8")
    if BEGIN not in text or END not in text:
        sys.exit(f"{design}: no {BEGIN} ... {END} block")
    block = text.split(BEGIN, 1)[1].split(END, 1)[0]
    rows = []
    for line in block.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not cells[0].startswith("`"):
            continue  # the header, its rule, blank lines
        folder = cells[0].strip("`")
        rows.append((folder, re.findall(r"`([^`]+)`", cells[-1])))
    return rows


def owner(path, folders):
    """The longest folder of the drawing that holds `path` (src/...)."""
    best = None
    for folder in folders:
        if path == folder or (folder.endswith("/") and path.startswith(folder)):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def resolve(source, name, quoted, src):
    """The file that `#include name` in `source` finds, or None."""
    places = [source.parent, src] if quoted else [src]
    for place in places:
        candidate = place / name
        if candidate.is_file():
            return candidate.resolve()
    return None


def main():
    root = Path(sys.argv[1])
    design = root / "doc" / "design.md"
    rows = read_drawing(design)
    folders = [folder for folder, _ in rows]
    faults = []
    # Each row may include only rows below it: so no loop can be drawn.
    for i, (folder, allowed) in enumerate(rows):
        if not (root / folder).exists():
            faults.append(f"{design}: {folder} does not exist")
        for other in allowed:
            if other not in folders[:i]:
                faults.append(f"{design}: {folder} may include {other}, "
                              "which is not drawn below it")
    allowed_by = dict(rows)
    src = (root / "src").resolve()
    for source in sorted((root / "src").rglob("*")):
        if source.suffix not in (".cpp", ".hpp"):
            continue
        path = source.relative_to(root).as_posix()
        own = owner(path, folders)
        if own is None:
            faults.append(f"{path}: in no folder of the drawing")
            continue
        lines = source.read_text(encoding="utf-8").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, angled = match.groups()
            found = resolve(source, quoted or angled, quoted, src)
            if found is None or not found.is_relative_to(src):
                if quoted or found is not None:
                    faults.append(f"{path}:{number}: includes "
                                  f"{quoted or angled}, "
                                  "which is no file of src/")
                continue  # a system header
            target = "src/" + found.relative_to(src).as_posix()
            theirs = owner(target, folders)
            if theirs != own and theirs not in allowed_by[own]:
                faults.append(f"{path}:{number}: includes {quoted or angled}: "
                              f"{own} may not include {theirs}")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(rows)} layers, every include of src/ within them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
