#!/usr/bin/python3
"""Sign in, open Settings and disconnect with the keyboard only, checked the way a screen reader
sees the application: over the desktop's accessibility bus (AT-SPI), after every key, which item
has the focus, its role and its name.

Runs the real orv-player against the demo panel on loopback, inside a private session bus
(dbus-run-session, which starts the accessibility bus on demand), on an X server of its own (so no
window of a test running beside it can take the keyboard). Keys come from outside the process
through the XTEST extension (xdotool).

Usage: dbus-run-session -- journey.py --player PATH --panel PATH [--size WxH]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    raise SystemExit(1)


class Processes:
    """Every process this test starts, stopped by its own id at the end."""

    def __init__(self):
        self.started = []

    def start(self, args, log_path, env=None, stdin=None, pass_fds=()):
        log = open(log_path, "wb")
        process = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT, env=env, stdin=stdin,
                                   pass_fds=pass_fds)
        self.started.append((process, log))
        return process

    def stop_all(self):
        for process, log in reversed(self.started):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            log.close()


def private_environment(work):
    """A home of its own, so the user's keyring and settings are never touched."""
    env = dict(os.environ)
    for variable, folder in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                             ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run")):
        path = os.path.join(work, folder)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[variable] = path
    return env


def start_unlocked_keyring(processes, work, env, gio, glib):
    """A keyring with an empty password, created and unlocked at once: saving the server's
    password then needs no prompt (a prompt window would take the keyboard's focus)."""
    if shutil.which("gnome-keyring-daemon") is None:
        return
    daemon = processes.start(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                             os.path.join(work, "keyring.log"), env=env, stdin=subprocess.PIPE)
    daemon.stdin.write(b"\n")
    daemon.stdin.close()
    bus = gio.bus_get_sync(gio.BusType.SESSION, None)
    end = time.monotonic() + 20
    while time.monotonic() < end:
        if daemon.poll() is not None:
            fail("gnome-keyring-daemon stopped at start")
        owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", glib.Variant("(s)", ("org.freedesktop.secrets",)), None,
                              gio.DBusCallFlags.NONE, 2000, None)
        if owned.unpack()[0]:
            return
        time.sleep(0.1)
    fail("the keyring never came onto the session bus")


def start_display(processes, work):
    """An X server of its own on a free display number, which it picks and reports."""
    read_end, write_end = os.pipe()
    processes.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                    os.path.join(work, "xvfb.log"), pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    end = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < end:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        fail("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number.decode().strip()


def xdotool(*args):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout.strip()


class Screen:
    """The application as AT-SPI shows it, and the keys sent to its window."""

    def __init__(self, pyatspi, glib, app_pid):
        self.pyatspi = pyatspi
        self.glib = glib
        self.app_pid = app_pid
        self.app = None
        self.window = None
        self.last_event = None
        self.history = []
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")

    def _on_focus(self, event):
        if event.detail1 == 1:
            self.last_event = event.source

    def pump(self, seconds=0.05):
        context = self.glib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.01)

    def wait_for_application(self, timeout=60):
        end = time.monotonic() + timeout
        seen = []
        while time.monotonic() < end:
            desktop = self.pyatspi.Registry.getDesktop(0)
            seen = []
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                try:
                    seen.append((app.name, app.get_process_id()))
                    if app.get_process_id() == self.app_pid:
                        self.app = app
                        return
                except Exception as error:
                    seen.append(str(error))
            self.pump(0.2)
        fail("the application (process %d) never appeared on the accessibility bus; it lists %s"
             % (self.app_pid, seen))

    def attach_window(self, size):
        self.window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.app_pid)).split()[-1]
        width, height = size.split("x")
        xdotool("windowmove", "--sync", self.window, "0", "0")
        xdotool("windowsize", "--sync", self.window, width, height)
        xdotool("windowfocus", "--sync", self.window)

    def _describe(self, node):
        try:
            return "%s %r (%s)" % (node.getRoleName(), node.name, node.description)
        except Exception as error:
            return "<gone: %s>" % error

    def _is_focused(self, node):
        try:
            state = node.getState()
            return state.contains(self.pyatspi.STATE_FOCUSED) and state.contains(self.pyatspi.STATE_SHOWING)
        except Exception:
            return False

    def _walk_for_focus(self, node, depth=0):
        """The focused item found by walking the shown part of the tree (before any event)."""
        try:
            state = node.getState()
        except Exception:
            return None
        if depth > 0 and not state.contains(self.pyatspi.STATE_SHOWING):
            return None
        if depth > 0 and state.contains(self.pyatspi.STATE_FOCUSED) and node.getRole() not in (
            self.pyatspi.ROLE_FRAME,
            self.pyatspi.ROLE_LAYERED_PANE,
            self.pyatspi.ROLE_FILLER,
        ):
            return node
        if depth > 60:
            return None
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                found = self._walk_for_focus(child, depth + 1)
                if found is not None:
                    return found
        return None

    def focused(self):
        if self.last_event is not None and self._is_focused(self.last_event):
            return self.last_event
        return self._walk_for_focus(self.app) if self.app is not None else None

    def wait_focus(self, what, test, timeout=15):
        """Polls until the focused item passes `test(role, name, description)`."""
        return self.wait_node(what, lambda node: test(node.getRoleName(), node.name or "", node.description or ""),
                              timeout)

    def wait_node(self, what, test, timeout=15):
        """Polls until the focused item passes `test(node)`."""
        end = time.monotonic() + timeout
        seen = None
        while time.monotonic() < end:
            self.pump(0.05)
            node = self.focused()
            if node is not None:
                try:
                    seen = (node.getRoleName(), node.name or "", node.description or "")
                    if test(node):
                        self.history.append("%s: %s %r" % (what, seen[0], seen[1] or seen[2]))
                        return node
                except Exception:
                    continue
            time.sleep(0.05)
        fail("waiting for %s; the focus is on %s\nsteps so far:\n  %s" % (what, seen, "\n  ".join(self.history)))

    def key(self, name):
        xdotool("key", "--clearmodifiers", name)

    def type(self, text):
        xdotool("type", "--delay", "30", text)

    def step_until(self, key, what, test, limit):
        """Presses `key` until the focused item passes `test`, at most `limit` times."""
        for _ in range(limit + 1):
            node = self.focused()
            if node is not None:
                try:
                    if test(node.getRoleName(), node.name or "", node.description or ""):
                        self.history.append("%s: reached" % what)
                        return node
                except Exception:
                    pass
            before = self.focused_identity()
            self.key(key)
            self.wait_change(before)
        return self.wait_focus(what, test, timeout=2)

    def focused_identity(self):
        node = self.focused()
        try:
            return None if node is None else (node.getRoleName(), node.name, node.getIndexInParent(), node.path)
        except Exception:
            return None

    def wait_change(self, before, timeout=3):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.pump(0.05)
            if self.focused_identity() != before:
                return
        # The key may leave the focus where it was (at the end of a list): that is for the caller.


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--panel", required=True)
    parser.add_argument("--size", default="1920x1080")
    args = parser.parse_args()
    # Stopped from outside (a test timeout): still stop every process started here.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))

    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        fail("run under dbus-run-session")
    for tool in ("xdotool", "Xvfb"):
        if shutil.which(tool) is None:
            fail(tool + " is not installed")
    try:
        import pyatspi
        from gi.repository import Gio, GLib
    except ImportError as error:
        fail("python3-pyatspi is not installed: %s" % error)

    processes = Processes()
    work = tempfile.mkdtemp(prefix="orv-a11y-")
    try:
        start_display(processes, work)
        env = private_environment(work)
        # What the session bus starts (the accessibility bus and its registry) runs on this
        # display and in this runtime folder, so it never meets that of a journey run beside it.
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "UpdateActivationEnvironment",
                      GLib.Variant("(a{ss})", ({name: env[name] for name in ("DISPLAY", "XDG_RUNTIME_DIR", "HOME")},)),
                      None, Gio.DBusCallFlags.NONE, 5000, None)
        # The accessibility bus first: the application joins it only when it is there at start.
        pyatspi.Registry.getDesktop(0)
        start_unlocked_keyring(processes, work, env, Gio, GLib)

        port_file = os.path.join(work, "port")
        processes.start(
            [args.panel, "--port", "0", "--port-file", port_file, "--channels", "30", "--movies", "10",
             "--series", "4", "--guide-days", "1"],
            os.path.join(work, "panel.log"))
        end = time.monotonic() + 20
        while not (os.path.exists(port_file) and open(port_file).read().strip()):
            if time.monotonic() > end:
                fail("the demo panel did not start")
            time.sleep(0.1)
        port = open(port_file).read().strip()

        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        app = processes.start(
            [args.player, "--data-dir", os.path.join(work, "app"),
             "--config-base-url", "http://127.0.0.1:%s/v1" % port, "--config-project", "demo",
             "--config-api-key", "demo"],
            os.path.join(work, "app.log"), env=env)

        screen = Screen(pyatspi, GLib, app.pid)
        screen.wait_for_application()
        screen.attach_window(args.size)

        # Login: the username field has the focus and says what it is.
        screen.wait_focus("the username field", lambda role, name, _: role == "text" and name == "Username")
        screen.type("demo")
        # The field's text as the screen reader reads it.
        screen.wait_node("the typed username",
                         lambda node: node.name == "Username" and node.queryText().getText(0, -1) == "demo")

        # Down moves to the password field (named by its description: no name is given out for
        # a password field), Return there connects.
        screen.key("Down")
        is_password = lambda role, name, description: role == "password text" and "Password" in (name, description)
        screen.wait_focus("the password field", is_password)
        screen.type("demo")
        screen.key("Return")

        # Home: something named has the focus.
        on_login = ("Username", "Password", "Connect", "")
        screen.wait_focus("a named item on the home screen", lambda role, name, _: name not in on_login, timeout=40)

        # Into the side rail (from the content, Left reaches it), down to Settings and open it.
        is_tab = lambda role, name, _: role == "page tab"
        screen.step_until("Left", "the side rail", is_tab, limit=8)
        screen.step_until("Down", "the Settings tab", lambda role, name, _: role == "page tab" and name == "Settings", limit=8)
        # Return opens the tab: the tab reports itself selected (or the focus has gone on into the
        # page); Right enters the page from the rail. (The remote's Select key is not on the test
        # server's keyboard; the in-process tests press it.)
        screen.key("Return")
        node = screen.wait_node(
            "Settings selected",
            lambda node: node.getRoleName() == "push button" or (
                node.name == "Settings" and node.getState().contains(pyatspi.STATE_SELECTED)))
        if node.getRoleName() == "page tab":
            screen.key("Right")
        screen.wait_focus("a button of the Settings page", lambda role, name, _: role == "push button")
        screen.step_until("Down", "Disconnect", lambda role, name, _: role == "push button" and name == "Disconnect", limit=8)

        # Disconnect: back on the login screen. The server saved by this login is listed now,
        # and its row has the focus; Up climbs to the username field.
        screen.key("Return")
        screen.wait_focus("the saved server", lambda role, name, _: role == "push button" and "demo" in name, timeout=20)
        screen.step_until("Up", "the username field again", lambda role, name, _: role == "text" and name == "Username", limit=5)
        screen.step_until("Down", "the password field again", is_password, limit=1)
        print("PASS\n  " + "\n  ".join(screen.history))
        return 0
    finally:
        processes.stop_all()
        if os.environ.get("ORV_KEEP_TEST_FILES"):
            print("files kept in " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
