#!/usr/bin/env python3
"""Exports a run of the sample program as QIF 3.0 and validates it against the vendored schemas
with xmllint, offline (the W3C signature schema mapped by third_party/qif-3.0/catalog.xml).

Usage: qif_schema_check.py KORVEL SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile


def main():
    tool, source = sys.argv[1], sys.argv[2]
    qif = os.path.join(source, "third_party", "qif-3.0")
    environment = dict(os.environ, XML_CATALOG_FILES=os.path.join(qif, "catalog.xml"))
    with tempfile.TemporaryDirectory() as folder:
        db = os.path.join(folder, "results.sqlite3")
        run = subprocess.run([tool, "run", "--quiet", "--results", db,
                              os.path.join(source, "resources", "samples", "bracket")],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("korvel run failed: " + run.stderr)
        exported = os.path.join(folder, "run.qif")
        subprocess.run([tool, "results", "--database", db, "export", "1", "--qif", "--output",
                        exported], check=True)
        for document in (exported, os.path.join(qif, "samples", "testCpp30.qif")):
            check = subprocess.run(["xmllint", "--noout", "--nonet", "--schema",
                                    os.path.join(qif, "QIFApplications", "QIFDocument.xsd"),
                                    document], capture_output=True, text=True, env=environment)
            if check.returncode != 0:
                print(check.stderr)
                return 1
            print(check.stderr.strip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
