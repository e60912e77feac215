#!/usr/bin/env python3
"""The views' include check (scripts/check-ui-includes.py) over small trees made here: a tree whose
views include only what they may, or a listed exception, passes; each way of breaking it is named."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-ui-includes.py'

EXCEPTIONS = '# comment\nsrc/ui/old/legacy.cpp: platform/child_process.h\n'
TREE = {
    'scripts/ui-include-exceptions.txt': EXCEPTIONS,
    'src/ui/shell/view.cpp': '#include "ui/shell/view.h"\n#include "viewmodel/window/app_view_model.h"\n'
    '#include "model/chat_message.h"\n#include "markdown/blocks.h"\n#include "platform/clock.h"\n#include <QObject>\n'
    '#include "view_autogen.h"\n',
    'src/ui/old/legacy.cpp': '#include "platform/child_process.h"\n',
    'src/viewmodel/feature.cpp': '#include "platform/child_process.h"\n',
}

# Each case adds one file (or replaces one) and names the fault the check must report.
CASES = [
    ('a service included by a view', 'src/ui/shell/reach.cpp', '#include "git/git_repository_service.h"\n',
        'src/ui/shell/reach.cpp:1: a view includes "git/git_repository_service.h"'),
    ('an include up into the app', 'src/ui/shell/up.h', '#pragma once\n#include "app/sound/sound_settings.h"\n',
        'src/ui/shell/up.h:2: a view includes "app/sound/sound_settings.h"'),
    ('a listed include that went', 'src/ui/old/legacy.cpp', '#include "viewmodel/base/published.h"\n',
        'src/ui/old/legacy.cpp: platform/child_process.h is no longer included'),
    ('another header of the clock\'s folder', 'src/ui/shell/clocks.cpp', '#include "platform/clock_source.h"\n',
        'src/ui/shell/clocks.cpp:1: a view includes "platform/clock_source.h"'),
    ('an exception for another file', 'src/ui/old/other.cpp', '#include "platform/child_process.h"\n',
        'src/ui/old/other.cpp:1: a view includes "platform/child_process.h"'),
]


tree_check.run(checker, TREE, CASES)
