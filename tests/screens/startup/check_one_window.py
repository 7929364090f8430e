#!/usr/bin/env python3
"""Runs the real velotrix on a virtual X server, with or without a window manager, through
the agreement and the activation screens with key presses only, and checks after every step
that the application has exactly one visible top-level window, titled "VELOTRIX V3.1", that
has the keyboard focus, also once the window was resized as a user would; then ends it: with a window manager by closing the window (the close
chain ends every screen, exit code 0), without one by Back and Exit (exit code 4).

usage: check_one_window.py VELOTRIX RESOURCES bare|openbox
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TITLE = "VELOTRIX V3.1"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def wait_for(predicate, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return predicate()


def start_display():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as numbers:
        number = numbers.readline().strip()
    if not number:
        sys.exit("Xvfb did not start")
    return server, ":" + number


def x_tool(*command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=20)
    return done.stdout.split() if done.returncode == 0 else []


def visible_windows(pid):
    return x_tool("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid))


def settled(program):
    """One visible window that has the focus: what every step comes to, given the time."""
    windows = visible_windows(program.pid)
    return len(windows) == 1 and x_tool("xdotool", "getwindowfocus") == windows


def check_one_window(program, wm, step):
    # A loaded machine may take a while to map, focus or repaint; a second window never goes.
    wait_for(lambda: settled(program), 10.0)
    windows = visible_windows(program.pid)
    if not check(len(windows) == 1, f"{step}: {len(windows)} visible windows, not one"):
        return
    window = windows[0]
    names = x_tool("xdotool", "getwindowname", window)
    check(" ".join(names) == TITLE, f"{step}: the window is titled {' '.join(names)!r}")
    check(x_tool("xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$") == [window],
          f"{step}: another window is named {TITLE!r}")
    check(x_tool("xdotool", "getwindowfocus") == [window],
          f"{step}: the keyboard focus is not on the window")
    if wm:
        listed = subprocess.run(["wmctrl", "-l", "-p"], capture_output=True, text=True).stdout
        ours = [line for line in listed.splitlines() if line.split()[2] == str(program.pid)]
        check(len(ours) == 1 and ours[0].endswith(TITLE),
              f"{step}: the window manager lists {ours}")


def window_size(window):
    for line in subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                               text=True, timeout=20).stdout.splitlines():
        if "Geometry:" in line:
            return line.split()[-1]
    return None


def resize(program, wm):
    """The window takes the size it is given, as when the user drags its edge, and stays the
    one focused window."""
    windows = visible_windows(program.pid)
    if not check(len(windows) == 1, "before resizing: not one window"):
        return
    subprocess.run(["xdotool", "windowsize", windows[0], "600", "500"], check=True, timeout=20)
    check(wait_for(lambda: window_size(windows[0]) == "600x500", 10.0),
          f"the window did not take 600x500 but {window_size(windows[0])}")
    check_one_window(program, wm, "the resized window")


def key(name, settle=1.0):
    subprocess.run(["xdotool", "key", name], check=True, timeout=20)
    time.sleep(settle)


def main():
    velotrix, resources, mode = sys.argv[1:4]
    wm = mode == "openbox"
    work = tempfile.mkdtemp(prefix="velotrix-window-")
    processes = []
    try:
        app_dir = os.path.join(work, "app")
        os.makedirs(os.path.join(app_dir, "xml"))
        for name in ("VELOTRIX.xml", "velotrix.dtd"):
            shutil.copy(os.path.join(resources, name), os.path.join(app_dir, "xml"))
        for name in ("Velotrix.ini", "eula.txt"):
            shutil.copy(os.path.join(resources, name), app_dir)
        marker = os.path.join(app_dir, "tmp.txt")
        open(marker, "w").close()

        server, display = start_display()
        processes.append(server)
        environment = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                           XDG_CONFIG_HOME=os.path.join(work, "config"),
                           XDG_RUNTIME_DIR=work, LANG="C.UTF-8")
        environment.pop("WAYLAND_DISPLAY", None)
        # Under the sanitizers: the desktop bus library keeps a buffer that the leak checker
        # reports at the end; nothing of the program's own is left out.
        suppressions = os.path.join(work, "lsan.supp")
        with open(suppressions, "w") as out:
            out.write("leak:libdbus-1.so\n")
        environment["LSAN_OPTIONS"] = ":".join(
            filter(None, [os.environ.get("LSAN_OPTIONS"), "suppressions=" + suppressions]))
        if wm:
            manager = subprocess.Popen(["openbox", "--sm-disable"], env=environment,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            processes.append(manager)
            if not wait_for(lambda: subprocess.run(["wmctrl", "-m"], env=environment,
                                                   capture_output=True).returncode == 0):
                sys.exit("openbox did not start")
        os.environ.update(DISPLAY=display)

        program = subprocess.Popen([velotrix, "--app-dir", app_dir], env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        processes.append(program)
        if not check(wait_for(lambda: visible_windows(program.pid)), "no window came up"):
            return
        time.sleep(1.5)
        check_one_window(program, wm, "the agreement")
        key("F2")  # Accept
        check(wait_for(lambda: not os.path.exists(marker)), "Accept did not reach the agreement")
        time.sleep(1.0)
        check_one_window(program, wm, "the activation selection")
        key("F2")  # Next: the activation screen of the selected mode opens over it
        check_one_window(program, wm, "the activation screen")
        check(program.poll() is None, "the program ended early")
        resize(program, wm)

        if wm:
            subprocess.run(["wmctrl", "-c", TITLE], check=True, timeout=20)
            expected = 0
        else:
            key("F1")  # Back to the activation selection
            check_one_window(program, wm, "the activation selection again")
            key("F1", 0)  # Exit
            expected = 4
        try:
            code = program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            check(False, "the program did not end")
            return
        check(code == expected, f"exit code {code}, not {expected}: {program.stderr.read()}")
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(work, ignore_errors=True)



if __name__ == "__main__":
    main()
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)
