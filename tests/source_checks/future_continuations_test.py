#!/usr/bin/env python3
"""The future continuation check (scripts/check-future-continuations.py) over small trees made here:
results handed over through watchers pass, as do a page's script in a raw string and a comment; each
continuation chained onto a future is named, in any of the checked folders."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-future-continuations.py'

TREE = {
    'src/ui/page.cpp': 'thenWithin(this, QtConcurrent::run(build), [this](const Built &b) { apply(b); });\n'
    '// QFuture::then(context, ...) is not used here\n'
    'const QString script = uR"js(fetch(u).then((r) => r.text()).then(show);)js"_s;\n'
    'const QString quoted = u"promise.then(done)"_s;\n/* future.onFailed(handler) */\n',
    'tests/page_test.cpp': 'evaluate(uR"(connection.createOffer()\n  .then((offer) => set(offer)))"_s);\n',
}

CASES = [
    ('a continuation on a run', 'src/usage/loader.cpp', 'QtConcurrent::run(work).then([](int) {});\n',
        'src/usage/loader.cpp:1: chains .then() onto a future'),
    ('a continuation on its own line', 'src/ui/page.cpp', 'auto f = QtConcurrent::run(work)\n\n    .then(this, apply);\n',
        'src/ui/page.cpp:3: chains .then() onto a future'),
    ('after a raw string on the line before', 'src/ui/page.cpp', 'const auto s = R"x(a)x";\nfuture.onFailed(handle);\n',
        'src/ui/page.cpp:2: chains .onFailed() onto a future'),
    ('in a test', 'tests/git/scheduler_test.cpp', 'run(load).then(&window, [&](const auto &) {});\n',
        'tests/git/scheduler_test.cpp:1: chains .then() onto a future'),
    ('a cancel handler in a benchmark', 'bench/open_bench.cpp', 'future.onCanceled([] {});\n',
        'bench/open_bench.cpp:1: chains .onCanceled() onto a future'),
]


tree_check.run(checker, TREE, CASES)
