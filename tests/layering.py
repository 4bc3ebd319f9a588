#!/usr/bin/env python3
"""Fails when a source file includes a folder that lies above its own, when a folder's library (or
its tests) links a library above it, or when a library of the lower layers links Qt's desktop
modules (Widgets, Gui, Network), itself or through what it links.

app -> mainwindow -> windows -> {playout, browser} -> pages
    -> {settings, components, media, video, metadata}
media -> audio, video -> audio (the probe and the video player open files through the audio
side's guarded open); components -> platformgui (message boxes, file dialogs, single instance,
screen colours, X11) -> platform (POSIX and QtCore: ini file, codecs, paths, safe open, atomic
save, file kinds, clock, stored colours); settings, metadata and audio -> platform.
platform, metadata, audio and settings link no Qt Widgets, Gui or Network.

usage: layering.py [--includes | --links] [ROOT]"""
import os
import re
import sys

# The folders each folder builds on directly; what they build on is allowed too.
BELOW = {
    'platform': [],
    'platformgui': ['platform'],
    'metadata': ['platform'],
    'audio': ['platform'],
    'settings': ['platform'],
    'components': ['platformgui'],
    'media': ['audio'],
    'video': ['audio'],
    'pages': ['settings', 'components', 'media', 'video', 'metadata'],
    'playout': ['pages'],
    'browser': ['pages'],
    'windows': ['playout', 'browser'],
    'mainwindow': ['windows'],
    'app': ['mainwindow'],
}
# Libraries that the engine, the tags and the settings file rest on: no desktop modules.
NO_DESKTOP = ('platform', 'metadata', 'audio', 'settings')
DESKTOP_MODULES = ('Qt6::Widgets', 'Qt6::Gui', 'Qt6::Network')


def allowed_below(folder, seen=None):
    seen = set() if seen is None else seen
    for lower in BELOW[folder]:
        if lower not in seen:
            seen.add(lower)
            allowed_below(lower, seen)
    return seen


ALLOWED = {folder: allowed_below(folder) for folder in BELOW}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/')


def check_includes(root):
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


def cmake_commands(path):
    """The commands of a CMakeLists.txt as (name, arguments), comments and quotes left out."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = ''.join(re.sub(r'#.*', '', line) for line in f)
    commands = []
    for m in re.finditer(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(', text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {'(': 1, ')': -1}.get(text[i], 0)
            i += 1
        commands.append((m.group(1).lower(), text[m.end():i - 1].split()))
    return commands


def library_folder(target):
    """The source folder whose library a target name is (zv_audio -> audio), or None."""
    folder = target[3:] if target.startswith('zv_') else None
    return folder if folder in BELOW else None


def read_links(root):
    """Per folder: the file that makes its library and what the library links."""
    links = {}
    for folder in BELOW:
        path = os.path.join(root, folder, 'CMakeLists.txt')
        if not os.path.exists(path):
            continue
        libs = []
        for name, args in cmake_commands(path):
            if name == 'zv_folder_library' and args and args[0] == f'zv_{folder}':
                libs += args[1:]
            elif name == 'target_link_libraries' and args and args[0] in (f'zv_{folder}', 'zorvant2'):
                libs += args[1:]
        links[folder] = (path, [lib for lib in libs if lib not in ('PUBLIC', 'PRIVATE', 'INTERFACE')])
    return links


def check_links(root):
    faults = []
    links = read_links(root)
    for folder, (path, libs) in links.items():
        where = os.path.relpath(path, root)
        for lib in libs:
            lower = library_folder(lib)
            if lower and lower != folder and lower not in ALLOWED[folder]:
                faults.append(f'{where}: zv_{folder} may not link {lib}, a library above it or beside it')

    # The desktop modules, reached directly or through any library linked.
    for folder in NO_DESKTOP:
        if folder not in links:
            continue
        chain = {folder: [folder]}
        todo = [folder]
        while todo:
            current = todo.pop(0)
            for lib in links.get(current, ('', []))[1]:
                lower = library_folder(lib)
                if lib in DESKTOP_MODULES:
                    via = ' via ' + ' -> '.join(f'zv_{f}' for f in chain[current]) if current != folder else ''
                    faults.append(f'{os.path.relpath(links[current][0], root)}: zv_{folder} may not link {lib}'
                                  f'{via}')
                elif lower and lower in links and lower not in chain:
                    chain[lower] = chain[current] + [lower]
                    todo.append(lower)

    # Each test folder links its own library and what lies below it.
    for folder in BELOW:
        path = os.path.join(root, 'tests', folder, 'CMakeLists.txt')
        if not os.path.exists(path):
            continue
        where = os.path.relpath(path, root)
        for name, args in cmake_commands(path):
            if name == 'zv_folder_tests' and args:
                libs = args[1:]
            elif name == 'target_link_libraries' and args and args[0] == f'test_{folder}':
                libs = args[1:]
            else:
                continue
            for lib in libs:
                lower = library_folder(lib)
                if lower and lower != folder and lower not in ALLOWED[folder]:
                    faults.append(f'{where}: the tests of {folder}/ may not link {lib}, a library above it')
    return faults


if __name__ == '__main__':
    args = sys.argv[1:]
    what = args.pop(0) if args and args[0] in ('--includes', '--links') else None
    root = args[0] if args else os.path.join(os.path.dirname(__file__), '..')
    faults = []
    if what in (None, '--includes'):
        faults += check_includes(root)
    if what in (None, '--links'):
        faults += check_links(root)
    for fault in faults:
        print(fault)
    print(f'layering: {len(faults)} fault(s) against the direction' if faults else 'layering: clean')
    sys.exit(1 if faults else 0)
