#!/usr/bin/env python3
"""The password screen and the code screen as a screen reader sees them: the real velotrix
program on a virtual X server with a private D-Bus session and its accessibility bus, read
through AT-SPI.

An activated demo token in a scratch application directory; the applications menu's
one-time password item pressed through its AT-SPI action; a known password typed as key
events into the focused field; then the code screen. Both screens' trees are walked: every
control shown has a name and the role a screen reader expects (the field is a password text
named by its label, soft keys are push buttons with their captions and a press action, the
code is a text the provider's verification accepts), and the typed password appears in no
name, description, text or attribute of any node of the application. The program is ended
through its own soft keys and must exit with 0.

usage: check_atspi_screens.py --velotrix PROGRAM --provider PROGRAM --token PROGRAM
                              --resources DIR
Exit 77 (a skip) when Xvfb, dbus-run-session, the accessibility bus or pyatspi is missing.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
DEADLINE_SECONDS = 60  # the whole run; every wait inside is shorter
WAIT_SECONDS = 20

# The password typed: letters and digits that no text of the application holds.
PASSWORD = "orchid4719"
SERIAL = "1234567"
SEED = "00112233445566778899AABBCCDDEEFF"
PROVIDER_KEY = "ATSPI"

# Texts of the demo profile (resources/VELOTRIX.xml) and the default catalogue.
OTP_ITEM = "Velotrix Code"
PASSWORD_LABEL = "Password"
CODE_LABEL = "Your dynamic password is:"
NEXT, BACK, DONE, EXIT = "Next", "Back", "Done", "Exit"

# Roles of what the screens show that must carry a name.
NAMED_ROLES = {"push button", "label", "heading", "text", "password text", "entry", "list item",
               "check box", "spin button", "toggle button"}
EDITABLE_ROLES = {"text", "password text", "entry"}


def skip(reason):
    print("SKIPPED:", reason)
    sys.exit(SKIP)


# ---------------------------------------------------------------------------------------------
# Outside the session: the scratch installation, the X server and the D-Bus session.


def field(output, name):
    for line in output.splitlines():
        if line.startswith(name + "="):
            return line[len(name) + 1:]
    return ""


def run_tool(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, timeout=30, **options)
    if done.returncode != 0:
        raise RuntimeError(f"{os.path.basename(command[0])} failed ({done.returncode}): "
                           + done.stdout + done.stderr)
    return done.stdout


def prepare_installation(arguments, work, environment):
    """The demo installation as a user has it after the agreement: the demo profile and its
    DTD, the agreement text, the settings file, no first-run marker, and a token activated
    offline with PASSWORD. Returns the static vector and the token secret."""
    app = os.path.join(work, "app")
    os.makedirs(os.path.join(app, "xml"))
    profile = os.path.join(arguments.resources, "VELOTRIX.xml")
    for source, target in (("VELOTRIX.xml", "xml/VELOTRIX.xml"), ("velotrix.dtd", "xml/velotrix.dtd"),
                           ("eula.txt", "eula.txt")):
        shutil.copyfile(os.path.join(arguments.resources, source), os.path.join(app, target))
    with open(os.path.join(app, "Velotrix.ini"), "wb") as settings:
        settings.write(b"defaultKey=" + PROVIDER_KEY.encode() + b"\r\ndefaultPath=")
    with open(profile) as text:
        sv = re.search(r"<StaticVector>([0-9A-F]+)</StaticVector>", text.read()).group(1)

    minted = run_tool([arguments.provider, "mint-offline", sv, SERIAL, "--seed", SEED],
                      env=environment)
    activation = [arguments.token, "activate-offline", "--app-dir", app, "--serial",
                  field(minted, "serial"), "--code", field(minted, "code1"), "--password-stdin"]
    if field(minted, "code2"):
        activation += ["--code2", field(minted, "code2")]
    activated = run_tool(activation, input=PASSWORD + "\n", env=environment)
    if field(activated, "result") != "0":
        raise RuntimeError("activation refused: " + activated)
    return app, sv, field(minted, "secret")


def start_x_server(xvfb):
    """Xvfb on a display number it picks itself (-displayfd), so that tests running side by
    side never race for one."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        [xvfb, "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip().isdigit():
        stop_session(server)
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.decode().strip()


def session_members(session):
    """The processes of a session, found through /proc: the D-Bus daemons and the services
    they start stay in the session of dbus-run-session, whatever their parent."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # After the name: state, parent, group, session; zombies only wait for their parent.
        if int(fields[3]) == session and fields[0] != "Z":
            members.append(int(entry))
    return members


def stop_session(process, grace=3.0):
    """Ends a process started in a session of its own and everything left in that session."""
    for signal_number in (signal.SIGTERM, signal.SIGKILL):
        for member in session_members(process.pid):
            try:
                os.kill(member, signal_number)
            except ProcessLookupError:
                pass
        end = time.monotonic() + grace
        while session_members(process.pid) and time.monotonic() < end:
            process.poll()
            time.sleep(0.05)
    process.wait()


def missing_prerequisite():
    """What of the test's Debian packages is missing, or None."""
    for program, package in (("Xvfb", "xvfb"), ("dbus-run-session", "dbus-daemon")):
        if shutil.which(program) is None:
            return f"{program} is not installed (Debian package {package})"
    services = [os.path.join(folder, "dbus-1/services/org.a11y.Bus.service")
                for folder in ("/usr/share", "/usr/local/share")]
    if not any(os.path.exists(service) for service in services):
        return "the accessibility bus is not installed (Debian package at-spi2-core)"
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401
    except (ImportError, ValueError) as error:
        return (f"pyatspi is not available to {sys.executable}: {error} "
                "(Debian package python3-pyatspi)")
    return None


def outer(arguments):
    problem = missing_prerequisite()
    if problem:
        skip(problem + "; scripts/setup.sh --packages-only installs it")

    with tempfile.TemporaryDirectory(prefix="velotrix-atspi-") as work:
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        # Nothing of the user's own desktop: a fresh HOME, configuration and runtime folder
        # (the accessibility bus puts its socket there).
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                environment[name] = os.environ[name]
        app, sv, secret = prepare_installation(arguments, work, environment)

        server, display = start_x_server(shutil.which("Xvfb"))
        environment["DISPLAY"] = display
        log_path = os.path.join(work, "session.log")
        with open(log_path, "w") as log:
            session = subprocess.Popen(
                ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside",
                 "--velotrix", arguments.velotrix, "--provider", arguments.provider,
                 "--app-dir", app, "--sv", sv, "--secret", secret],
                env=environment, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        try:
            status = session.wait(timeout=DEADLINE_SECONDS)
        except subprocess.TimeoutExpired:
            status = None
        finally:
            # The session's bus daemons and the accessibility registry end with it; whatever
            # outlived it is ended here, and then the X server.
            stop_session(session)
            stop_session(server)
        with open(log_path) as log:
            # The D-Bus daemons' complaint about the file limit of a container is noise.
            print("".join(line for line in log if "fd limit" not in line), end="")
        if status is None:
            print(f"FAILED: the run did not end within {DEADLINE_SECONDS} s")
            return 1
        return status


# ---------------------------------------------------------------------------------------------
# Inside the session: velotrix and its accessible tree.


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition


def children(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child


def every_node(node):
    yield node
    for child in children(node):
        yield from every_node(child)


def role(node):
    return node.getRoleName()


def showing(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_SHOWING)


def describe(node):
    return f"{role(node)} {node.name!r}"


def shown_nodes(node):
    """The nodes a screen reader presents: showing, below showing parents."""
    for child in children(node):
        if showing(child):
            yield child
            yield from shown_nodes(child)


class ProgramEnded(Exception):
    pass


running_program = None  # velotrix, once started: a wait ends when it does


def wait_for(what, find, seconds=WAIT_SECONDS):
    end = time.monotonic() + seconds
    while True:
        if running_program is not None and running_program.poll() is not None:
            raise ProgramEnded(f"velotrix ended (exit code {running_program.returncode}) "
                               f"while waiting for the {what}")
        try:
            found = find()
        except Exception:  # the tree changes while it is read: ask again
            found = None
        if found:
            return found
        if time.monotonic() > end:
            raise TimeoutError(f"no {what} within {seconds} s")
        time.sleep(0.1)


def wait_gone(what, screen):
    def gone():
        try:
            return not showing(screen)
        except Exception:  # no longer there at all
            return True
    wait_for(f"end of the {what}", gone)


def application_of(pid):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for application in children(desktop):
        if application.get_process_id() == pid:
            return application
    return None


def screen_of(node):
    """The screen a control belongs to: its nearest dialog."""
    while node is not None and role(node) != "dialog":
        node = node.parent
    return node


def shown_control(root, role_name, name=None, pattern=None):
    for node in shown_nodes(root):
        if role(node) != role_name:
            continue
        if name is not None and node.name != name:
            continue
        if pattern is not None and not re.fullmatch(pattern, node.name):
            continue
        return node
    return None


def readable_texts(node):
    """Every text a screen reader can get from a node."""
    texts = [node.name or "", node.description or ""]
    try:
        texts += [f"{key}:{value}" for key, value in node.get_attributes().items()]
    except Exception:
        pass
    try:
        text = node.queryText()
        texts.append(text.getText(0, -1))
    except NotImplementedError:
        pass
    try:
        texts.append(str(node.queryValue().currentValue))
    except NotImplementedError:
        pass
    return texts


def expect_password_unreadable(failures, application, where):
    for node in every_node(application):
        for text in readable_texts(node):
            failures.check(PASSWORD not in text,
                           f"{where}: the password is readable from {describe(node)}: {text!r}")


def expect_named_controls(failures, screen, where):
    controls = [node for node in shown_nodes(screen) if role(node) in NAMED_ROLES]
    failures.check(controls, f"{where}: no control is shown")
    for node in controls:
        failures.check(node.name.strip(), f"{where}: a {role(node)} has no name")
    for node in shown_nodes(screen):
        failures.check(role(node) not in ("unknown", "invalid", "redundant object"),
                       f"{where}: {describe(node)} has no role")


def expect_soft_key(failures, screen, caption, where):
    key = shown_control(screen, "push button", caption)
    if failures.check(key is not None, f"{where}: no push button {caption!r}"):
        action = key.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        failures.check("Press" in names, f"{where}: {caption!r} has no press action: {names}")
    return key


def press(failures, node, where):
    """Presses through the node's action, as a screen reader does; the action must answer at
    once, also when what it opens is a screen with its own event loop."""
    if node is None:  # missing, and reported so
        return
    action = node.queryAction()
    names = [action.getName(index) for index in range(action.nActions)]
    started = time.monotonic()
    try:
        action.doAction(names.index("Press"))
    except Exception as error:
        failures.check(False, f"{where}: pressing {describe(node)} failed: {error}")
    failures.check(time.monotonic() - started < 5,
                   f"{where}: pressing {describe(node)} took "
                   f"{time.monotonic() - started:.1f} s to answer")


def type_keys(text):
    import pyatspi
    for character in text:
        pyatspi.Registry.generateKeyboardEvent(0, character, pyatspi.KEY_STRING)


def press_key(keysym):
    import pyatspi
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


KEY_F2 = 0xFFBF


def check_password_screen(failures, application):
    where = "password screen"
    field = wait_for("password field", lambda: shown_control(application, "password text"))
    screen = screen_of(field)
    if not failures.check(screen is not None, f"{where}: the field is on no screen"):
        return None
    expect_named_controls(failures, screen, where)
    failures.check(shown_control(screen, "heading", pattern=r".*\S.*") is not None,
                   f"{where}: no heading")
    label = shown_control(screen, "label", PASSWORD_LABEL)
    failures.check(label is not None, f"{where}: no label {PASSWORD_LABEL!r}")
    failures.check(field.name == PASSWORD_LABEL,
                   f"{where}: the field is named {field.name!r}, not by its label")
    states = field.getState()
    import pyatspi
    failures.check(states.contains(pyatspi.STATE_EDITABLE), f"{where}: the field is not editable")
    for caption in (BACK, NEXT):
        expect_soft_key(failures, screen, caption, where)
    # Typed into the field as the user would; it must have the focus first.
    wait_for("focus in the password field",
             lambda: field.getState().contains(pyatspi.STATE_FOCUSED))
    type_keys(PASSWORD)
    time.sleep(0.5)
    text = field.queryText()
    failures.check(text.characterCount == 0 and text.getText(0, -1) == "",
                   f"{where}: the field gives {text.characterCount} characters")
    expect_password_unreadable(failures, application, where)
    return screen


def check_code_screen(failures, application, arguments):
    where = "code screen"
    code = wait_for("code", lambda: shown_control(application, "label", pattern=r"[0-9]{6,8}"))
    screen = screen_of(code)
    if not failures.check(screen is not None, f"{where}: the code is on no screen"):
        return None
    expect_named_controls(failures, screen, where)
    failures.check(shown_control(screen, "heading", pattern=r".*\S.*") is not None,
                   f"{where}: no heading")
    failures.check(shown_control(screen, "label", CODE_LABEL) is not None,
                   f"{where}: no label {CODE_LABEL!r}")
    verified = subprocess.run([arguments.provider, "verify", arguments.sv, arguments.secret, "1",
                               code.name], capture_output=True, text=True, timeout=30)
    failures.check(field(verified.stdout, "result") == "0",
                   f"{where}: the code read, {code.name!r}, is not the token's: "
                   + verified.stdout + verified.stderr)
    expect_soft_key(failures, screen, DONE, where)
    expect_password_unreadable(failures, application, where)
    return screen


def inside(arguments):
    import pyatspi
    failures = Failures()
    # The accessibility bus and its registry run before the program asks for them.
    pyatspi.Registry.getDesktop(0)
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    output = tempfile.TemporaryFile(mode="w+")
    program = subprocess.Popen([arguments.velotrix, "--app-dir", arguments.app_dir],
                               env=environment, stdin=subprocess.DEVNULL, stdout=output,
                               stderr=subprocess.STDOUT)
    global running_program
    running_program = program
    try:
        application = wait_for("velotrix on the accessibility bus",
                               lambda: application_of(program.pid))
        item = wait_for(f"menu item {OTP_ITEM!r}",
                        lambda: shown_control(application, "push button", OTP_ITEM))
        menu = screen_of(item)
        press(failures, item, "applications menu")
        password_screen = check_password_screen(failures, application)
        if password_screen is not None:
            # Next through the keyboard, so that it comes after every typed key.
            press_key(KEY_F2)
            code_screen = check_code_screen(failures, application, arguments)
            if code_screen is not None:
                press(failures, shown_control(code_screen, "push button", DONE), "code screen")
                wait_gone("code screen", code_screen)
                wait_gone("password screen", password_screen)
        # Out through the menus' own soft keys: the applications menu, then the home screen.
        press(failures, expect_soft_key(failures, menu, BACK, "applications menu"),
              "applications menu")
        wait_gone("applications menu", menu)
        press(failures, wait_for(f"home screen with {EXIT!r}",
                                 lambda: shown_control(application, "push button", EXIT)),
              "home screen")
        running_program = None
        status = program.wait(timeout=WAIT_SECONDS)
        failures.check(status == 0, f"velotrix ended with exit code {status}")
    except (TimeoutError, ProgramEnded, subprocess.TimeoutExpired) as error:
        failures.check(False, str(error))
        try:
            if application_of(program.pid) is not None:
                for node in shown_nodes(application_of(program.pid)):
                    print("shown:", describe(node))
        except Exception:
            pass
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(timeout=5)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        output.seek(0)
        said = output.read()
    for message in failures.messages:
        print("FAILED:", message)
    if failures.messages and said.strip():
        print("velotrix said:\n" + said)
    return 1 if failures.messages else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--inside", action="store_true")
    parser.add_argument("--velotrix", required=True)
    parser.add_argument("--provider", required=True)
    parser.add_argument("--token")
    parser.add_argument("--resources")
    parser.add_argument("--app-dir")
    parser.add_argument("--sv")
    parser.add_argument("--secret")
    arguments = parser.parse_args()
    if arguments.inside:
        return inside(arguments)
    return outer(arguments)


if __name__ == "__main__":
    sys.exit(main())
