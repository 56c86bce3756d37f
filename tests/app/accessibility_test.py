#!/usr/bin/python3
"""Walks Havenlist's accessible tree over AT-SPI, as a screen reader does, and drives it.

Run by accessibility_test.sh inside a private D-Bus session on a virtual display. Every check that
fails is listed; the exit status is 1 if any failed, or if the accessibility bus or the program's
window cannot be reached at all.
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

R = Atspi.Role
S = Atspi.StateType

failures = []
passes = 0
events = []


def check(condition, what):
    global passes
    if condition:
        passes += 1
    else:
        failures.append(what)
        print("FAILED: " + what, flush=True)


def pump(seconds=0.0):
    """Lets queued AT-SPI events reach the listener for the given time."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(condition, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        try:
            result = condition()
        except GLib.Error:
            result = None
        if result:
            return result
        time.sleep(0.1)
    return None


def fresh(node):
    node.clear_cache()
    return node


def children(node):
    fresh(node)
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def walk(node, depth=0):
    yield node
    if depth > 30:
        return
    # A table's cells are walked only from the table itself: a large collection has hundreds of
    # thousands of them.
    try:
        if depth > 0 and node.get_role() == R.TABLE:
            return
    except GLib.Error:
        return
    for child in children(node):
        yield from walk(child, depth + 1)


def find(root, role, name=None, predicate=None):
    for node in walk(root):
        try:
            if node.get_role() != role:
                continue
            if name is not None and fresh(node).get_name() != name:
                continue
            if predicate is not None and not predicate(node):
                continue
            return node
        except GLib.Error:
            continue
    return None


def states(node):
    return fresh(node).get_state_set()


def action_names(node):
    action = node.get_action_iface()
    if action is None:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


def do_action(node, name, blocking_command=False):
    """Runs the named action. A menu command that opens a box answers only once the box has
    closed, so its call is sent with a short timeout and not waited for."""
    action = node.get_action_iface()
    index = action_names(node).index(name)
    if blocking_command:
        Atspi.set_timeout(300, -1)
    try:
        action.do_action(index)
    except GLib.Error:
        if not blocking_command:
            raise
    finally:
        if blocking_command:
            Atspi.set_timeout(-1, -1)


def menu_item(frame, menu, item):
    bar = find(frame, R.MENU_BAR)
    top = bar and find(bar, R.MENU_ITEM, menu)
    return top and find(top, R.MENU_ITEM, item)


def focused_cell(table):
    for cell in children(table):
        if cell.get_role() == R.TABLE_CELL and states(cell).contains(S.FOCUSED):
            return cell
    return None


def on_event(event):
    try:
        role = event.source.get_role()
        name = event.source.get_name()
    except GLib.Error:
        role, name = None, None
    events.append((event.type, role, name, event.detail1))


def main(program):
    if Atspi.init() not in (0, 1):
        print("FAILED: the accessibility bus cannot be reached")
        return 1
    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:state-changed:focused", "object:property-change:accessible-name"):
        listener.register(kind)

    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    environment.pop("QT_QPA_PLATFORM", None)
    process = subprocess.Popen([program], env=environment)
    try:
        return run_checks(process)
    finally:
        process.kill()
        process.wait()


def application_of(process):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == process.pid:
                return app
        except GLib.Error:
            pass
    return None


def run_checks(process):
    app = wait_for(lambda: application_of(process), 30)
    if app is None:
        print("FAILED: the program never appeared on the accessibility bus")
        return 1
    frame = wait_for(lambda: find(app, R.FRAME, "Havenlist - Untitled"), 20)
    if frame is None:
        print("FAILED: no main window on the accessibility bus")
        return 1
    # No window manager gives the window the keyboard; the user would have clicked it.
    subprocess.run(["xdotool", "search", "--sync", "--name", "^Havenlist - Untitled$",
                    "windowfocus", "--sync"], check=True, timeout=20)
    check(wait_for(lambda: states(frame).contains(S.ACTIVE)), "the main window is active")

    # 1. Panel buttons are push buttons with a Press action and take no focus.
    for caption in ("Add Web", "Delete Web", "Copy Web To ClipBoard"):
        button = find(frame, R.PUSH_BUTTON, caption)
        check(button is not None, caption + " is a push button")
        if button is not None:
            check("Press" in action_names(button), caption + " has a Press action")
            check(not states(button).contains(S.FOCUSABLE), caption + " takes no focus")

    # 2. The count indicator is a status bar.
    status = find(frame, R.STATUS_BAR)
    check(status is not None, "the count indicator is a status bar")
    if status is None:
        return report()
    check(fresh(status).get_name() == "Webs: 1", "the status bar reads Webs: 1")
    check(status.get_description() == "Saved", "the status bar says Saved")

    # 5. The grid's parts have names.
    table = find(frame, R.TABLE, "Collection")
    check(table is not None, "the grid is a table named Collection")
    if table is None:
        return report()
    names = [(child.get_role(), fresh(child).get_name()) for child in children(table)]
    check(names[:6] == [(R.TABLE_ROW_HEADER, "Title row"), (R.TABLE_COLUMN_HEADER, "Web Address"),
                        (R.TABLE_COLUMN_HEADER, "Remark"), (R.TABLE_ROW_HEADER, "Entry 1"),
                        (R.TABLE_CELL, ""), (R.TABLE_CELL, "")],
          "title row, column headers, Entry 1 and its cells: %r" % (names,))

    # 4. Add Web through its action; the status bar changes and says so.
    add = find(frame, R.PUSH_BUTTON, "Add Web")
    events.clear()
    do_action(add, "Press")
    check(wait_for(lambda: fresh(status).get_name() == "Webs: 2"), "Add Web makes Webs: 2")
    check(status.get_description() == "Unsaved changes", "the status bar says Unsaved changes")
    check(any(e[0].startswith("object:property-change:accessible-name") and e[1] == R.STATUS_BAR
              and e[2] == "Webs: 2" for e in events),
          "the status bar's new name is announced: %r" % (events,))
    check(wait_for(lambda: find(table, R.TABLE_ROW_HEADER, "Entry 2")), "a row Entry 2 appeared")

    # 3. Find a text that is nowhere: after the message closes, focus is on a grid cell.
    find_web = menu_item(frame, "Find", "Web")
    check(find_web is not None, "Find, Web is in the menu")
    if find_web is None:
        return report()
    do_action(find_web, "Press", blocking_command=True)
    box = wait_for(lambda: find(app, R.DIALOG, "Searching Web"))
    check(box is not None, "the search box opens")
    if box is None:
        return report()
    field = find(box, R.TEXT)
    field.get_editable_text_iface().set_text_contents("no such text")
    do_action(find(box, R.PUSH_BUTTON, "OK"), "Press")
    message = wait_for(lambda: find(app, R.LABEL, "no such text Not Found In \"Web\" Section."))
    check(message is not None, "the not-found message is shown")
    if message is None:
        return report()
    events.clear()
    do_action(find(message.get_parent(), R.PUSH_BUTTON, "OK"), "Press")
    cell = wait_for(lambda: focused_cell(table))
    check(cell is not None, "focus is back on a grid cell after the message closed")
    check(any(e[0] == "object:state-changed:focused" and e[1] == R.TABLE_CELL and e[3] == 1
              for e in events), "a cell's focus is announced: %r" % (events,))

    # 5. The cell editor: named after its column and entry, in the tree; Enter gives the focus
    # back to the cell.
    subprocess.run(["xdotool", "key", "--clearmodifiers", "F2"], check=True)
    editor = wait_for(lambda: find(table, R.TEXT))
    check(editor is not None, "the open cell editor is in the tree under the table")
    if editor is not None:
        check(fresh(editor).get_name() == "Web Address, entry 1",
              "the editor is named after its column and entry: %r" % editor.get_name())
        parent = editor.get_parent()
        check(parent is not None and parent.get_role() != R.INVALID, "the editor has a parent")
    events.clear()
    subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
    check(wait_for(lambda: find(table, R.TEXT) is None), "Enter closes the editor")
    check(wait_for(lambda: any(e[0] == "object:state-changed:focused" and e[1] == R.TABLE_CELL
                               and e[3] == 1 for e in events)),
          "after Enter the focus event goes to the cell: %r" % (events,))
    check(focused_cell(table) is not None, "a cell has the focus after Enter")

    # 4. Delete Web: the count goes back, the current cell is read out again.
    events.clear()
    do_action(find(frame, R.PUSH_BUTTON, "Delete Web"), "Press")
    check(wait_for(lambda: fresh(status).get_name() == "Webs: 1"), "Delete Web makes Webs: 1")
    check(wait_for(lambda: any(e[0] == "object:state-changed:focused" and e[1] == R.TABLE_CELL
                               for e in events)),
          "after Delete the current cell is announced: %r" % (events,))

    # 6. The About box: each name once, no corner buttons, a description, closed by its button.
    do_action(menu_item(frame, "Help", "About"), "Press", blocking_command=True)
    about = wait_for(lambda: find(app, R.DIALOG, "AbouT"))
    check(about is not None, "the About box opens")
    if about is None:
        return report()
    texts = [fresh(node).get_name() for node in walk(about) if node.get_role() == R.LABEL]
    check(texts.count("Havenlist") == 1 and texts.count("Quorvane") == 1,
          "the About box reads each name once: %r" % (texts,))
    buttons = [fresh(node).get_name() for node in walk(about) if node.get_role() == R.PUSH_BUTTON]
    check(buttons == ["Oki Doki"], "the only button is Oki Doki: %r" % (buttons,))
    check("Enter" in fresh(about).get_description(), "the About box says Enter closes it")
    do_action(find(about, R.PUSH_BUTTON, "Oki Doki"), "Press")
    check(wait_for(lambda: find(app, R.DIALOG, "AbouT") is None), "Oki Doki closes the box")
    check(wait_for(lambda: focused_cell(table)), "focus is back on a grid cell after About")
    return report()


def report():
    print("%d passed, %d failed" % (passes, len(failures)), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
