#!/usr/bin/python3
# Prints what a running program shows to screen readers: one line per object
# of its accessibility tree, "role<TAB>name<TAB>text", read over AT-SPI.
import sys

import pyatspi


def walk(obj, depth=0):
    if obj is None or depth > 40:
        return
    try:
        role, name = obj.getRoleName(), obj.name or ''
    except Exception:
        return
    text = ''
    try:
        t = obj.queryText()
        text = t.getText(0, -1)
    except Exception:
        pass
    print('%s\t%s\t%s' % (role, name.replace('\t', ' '), text.replace('\n', ' ')))
    for i in range(obj.childCount):
        walk(obj.getChildAtIndex(i), depth + 1)


def main():
    program = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == program:
            walk(app)
            return 0
    print('no application named %s on the accessibility bus' % program, file=sys.stderr)
    return 1


sys.exit(main())
