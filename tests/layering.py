#!/usr/bin/env python3
"""Fails when a source file includes a folder that lies above its own.

app -> mainwindow -> windows -> {playout, browser} -> pages
    -> {settings, components, audio, video, metadata} -> platform
(settings and the components need only platform; video uses audio for its sound)."""
import os
import re
import sys

ALLOWED = {
    'platform': set(),
    'metadata': {'platform'},
    'audio': {'platform'},
    'video': {'audio', 'platform'},
    'components': {'platform'},
    'settings': {'platform'},
    'pages': {'settings', 'components', 'audio', 'video', 'metadata', 'platform'},
    'playout': {'pages', 'settings', 'components', 'audio', 'video', 'metadata', 'platform'},
    'browser': {'pages', 'settings', 'components', 'audio', 'video', 'metadata', 'platform'},
    'windows': {'playout', 'browser', 'pages', 'settings', 'components', 'audio', 'video', 'metadata',
                'platform'},
    'mainwindow': {'windows', 'playout', 'browser', 'pages', 'settings', 'components', 'audio', 'video',
                   'metadata', 'platform'},
    'app': {'mainwindow', 'windows', 'playout', 'browser', 'pages', 'settings', 'components', 'audio',
            'video', 'metadata', 'platform'},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/')


def check(root):
    faults = []
    for folder, allowed in ALLOWED.items():
        top = os.path.join(root, folder)
        for dirpath, _, names in os.walk(top):
            for name in sorted(names):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) != folder and m.group(1) in ALLOWED and m.group(1) not in allowed:
                            faults.append(f'{os.path.relpath(path, root)}:{number}: {folder}/ may not include '
                                          f'{m.group(1)}/')
    return faults


if __name__ == '__main__':
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    faults = check(root)
    for fault in faults:
        print(fault)
    print(f'layering: {len(faults)} include(s) against the direction' if faults else 'layering: clean')
    sys.exit(1 if faults else 0)
