#!/usr/bin/env python3
"""Writes the SBOM of one release artifact, SPDX 2.3 JSON: the artifact,
the shisoku programs in it, and what they contain from elsewhere (the
Debian packages their link maps name, linked statically or dynamically;
the npm packages of the web page).

  sbom.py ARTIFACT CONTENTS.json OUTPUT VERSION

CONTENTS.json is what tools/linked_packages.py printed. The creation time
is SOURCE_DATE_EPOCH, which must be set, and the document's namespace
comes from the artifact's SHA-256: the same artifact gives the same bytes.
"""

import hashlib
import json
import os
import re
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


def debian_package(entry):
    purl = (f"pkg:deb/debian/{quote(entry['package'])}@"
            f"{quote(entry['version'], safe='')}?arch={entry['architecture']}"
            f"&upstream={quote(entry['source'])}%40"
            f"{quote(entry['source_version'], safe='')}")
    return dict(unknown(), SPDXID=spdx_id("deb", entry["package"]),
                name=entry["package"], versionInfo=entry["version"],
                supplier="Organization: Debian",
                licenseDeclared="NOASSERTION",
                sourceInfo=(f"built from the Debian source package "
                            f"{entry['source']} {entry['source_version']}"),
                primaryPackagePurpose="LIBRARY",
                externalRefs=[{"referenceCategory": "PACKAGE-MANAGER",
                               "referenceType": "purl",
                               "referenceLocator": purl}])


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


def sbom(artifact, contents, version, epoch):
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
    for entry in contents:
        if "npm" in entry:
            part = npm_package(entry)
            relationship = ("SPDXRef-Artifact", "CONTAINS")
        else:
            part = debian_package(entry)
            relationship = ("SPDXRef-shisoku",
                            "STATIC_LINK" if entry["linking"] == "static"
                            else "DYNAMIC_LINK")
        packages.append(part)
        relationships.append({"spdxElementId": relationship[0],
                              "relationshipType": relationship[1],
                              "relatedSpdxElement": part["SPDXID"]})
    return {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"{name} (shisoku {version})",
        "documentNamespace": f"urn:sha256:{digest}",
        "creationInfo": {
            "created": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch)),
            "creators": [f"Tool: shisoku tools/sbom.py {version}"],
        },
        "documentDescribes": ["SPDXRef-Artifact"],
        "packages": packages,
        "relationships": relationships,
    }


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    artifact, contents_path, output, version = sys.argv[1:]
    epoch = release_facts.epoch()
    with open(contents_path, encoding="utf-8") as f:
        contents = json.load(f)
    with open(output, "w", encoding="utf-8") as f:
        json.dump(sbom(artifact, contents, version, epoch), f, indent=1,
                  sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
