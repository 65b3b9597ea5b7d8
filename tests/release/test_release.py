#!/usr/bin/env python3
"""The release test: unpacks every artifact tools/release.sh left in a
folder and runs it where it runs.

    python3 tests/release/test_release.py --dist dist --maps MAPS
                                          [--only BUILDS]

- every name carries the version of CMakeLists.txt, which debian/changelog
  repeats, and SHA256SUMS checks out (sha256sum -c) over all the others;
- the archives: their members in order, owned by root, modes 0644 or 0755,
  every time the release's (SOURCE_DATE_EPOCH, else the commit's date);
- the x86-64 programs against sessions worked out by hand from the golden
  catalogue; then every other program, static from a tarball or dynamic
  from a package (dpkg-deb -x), under qemu-<processor> or Wine, against the
  x86-64 program's bytes: a long session, and a fault's message and status;
- each package lintian-clean, its Depends on libc6 with no architecture
  qualifier; the amd64 package installed with dpkg into a root of the
  test's own, its manual pages shown by man in both languages, removed;
- the zip's shisoku-utf8.exe on a Wine console, the screen read back;
- the web archive's page in headless Chromium with tests/web/test_web.py;
- tests/release/contents_test.py: the notices in every archive against the
  programs' link maps (MAPS, which tools/release.sh keeps), the SBOMs, the
  source archives, a signature made and checked with a throwaway key.

--only names the builds whose artifacts are there (tools/release.sh
--only); the x86-64 (native) one is the reference, so it must be among
them.
"""

import argparse
import gzip
import hashlib
import io
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import zipfile
from html import unescape as html_unescape
from pathlib import Path

sys.dont_write_bytecode = True
SOURCE = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(SOURCE / "tests" / "terminal"))
import support  # noqa: E402  (the golden catalogue)
sys.path.insert(0, str(SOURCE / "tests" / "release"))
import contents_test  # noqa: E402  (notices, SBOMs, sources, signature)
sys.path.insert(0, str(SOURCE / "tests" / "support"))
import program_run  # noqa: E402  (nothing started outlives its test)
sys.path.insert(0, str(SOURCE / "tools"))
import release_facts  # noqa: E402  (the version)
from support import calculating_cycle, fault_message  # noqa: E402

# Starts a Windows program under Wine in the prefix WINEPREFIX names, as
# every test does (it says why it turns address randomization off).
WINE = str(SOURCE / "tests" / "support" / "wine.sh")
ALL_BUILDS = ["native", "aarch64", "riscv64", "s390x", "windows", "web"]
# build -> (processor in the tarball's name, Debian architecture,
#           qemu for it (None: runs here), the root qemu finds the
#           package's C library in (None: the sysroot of Debian's own libc6
#           of that architecture, which the package depends on, that its
#           link maps name; else the cross one's folder), what file(1)
#           calls the machine)
LINUX = {
    "native": ("x86_64", "amd64", None, None, "x86-64"),
    "aarch64": ("aarch64", "arm64", "qemu-aarch64", None, "ARM aarch64"),
    "riscv64": ("riscv64", "riscv64", "qemu-riscv64", "/usr/riscv64-linux-gnu",
                "UCB RISC-V"),
    "s390x": ("s390x", "s390x", "qemu-s390x", None, "IBM S/390"),
}
TIMEOUT = 300

ARGS = None
VERSION = None
DEBIAN_VERSION = None
EPOCH = None
WORK = None


def run(command, data=b"", env=None, cwd=None):
    """(standard output, standard error, status) of a command."""
    done = program_run.run(command, TIMEOUT, input=data,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=env, cwd=cwd)
    return done.stdout, done.stderr, done.returncode


def version_and_epoch():
    """The upstream version, the packages' Debian one, and the time stamp."""
    version = release_facts.version()
    debian = release_facts.debian_version()
    if release_facts.upstream(debian) != version:
        sys.exit(f"CMakeLists.txt's version {version} is not that of "
                 f"debian/changelog's {debian}")
    return version, debian, release_facts.release_epoch()


def expected_names(builds):
    names = []
    for build in builds:
        if build in LINUX:
            processor, arch = LINUX[build][:2]
            names += [f"shisoku_{DEBIAN_VERSION}_{arch}.deb",
                      f"shisoku-{VERSION}-linux-{processor}.tar.gz"]
        elif build == "windows":
            names.append(f"shisoku-{VERSION}-windows-x86_64.zip")
        else:
            names.append(f"shisoku-{VERSION}-web.tar.gz")
    return names + [f"shisoku-{VERSION}-notes.md"]


# The sessions every program runs. The first is worked out by hand: four
# calculations, a rejected choice, then stop. The second is long (more
# than one output block) and has operands of every shape; only the x86-64
# program's bytes say what it gives. The third ends in a fault.
def hand_session():
    data = b"1 5 3 0 2 10 4.5 0 9 0 3 6 7 0 4 17 16 1\n"
    transcript = (
        calculating_cycle("AnnounceAdd", "ResultAdd", "5.000", "3.000", "8.000")
        + calculating_cycle("AnnounceSubtract", "ResultSubtract", "10.000",
                            "4.500", "5.500")
        + support.rejected_cycle()
        + calculating_cycle("AnnounceMultiply", "ResultMultiply", "6.000",
                            "7.000", "42.000")
        + calculating_cycle("AnnounceDivide", "ResultDivide", "17.000",
                            "16.000", "1.063"))
    return data, transcript


def long_session():
    rng = random.Random(26)
    lines = []
    for _ in range(3000):
        op = rng.randrange(1, 5)
        shape = rng.randrange(4)
        if shape == 0:
            x = repr(struct.unpack("<d", struct.pack("<Q", rng.getrandbits(62)))[0])
        elif shape == 1:
            x = f"{rng.randrange(-10**9, 10**9)}e{rng.randrange(-20, 20)}"
        elif shape == 2:
            x = repr(rng.randrange(-10**6, 10**6) / 16)
        else:
            x = f"{rng.randrange(1, 10**17)}e{rng.randrange(-340, -300)}"
        y = f"{rng.randrange(1, 10**6)}e{rng.randrange(-5, 5)}"
        lines.append(f"{op} {x} {y} 0\n")
    return "".join(lines).encode("ascii") + b"1 1 1 1\n"


FAULT_SESSION = b"3 2 3 0 4 1 0 1\n"


class Reference:
    """The x86-64 static programs' results, which every other program must
    give byte for byte."""
    results = {}


def session_results(command, env=None):
    """The three sessions through `command` (a list)."""
    return {name: run(command, data, env) for name, data in
            (("hand", hand_session()[0]), ("long", long_session()),
             ("fault", FAULT_SESSION))}


def unpack_tarball(path, into):
    # Debian 12's Python 3.11.2 predates extraction filters (3.11.4).
    safe = {"filter": "tar"} if hasattr(tarfile, "tar_filter") else {}
    with tarfile.open(path) as tar:
        tar.extractall(into, **safe)


class Release(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        if not Reference.results:
            self.skipTest("no reference")  # reported by NativeReference

    def check_members(self, entries, top):
        """entries: (name, is_folder, mode, uid, gid, owner, group, time)
        in archive order."""
        names = [entry[0].rstrip("/") for entry in entries]
        self.assertEqual(names, sorted(names, key=lambda n: n.split("/")))
        self.assertEqual(names[0], top)
        for name, is_folder, mode, uid, gid, owner, group, stamp in entries:
            with self.subTest(member=name):
                self.assertTrue(name.rstrip("/") == top
                                or name.startswith(top + "/"))
                self.assertIn(mode, (0o755,) if is_folder else (0o644, 0o755))
                self.assertEqual((uid, gid, owner, group), (0, 0, "root", "root"))
                self.assertEqual(stamp, EPOCH)

    def check_tarball_members(self, path, top, files):
        with tarfile.open(path) as tar:
            members = tar.getmembers()
        self.check_members([(m.name, m.isdir(), m.mode, m.uid, m.gid, m.uname,
                             m.gname, m.mtime) for m in members], top)
        self.assertTrue(all(m.isdir() or m.isfile() for m in members))
        listed = sorted(m.name[len(top) + 1:] for m in members if m.isfile())
        self.assertEqual(listed, sorted(files))
        with open(path, "rb") as f:
            header = f.read(10)
        # gzip: no name, no time, the slowest compression.
        self.assertEqual(header[:9], bytes.fromhex("1f8b08000000000002"))

    def compare_with_reference(self, command, line_break=b"\n"):
        for session, (out, err, status) in session_results(command).items():
            ref_out, ref_err, ref_status = Reference.results[session]
            with self.subTest(session=session):
                self.assertEqual(status, ref_status)
                self.assertEqual(err, ref_err)
                self.assertEqual(out, ref_out.replace(b"\n", line_break))


class NativeReference(unittest.TestCase):
    """The x86-64 static programs, against sessions worked out by hand."""

    def test_by_hand(self):
        folder = WORK / "reference"
        unpack_tarball(ARGS.dist / f"shisoku-{VERSION}-linux-x86_64.tar.gz",
                       folder)
        top = folder / f"shisoku-{VERSION}-linux-x86_64"
        data, transcript = hand_session()
        results = {}
        for program, encode in (("shisoku", lambda b: b),
                                ("shisoku-utf8",
                                 lambda b: b.decode("shift_jis").encode())):
            with self.subTest(program=program):
                results[program] = session_results([str(top / program)])
                self.assertEqual(results[program]["hand"],
                                 (encode(transcript), b"", 0))
                out, err, status = results[program]["fault"]
                self.assertEqual((err, status),
                                 (fault_message("Zero Divide"), 1))
                self.assertEqual(out, b"")  # a fault loses what was held
                self.assertEqual(results[program]["long"][1:], (b"", 0))
        Reference.results = results["shisoku"]
        Reference.utf8 = results["shisoku-utf8"]
        Reference.utf8_program = top / "shisoku-utf8"


def static_programs(top):
    return [top / "shisoku", top / "shisoku-utf8"]


class LinuxTarballs(Release):
    def test_each_processor(self):
        for build in ARGS.builds:
            if build not in LINUX:
                continue
            processor, _, qemu, _, machine = LINUX[build]
            top_name = f"shisoku-{VERSION}-linux-{processor}"
            path = ARGS.dist / f"{top_name}.tar.gz"
            with self.subTest(tarball=path.name):
                self.check_tarball_members(path, top_name, [
                    "LICENSE", "NEWS.md", "NOTICES", "README",
                    "man/ja/man1/shisoku-utf8.1", "man/ja/man1/shisoku.1",
                    "man/man1/shisoku-utf8.1",
                    "man/man1/shisoku.1", "shisoku", "shisoku-utf8"])
                folder = WORK / f"tar-{build}"
                unpack_tarball(path, folder)
                top = folder / top_name
                for page, source in (("man/man1/shisoku.1", "man/shisoku.1"),
                                     ("man/ja/man1/shisoku.1",
                                      "man/ja/shisoku.1")):
                    # man/'s page, then the project's address if there
                    # is one (ReleaseMetadata).
                    self.assertTrue((top / page).read_bytes().startswith(
                        (SOURCE / source).read_bytes()), page)
                self.assertEqual((top / "LICENSE").read_bytes(),
                                 (SOURCE / "LICENSE").read_bytes())
                if build == "native":
                    self.check_installed_pages(top)
                readme = (top / "README").read_text(encoding="utf-8")
                self.assertIn(f"shisoku {VERSION} for Linux on {processor}",
                              readme)
                for program in static_programs(top):
                    described = run(["file", "-b", str(program)])[0].decode()
                    self.assertIn(machine, described)
                    self.assertIn("statically linked", described)
                    self.assertIn(", stripped", described)
                    runner = [qemu] if qemu else []
                    self.compare_program(program, runner)

    def check_installed_pages(self, top):
        """The man folder copied where the README says: man finds both
        pages in both languages, shisoku-utf8(1) too."""
        share = WORK / "home/.local/share"
        shutil.copytree(top / "man", share / "man")
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80",
                   MANPATH=str(share / "man"))
        for page in ("shisoku", "shisoku-utf8"):
            for language, expected in (
                    ("en", "interactive four-operation calculator"),
                    ("ja", "テキストコンソールで使う対話式の四則演算電卓")):
                with self.subTest(man=page, language=language):
                    out, err, status = run(["man", "--warnings", "-L",
                                            language, page], env=env)
                    self.assertEqual((status, err), (0, b""))
                    self.assertIn(expected, re.sub(r".\x08", "", out.decode()))

    def compare_program(self, program, runner):
        reference = (Reference.utf8 if program.name == "shisoku-utf8"
                     else Reference.results)
        for session, result in session_results(runner + [str(program)]).items():
            with self.subTest(program=str(program), session=session):
                self.assertEqual(result, reference[session])


class DebianPackages(LinuxTarballs):
    def test_each_processor(self):
        for build in ARGS.builds:
            if build not in LINUX:
                continue
            _, arch, qemu, libraries, machine = LINUX[build]
            deb = ARGS.dist / f"shisoku_{DEBIAN_VERSION}_{arch}.deb"
            with self.subTest(package=deb.name):
                self.check_package(deb, arch, qemu, libraries, machine, build)

    def check_package(self, deb, arch, qemu, libraries, machine, build):
        out, err, status = run(["lintian", "--info", "--pedantic",
                                "--display-experimental", str(deb)])
        self.assertEqual(
            [line for line in err.decode().splitlines()
             if "running with root privileges" not in line], [], "lintian")
        # The one information tag that may remain: the programs' libraries
        # are compiled without _FORTIFY_SOURCE (cmake/packaging.cmake).
        self.assertEqual(
            [line for line in out.decode().splitlines()
             if not line.startswith("I: shisoku: hardening-no-fortify-functions ")],
            [], "lintian tags")

        def field(name):
            return run(["dpkg-deb", "-f", str(deb), name])[0].decode().strip()
        self.assertEqual(field("Package"), "shisoku")
        self.assertEqual(field("Version"), DEBIAN_VERSION)
        self.assertEqual(field("Architecture"), arch)
        self.assertRegex(field("Depends"), r"^libc6 \(>= [0-9.]+\)$")

        listing = run(["dpkg-deb", "--fsys-tarfile", str(deb)])[0]
        with tarfile.open(fileobj=io.BytesIO(listing)) as tar:
            members = tar.getmembers()
        self.assertEqual({m.mtime for m in members}, {EPOCH})
        self.assertEqual({(m.uid, m.gid) for m in members}, {(0, 0)})

        root = WORK / f"deb-{build}"
        self.assertEqual(run(["dpkg-deb", "-x", str(deb), str(root)])[2], 0)
        for program in (root / "usr/bin/shisoku", root / "usr/bin/shisoku-utf8"):
            described = run(["file", "-b", str(program)])[0].decode()
            self.assertIn(machine, described)
            self.assertIn("dynamically linked", described)
            self.assertIn(", stripped", described)
            if qemu and libraries is None:
                libraries = next(
                    contents_test.sysroot_of(path) for map_path
                    in (ARGS.maps / f"{build}-package").glob("*.map")
                    for path in re.findall(r"/\S+/libc\.so\.6",
                                           map_path.read_text())
                    if contents_test.sysroot_of(path))
            runner = [qemu, "-L", str(libraries)] if qemu else []
            self.compare_program(program, runner)


class InstalledPackage(Release):
    """The amd64 package installed by dpkg into a root of its own, whose
    database knows only the system's libc6."""

    def test_install_use_remove(self):
        if "native" not in ARGS.builds:
            self.skipTest("no amd64 package")
        deb = ARGS.dist / f"shisoku_{DEBIAN_VERSION}_amd64.deb"
        root = WORK / "root"
        admin = root / "var/lib/dpkg"
        for sub in ("info", "updates", "triggers"):
            (admin / sub).mkdir(parents=True)
        # Depends: libc6, already there as far as this root's dpkg knows.
        # (libc6 of this machine's architecture: others may be installed)
        native = run(["dpkg", "--print-architecture"])[0].decode().strip()
        libc6 = run(["dpkg-query", "--status", f"libc6:{native}"])[0]
        (admin / "status").write_bytes(libc6)
        dpkg = ["dpkg", f"--root={root}", "--log=/dev/null"]
        if os.geteuid() != 0:
            dpkg.append("--force-not-root")
        out, err, status = run(dpkg + ["-i", str(deb)])
        self.assertEqual(status, 0, (out + err).decode())
        out = run(["dpkg-query", f"--admindir={admin}", "-W",
                   "-f=${Status} ${Version}", "shisoku"])[0]
        self.assertEqual(out.decode(), f"install ok installed {DEBIAN_VERSION}")

        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80",
                   MANPATH=str(root / "usr/share/man"))
        english = "interactive four-operation calculator"
        japanese = "テキストコンソールで使う対話式の四則演算電卓"
        for command, expected in ((["shisoku"], english),
                                  (["-L", "ja", "shisoku"], japanese),
                                  (["shisoku-utf8"], english),
                                  (["-L", "ja", "shisoku-utf8"], japanese)):
            with self.subTest(man=command):
                out, err, status = run(["man", "--warnings"] + command, env=env)
                self.assertEqual((status, err), (0, b""))
                self.assertIn(expected, re.sub(r".\x08", "", out.decode()))

        for program in ("shisoku", "shisoku-utf8"):
            reference = (Reference.utf8 if program == "shisoku-utf8"
                         else Reference.results)
            self.assertEqual(
                run([str(root / "usr/bin" / program)], hand_session()[0]),
                reference["hand"])

        out, err, status = run(dpkg + ["-r", "shisoku"])
        self.assertEqual(status, 0, (out + err).decode())
        left = sorted(str(p.relative_to(root)) for p in root.rglob("*")
                      if p.is_file() and "var/lib/dpkg" not in str(p))
        self.assertEqual(left, [])


class WindowsZip(Release):
    def test_zip(self):
        if "windows" not in ARGS.builds:
            self.skipTest("no Windows build")
        top = f"shisoku-{VERSION}-windows-x86_64"
        path = ARGS.dist / f"{top}.zip"
        stamp = time.gmtime(EPOCH)
        with zipfile.ZipFile(path) as archive:
            infos = archive.infolist()
            archive.extractall(WORK / "zip")
        entries = []
        for info in infos:
            # Two-second steps, UTC; no extra fields, nothing of the
            # machine that made it.
            self.assertEqual(info.date_time,
                             stamp[:5] + (stamp[5] - stamp[5] % 2,))
            self.assertEqual((info.extra, info.comment), (b"", b""))
            self.assertEqual(info.create_system, 3)
            mode = info.external_attr >> 16
            entries.append((info.filename, info.is_dir(), mode & 0o777, 0, 0,
                            "root", "root", EPOCH))
        self.check_members(entries, top)
        self.assertEqual(sorted(i.filename for i in infos if not i.is_dir()),
                         [f"{top}/{name}" for name in (
                             "LICENSE.txt", "NEWS.txt", "NOTICES.txt",
                             "README.txt", "manual-en.txt", "manual-ja.txt",
                             "shisoku-utf8.exe", "shisoku.exe")])
        folder = WORK / "zip" / top
        for name in ("README.txt", "LICENSE.txt", "NEWS.txt", "NOTICES.txt",
                     "manual-en.txt", "manual-ja.txt"):
            text = (folder / name).read_bytes()
            self.assertTrue(text.endswith(b"\r\n"))
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), name)
        self.assertEqual((folder / "LICENSE.txt").read_bytes(),
                         (SOURCE / "LICENSE").read_bytes().replace(b"\n", b"\r\n"))
        readme = (folder / "README.txt").read_text(encoding="utf-8-sig")
        for words in ("shisoku-utf8.exe", "shisoku.exe", "code page 932",
                      f"shisoku {VERSION} for Windows"):
            self.assertIn(words, readme)

        for program in ("shisoku.exe", "shisoku-utf8.exe"):
            exe = (folder / program).read_bytes()
            pe = struct.unpack_from("<I", exe, 0x3C)[0]
            self.assertEqual(exe[pe:pe + 4], b"PE\0\0")
            machine, = struct.unpack_from("<H", exe, pe + 4)
            self.assertEqual(machine, 0x8664)
            # The header's time stamp is the release's, not the link's.
            self.assertEqual(struct.unpack_from("<I", exe, pe + 8)[0], EPOCH)

        with wine_prefix() as env:
            for program, reference in (("shisoku.exe", Reference.results),
                                       ("shisoku-utf8.exe", Reference.utf8)):
                for session, (out, err, status) in session_results(
                        [WINE, str(folder / program)], env).items():
                    ref_out, ref_err, ref_status = reference[session]
                    with self.subTest(program=program, session=session):
                        self.assertEqual((status, err), (ref_status, ref_err))
                        self.assertEqual(out, ref_out.replace(b"\n", b"\r\n"))
            self.console_session(folder / "shisoku-utf8.exe", env)

    def console_session(self, program, env):
        """shisoku-utf8.exe on the console Wine makes of a pseudo-terminal,
        on the code page that console starts with: the texts read right."""
        sys.path.insert(0, str(SOURCE / "tests" / "windows"))
        import console_test
        console_test.WINE_ENVIRONMENT = dict(env, LC_ALL="C.UTF-8",
                                             TERM="xterm")
        console = console_test.Console(WINE, str(program))
        steps = [(support.menu(), "1"), (support.up_to_x("AnnounceAdd"), "5"),
                 (support.text("YPrompt"), "3"),
                 (support.text("BlankLine")
                  + support.filled("ResultAdd", "5.000", "3.000", "8.000")
                  + support.closing(), "1")]
        shown = b""
        for out, keys in steps:
            console.wait_for(console_test.screen_rows(out, "shift_jis")[-1])
            console.type(keys)
            shown += out + keys.encode() + b"\n"
        self.assertEqual(console.finish(), 0)
        rows = console.rows()
        while rows and not rows[-1]:
            rows.pop()
        self.assertEqual(rows,
                         console_test.screen_rows(shown, "shift_jis")[:-1])


class wine_prefix:
    """A Wine prefix of the test's own, made, checked and shut down by
    tests/support/wine.sh (which says why its server stays up)."""

    def __enter__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="shisoku_wine_")) / "prefix"
        # A prefix that cannot be made fails here, with Wine's own output
        # and the command that made it.
        made = subprocess.run(["sh", WINE, "ready", str(self.folder)],
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT)
        if made.returncode != 0:
            raise AssertionError(made.stderr.decode(errors="replace"))
        return dict(os.environ, WINEPREFIX=str(self.folder), WINEDEBUG="-all")

    def __exit__(self, *_):
        subprocess.run(["sh", WINE, "stop", str(self.folder)],
                       stdin=subprocess.DEVNULL, timeout=TIMEOUT)
        shutil.rmtree(self.folder.parent, ignore_errors=True)


class WebArchive(Release):
    def test_page_in_the_browser(self):
        if "web" not in ARGS.builds:
            self.skipTest("no web build")
        top = f"shisoku-{VERSION}-web"
        path = ARGS.dist / f"{top}.tar.gz"
        with tarfile.open(path) as tar:
            files = [m.name[len(top) + 1:] for m in tar.getmembers() if m.isfile()]
        for name in ("index.html", "shisoku.wasm", "shisoku.html", "README.txt",
                     "NOTICES.txt", "xterm-LICENSE.txt", "addon-fit-LICENSE.txt"):
            self.assertIn(name, files)
        self.check_tarball_members(path, top, files)
        unpack_tarball(path, WORK / "web")
        self.assertEqual((WORK / "web" / top / "shisoku.html").read_bytes(),
                         (ARGS.dist / "shisoku.html").read_bytes())
        env = dict(os.environ)
        env["PYTHONPATH"] = os.pathsep.join(
            filter(None, [env.get("PYTHONPATH"), "/usr/lib/python3/dist-packages"]))
        browser_test = SOURCE / "tests/web/test_web.py"
        command = [sys.executable, str(browser_test),
                   "--site", str(WORK / "web" / top),
                   "--program", str(Reference.utf8_program)]
        # The page as one file, beside the archive.
        single = ARGS.dist / "shisoku.html"
        self.assertTrue(single.is_file(), "no shisoku.html beside the site")
        command += ["--single", str(single),
                    "--screenshots", str(WORK / "screenshots")]
        done = subprocess.run(command, capture_output=True, text=True,
                              timeout=900, env=env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


# What each artifact says about itself: the version, the release notes,
# the manuals, the READMEs in both languages, the project's address.
BOM = b"\xef\xbb\xbf"


def source_url():
    """The project's address the release was configured with
    (tools/release.sh takes it from the environment)."""
    return os.environ.get("SHISOKU_SOURCE_URL", "")


def rendered(page):
    """A manual page as groff shows it on a UTF-8 device, without
    overstriking."""
    out, err, status = run(["groff", "-k", "-ww", "-man", "-Tutf8", "-P-cbou",
                            "-rLL=200n", str(page)],
                           env=dict(os.environ, LC_ALL="C.UTF-8"))
    assert (err, status) == (b"", 0), err
    return out.decode()


def windows_text(data):
    """A text as the zip holds it: byte-order mark, CR LF."""
    return BOM + data.replace(b"\n", b"\r\n")


class ReleaseMetadata(Release):
    def setUp(self):
        super().setUp()
        self.news = (SOURCE / "NEWS.md").read_bytes()
        self.version_line = f"shisoku {VERSION}"

    def unpacked(self, name):
        folder = WORK / f"metadata-{name}"
        if not folder.exists():
            path = ARGS.dist / name
            if name.endswith(".zip"):
                with zipfile.ZipFile(path) as archive:
                    archive.extractall(folder)
            elif name.endswith(".deb"):
                self.assertEqual(run(["dpkg-deb", "-x", str(path),
                                      str(folder)])[2], 0)
            else:
                unpack_tarball(path, folder)
        return folder

    def assert_version_line(self, program):
        """The line `strings` shows in the stripped program."""
        found = run(["strings", "-a", str(program)])[0].decode().splitlines()
        self.assertIn(self.version_line, found, str(program))

    def test_notes_in_dist(self):
        sections = re.split(rb"(?m)^(?=## )", self.news)
        self.assertTrue(sections[1].startswith(f"## {VERSION} ".encode()),
                        "NEWS.md's newest section is not this version's")
        notes = (ARGS.dist / f"shisoku-{VERSION}-notes.md").read_bytes()
        self.assertEqual(notes[:len(sections[1])], sections[1])
        # Then the commit, and whether the sums are signed, which the
        # presence of SHA256SUMS.asc says.
        commit = subprocess.run(["git", "-C", str(SOURCE), "rev-parse", "HEAD"],
                                capture_output=True, text=True,
                                check=True).stdout.strip()
        trailer = notes[len(sections[1]):].decode()
        self.assertIn(f"Made from the commit {commit}.", trailer)
        signed = (ARGS.dist / "SHA256SUMS.asc").exists()
        self.assertIn("SHA256SUMS is signed" if signed
                      else "This release is not signed", trailer)

    def test_linux_artifacts(self):
        url = source_url()
        for build in ARGS.builds:
            if build not in LINUX:
                continue
            processor, arch = LINUX[build][:2]
            top = (self.unpacked(f"shisoku-{VERSION}-linux-{processor}.tar.gz")
                   / f"shisoku-{VERSION}-linux-{processor}")
            root = self.unpacked(f"shisoku_{DEBIAN_VERSION}_{arch}.deb")
            with self.subTest(build=build):
                for program in ("shisoku", "shisoku-utf8"):
                    self.assert_version_line(top / program)
                    self.assert_version_line(root / "usr/bin" / program)
                self.assertEqual((top / "NEWS.md").read_bytes(), self.news)
                readme = (top / "README").read_text(encoding="utf-8")
                self.assertIn(f"shisoku {VERSION} for Linux on {processor}",
                              readme)
                self.assertIn(f"shisoku {VERSION} (Linux、{processor} 用)",
                              readme)
                self.assert_address(readme)
                self.assert_sources_named(readme, "NOTICES")
                for page, heading in (("man/man1/shisoku.1", "REPORTING BUGS"),
                                      ("man/ja/man1/shisoku.1", "バグの報告")):
                    text = rendered(top / page)
                    self.assertEqual(heading in text, bool(url), page)
                    if not url:
                        source = ("man/shisoku.1" if "/ja/" not in page
                                  else "man/ja/shisoku.1")
                        self.assertEqual((top / page).read_bytes(),
                                         (SOURCE / source).read_bytes())
                    if url:
                        self.assertIn(url, text)
                    packaged = root / "usr/share" / page.replace(
                        "shisoku.1", "shisoku.1.gz")
                    self.assertEqual(gzip.decompress(packaged.read_bytes()),
                                     (top / page).read_bytes())

                def field(name, deb=ARGS.dist
                          / f"shisoku_{DEBIAN_VERSION}_{arch}.deb"):
                    return run(["dpkg-deb", "-f", str(deb), name])[0].decode().strip()
                self.assertEqual(field("Homepage"), url)
                changelog = (SOURCE / "debian/changelog").read_text()
                author = re.search(r"(?m)^ -- ([^>]*>)", changelog).group(1)
                self.assertEqual(field("Maintainer"),
                                 os.environ.get("SHISOKU_MAINTAINER") or author)

    def assert_address(self, readme):
        url = source_url()
        for lead in ("Source code and fault reports:",
                     "ソースコードと不具合の報告先:"):
            lines = [line for line in readme.splitlines() if lead in line]
            self.assertEqual(lines, [f"{lead} {url}"] if url else [])
        self.assertNotIn("@", readme.replace(url, ""))  # no template words left

    def halves(self, readme):
        """A README's English and Japanese halves, split at its rule."""
        halves = readme.split("\n" + "-" * 70 + "\n")
        self.assertEqual(len(halves), 2)
        return halves

    def assert_sources_named(self, readme, notices):
        """Each language's half names the notices and shisoku's source
        archive."""
        for half, words in zip(self.halves(readme), ("Licence", "ライセンス")):
            with self.subTest(language=words):
                self.assertIn(words, half)
                self.assertIn(notices, half)
                self.assertIn(f"shisoku-{VERSION}-source.tar.gz", half)

    def test_windows_zip(self):
        if "windows" not in ARGS.builds:
            self.skipTest("no Windows build")
        top = (self.unpacked(f"shisoku-{VERSION}-windows-x86_64.zip")
               / f"shisoku-{VERSION}-windows-x86_64")
        # NEWS.txt: NEWS.md's words as plain text, its headings underlined,
        # no Markdown marks left for Notepad to show.
        news = (top / "NEWS.txt").read_bytes()
        self.assertTrue(news.startswith(b"\xef\xbb\xbf"))
        plain = news[3:].decode().replace("\r\n", "\n")
        self.assertEqual(re.findall(r"(?m)^#|`", plain), [])
        for heading in re.findall(r"(?m)^#+ (.*)$", self.news.decode()):
            self.assertRegex(plain, rf"(?m)^{re.escape(heading)}\n[=-]+$")
        words = [line for line in plain.splitlines()
                 if not re.fullmatch(r"[=-]+", line)]
        self.assertEqual(" ".join(words).split(), re.sub(
            r"(?m)^#+ |`", "", self.news.decode()).split())
        raw = (top / "README.txt").read_bytes()
        # Notepad of any Windows, Japanese or not, takes a byte-order mark
        # for UTF-8; without one an older one guesses the ANSI code page.
        self.assertEqual(raw[:11], BOM + b"shisoku ")
        readme = raw[3:].decode("utf-8")
        self.assertIn(f"shisoku {VERSION} for Windows on x86-64", readme)
        self.assertIn(f"shisoku {VERSION} (Windows、x86-64 用)", readme)
        self.assert_address(readme.replace("\r\n", "\n"))
        self.assert_sources_named(readme.replace("\r\n", "\n"), "NOTICES.txt")

        # The README's run command works in cmd.exe and PowerShell alike.
        self.assertIn("\r\n  .\\shisoku-utf8.exe\r\n", readme)
        self.assertIn("Open in Terminal", readme)

        # The manual, made from man/'s pages by the Windows build: their
        # Windows text, no word hyphenated or broken at a line's end.
        for name, words in (("manual-en.txt", ("EXIT STATUS",
                                               "Floating exception: Zero Divide",
                                               "Ctrl-Z and then Enter")),
                            ("manual-ja.txt", ("終了ステータス",
                                               "テキストコンソールで使う対話式の四則演算電卓",
                                               "Ctrl-Z を押してから Enter"))):
            raw = (top / name).read_bytes()
            with self.subTest(manual=name):
                self.assertTrue(raw.startswith(BOM + b"SHISOKU(1)"))
                text = raw[3:].decode("utf-8")
                self.assertNotRegex(text, "[\x08\x1b]")  # plain text
                self.assertEqual(text.count("\n"), text.count("\r\n"))
                for word in words + (f"shisoku {VERSION}",):
                    self.assertIn(word, re.sub(r"\s+", " ", text))
                self.assertNotRegex(text, r"\bfg\b|Ctrl-V|Ctrl-D")
                self.assertNotRegex(text, "[\u2010-](\r\n)")
                url = source_url()
                if url:
                    self.assertIn(url, text)

        # Explorer's Properties: the version resource.
        if "/usr/lib/python3/dist-packages" not in sys.path:
            sys.path.append("/usr/lib/python3/dist-packages")
        try:
            import pefile
        except ImportError:
            self.fail("pefile not found: install Debian's python3-pefile")
        copyright = next(line for line in (SOURCE / "LICENSE").read_text()
                         .splitlines() if line.startswith("Copyright "))
        major, minor, patch = (int(n) for n in VERSION.split("."))
        for program in ("shisoku", "shisoku-utf8"):
            with self.subTest(program=program):
                path = top / f"{program}.exe"
                self.assert_version_line(path)
                pe = pefile.PE(str(path))
                fixed = pe.VS_FIXEDFILEINFO[0]
                self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS,
                                  fixed.ProductVersionMS, fixed.ProductVersionLS),
                                 ((major << 16) | minor, patch << 16) * 2)
                strings = {}
                for info in pe.FileInfo[0]:
                    if info.Key == b"StringFileInfo":
                        for table in info.StringTable:
                            strings.update({k.decode(): v.decode()
                                            for k, v in table.entries.items()})
                self.assertEqual(
                    {key: strings.get(key) for key in (
                        "ProductName", "ProductVersion", "FileVersion",
                        "OriginalFilename", "LegalCopyright")},
                    {"ProductName": "shisoku", "ProductVersion": VERSION,
                     "FileVersion": VERSION,
                     "OriginalFilename": f"{program}.exe",
                     "LegalCopyright": copyright})
                self.assertTrue(strings.get("FileDescription", "")
                                .startswith(f"{program}: "))

    def test_web_archive(self):
        if "web" not in ARGS.builds:
            self.skipTest("no web build")
        top = self.unpacked(f"shisoku-{VERSION}-web.tar.gz") / f"shisoku-{VERSION}-web"
        self.assertEqual((top / "NEWS.md").read_bytes(), self.news)
        self.assert_version_line(top / "shisoku.wasm")
        # The README: UTF-8 (a strict decode), English then Japanese, each
        # saying how to serve the site, what the compressed copies are if
        # the site has them, and that shisoku.html opens from disk.
        readme = (top / "README.txt").read_bytes().decode("utf-8")
        self.assertTrue(readme.startswith(f"shisoku {VERSION} for the web browser\n"))
        self.assert_address(readme)
        halves = self.halves(readme)
        self.assertIn(f"shisoku {VERSION} (Web ブラウザー用)", halves[1])
        copies = any(p.suffix in (".gz", ".br") for p in top.iterdir())
        for half, words in zip(halves, (("from disk", "NOTICES.txt"),
                                        ("ディスクから開け", "NOTICES.txt"))):
            with self.subTest(readme=words[0]):
                self.assertIn("python3 -m http.server --bind 127.0.0.1 -d .", half)
                self.assertIn("shisoku.html", half)
                for word in words:
                    self.assertIn(word, half)
                self.assertEqual("FILE.gz" in half, copies)
        url = source_url()
        for page in (top / "index.html", ARGS.dist / "shisoku.html"):
            html = page.read_text(encoding="utf-8")
            with self.subTest(page=page.name):
                links = re.findall(r'<a href="([^"]*)">source code</a>', html)
                self.assertEqual([html_unescape(link) for link in links],
                                 [url] if url else [])
                # The version beside the licence links; the heading in
                # Japanese, the English beside it.
                self.assertRegex(html, f'<footer lang="en">\nshisoku '
                                 f'{re.escape(VERSION)} ·\n<a href="[^"]+">'
                                 "shisoku's licence")
                self.assertRegex(html, '<h1>shisoku — [^<]*四則演算[^<]*'
                                 '<span lang="en">[^<]*calculator</span></h1>')


class Checksums(unittest.TestCase):
    def test_names_and_sums(self):
        present = sorted(p.name for p in ARGS.dist.iterdir())
        expected = expected_names(ARGS.builds) + contents_test.release_names()
        if "web" in ARGS.builds:
            expected.append("shisoku.html")
        self.assertEqual(present, sorted(expected))
        out, err, status = run(["sha256sum", "--strict", "-c", "SHA256SUMS"],
                               cwd=ARGS.dist)
        self.assertEqual(status, 0, (out + err).decode())
        listed = [line.split("  ", 1)[1] for line in
                  (ARGS.dist / "SHA256SUMS").read_text().splitlines()]
        self.assertEqual(listed, [n for n in present
                                  if n not in ("SHA256SUMS", "SHA256SUMS.asc")])
        for name in listed:
            digest = hashlib.sha256((ARGS.dist / name).read_bytes()).hexdigest()
            self.assertIn(f"{digest}  {name}",
                          (ARGS.dist / "SHA256SUMS").read_text())


def main():
    global ARGS, VERSION, DEBIAN_VERSION, EPOCH, WORK
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", type=Path, required=True)
    parser.add_argument("--only", default=",".join(ALL_BUILDS))
    # The programs' link maps, a folder per artifact kind (tools/release.sh)
    parser.add_argument("--maps", type=Path, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.dist = ARGS.dist.resolve()
    ARGS.builds = ARGS.only.split(",")
    if "native" not in ARGS.builds:
        sys.exit("the x86-64 (native) artifacts are the reference: --only "
                 "must name native")
    VERSION, DEBIAN_VERSION, EPOCH = version_and_epoch()
    contents_test.configure(ARGS.dist, ARGS.maps.resolve(), VERSION,
                            DEBIAN_VERSION, EPOCH, ARGS.builds, LINUX)
    # wine64 is checked by tests/support/wine.sh, which names its package.
    for tool, package in (("qemu-aarch64", "qemu-user"), ("lintian", "lintian"),
                          ("dpkg-deb", "dpkg"), ("man", "man-db"),
                          ("file", "file"), ("gpg", "gpg")):
        if shutil.which(tool) is None:
            sys.exit(f"FAIL: {tool} not found: install Debian's {package}")
    WORK = Path(tempfile.mkdtemp(prefix="shisoku_release_"))
    try:
        # The reference first, then the rest in the order written.
        loader = unittest.TestLoader()
        loader.sortTestMethodsUsing = None
        suite = unittest.TestSuite()
        for case in (Checksums, NativeReference, LinuxTarballs, DebianPackages,
                     InstalledPackage, WindowsZip, WebArchive,
                     ReleaseMetadata, contents_test.Notices,
                     contents_test.Sboms, contents_test.SourceArchive,
                     contents_test.Signature):
            suite.addTests(loader.loadTestsFromTestCase(case))
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        # Leaving a build out of --only is not a skip of the release test,
        # but no test may be skipped for any other reason.
        bad = [reason for _, reason in result.skipped
               if not reason.startswith("no ") or reason == "no reference"]
        sys.exit(0 if result.wasSuccessful() and not bad else 1)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    main()
