#!/usr/bin/env python3
"""layers.py fails on each kind of fault it is there to catch.

Each case copies doc/design.md and src/ into a temporary folder, plants
one fault and expects layers.py to exit 1 with a line naming it; the
unplanted copy must pass, so that a case cannot pass for another reason,
and so must each include planted that the compiler finds within the
drawing.

Usage: layers_test.py SOURCE_ROOT
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

LAYERS = Path(__file__).with_name("layers.py")

# (what is planted, file, line appended to it, expected in the output)
INCLUDES = [
    ("an include up the order", "src/platform/host.hpp",
     '#include "dialogue/dialogue.hpp"',
     "src/platform/host.hpp:"),
    ("an include down across a boundary",
     "src/dialogue/output/output_sink.hpp",
     '#include "console/working_precision/working_precision.hpp"',
     "src/dialogue/output/output_sink.hpp:"),
    ("a floor that reaches back up into its own folder",
     "src/console/number_formats/double_bits.hpp",
     '#include "console/number_syntax.hpp"',
     "src/console/number_formats/double_bits.hpp:"),
    ("one of ours written <...>", "src/platform/host.hpp",
     "#include <dialogue/dialogue.hpp>",
     "src/platform/host.hpp:"),
    ("an include up the order through ..", "src/console/input_stream.hpp",
     '#include "console/../dialogue/dialogue.hpp"',
     "src/console/ may not include src/dialogue/"),
    ("an include up the order beside the including file",
     "src/console/input_stream.hpp",
     '#include "../dialogue/dialogue.hpp"',
     "src/console/ may not include src/dialogue/"),
    ("an include of no file", "src/console/input_stream.hpp",
     '#include "console/no_such_file.hpp"',
     "which is no file of src/"),
]

# Includes the compiler finds within the drawing, which must pass.
ACCEPTED = [
    ("an include beside the including file", "src/console/number_input.cpp",
     '#include "number_syntax.hpp"'),
    ("an include down through ..", "src/console/number_input.cpp",
     '#include "../console/number_formats/double_bits.hpp"'),
]


def run(root):
    return subprocess.run([sys.executable, str(LAYERS), str(root)],
                          capture_output=True, text=True, timeout=60)


def copy_tree(source, target):
    (target / "doc").mkdir()
    shutil.copy(source / "doc" / "design.md", target / "doc" / "design.md")
    shutil.copytree(source / "src", target / "src")


def main():
    source = Path(sys.argv[1])
    failures = []

    def expect_fault(what, root, expected):
        result = run(root)
        if result.returncode != 1 or expected not in result.stdout:
            failures.append(f"{what}: exit {result.returncode}, "
                            f"output {result.stdout!r}{result.stderr!r}")

    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        copy_tree(source, root)
        if run(root).returncode != 0:
            sys.exit("the unplanted copy does not pass")
        for what, name, include, expected in INCLUDES:
            path = root / name
            original = path.read_text(encoding="utf-8")
            path.write_text(original + include + "\n", encoding="utf-8")
            expect_fault(what, root, expected)
            path.write_text(original, encoding="utf-8")

        for what, name, include in ACCEPTED:
            path = root / name
            original = path.read_text(encoding="utf-8")
            path.write_text(original + include + "\n", encoding="utf-8")
            result = run(root)
            if result.returncode != 0:
                failures.append(f"{what}: exit {result.returncode}, "
                                f"output {result.stdout!r}{result.stderr!r}")
            path.write_text(original, encoding="utf-8")

        # A drawing whose lowest row may include one above it.
        design = root / "doc" / "design.md"
        original = design.read_text(encoding="utf-8")
        design.write_text(original.replace("| nothing of ours |",
                                           "| `src/dialogue/` |", 1),
                          encoding="utf-8")
        expect_fault("a drawing that runs up", root, "not drawn below it")
        design.write_text(original, encoding="utf-8")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
