"""Reads the demo's two windows through the accessibility bus, as a screen reader does, and
checks what it is told: each window a frame with its caption, each control named after its label
or purpose with the right role, the text boxes read-only.

Run by check-tree.sh inside a private session bus with the accessibility bus started."""

import sys
import time

import pyatspi

CAPTION = "Halvorn  -  VANTO Tracer Firmware Upgrade Utility"
CRADLE_CAPTION = "Virtual cradle"

# (name, role, read-only) of the utility's window's controls.
MAIN_CONTROLS = [
    ("Serial number", pyatspi.ROLE_TEXT, True),
    ("Result", pyatspi.ROLE_TEXT, True),
    ("Status log", pyatspi.ROLE_TEXT, True),
    ("Identify Tracer", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Upgrade Firmware", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Restore Comm", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Test Tracer", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Refresh USB", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Exit", pyatspi.ROLE_PUSH_BUTTON, None),
]
CRADLE_CONTROLS = [
    ("Tracer to put in the cradle", pyatspi.ROLE_LIST, None),
    ("Put in cradle", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Plug in", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Unplug", pyatspi.ROLE_PUSH_BUTTON, None),
    ("Fault", pyatspi.ROLE_COMBO_BOX, None),
    ("Driver call", pyatspi.ROLE_COMBO_BOX, None),
    ("Arm", pyatspi.ROLE_PUSH_BUTTON, None),
]


def walk(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:  # a child that went away while being read
            continue
        yield from walk(child, depth + 1)


def names_of(node):
    names = {node.name}
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.add(relation.getTarget(i).name)
    return names


def find_frame(caption, deadline):
    desktop = pyatspi.Registry.getDesktop(0)
    while time.time() < deadline:
        for app in desktop:
            if app is None:
                continue
            for window in app:
                if window is not None and window.name == caption:
                    return window
        time.sleep(0.2)
    return None


def check_window(caption, controls, failures):
    frame = find_frame(caption, time.time() + 30)
    if frame is None:
        failures.append(f"no window named {caption!r} on the accessibility bus")
        return
    if frame.getRole() != pyatspi.ROLE_FRAME:
        failures.append(f"{caption!r} is a {frame.getRoleName()}, not a frame")
    nodes = list(walk(frame))
    for name, role, read_only in controls:
        # Named so, or (a list to choose from, whose name is its choice) labelled so.
        node = next((n for n in nodes if n.getRole() == role and name in names_of(n)), None)
        if node is None:
            seen = sorted({f"{n.getRoleName()}: {n.name}" for n in nodes})
            failures.append(f"{caption!r}: no {pyatspi.Role(role)} named {name!r} (seen: {seen})")
            continue
        states = node.getState()
        if read_only is not None:
            if states.contains(pyatspi.STATE_EDITABLE):
                failures.append(f"{name!r} says it is editable")
            if not states.contains(pyatspi.STATE_READ_ONLY):
                failures.append(f"{name!r} does not say it is read-only")
        if role == pyatspi.ROLE_PUSH_BUTTON and not states.contains(pyatspi.STATE_FOCUSABLE):
            failures.append(f"{name!r} cannot take the focus")
    print(f"{caption}: {len(nodes)} objects read")


def main():
    failures = []
    check_window(CAPTION, MAIN_CONTROLS, failures)
    check_window(CRADLE_CAPTION, CRADLE_CONTROLS, failures)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
