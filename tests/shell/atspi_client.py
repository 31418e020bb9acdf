#!/usr/bin/python3
"""What a screen reader does with the player's window, through AT-SPI (pyatspi
on the session bus the environment names), for the shell tests.

    atspi_client.py tree            the window's tree: role 'name' [value]
    atspi_client.py open FILE [FOLDER...]
        OPEN pressed; in the dialog each FOLDER typed into the name box and
        opened, then FILE; the dialog walked whole at each step, as a screen
        reader reads it, and once it has gone every object seen in it asked
        again for its state, place and attributes, as a screen reader does
        with what it still holds
    atspi_client.py seek SECONDS    the seek bar's value set
    atspi_client.py increase        the seek bar's Increase action
    atspi_client.py value           the seek bar's value

Waits up to 30 s for the window (and the dialog); exits 1 with a line on
stderr when something is not found.
"""
import sys
import time

import pyatspi

LIMIT = 30.0


def fail(text):
    sys.stderr.write(text + "\n")
    sys.exit(1)


def wait_for(find, what):
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    fail("not found: " + what)


def player():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "zorvel":
            return app
    return None


def child(parent, role, name=None):
    for item in parent:
        if item is not None and item.getRoleName() == role and (name is None or item.name == name):
            return item
    return None


def search(root, test, depth=0):
    if root is None or depth > 30:
        return None
    try:
        if test(root):
            return root
        for item in root:
            found = search(item, test, depth + 1)
            if found is not None:
                return found
    except Exception:  # an object gone meanwhile
        pass
    return None


def walk(root, seen, depth=0):
    if root is None or depth > 30:
        return
    seen.append(root)
    try:
        for item in root:
            walk(item, seen, depth + 1)
    except Exception:
        pass


def window():
    return wait_for(lambda: player() and child(player(), "frame", "ZORVEL PLAYER"), "the window")


def seek_bar():
    return wait_for(lambda: search(window(), lambda o: o.getRoleName() == "slider"), "the seek bar")


def press(item, action=None):
    actions = item.queryAction()
    for i in range(actions.nActions):
        if action is None or actions.getName(i) == action:
            actions.doAction(i)
            return
    fail("no action %s on %s" % (action, item.name))


def line(item, depth):
    text = "  " * depth + "%s '%s'" % (item.getRoleName(), item.name)
    try:
        value = item.queryValue()
        text += " value=%g [%g..%g] step=%g" % (
            value.currentValue, value.minimumValue, value.maximumValue, value.minimumIncrement)
    except NotImplementedError:
        pass
    return text


def tree(item, depth=0):
    print(line(item, depth))
    for sub in item:
        if sub is not None:
            tree(sub, depth + 1)


def open_file(path, folders):
    press(child(window(), "push button", "OPEN"))
    dialog = wait_for(lambda: child(player(), "dialog", "Open"), "the open dialog")
    name = wait_for(lambda: search(dialog, lambda o: o.getRoleName() == "text"
                                   and o.getState().contains(pyatspi.STATE_EDITABLE)), "the name box")
    accept = search(dialog, lambda o: o.getRoleName() == "push button" and o.name == "Open")
    seen = []
    for target in folders + [path]:
        walk(dialog, seen)
        name.queryEditableText().setTextContents(target)
        press(accept)
        time.sleep(0.5)
    wait_for(lambda: None if child(player(), "dialog", "Open") else True, "the dialog's end")
    for item in seen:
        for ask in (lambda: item.getState(), lambda: item.getIndexInParent(),
                    lambda: item.getAttributes()):
            try:
                ask()
            except Exception:  # gone: the answer a screen reader expects
                pass
    print("walked %d" % len(seen))


def main(arguments):
    command = arguments[0] if arguments else ""
    if command == "tree":
        tree(window())
    elif command == "open" and len(arguments) >= 2:
        open_file(arguments[1], arguments[2:])
    elif command == "seek" and len(arguments) == 2:
        seek_bar().queryValue().currentValue = float(arguments[1])
    elif command == "increase":
        press(seek_bar(), "Increase")
    elif command == "value":
        print("%.3f" % seek_bar().queryValue().currentValue)
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
