#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks what a user gets: every program in
bin with its manual page, the shipped files in share/velotrix, a desktop entry, icon and
metainfo that the desktop's validators accept, and an installed velotrix that starts on a
virtual X server with a fresh HOME and no --app-dir, shows its first screen, makes its own
application directory there and writes nothing anywhere else.

usage: check_install.py BUILD_DIR PROGRAM...
"""
import gzip
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

APP_ID = "org.velotrix.Velotrix"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **options)


def snapshot(root):
    """Every path below root with its type, size and modification time."""
    seen = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            seen[os.path.relpath(path, root)] = (stat.S_IFMT(info.st_mode), info.st_size,
                                                  info.st_mtime_ns)
    return seen


def check_tree(prefix, programs):
    for program in programs:
        binary = os.path.join(prefix, "bin", program)
        check(os.access(binary, os.X_OK), f"bin/{program} is missing or not executable")
        page = os.path.join(prefix, "share/man/man1", program + ".1.gz")
        if check(os.path.isfile(page), f"share/man/man1/{program}.1.gz is missing"):
            with gzip.open(page, "rt") as text:
                first = text.readline()
            check(first.startswith(".TH " + program.upper() + " 1"),
                  f"the manual page of {program} does not start with its .TH line: {first!r}")
    unexpected = set(os.listdir(os.path.join(prefix, "bin"))) - set(programs)
    check(not unexpected, f"bin holds programs this check was not told of: {sorted(unexpected)}")
    for shipped in ("Velotrix.ini", "eula.txt", "xml/VELOTRIX.xml", "xml/velotrix.dtd"):
        check(os.path.isfile(os.path.join(prefix, "share/velotrix", shipped)),
              f"share/velotrix/{shipped} is missing")

    desktop = os.path.join(prefix, "share/applications", APP_ID + ".desktop")
    icon = os.path.join(prefix, "share/icons/hicolor/scalable/apps", APP_ID + ".svg")
    metainfo = os.path.join(prefix, "share/metainfo", APP_ID + ".metainfo.xml")
    for path in (desktop, icon, metainfo):
        if not check(os.path.isfile(path), f"{os.path.relpath(path, prefix)} is missing"):
            return
    check(ElementTree.parse(icon).getroot().tag.endswith("svg"), "the icon is not an SVG")
    entry = dict(line.split("=", 1) for line in open(desktop).read().splitlines() if "=" in line)
    check(entry.get("Exec", "").split()[0] in programs, "the desktop entry runs no installed program")
    check(entry.get("Icon") == APP_ID, "the desktop entry names another icon")
    launchable = ElementTree.parse(metainfo).getroot().find("launchable")
    check(launchable is not None and launchable.text == APP_ID + ".desktop",
          "the metainfo launches another desktop entry")

    validated = run(["desktop-file-validate", desktop])
    check(validated.returncode == 0 and not validated.stdout.strip(),
          "desktop-file-validate: " + validated.stdout + validated.stderr)
    validated = run(["appstreamcli", "validate", "--no-net", metainfo])
    check(validated.returncode == 0, "appstreamcli validate: " + validated.stdout + validated.stderr)


WRITING_CALLS = re.compile(
    r"^\d+ (creat|mkdir|mkdirat|rename|renameat|renameat2|unlink|unlinkat|rmdir|link|linkat|"
    r"symlink|symlinkat|chmod|fchmodat|chown|lchown|fchownat|truncate|utimensat|mknod|mknodat|"
    r"setxattr|lsetxattr|removexattr)\(")
OPEN_FOR_WRITING = re.compile(r"^\d+ open(at)?\(.*(O_WRONLY|O_RDWR|O_CREAT)")


def written_paths(trace, cwd):
    """The paths that the traced process tried to create, change or remove."""
    paths = []
    for line in open(trace, errors="replace"):
        call = WRITING_CALLS.match(line)
        if not call and not OPEN_FOR_WRITING.match(line):
            continue
        names = re.findall(r'"((?:[^"\\]|\\.)*)"', line.split(") = ")[0])
        if call and call.group(1) in ("symlink", "symlinkat"):
            names = names[-1:]  # the first is the link's content, not a place written
        for name in names:
            paths.append(name if name.startswith("/") else os.path.join(cwd, name))
    return paths


def run_installed(prefix, home, work, arguments=()):
    """Runs the installed velotrix until its first paint, traced; returns the written paths."""
    runtime = os.path.join(home, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    cwd = tempfile.mkdtemp(dir=work, prefix="cwd-")
    trace = os.path.join(work, "trace.txt")
    environment = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "XDG_RUNTIME_DIR": runtime,  # what a desktop session provides
        "LANG": "C.UTF-8",
        "QT_QPA_PLATFORM": "xcb",
        "VELOTRIX_EXIT_AFTER_FIRST_PAINT": "1",
    }
    for sanitizer in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if sanitizer in os.environ:
            environment[sanitizer] = os.environ[sanitizer]
    # The leak checker cannot run under a tracer.
    environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    started = run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "strace", "-f", "-qq", "-o",
                   trace, "-e", "trace=%file", os.path.join(prefix, "bin/velotrix"), *arguments],
                  cwd=cwd, env=environment)
    check(started.returncode == 0,
          f"the installed velotrix did not reach its first paint (exit {started.returncode}): "
          + started.stderr)
    check(not os.listdir(cwd), f"velotrix wrote into its working directory: {os.listdir(cwd)}")
    return written_paths(trace, cwd)


def outside(paths, allowed):
    return sorted({path for path in paths
                   if not any(path == root or path.startswith(root + "/")
                              for root in allowed + ["/dev", "/proc"])})


def check_first_start(prefix, work):
    home = os.path.join(work, "home")
    os.makedirs(home)
    before = snapshot(prefix)
    written = run_installed(prefix, home, work)
    check(not outside(written, [home]), f"written outside HOME: {outside(written, [home])}")
    check(snapshot(prefix) == before, "the installation changed while the program ran")

    user = os.path.join(home, ".local/share/velotrix")
    if not check(os.path.isdir(user), "no application directory in ~/.local/share/velotrix"):
        return
    check(stat.S_IMODE(os.stat(user).st_mode) == 0o700, "the application directory is not 0700")
    for name in ("Velotrix.ini", "tmp.txt", "xml/VELOTRIX.xml", "images"):
        check(os.path.exists(os.path.join(user, name)), f"the application directory lacks {name}")
    for name in ("eula.txt", "xml/velotrix.dtd"):
        check(os.path.realpath(os.path.join(user, name)) ==
              os.path.realpath(os.path.join(prefix, "share/velotrix", name)),
              f"{name} is not read from share/velotrix")
    check(os.path.exists(os.path.join(home, ".config/Karvo/VELOTRIX.conf.process.lock")),
          "the token store of the shipped settings was not used")

    # The next start uses the directory as it is: the user's settings stay.
    settings = os.path.join(user, "Velotrix.ini")
    with open(settings, "wb") as file:
        file.write(b"defaultKey=SECOND\r\ndefaultPath=")
    written = run_installed(prefix, home, work)
    check(not outside(written, [home]), f"written outside HOME: {outside(written, [home])}")
    check(open(settings, "rb").read() == b"defaultKey=SECOND\r\ndefaultPath=",
          "a second start changed the user's settings file")

    # The command-line token works on the same directory.
    status = run([os.path.join(prefix, "bin/velotrix-token"), "status"],
                 env={"PATH": os.environ.get("PATH", ""), "HOME": home, "LANG": "C.UTF-8",
                      "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "")})
    check("provider-key=SECOND" in status.stdout.splitlines(),
          "velotrix-token does not use the user's application directory: " + status.stdout
          + status.stderr)


def check_app_dir_option(prefix, work):
    home = os.path.join(work, "home-app-dir")
    app = os.path.join(work, "app-dir")
    os.makedirs(home)
    shutil.copytree(os.path.join(prefix, "share/velotrix"), app)
    written = run_installed(prefix, home, work, ["--app-dir", app])
    check(not os.path.exists(os.path.join(home, ".local/share/velotrix")),
          "--app-dir still made the user's application directory")
    check(not outside(written, [home, app]), f"written elsewhere: {outside(written, [home, app])}")


def main():
    build, programs = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory(prefix="velotrix-install-") as work:
        prefix = os.path.join(work, "prefix")
        installed = run(["cmake", "--install", build, "--prefix", prefix])
        if installed.returncode != 0:
            print(installed.stdout + installed.stderr)
            return 1
        check_tree(prefix, programs)
        check_first_start(prefix, work)
        check_app_dir_option(prefix, work)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
