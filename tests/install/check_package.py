#!/usr/bin/env python3
"""Builds the Debian package of the build with CPack into a temporary folder and checks it:
dependencies computed from the programs' libraries, every program and the shipped files in
it, and no lintian errors.

usage: check_package.py BUILD_DIR PROGRAM...
"""
import os
import subprocess
import sys
import tempfile


def run(command):
    return subprocess.run(command, capture_output=True, text=True, timeout=600)


def main():
    build, programs = sys.argv[1], sys.argv[2:]
    failures = []
    with tempfile.TemporaryDirectory(prefix="velotrix-package-") as work:
        made = run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", work])
        packages = [name for name in os.listdir(work) if name.endswith(".deb")]
        if made.returncode != 0 or len(packages) != 1:
            print(made.stdout + made.stderr)
            return 1
        package = os.path.join(work, packages[0])

        fields = run(["dpkg-deb", "--field", package, "Depends"]).stdout
        # Computed by dpkg-shlibdeps from what the programs link, plus the loaded libcurl.
        for needed in ("libc6", "libqt6widgets6", "libqt6svg6", "libxml2", "libcurl4"):
            if needed not in fields:
                failures.append(f"Depends lacks {needed}: {fields.strip()}")

        listing = run(["dpkg-deb", "--contents", package]).stdout.splitlines()
        contents = {line.split(None, 5)[5].split(" -> ")[0] for line in listing}
        expected = [f"./usr/bin/{program}" for program in programs] + [
            f"./usr/share/man/man1/{program}.1.gz" for program in programs] + [
            "./usr/share/velotrix/xml/velotrix.dtd", "./usr/share/velotrix/xml/VELOTRIX.xml",
            "./usr/share/velotrix/eula.txt", "./usr/share/velotrix/Velotrix.ini",
            "./usr/share/applications/org.velotrix.Velotrix.desktop",
            "./usr/share/icons/hicolor/scalable/apps/org.velotrix.Velotrix.svg",
            "./usr/share/metainfo/org.velotrix.Velotrix.metainfo.xml",
            "./usr/share/doc/velotrix/copyright"]
        for path in expected:
            if path not in contents:
                failures.append(f"the package lacks {path}")

        checked = run(["lintian", "--fail-on", "error", "--no-tag-display-limit", package])
        if checked.returncode != 0:
            failures.append("lintian: " + checked.stdout + checked.stderr)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
