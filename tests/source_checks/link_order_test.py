#!/usr/bin/env python3
"""The link order check (scripts/check-link-order.py) over small trees made here: a tree whose
libraries link down the stated order passes, and each way of breaking it is named."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-link-order.py'

README = 'an area links only the areas below it, in the order of `src/CMakeLists.txt`\n(`low`, `high`), with no cycle.\n'
TREE = {
    'README.md': README,
    'src/CMakeLists.txt': 'set(CORVANE_AREAS\n    low\n    high\n)\n',
    'src/low/CMakeLists.txt': 'corvane_add_library(low LIBS Qt6::Core)\n'
    '# a comment naming corvane_high links nothing\n'
    'add_subdirectory(part)\n',
    'src/low/part/CMakeLists.txt': 'corvane_add_library(low_part\n    SOURCES part.cpp\n    LIBS corvane_low)\n',
    'src/high/CMakeLists.txt': 'corvane_add_library(high LIBS corvane_low corvane_low_part Qt6::Core)\n'
    'corvane_add_qml_module(corvane_high URI High VERSION 1.0)\n'
    'add_executable(tool main.cpp)\n'
    'target_link_libraries(tool PRIVATE corvane_high corvane_highplugin)\n',
}

# Each case replaces one file and names the fault the check must report.
CASES = [
    ('a library linking an area listed later', 'src/low/CMakeLists.txt',
        'corvane_add_library(low LIBS corvane_high Qt6::Core)\n',
        'corvane_low (src/low/) links corvane_high (src/high/), an area listed later'),
    ('a small library of an area linking up', 'src/low/part/CMakeLists.txt',
        'corvane_add_library(low_part\n    SOURCES part.cpp\n    LIBS corvane_low\n        corvane_high)\n',
        'corvane_low_part (src/low/) links corvane_high'),
    ('target_link_libraries linking a plugin up', 'src/low/part/CMakeLists.txt',
        'add_library(low_part STATIC part.cpp)\ntarget_link_libraries(low_part PUBLIC corvane_highplugin)\n',
        'low_part (src/low/) links corvane_highplugin (src/high/)'),
    ('a README whose order disagrees', 'README.md', README.replace('(`low`, `high`)', '(`high`, `low`)'),
        'README.md states the order high, low'),
    ('an area missing from the order', 'src/CMakeLists.txt', 'set(CORVANE_AREAS\n    high\n)\n',
        'src/low/ holds a CMakeLists.txt but is not in CORVANE_AREAS'),
]


tree_check.run(checker, TREE, CASES)
