#!/usr/bin/python3
"""A long sort as a screen reader meets it, over AT-SPI.

While the sort of a 300,000-entry collection runs behind its progress dialog, the panel buttons
and menu items of the commands that change the collection are unavailable: the panels offer no
Press action, and a Press sent anyway to a panel or a menu item does nothing. Cancel leaves the collection as it was, and the
commands come back. Run by accessibility_test.sh with this script's name; the exit status is 1 if
any check failed.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

# The shared walk is imported from the source tree, which a test run leaves as it found it.
sys.dont_write_bytecode = True
from accessibility_test import (  # noqa: E402
    GLib, R, S, Atspi, action_names, application_of, check, children, do_action, find, fresh,
    menu_item, report, states, wait_for)

ENTRIES = 300000


def write_collection(path, count):
    rng = random.Random(22)
    lines = ["Havenlist v.1.0", str(count)]
    for i in range(count):
        lines.append("https://site%d.example/page/%d" % (rng.randrange(5000), i))
        lines.append("Remark %d" % i)
    with open(path, "w", newline="") as out:
        out.write("\r\n".join(lines) + "\r\n")


def progress_dialog(app):
    for window in children(app):
        if window.get_role() == R.DIALOG and find(window, R.PROGRESS_BAR):
            return window
    return None


def press_anyway(node):
    """A Press sent to the first action, whether or not the node offers one now."""
    action = node.get_action_iface()
    if action is None:
        return
    try:
        action.do_action(0)
    except GLib.Error:
        pass


def main(program):
    if Atspi.init() not in (0, 1):
        print("FAILED: the accessibility bus cannot be reached")
        return 1
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "long.hvl")
    write_collection(path, ENTRIES)
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    environment.pop("QT_QPA_PLATFORM", None)
    process = subprocess.Popen([program, path], env=environment)
    try:
        return run_checks(process)
    finally:
        process.kill()
        process.wait()
        shutil.rmtree(folder)


def run_checks(process):
    app = wait_for(lambda: application_of(process), 30)
    if app is None:
        print("FAILED: the program never appeared on the accessibility bus")
        return 1
    frame = wait_for(lambda: next((w for w in children(app) if w.get_role() == R.FRAME
                                   and fresh(w).get_name() == "Havenlist - long.hvl"), None), 60)
    if frame is None:
        print("FAILED: the collection did not open in the main window")
        return 1
    status = find(frame, R.STATUS_BAR)
    entries = "Webs: %d" % ENTRIES
    check(wait_for(lambda: fresh(status).get_name() == entries, 60), "the status bar reads " + entries)

    buttons = [find(frame, R.PUSH_BUTTON, caption)
               for caption in ("Delete Web", "Add Web")]
    items = [menu_item(frame, "Edit", caption) for caption in ("Delete Web", "Add Web")]
    items += [menu_item(frame, "File", caption) for caption in ("New", "Open", "Exit")]
    sort_web = menu_item(frame, "Edit", "Web")
    check(all(buttons) and all(items) and sort_web is not None, "the commands are in the tree")
    if not (all(buttons) and all(items) and sort_web):
        return report()

    do_action(sort_web, "Press", blocking_command=True)
    dialog = wait_for(lambda: progress_dialog(app), 30)
    check(dialog is not None, "the sort's progress dialog appears")
    if dialog is None:
        return report()

    # Qt's menu items keep their Press when disabled, and ignore it.
    for node in buttons:
        check("Press" not in action_names(node),
              fresh(node).get_name() + " offers no Press while the sort runs")
    for node in buttons + items:
        check(not states(node).contains(S.ENABLED),
              fresh(node).get_name() + " is unavailable while the sort runs")
    for node in buttons + [items[0], items[1]]:
        press_anyway(node)
    check(progress_dialog(app) is not None, "the presses came while the sort was still running")
    check(fresh(status).get_name() == entries, "nothing was added or deleted during the sort")

    cancel = find(dialog, R.PUSH_BUTTON, "Cancel")
    check(cancel is not None, "the progress dialog has Cancel")
    if cancel is None:
        return report()
    do_action(cancel, "Press")
    check(wait_for(lambda: progress_dialog(app) is None, 30), "Cancel ends the sort")
    check(fresh(status).get_name() == entries, "the count is as before the sort")
    check(status.get_description() == "Saved", "a cancelled sort leaves the collection saved")

    delete = buttons[0]
    check(wait_for(lambda: "Press" in action_names(delete)), "Delete Web offers Press again")
    do_action(delete, "Press")
    check(wait_for(lambda: fresh(status).get_name() == "Webs: %d" % (ENTRIES - 1)),
          "Delete Web works again after the sort")
    return report()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
