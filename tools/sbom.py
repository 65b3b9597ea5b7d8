#!/usr/bin/env python3
"""Writes the SBOM of one release artifact, SPDX 2.3 JSON: the artifact,
the shisoku programs in it, what they contain from elsewhere (the Debian
packages their link maps name, linked statically or dynamically; the npm
packages of the web page) and, for a Debian package, what its Depends
names, of its own architecture: a package's programs run on those, not on
the build machine's libraries its link maps name. Debian's parts carry the
licences their copyright files declare, where those are machine-readable.

  sbom.py ARTIFACT CONTENTS.json OUTPUT VERSION COMMIT

CONTENTS.json is what tools/linked_packages.py printed. The creation time
is SOURCE_DATE_EPOCH, which must be set, and the document's namespace
comes from the artifact's SHA-256: the same artifact gives the same bytes.
COMMIT, the commit the release was made from, is recorded in it.
"""

import hashlib
import json
import os
import re
import subprocess
import sys
import time
from urllib.parse import quote

import release_facts  # the time stamp

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

PURPOSE = {".deb": "INSTALL", ".zip": "ARCHIVE", ".gz": "ARCHIVE",
           ".html": "FILE"}


def spdx_id(kind, name):
    return f"SPDXRef-{kind}-" + re.sub(r"[^A-Za-z0-9.]+", "-", name).strip("-")


def shisoku_copyright():
    with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as f:
        line = next(l for l in f if l.startswith("Copyright"))
    return line.strip()


def unknown():
    return {"downloadLocation": "NOASSERTION", "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION", "copyrightText": "NOASSERTION"}


def distro():
    """The purl qualifier of the Debian release the parts come from."""
    with open("/etc/os-release", encoding="utf-8") as f:
        fields = dict(line.rstrip("\n").split("=", 1) for line in f
                      if "=" in line)
    return f"{fields['ID']}-{fields['VERSION_ID'].strip(chr(34))}"


# Debian's short licence names (DEP-5) as SPDX identifiers; a name not
# here becomes a LicenseRef- whose text is the copyright file's paragraph.
SPDX_NAMES = {"GPL-2+": "GPL-2.0-or-later", "GPL-3+": "GPL-3.0-or-later",
              "GPL-2": "GPL-2.0-only", "GPL-3": "GPL-3.0-only",
              "LGPL-2+": "LGPL-2.0-or-later", "LGPL-2.1+": "LGPL-2.1-or-later",
              "LGPL-2.1": "LGPL-2.1-only", "LGPL-3+": "LGPL-3.0-or-later",
              "ISC": "ISC", "Expat": "MIT", "MIT": "MIT",
              "BSD-2-clause": "BSD-2-Clause", "BSD-3-clause": "BSD-3-Clause",
              "Zlib": "Zlib", "Apache-2.0": "Apache-2.0"}


def declared_licence(package, extracted, root="/"):
    """The licences a package's copyright file declares, when it is
    machine-readable (DEP-5); NOASSERTION when it is free text. root is
    where the package lies: this machine, or a sysroot it was unpacked
    into (tools/debian_sysroot.py). extracted gathers the texts of the
    LicenseRef- names used."""
    path = os.path.join(root, f"usr/share/doc/{package}/copyright")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return "NOASSERTION"
    if not text.startswith("Format: "):
        return "NOASSERTION"
    paragraphs = re.split(r"\n\s*\n", text)
    texts = {}
    for paragraph in paragraphs:
        found = re.match(r"License: *([^\n]+)\n((?: [^\n]*\n?)*)", paragraph)
        if found:
            texts[found.group(1).strip()] = found.group(2)
    names = []
    for paragraph in paragraphs:
        if not re.search(r"(?m)^Files:", paragraph):
            continue
        found = re.search(r"(?m)^License: *([^\n]+)", paragraph)
        if not found:
            continue
        for name in re.split(r" +(?:and|or|and/or) +", found.group(1).strip()):
            known = {k.lower(): v for k, v in SPDX_NAMES.items()}
            if name.lower() in known:
                names.append(known[name.lower()])
                continue
            ref = "LicenseRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", name)
            body = texts.get(name, "")
            extracted[ref] = {
                "licenseId": ref, "name": name,
                "extractedText": (re.sub(r"(?m)^ \.?", "", body).strip()
                                  or f"See /{os.path.relpath(path, root)}.")}
            names.append(ref)
    names = sorted(set(names))
    return " AND ".join(names) if names else "NOASSERTION"


def purl(package, version, architecture, source=None):
    qualifiers = f"?arch={architecture}&distro={distro()}"
    if source:
        qualifiers += (f"&upstream={quote(source[0])}%40"
                       f"{quote(source[1], safe='')}")
    at = f"@{quote(version, safe='')}" if version else ""
    return f"pkg:deb/debian/{quote(package)}{at}{qualifiers}"


def purl_reference(locator):
    return [{"referenceCategory": "PACKAGE-MANAGER",
             "referenceType": "purl", "referenceLocator": locator}]


def debian_package(entry, extracted):
    return dict(unknown(), SPDXID=spdx_id("deb", entry["package"]),
                name=entry["package"], versionInfo=entry["version"],
                supplier="Organization: Debian",
                licenseDeclared=declared_licence(entry["package"], extracted,
                                                 entry.get("root", "/")),
                sourceInfo=(f"built from the Debian source package "
                            f"{entry['source']} {entry['source_version']}"),
                primaryPackagePurpose="LIBRARY",
                externalRefs=purl_reference(purl(
                    entry["package"], entry["version"], entry["architecture"],
                    (entry["source"], entry["source_version"]))))


def package_depends(deb):
    """The packages a .deb declares it runs on: (name, version bound,
    architecture) from its Depends (alternatives are not used)."""
    fields = {name: subprocess.run(["dpkg-deb", "-f", deb, name],
                                   capture_output=True, text=True,
                                   check=True).stdout.strip()
              for name in ("Depends", "Architecture")}
    depends = []
    for part in filter(None, re.split(r"\s*,\s*", fields["Depends"])):
        found = re.fullmatch(r"([a-z0-9][a-z0-9+.-]*)(?: \(([^)]*)\))?", part)
        if not found:
            sys.exit(f"sbom: {deb}: a Depends this does not read: {part}")
        depends.append((found.group(1), found.group(2) or "",
                        fields["Architecture"]))
    return depends


def dependency(name, bound, architecture, extracted):
    return dict(unknown(), SPDXID=spdx_id("deb-depends", name), name=name,
                supplier="Organization: Debian",
                licenseDeclared=declared_licence(name, extracted),
                summary=f"Depends: {name}" + (f" ({bound})" if bound else ""),
                primaryPackagePurpose="LIBRARY",
                externalRefs=purl_reference(purl(name, "", architecture)))


def npm_package(entry):
    name = entry["npm"]
    scope, _, bare = name.rpartition("/")
    purl = (f"pkg:npm/{quote(scope, safe='')}/{bare}" if scope
            else f"pkg:npm/{bare}") + f"@{entry['version']}"
    return dict(unknown(), SPDXID=spdx_id("npm", name), name=name,
                versionInfo=entry["version"],
                licenseDeclared=entry["license"],
                primaryPackagePurpose="LIBRARY",
                externalRefs=[{"referenceCategory": "PACKAGE-MANAGER",
                               "referenceType": "purl",
                               "referenceLocator": purl}])


def sbom(artifact, contents, version, epoch, commit):
    with open(artifact, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    name = os.path.basename(artifact)
    whole = dict(unknown(), SPDXID="SPDXRef-Artifact", name=name,
                 versionInfo=version, licenseDeclared="NOASSERTION",
                 checksums=[{"algorithm": "SHA256", "checksumValue": digest}],
                 primaryPackagePurpose=PURPOSE[os.path.splitext(name)[1]])
    program = dict(unknown(), SPDXID="SPDXRef-shisoku", name="shisoku",
                   versionInfo=version,
                   supplier="Organization: the shisoku developers",
                   licenseConcluded="MIT", licenseDeclared="MIT",
                   copyrightText=shisoku_copyright(),
                   primaryPackagePurpose="APPLICATION")
    packages = [whole, program]
    relationships = [
        {"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
         "relatedSpdxElement": "SPDXRef-Artifact"},
        {"spdxElementId": "SPDXRef-Artifact", "relationshipType": "CONTAINS",
         "relatedSpdxElement": "SPDXRef-shisoku"}]
    extracted = {}
    # A package's programs run on what its Depends names; the shared
    # libraries its link maps name are the build machine's.
    is_package = name.endswith(".deb")
    for entry in contents:
        if "npm" in entry:
            part = npm_package(entry)
            relationship = ("SPDXRef-Artifact", "CONTAINS")
        elif is_package and entry["linking"] != "static":
            continue
        else:
            part = debian_package(entry, extracted)
            relationship = ("SPDXRef-shisoku",
                            "STATIC_LINK" if entry["linking"] == "static"
                            else "DYNAMIC_LINK")
        packages.append(part)
        relationships.append({"spdxElementId": relationship[0],
                              "relationshipType": relationship[1],
                              "relatedSpdxElement": part["SPDXID"]})
    if is_package:
        for depended in package_depends(artifact):
            part = dependency(*depended, extracted)
            packages.append(part)
            relationships.append({"spdxElementId": "SPDXRef-shisoku",
                                  "relationshipType": "DEPENDS_ON",
                                  "relatedSpdxElement": part["SPDXID"]})
    document = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"{name} (shisoku {version})",
        "documentNamespace": f"urn:sha256:{digest}",
        "creationInfo": {
            "created": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch)),
            "creators": [f"Tool: shisoku tools/sbom.py {version}"],
            "comment": f"Made from the commit {commit}.",
        },
        "documentDescribes": ["SPDXRef-Artifact"],
        "packages": packages,
        "relationships": relationships,
    }
    if extracted:
        document["hasExtractedLicensingInfos"] = [
            extracted[ref] for ref in sorted(extracted)]
    return document


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    artifact, contents_path, output, version, commit = sys.argv[1:]
    epoch = release_facts.epoch()
    with open(contents_path, encoding="utf-8") as f:
        contents = json.load(f)
    with open(output, "w", encoding="utf-8") as f:
        json.dump(sbom(artifact, contents, version, epoch, commit), f, indent=1,
                  sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
