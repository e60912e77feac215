#!/usr/bin/env python3
"""The view model's layer and writer check (scripts/check-viewmodel-layers.py) over small trees
made here: a tree that keeps the rules passes, and each way of breaking one is named."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-viewmodel-layers.py'

# A feature `low` that owns LowState, and a feature `high` above it that reads it.
LAYOUT = ('## Layout\n\n| area | what it holds |\n| --- | --- |\n| `src/ui/` | views |\n'
          '| `src/viewmodel/` | the view model |\n| `src/viewmodel/low/` | low |\n| `src/viewmodel/mid/` | mid |\n'
          '| `src/viewmodel/high/` | high |\n')
TREE = {
    'README.md': LAYOUT,
    'src/viewmodel/mid/mid.h': '#include "viewmodel/low/low.h"\n',
    'src/viewmodel/low/low_state.h': 'struct LowState {\n    int value = 0;\n};\n',
    'src/viewmodel/low/low.h': '#include "viewmodel/low/low_state.h"\n'
    'class Low {\npublic:\n    const LowState &state() const { return m_state; }\n'
    'private:\n    LowState m_state;\n};\n',
    'src/viewmodel/low/low_part.h': 'class LowPart {\n    LowState &m_state; // the owner hands it in\n};\n',
    'src/viewmodel/high/high.cpp': '#include "viewmodel/low/low.h"\n'
    'int read(const Low &low) { const LowState &state = low.state(); return state.value; }\n'
    '// LowState & in a comment writes nothing\n',
    'src/ui/view.cpp': 'int shown(const LowState *state) { return state->value; }\n',
}

# Each case adds one file (or replaces one) and names the fault the check must report.
CASES = [
    ('two layers that include each other', 'src/viewmodel/low/up.cpp', '#include "viewmodel/high/high.h"\n',
        'high/ and low/ include each other: high/high.cpp -> low.h; low/up.cpp -> high.h'),
    ('a folder inside a layer that includes a layer above it', 'src/viewmodel/low/deep/deep.cpp',
        '#include "viewmodel/high/high.h"\n', 'high/ and low/ include each other'),
    ('three layers in a ring', {'src/viewmodel/high/high.cpp': '#include "viewmodel/mid/mid.h"\n',
                                'src/viewmodel/low/up.cpp': '#include "viewmodel/high/high.h"\n'},
        'high/ -> mid/ -> low/ -> high/ include each other in a ring'),
    ('a writable reference outside the owner', 'src/viewmodel/high/writer.cpp',
        'void write(LowState &state) { state.value = 1; }\n', 'a writable LowState outside low/'),
    ('a writable pointer in src/ui', 'src/ui/writer.cpp', 'void write(LowState *state);\n',
        'a writable LowState outside low/'),
    ('a writable accessor of the owner', 'src/viewmodel/low/open.h',
        'class Open {\n    LowState &mutableState() { return m_state; }\n};\n',
        'mutableState() hands out a writable LowState'),
    ('an area missing from the layout table', 'src/storage/store.cpp', 'int y;\n',
        "folder src/storage/ is not in the README's layout table"),
    ('a layout row without its folder', 'README.md', LAYOUT + '| `src/gone/` | nothing |\n',
        "the README's layout table names src/gone/, which does not exist"),
]


tree_check.run(checker, TREE, CASES)
