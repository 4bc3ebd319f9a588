#!/usr/bin/env python3
"""The layering check finds each kind of wrong link line in a copy of the tree's CMake files.

usage: layering_test.py ROOT"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layering  # noqa: E402

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))


class LinkLines(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix='layering-')
        for folder in layering.BELOW:
            for sub in (folder, os.path.join('tests', folder)):
                src = os.path.join(ROOT, sub, 'CMakeLists.txt')
                if os.path.exists(src):
                    os.makedirs(os.path.join(self.tree, sub))
                    shutil.copy(src, os.path.join(self.tree, sub, 'CMakeLists.txt'))

    def tearDown(self):
        shutil.rmtree(self.tree)

    def append(self, sub, text):
        with open(os.path.join(self.tree, sub, 'CMakeLists.txt'), 'a', encoding='utf-8') as f:
            f.write('\n' + text + '\n')

    def test_each_wrong_line_is_named(self):
        self.assertEqual(layering.check_links(self.tree), [])
        cases = [
            ('platform', 'target_link_libraries(zv_platform PUBLIC Qt6::Widgets)',
             ['platform/CMakeLists.txt: zv_platform may not link Qt6::Widgets']),
            # Through a library it may not link either: both faults, the second with its path.
            ('metadata', 'target_link_libraries(zv_metadata PUBLIC # the screen colours\n  zv_platformgui)',
             ['metadata/CMakeLists.txt: zv_metadata may not link zv_platformgui, a library above it or beside it',
              'platformgui/CMakeLists.txt: zv_metadata may not link Qt6::Gui via zv_metadata -> zv_platformgui']),
            ('pages', 'target_link_libraries(zv_pages PRIVATE zv_browser)',
             ['pages/CMakeLists.txt: zv_pages may not link zv_browser, a library above it or beside it']),
            ('audio', 'target_link_libraries(zv_audio PUBLIC\n  Qt6::Core\n  Qt6::Network)',
             ['audio/CMakeLists.txt: zv_audio may not link Qt6::Network']),
            ('tests/windows', 'target_link_libraries(test_windows PRIVATE zv_mainwindow)',
             ['tests/windows/CMakeLists.txt: the tests of windows/ may not link zv_mainwindow, a library above it']),
        ]
        for sub, line, expected in cases:
            with self.subTest(line=line):
                path = os.path.join(self.tree, sub, 'CMakeLists.txt')
                with open(path, encoding='utf-8') as f:
                    before = f.read()
                self.append(sub, line)
                faults = layering.check_links(self.tree)
                for fault in expected:
                    self.assertIn(fault, faults)
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(before)


if __name__ == '__main__':
    unittest.main()
