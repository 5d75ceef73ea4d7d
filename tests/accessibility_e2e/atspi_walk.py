#!/usr/bin/python3
"""Reads the launcher the way a screen reader does, through the AT-SPI bus.

Runs inside a private X server and D-Bus session (see run_atspi_walk.sh):
starts the accessibility bus, the real backend on a temporary home and
ORVY_UI, finds the seven sidebar entries by role, presses each through its
accessible action, and checks that the entry reads as selected and that the
page's texts and controls are in the tree. Every wait has a deadline.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

STEP_SECONDS = 20
COURSE_TITLE = "等高线地形 · 五大典型地貌判读"

started = []  # (process, the file its output goes to)


def fail(message):
    print("FAIL: " + message, flush=True)
    # What the programs said, and whether they are still there, explains most failures.
    for process, log in started:
        state = "running" if process.poll() is None else "ended with %s" % process.returncode
        print("--- %s (%s), last output:" % (os.path.basename(process.args[0]), state), flush=True)
        log.seek(0)
        print("".join(log.read().decode(errors="replace").splitlines(True)[-30:]), flush=True)
    raise SystemExit(1)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, check, seconds=STEP_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump()
        value = check()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def start(args, env):
    # Output goes to a file: a pipe nobody reads fills up and stops the program.
    log = tempfile.TemporaryFile()
    process = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT)
    started.append((process, log))
    return process


def stop_all():
    for process, _ in reversed(started):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def walk(node, depth=0):
    """Every showing node under node, depth first."""
    if node is None or depth > 60:
        return
    try:
        node.clearCache()
        states = node.getState()
    except Exception:
        return
    if depth > 0 and not states.contains(pyatspi.STATE_SHOWING):
        return
    yield node
    for index in range(node.childCount):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def texts_of(node):
    found = [node.name or "", node.description or ""]
    try:
        text = node.queryText()
        found.append(text.getText(0, -1))
    except NotImplementedError:
        pass
    return [t for t in found if t]


def accessibility_bus_is_up():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)),
                              GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    # Read afresh each time: on a busy machine the registry may not have answered
    # the first read yet, and the list that read left behind stays empty.
    desktop.clearCache()
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def page_tabs(app):
    return [n for n in walk(app) if n.getRole() == pyatspi.ROLE_PAGE_TAB]


def selected(node):
    node.clearCache()
    return node.getState().contains(pyatspi.STATE_SELECTED)


def press(node):
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index).lower() == "press":
            action.doAction(index)
            return
    fail("no press action on " + node.name)


def headings(app):
    """The names of the headings on screen."""
    return {n.name for n in walk(app) if n.getRole() == pyatspi.ROLE_HEADING and n.name}


def labelled_by(node):
    """The names of the nodes that label node."""
    return [relation.getTarget(i).name for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())]


def document_headings(app):
    """The names of the headings inside the web documents on screen."""
    return {h.name for d in walk(app) if d.getRole() == pyatspi.ROLE_DOCUMENT_WEB
            for h in walk(d) if h.getRole() == pyatspi.ROLE_HEADING and h.name}


def main():
    bin_dir = sys.argv[1]
    home = tempfile.mkdtemp(prefix="orvy-atspi-")
    env = dict(os.environ, ORVY_UI_HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    try:
        # The accessibility bus, as a desktop session starts it.
        start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env)
        # Up before the launcher starts, so the launcher finds it at once.
        wait_for("the accessibility bus", accessibility_bus_is_up)
        backend_env = dict(env, QT_QPA_PLATFORM="offscreen")
        start([os.path.join(bin_dir, "orvy-backend")], backend_env)
        endpoint = os.path.join(home, ".ORVY", "ui-backend.json")
        wait_for("the backend's announcement", lambda: os.path.exists(endpoint))

        ui_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                      QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox")
        ui = start([os.path.join(bin_dir, "ORVY_UI")], ui_env)

        # The first start after a build, beside other tests, reads a lot from disk.
        app = wait_for("ORVY_UI on the accessibility bus", lambda: find_app(ui.pid), seconds=60)
        tabs = wait_for("seven sidebar entries", lambda: (lambda t: t if len(t) == 7 else None)(page_tabs(app)))
        names = [t.name for t in tabs]
        # The window itself reads as a window with the program's name.
        window = app.getChildAtIndex(0)
        if window.getRole() != pyatspi.ROLE_FRAME or window.name != "Brisvel ORVY":
            fail("the window reads as %s %r, not as the frame 'Brisvel ORVY'"
                 % (window.getRoleName(), window.name))
        print("sidebar:", " | ".join(names), flush=True)
        if any(not name for name in names):
            fail("a sidebar entry has no name")
        # The shell waits for the backend before it shows a page.
        wait_for("the home page", lambda: headings(app))

        previous = set()
        for index, tab in enumerate(tabs):
            press(tab)
            wait_for(names[index] + " selected",
                     lambda: selected(tab) and not any(selected(t) for t in tabs if t is not tab))
            if index == 1:
                wait_for("the course title",
                         lambda: any(COURSE_TITLE in texts_of(n) for n in walk(app)))
                # Refresh keeps the course's own word; the labelled full-screen
                # controls speak the interface language (English here).
                for button in ("刷新", "Full screen", "Present"):
                    wait_for("the " + button + " button",
                             lambda: any(n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == button
                                         for n in walk(app)))
                # The course itself is read, not only its frame: its headings
                # are in the tree, inside the web document.
                wait_for("the course's headings", lambda: document_headings(app))
                print("course reads: " + " | ".join(sorted(document_headings(app))[:5]), flush=True)
            elif index == 3:
                # The language box reads its item as its name and is labelled
                # by what it is for.
                wait_for("the language box labelled", lambda: any(
                    n.getRole() == pyatspi.ROLE_COMBO_BOX and labelled_by(n) for n in walk(app)))
            if index != 1:
                # Each page reads at least one heading of its own: the headings in
                # the tree change with the page, whatever the page shows.
                wait_for("the headings of " + names[index],
                         lambda: headings(app) and headings(app) != previous)
            previous = headings(app)
            shown = sorted({t for n in walk(app) if n.getRole() in (pyatspi.ROLE_STATIC, pyatspi.ROLE_HEADING,
                                                                      pyatspi.ROLE_LABEL)
                            for t in texts_of(n)})
            print("page %d (%s) reads: %s" % (index + 1, names[index], " | ".join(shown)), flush=True)
        print("PASS", flush=True)
    finally:
        stop_all()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: (stop_all(), sys.exit(1)))
    main()
