"""The release test's checks of what the artifacts say they are made of:
the notices in every archive, an SBOM per artifact, shisoku's source
archive and the C library's Debian sources, and the signature of
SHA256SUMS. tests/release/test_release.py runs them, after configure().

The libraries a program holds are read here from its link map (kept by
tools/release.sh, --maps) on their own terms: every file of the building
machine the link read, and the Debian package that holds it, as dpkg
knows it or, in a sysroot that tools/debian_sysroot.py unpacked, as the
.deb files kept there say.
"""

import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(SOURCE / "tools"))
import release_facts  # noqa: E402  (the C library's package name)
DIST = MAPS = VERSION = DEBIAN_VERSION = EPOCH = BUILDS = None
# Linux build -> the processor in its tarball's name, its Debian architecture
LINUX_PROCESSORS = DEBIAN_ARCHITECTURES = None


def configure(dist, maps, version, debian_version, epoch, builds, linux):
    """linux: the release test's table of the Linux builds (LINUX)."""
    global DIST, MAPS, VERSION, DEBIAN_VERSION, EPOCH, BUILDS
    global LINUX_PROCESSORS, DEBIAN_ARCHITECTURES
    DIST, MAPS, VERSION, EPOCH, BUILDS = dist, maps, version, epoch, builds
    DEBIAN_VERSION = debian_version
    LINUX_PROCESSORS = {build: row[0] for build, row in linux.items()}
    DEBIAN_ARCHITECTURES = {build: row[1] for build, row in linux.items()}


def packages_read(maps_folder, static_only=False):
    """{binary package: version} of every machine file a link map names
    (with static_only, of the archive members and objects linked in)."""
    return {package: fields[0] for package, fields
            in packages_described(maps_folder, static_only).items()}


# A sysroot's folder -> {file: (package, (version, source, source version))}
SYSROOT_FILES = {}
# binary package -> its copyright file, for those of a sysroot
SYSROOT_COPYRIGHT = {}


def sysroot_of(path):
    """The sysroot folder (tools/debian_sysroot.py) holding path, or None."""
    for folder in Path(path).parents:
        if (folder / "sysroot.json").is_file():
            return folder
    return None


def sysroot_files(root):
    """What the .deb files in a sysroot's debs/ hold, read from them."""
    if root not in SYSROOT_FILES:
        files = {}
        for deb in sorted((root / "debs").glob("*.deb")):
            fields = {name: subprocess.run(
                ["dpkg-deb", "-f", str(deb), name], capture_output=True,
                text=True, check=True).stdout.strip()
                for name in ("Package", "Version", "Source")}
            source = re.fullmatch(r"(\S+)(?: \((\S+)\))?",
                                  fields["Source"] or fields["Package"])
            described = (fields["Version"], source.group(1),
                         source.group(2) or fields["Version"])
            listing = subprocess.run(["dpkg-deb", "-c", str(deb)],
                                     capture_output=True, text=True,
                                     check=True).stdout
            for line in listing.splitlines():
                name = line.split()[5].split(" -> ")[0]
                files[os.path.normpath(name[1:])] = (fields["Package"],
                                                     described)
            SYSROOT_COPYRIGHT[fields["Package"]] = os.path.realpath(
                root / f"usr/share/doc/{fields['Package']}/copyright")
        SYSROOT_FILES[root] = files
    return SYSROOT_FILES[root]


def copyright_path(package):
    return Path(SYSROOT_COPYRIGHT.get(package,
                                      f"/usr/share/doc/{package}/copyright"))


def packages_described(maps_folder, static_only=False):
    """{binary package: (version, source package, source version)}."""
    paths = set()
    for map_path in sorted(Path(maps_folder).glob("*.map")):
        for token in map_path.read_text(errors="replace").split():
            member = "(" in token
            token = re.sub(r"\(.*$", "", token).rstrip(":")
            if static_only and not (member or token.endswith(".o")):
                continue
            if token.startswith("/") and os.path.isfile(token):
                paths.add(os.path.normpath(token))
    found = {}
    for path in sorted(paths):
        root = sysroot_of(path)
        if root:
            files = sysroot_files(root)
            inside = "/" + os.path.relpath(path, root)
            real = "/" + os.path.relpath(os.path.realpath(path), root)
            held = files.get(inside) or files.get(real)
            assert held, f"no package of the sysroot {root} holds {path}"
            found[held[0]] = held[1]
            continue
        done = subprocess.run(["dpkg-query", "-S", path], capture_output=True,
                              text=True)
        if done.returncode != 0:
            done = subprocess.run(["dpkg-query", "-S", os.path.realpath(path)],
                                  capture_output=True, text=True)
        owners = [line.split(": ")[0] for line in done.stdout.splitlines()
                  if not line.startswith("diversion ")]
        assert owners, f"no package holds {path}, which a link read"
        for package in owners[0].split(", "):
            # package:arch where more than one architecture is installed
            found[package.split(":")[0]] = tuple(subprocess.run(
                ["dpkg-query", "-W", "-f",
                 "${Version}\t${source:Package}\t${source:Version}", package],
                capture_output=True, text=True, check=True).stdout.split("\t"))
    return found


def web_dependencies():
    package = json.loads((SOURCE / "web/package.json").read_text())
    return package["dependencies"]  # exact versions, as the lock pins them


def archives():
    """(artifact, member holding the notices, maps folder, line break)."""
    found = []
    for build in BUILDS:
        if build in LINUX_PROCESSORS:
            top = f"shisoku-{VERSION}-linux-{LINUX_PROCESSORS[build]}"
            found.append((f"{top}.tar.gz", f"{top}/NOTICES", f"{build}-static",
                          "\n"))
        elif build == "windows":
            top = f"shisoku-{VERSION}-windows-x86_64"
            found.append((f"{top}.zip", f"{top}/NOTICES.txt", "windows-static",
                          "\r\n"))
        elif build == "web":
            top = f"shisoku-{VERSION}-web"
            found.append((f"{top}.tar.gz", f"{top}/NOTICES.txt", "web-static",
                          "\n"))
    return found


def member(archive, name):
    if archive.endswith(".zip"):
        with zipfile.ZipFile(DIST / archive) as z:
            return z.read(name)
    with tarfile.open(DIST / archive) as tar:
        return tar.extractfile(name).read()


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def debian_sources(own=False):
    """{file name: SHA-256} of every file the .dsc files in dist/ list,
    the .dsc files with them: those of the linked libraries' source
    packages, or (own) of shisoku's."""
    files = {}
    for dsc in sorted(DIST.glob("*.dsc")):
        if dsc.name.startswith("shisoku_") != own:
            continue
        files[dsc.name] = sha256(dsc)
        block = re.search(r"^Checksums-Sha256:\n((?: .*\n)+)",
                          dsc.read_text(errors="replace"), re.M)
        assert block, f"{dsc.name} lists no SHA-256 sums"
        for line in block.group(1).splitlines():
            digest, _, name = line.split()
            files[name] = digest
    return files


def committed_files(top):
    """Every file of the commit, by its name under `top/`, with its bytes."""
    tree = subprocess.run(["git", "-C", str(SOURCE), "archive",
                           "--format=tar", f"--prefix={top}/", "HEAD"],
                          capture_output=True, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tree)) as tar:
        return {m.name: tar.extractfile(m).read()
                for m in tar.getmembers() if m.isfile()}


def release_names():
    """Every file dist/ must hold besides the artifacts themselves."""
    names = [f"shisoku-{VERSION}-source.tar.gz", "SHA256SUMS"]
    names += [f"{artifact}.spdx.json" for artifact, _ in artifacts()]
    names += debian_sources()
    names += debian_sources(own=True)
    if (DIST / "SHA256SUMS.asc").exists():
        names.append("SHA256SUMS.asc")
    return names


def artifacts():
    """(artifact, maps folder) for every artifact that gets an SBOM."""
    found = []
    for build in BUILDS:
        if build in LINUX_PROCESSORS:
            found.append((f"shisoku_{DEBIAN_VERSION}_"
                          f"{DEBIAN_ARCHITECTURES[build]}.deb",
                          f"{build}-package"))
    found += [(archive, maps) for archive, _, maps, _ in archives()]
    if "web" in BUILDS:
        found.append(("shisoku.html", "web-static"))
    return found


class Notices(unittest.TestCase):
    maxDiff = None

    def test_every_archive_names_what_its_programs_contain(self):
        for archive, name, maps, line_break in archives():
            with self.subTest(archive=archive):
                raw = member(archive, name)
                if line_break == "\r\n":
                    self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
                text = raw.decode("utf-8").replace("\r\n", "\n")
                flat = re.sub(r"\s+", " ", text)
                packages = packages_read(MAPS / maps)
                self.assertTrue(packages)
                licences = set()
                for package, version in packages.items():
                    self.assertIn(f"{package} {version}", flat)
                    notice = copyright_path(package).read_text().strip()
                    self.assertIn(notice, text, f"{package}'s copyright file")
                    licences.update(re.findall(
                        r"/usr/share/common-licenses/([A-Za-z0-9.+-]*[A-Za-z0-9+])",
                        notice))
                for licence in licences:
                    path = Path("/usr/share/common-licenses", licence)
                    if path.is_file():
                        self.assertIn(path.read_text().strip(), text, licence)
                if maps == "web-static":
                    for package, version in web_dependencies().items():
                        self.assertIn(f"{package} {version}", flat)
                    site = name.rsplit("/", 1)[0]
                    for licence in ("xterm-LICENSE.txt", "addon-fit-LICENSE.txt"):
                        self.assertIn(member(archive, f"{site}/{licence}")
                                      .decode().strip(), text)

    def test_a_static_c_library_says_where_its_sources_are(self):
        sources = debian_sources()
        for archive, name, maps, _ in archives():
            if not maps.endswith("-static") or maps[:-7] not in LINUX_PROCESSORS:
                continue
            with self.subTest(archive=archive):
                text = re.sub(r"\s+", " ", member(archive, name).decode())
                self.assertIn("GNU Lesser General Public License version 2.1",
                              text)
                self.assertIn(f"shisoku-{VERSION}-source.tar.gz", text)
                named = re.findall(r"\b[a-z0-9.+-]+_[^ ,()]+\.dsc\b", text)
                self.assertTrue(named, "no Debian source package named")
                for dsc in named:
                    self.assertIn(dsc, sources)

    def test_the_packages_keep_their_notices_in_the_copyright_file(self):
        for artifact, _ in artifacts():
            if not artifact.endswith(".deb"):
                continue
            listing = subprocess.run(["dpkg-deb", "-c", str(DIST / artifact)],
                                     capture_output=True, text=True,
                                     check=True).stdout
            self.assertNotIn("NOTICES", listing, artifact)
            self.assertIn("./usr/share/doc/shisoku/copyright", listing)


class Sboms(unittest.TestCase):
    def test_one_for_each_artifact(self):
        for artifact, maps in artifacts():
            with self.subTest(artifact=artifact):
                self.check(artifact, json.loads(
                    (DIST / f"{artifact}.spdx.json").read_text()), maps)

    def check(self, artifact, document, maps):
        digest = sha256(DIST / artifact)
        # The fields SPDX 2.3 requires of a document, a package and a
        # relationship.
        self.assertEqual(document["spdxVersion"], "SPDX-2.3")
        self.assertEqual(document["dataLicense"], "CC0-1.0")
        self.assertEqual(document["SPDXID"], "SPDXRef-DOCUMENT")
        self.assertTrue(document["name"])
        self.assertRegex(document["documentNamespace"], r"^[a-z][a-z0-9+.-]*:[^#\s]+$")
        self.assertIn(digest, document["documentNamespace"])
        self.assertEqual(document["creationInfo"]["created"],
                         time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(EPOCH)))
        self.assertTrue(all(re.match(r"^(Tool|Organization|Person): \S", c)
                            for c in document["creationInfo"]["creators"]))
        ids = set()
        for package in document["packages"]:
            for field in ("SPDXID", "name", "downloadLocation"):
                self.assertIn(field, package)
            self.assertRegex(package["SPDXID"], r"^SPDXRef-[A-Za-z0-9.-]+$")
            self.assertNotIn(package["SPDXID"], ids)
            ids.add(package["SPDXID"])
        for relationship in document["relationships"]:
            self.assertIn(relationship["spdxElementId"], ids | {"SPDXRef-DOCUMENT"})
            self.assertIn(relationship["relatedSpdxElement"], ids)
        by_name = {p["name"]: p for p in document["packages"]}
        self.assertIn({"spdxElementId": "SPDXRef-DOCUMENT",
                       "relationshipType": "DESCRIBES",
                       "relatedSpdxElement": by_name[artifact]["SPDXID"]},
                      document["relationships"])
        self.assertEqual(by_name[artifact]["checksums"],
                         [{"algorithm": "SHA256", "checksumValue": digest}])
        self.assertEqual(by_name["shisoku"]["versionInfo"], VERSION)
        # A package's programs: what they link statically, and what its
        # Depends names, of its own architecture, with no version of the
        # build machine's.
        is_package = artifact.endswith(".deb")
        expected = dict(packages_read(MAPS / maps, static_only=is_package))
        if maps == "web-static":
            expected.update(web_dependencies())
        if is_package:
            depends, arch = (subprocess.run(
                ["dpkg-deb", "-f", str(DIST / artifact), field],
                capture_output=True, text=True, check=True).stdout.strip()
                for field in ("Depends", "Architecture"))
            for name, bound in re.findall(r"([a-z0-9][a-z0-9+.-]*)"
                                          r"(?: \(([^)]*)\))?", depends):
                expected[name] = None
                self.assertEqual(by_name[name]["summary"],
                                 f"Depends: {name} ({bound})")
                self.assertIn(
                    {"spdxElementId": "SPDXRef-shisoku",
                     "relationshipType": "DEPENDS_ON",
                     "relatedSpdxElement": by_name[name]["SPDXID"]},
                    document["relationships"])
                self.assertIn(f"?arch={arch}&",
                              self.purl(by_name[name]))
        found = {name: p.get("versionInfo") for name, p in by_name.items()
                 if name not in (artifact, "shisoku")}
        self.assertEqual(found, expected)
        for name in found:
            if name in web_dependencies():
                continue
            self.assertIn("&distro=debian-12", self.purl(by_name[name]) + "&")
            copyright_file = copyright_path(name)
            machine_readable = copyright_file.read_text(
                errors="replace").startswith("Format: ")
            declared = by_name[name]["licenseDeclared"]
            self.assertEqual(declared == "NOASSERTION", not machine_readable,
                             f"{name}: {declared}")
        self.assertIn(subprocess.run(["git", "-C", str(SOURCE), "rev-parse",
                                      "HEAD"], capture_output=True, text=True,
                                     check=True).stdout.strip(),
                      document["creationInfo"]["comment"])

    @staticmethod
    def purl(package):
        return next(r["referenceLocator"] for r in package["externalRefs"]
                    if r["referenceType"] == "purl")


class SourceArchive(unittest.TestCase):
    def test_the_commit_files(self):
        top = f"shisoku-{VERSION}"
        with tarfile.open(DIST / f"{top}-source.tar.gz") as tar:
            members = {m.name: tar.extractfile(m).read() for m in tar.getmembers()
                       if m.isfile()}
            self.assertEqual({m.mtime for m in tar.getmembers()}, {EPOCH})
        committed = committed_files(top)
        self.assertEqual(sorted(members), sorted(committed))
        self.assertEqual([name for name in members
                          if members[name] != committed[name]], [],
                         "files other than HEAD's")

    def test_every_linked_c_library_has_its_source_at_its_version(self):
        """For each static artifact, the source package of each C library
        package its maps name, at the version linked, is in dist/."""
        sources = debian_sources()
        for archive, _, maps, _ in archives():
            if maps == "web-static":
                continue
            with self.subTest(archive=archive):
                linked = packages_described(MAPS / maps, static_only=True)
                libraries = [fields for package, fields in linked.items()
                             if release_facts.C_LIBRARY.match(package)]
                if maps[:-7] in LINUX_PROCESSORS:
                    self.assertTrue(libraries, "no C library linked")
                for _, source, version in libraries:
                    dsc = f"{source}_{version.split(':')[-1]}.dsc"
                    self.assertIn(dsc, sources)
                # A cross build told to take Debian's own C library of
                # its architecture from a sysroot links libc6-dev from
                # there, at apt's candidate for that architecture.
                build = maps[:-7]
                toolchain = SOURCE / "cmake" / f"{build}-linux-gnu.cmake"
                if toolchain.exists() and "SHISOKU_CROSS_C_LIBRARY sysroot" \
                        in toolchain.read_text():
                    arch = DEBIAN_ARCHITECTURES[build]
                    candidate = re.search(r"Candidate: (\S+)", subprocess.run(
                        ["apt-cache", "policy", f"libc6-dev:{arch}"],
                        capture_output=True, text=True, check=True).stdout)
                    self.assertEqual(
                        [(package, fields[0]) for package, fields
                         in linked.items()
                         if release_facts.C_LIBRARY.match(package)],
                        [("libc6-dev", candidate.group(1))])
                    self.assertTrue(any(
                        sysroot_of(path) for map_path in (MAPS / maps).glob("*.map")
                        for path in re.findall(r"/\S+/libc\.a",
                                               map_path.read_text())),
                        "libc.a from no sysroot")

    def test_the_debian_source_package(self):
        """shisoku's source package: its .dsc, the files it lists, and an
        orig tarball of the commit's files without debian/, which the
        .debian.tar.xz holds."""
        files = debian_sources(own=True)
        self.assertEqual(sorted(files), sorted([
            f"shisoku_{DEBIAN_VERSION}.dsc", f"shisoku_{VERSION}.orig.tar.gz",
            f"shisoku_{DEBIAN_VERSION}.debian.tar.xz"]))
        for name, digest in files.items():
            self.assertEqual(sha256(DIST / name), digest, name)
        top = f"shisoku-{VERSION}"
        committed = committed_files(top)
        with tarfile.open(DIST / f"shisoku_{VERSION}.orig.tar.gz") as tar:
            orig = {m.name: tar.extractfile(m).read()
                    for m in tar.getmembers() if m.isfile()}
        self.assertEqual(orig, {name: data for name, data in committed.items()
                                if not name.startswith(f"{top}/debian/")})
        with tarfile.open(DIST / f"shisoku_{DEBIAN_VERSION}.debian.tar.xz") as tar:
            debian = {m.name: tar.extractfile(m).read()
                      for m in tar.getmembers() if m.isfile()}
        self.assertEqual(debian, {name[len(top) + 1:]: data
                                  for name, data in committed.items()
                                  if name.startswith(f"{top}/debian/")})

    def test_a_source_that_does_not_check_out_stops_the_release(self):
        """tools/c_library_sources.py on a copy of the release's cache: a
        planted .dsc, and a version the archive does not hold, each stop
        it, naming the source package."""
        cache = Path(os.environ.get("SHISOKU_SOURCE_CACHE") or Path(
            os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache")
            / "shisoku" / "sources")
        maps = next(maps for _, _, maps, _ in archives()
                    if maps[:-7] in LINUX_PROCESSORS)
        contents = json.loads(subprocess.run(
            ["python3", str(SOURCE / "tools/linked_packages.py"),
             *map(str, sorted((MAPS / maps).glob("*.map")))],
            capture_output=True, text=True, check=True).stdout)
        library = next(e for e in contents if e["linking"] == "static"
                       and release_facts.C_LIBRARY.match(e["package"]))
        name, version = library["source"], library["source_version"]
        with tempfile.TemporaryDirectory() as scratch:
            planted = Path(scratch, "cache")
            shutil.copytree(cache, planted, symlinks=True)
            dsc = planted / "files" / f"{name}_{version.split(':')[-1]}.dsc"
            dsc.write_text(dsc.read_text().replace("Format:", "Format:  "))
            for case, entries in (
                    ("a planted .dsc", contents),
                    ("no such version", [dict(library, source_version="0.0-0")])):
                with self.subTest(case=case):
                    listed = Path(scratch, "contents.json")
                    listed.write_text(json.dumps(entries))
                    destination = Path(scratch, "out")
                    destination.mkdir(exist_ok=True)
                    done = subprocess.run(
                        ["python3", str(SOURCE / "tools/c_library_sources.py"),
                         str(listed), str(planted), str(destination)],
                        capture_output=True, text=True)
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn(f"{name} " + (version if case == "a planted .dsc"
                                                else "0.0-0"), done.stderr)

    def test_the_c_library_sources_are_whole(self):
        sources = debian_sources()
        if any(b in LINUX_PROCESSORS for b in BUILDS):
            self.assertTrue(any(n.startswith("glibc_") for n in sources))
        for name, digest in sources.items():
            with self.subTest(file=name):
                self.assertEqual(sha256(DIST / name), digest)


class Signature(unittest.TestCase):
    """tools/sign_sums.sh with a throwaway key, and without one."""

    def test_signed_with_a_key_and_verified(self):
        with tempfile.TemporaryDirectory() as home, \
                tempfile.TemporaryDirectory() as folder:
            env = dict(os.environ, GNUPGHOME=home)
            os.chmod(home, 0o700)
            address = "release-test@example.invalid"
            subprocess.run(["gpg", "--batch", "--passphrase", "",
                            "--quick-gen-key", f"Release test <{address}>",
                            "ed25519", "sign", "never"], env=env, check=True,
                           capture_output=True)
            sums = Path(folder, "SHA256SUMS")
            sums.write_bytes((DIST / "SHA256SUMS").read_bytes())
            done = subprocess.run([str(SOURCE / "tools/sign_sums.sh"), folder],
                                  env=dict(env, SHISOKU_SIGNING_KEY=address),
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            signature = Path(folder, "SHA256SUMS.asc").read_text()
            self.assertTrue(signature.startswith("-----BEGIN PGP SIGNATURE-----"))
            done = subprocess.run(["gpg", "--verify", str(sums) + ".asc",
                                   str(sums)], env=env, capture_output=True,
                                  text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("Good signature", done.stderr)
            # Any other content fails.
            sums.write_bytes(sums.read_bytes() + b"\n")
            done = subprocess.run(["gpg", "--verify", str(sums) + ".asc",
                                   str(sums)], env=env, capture_output=True)
            self.assertNotEqual(done.returncode, 0)

    def test_none_without_a_key(self):
        with tempfile.TemporaryDirectory() as folder:
            Path(folder, "SHA256SUMS").write_bytes(b"")
            env = {k: v for k, v in os.environ.items()
                   if k != "SHISOKU_SIGNING_KEY"}
            done = subprocess.run([str(SOURCE / "tools/sign_sums.sh"), folder],
                                  env=env, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("not signed", done.stdout)
            self.assertEqual(os.listdir(folder), ["SHA256SUMS"])

    def test_the_release_says_whether_it_is_signed(self):
        """A signed release carries an armoured signature and its notes say
        how to check it; an unsigned one has none and its notes say so."""
        path = DIST / "SHA256SUMS.asc"
        notes = (DIST / f"shisoku-{VERSION}-notes.md").read_text()
        if path.exists():
            self.assertTrue(path.read_text().startswith(
                "-----BEGIN PGP SIGNATURE-----"))
            self.assertIn("SHA256SUMS is signed", notes)
        else:
            self.assertIn("This release is not signed", notes)
