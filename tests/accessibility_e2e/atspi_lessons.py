#!/usr/bin/python3
"""A lesson made and presented the way a screen-reader user does it.

Runs like atspi_walk.py (whose helpers it uses), in a private X server and
D-Bus session: starts the accessibility bus, the real backend on a fresh home
and ORVY_UI on the lessons page; waits until the backend has installed the
sample models; presses "New lesson", types the title into the field the tree
names, adds two steps and saves; waits for the lesson to read "Ready"; starts
it, reads "Step 1 of 2" in the teacher's panel, presses "Next", reads
"Step 2 of 2" and ends it. Every wait has a deadline.
"""
import json
import os
import shutil
import signal
import sys
import tempfile
import urllib.request

import pyatspi

import atspi_walk as walk_helpers
from atspi_walk import fail, start, stop_all, wait_for, walk, texts_of, press

TITLE = "Rotation, then the seasons"


def backend_get(home, path):
    with open(os.path.join(home, ".ORVY", "ui-backend.json")) as announced:
        endpoint = json.load(announced)
    request = urllib.request.Request(endpoint["url"] + path,
                                     headers={"X-ORVY-UI-Token": endpoint["token"]})
    return json.loads(urllib.request.urlopen(request, timeout=5).read().decode())


def models_installed(home):
    try:
        return len(backend_get(home, "/api/models")) == 3
    except Exception:
        return False


def find(app, role, name):
    for node in walk(app):
        if node.getRole() == role and node.name == name:
            return node
    return None


def reads(app, text):
    return any(text in texts_of(n) for n in walk(app))


def press_button(app, name):
    button = wait_for("the " + name + " button", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, name))
    press(button)


def main():
    bin_dir = sys.argv[1]
    home = tempfile.mkdtemp(prefix="orvy-atspi-lessons-")
    os.makedirs(os.path.join(home, ".ORVY"))
    with open(os.path.join(home, ".ORVY", "settings.json"), "w") as settings:
        json.dump({"language": "en", "autoUpdateOnStartup": True,
                   "sources": [{"id": "samples", "url": "file://" + os.path.join(bin_dir, "samples")}]},
                  settings)
    env = dict(os.environ, ORVY_UI_HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    try:
        start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env)
        wait_for("the accessibility bus", walk_helpers.accessibility_bus_is_up)
        # Models open in a window of their own; here that window is not wanted.
        backend_env = dict(env, QT_QPA_PLATFORM="offscreen", ORVY_BACKEND_MODEL_HOST="/bin/true")
        start([os.path.join(bin_dir, "orvy-backend")], backend_env)
        wait_for("the backend's announcement",
                 lambda: os.path.exists(os.path.join(home, ".ORVY", "ui-backend.json")))
        # The first start installs the sample models; a lesson of them is then ready.
        wait_for("the sample models", lambda: models_installed(home), seconds=60)

        ui_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                      QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox")
        ui = start([os.path.join(bin_dir, "ORVY_UI"), "--page", "lessons"], ui_env)
        app = wait_for("ORVY_UI on the accessibility bus", lambda: walk_helpers.find_app(ui.pid),
                       seconds=60)
        wait_for("the empty lessons page", lambda: reads(app, "No lessons yet"))

        press_button(app, "New lesson")
        field = wait_for("the title field", lambda: find(app, pyatspi.ROLE_TEXT, "Lesson title")
                         or find(app, pyatspi.ROLE_ENTRY, "Lesson title"))
        field.queryEditableText().setTextContents(TITLE)
        wait_for("the model choices", lambda: any("(installed)" in t for n in walk(app)
                                                   for t in texts_of(n)))
        # One at a time: a press is an animated click, and a second press
        # during the first one's animation is lost.
        for step in (1, 2):
            press_button(app, "Add step")
            prefix = "Remove step · Step %d: " % step
            wait_for("step %d" % step, lambda: any(n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                                   and (n.name or "").startswith(prefix)
                                                   for n in walk(app)))
        press_button(app, "Save")
        wait_for("the lesson in the list", lambda: reads(app, TITLE))
        wait_for("the lesson ready", lambda: reads(app, "Ready"), seconds=60)
        print("lesson made and ready", flush=True)

        # Each row's buttons say which lesson they act on.
        start_button = wait_for("the lesson's Start button", lambda: next(
            (n for n in walk(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
             and n.name == "Start" and n.description == TITLE), None))
        press(start_button)
        wait_for("step 1 of 2", lambda: reads(app, "Step 1 of 2"))
        press_button(app, "Next")
        wait_for("step 2 of 2", lambda: reads(app, "Step 2 of 2"))
        press_button(app, "End")
        wait_for("the presentation ended", lambda: not reads(app, "Step 2 of 2"))
        print("PASS", flush=True)
    finally:
        stop_all()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: (stop_all(), sys.exit(1)))
    main()
