#!/usr/bin/env python3
"""The views' object check (scripts/check-ui-objects.py) over small trees made here: a tree whose
QObjects are items, list models, Qt extension points, clean named helpers or listed exceptions passes;
each way of breaking it is named."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-ui-objects.py'


def qobject(name, base='QObject', body=''):
    return f'class {name} : public {base}\n{{\n    Q_OBJECT\n{body}}};\n'


FEATURES = ('#pragma once\n#include "viewmodel/git/git_values.h"\n' + qobject('GitPanelViewModel')
            + 'class GitWindow\n{\npublic:\n    virtual ~GitWindow() = default;\n};\n')
TREE = {
    'scripts/ui-view-helpers.txt': '# comment\nDeckGeometry # the deck\'s measures\nStageWords # a stage\'s words\n',
    'scripts/qml-view-helpers.txt': '# comment\nFoldGeometry\n',
    'scripts/ui-object-exceptions.txt': '# comment\nsrc/ui/git/panel_model.h: PanelModel\n',
    'src/viewmodel/git/git_panel_view_model.h': FEATURES,
    'src/viewmodel/git/git_values.h': 'struct GitFileRow {\n    Q_GADGET\n    QString path;\n};\n',
    # A plain controller (it writes a state through a reference), a bundle that reaches one, and values:
    # a row and a const view of rows.
    'src/viewmodel/requests/plan_request_controller.h': '#pragma once\nstruct PendingRequestsState\n{\n'
    '    QList<GitFileRow> rows;\n};\nclass PlanRequestController\n{\npublic:\n    void answer();\n\nprivate:\n'
    '    PendingRequestsState &m_state;\n};\nstruct RequestInputs\n{\n    const PlanRequestController *plans;\n};\n'
    'struct RowsView\n{\n    const PendingRequestsState &state;\n    QList<GitFileRow> extra;\n};\n',
    'src/viewmodel/base/published.h': 'template <typename T> class Published\n{\n    virtual void set(T);\n};\n',
    'src/platform/preferences.h': qobject('Preferences'),
    # A list model, an item through a class of its own, an image provider and its response, a text object.
    'src/ui/git/rows.h': qobject('GitRows', 'QAbstractListModel', '    GitPanelViewModel *m_panel;\n'),
    'src/ui/effects/glyph.h': qobject('GlyphBase', 'QQuickPaintedItem') + qobject('Glyph', 'GlyphBase'),
    'src/ui/deck/images.h': qobject('DeckImages', 'QQuickAsyncImageProvider')
    + qobject('DeckImage', 'QQuickImageResponse'),
    'src/ui/composer/token.h': 'class Token : public QObject, public QTextObjectInterface\n{\n    Q_OBJECT\n};\n',
    # Helpers that read values and preferences; a feature named only in a comment; a plain class.
    'src/ui/deck/deck_geometry.h': '#include "viewmodel/git/git_values.h"\n#include "viewmodel/base/published.h"\n'
    + qobject('DeckGeometry', body='    GitFileRow m_row; // GitPanelViewModel *m_panel\n'
              '    void show(const RowsView &rows);\n'
              '    Published<int> m_count;\n'),
    'src/ui/deck/deck_geometry.cpp': '#include "platform/preferences.h"\n'
    'double width() { return Preferences::instance().value(Preferences::deckWidth); }\nQFile file(path);\n'
    'file.open(QIODevice::ReadOnly);\n',
    'src/ui/effects/fold.h': qobject('FoldGeometry'),
    'src/ui/newchat/words.h': qobject('StageWords') + 'struct StageFacts {\n    GitPanelViewModel *panel;\n};\n',
    'src/ui/git/panel_model.h': '#include "viewmodel/git/git_panel_view_model.h"\n'
    + qobject('PanelModel', body='    GitPanelViewModel *m_panel;\n'),
}


def helper(body='', cpp=''):
    """DeckGeometry, a named helper, with another body and source."""
    return {'src/ui/deck/deck_geometry.h': qobject('DeckGeometry', body=body), 'src/ui/deck/deck_geometry.cpp': cpp}


# Each case replaces or adds files and names the fault the check must report.
CASES = [
    ('a plain QObject not listed', {'src/ui/shell/state.h': qobject('ShellState')},
        'src/ui/shell/state.h:1: ShellState is a plain QObject that is neither an item, a list model'),
    ('a plain QObject through a class of src/ui', {'src/ui/shell/state.h': qobject('Base') + qobject('Derived', 'Base'),
                                                   'scripts/ui-view-helpers.txt': 'DeckGeometry # x\nBase # y\n'
                                                   'StageWords # z\n'},
        'src/ui/shell/state.h:5: Derived is a plain QObject'),
    ('a plain QObject in a source file', {'src/ui/deck/deck.cpp': 'namespace {\n' + qobject('Relay') + '}\n'},
        'src/ui/deck/deck.cpp:2: Relay is a plain QObject'),
    ('a helper that holds a feature', helper('    GitPanelViewModel *m_panel = nullptr;\n'),
        'DeckGeometry, a named view helper (scripts/ui-view-helpers.txt:2), holds GitPanelViewModel '
        '(viewmodel/git/git_panel_view_model.h)'),
    ('a helper that holds an interface by reference', helper('    explicit DeckGeometry(const GitWindow &window);\n'),
        'DeckGeometry, a named view helper (scripts/ui-view-helpers.txt:2), holds GitWindow'),
    ('a helper that holds a plain controller', helper('    explicit DeckGeometry(PlanRequestController &plans);\n'),
        'DeckGeometry, a named view helper (scripts/ui-view-helpers.txt:2), holds PlanRequestController '
        '(viewmodel/requests/plan_request_controller.h)'),
    ('a helper that holds a bundle of controllers', helper('    const RequestInputs *m_inputs = nullptr;\n'),
        'DeckGeometry, a named view helper (scripts/ui-view-helpers.txt:2), holds RequestInputs'),
    ('a helper that holds a feature through its base',
        {'src/ui/deck/deck_geometry.h': qobject('Client', body='    QPointer<GitPanelViewModel> m_panel;\n')
         + qobject('DeckGeometry', 'Client'), 'src/ui/deck/deck_geometry.cpp': '',
         'scripts/ui-object-exceptions.txt': 'src/ui/git/panel_model.h: PanelModel\n'
                                             'src/ui/deck/deck_geometry.h: Client\n'},
        'DeckGeometry, a named view helper (scripts/ui-view-helpers.txt:2), holds GitPanelViewModel'),
    ('a helper that implements a feature\'s interface',
        {'src/ui/deck/deck_geometry.h': 'class DeckGeometry : public QObject, public GitWindow\n{\n};\n'},
        'DeckGeometry, a named view helper (scripts/ui-view-helpers.txt:2), derives from GitWindow'),
    ('a helper that includes a feature\'s header', helper(cpp='#include "viewmodel/git/git_panel_view_model.h"\n'),
        'includes "viewmodel/git/git_panel_view_model.h", a feature\'s header'),
    ('a helper that starts a process', helper(cpp='void run() { QProcess process; }\n'),
        'DeckGeometry, a named view helper (scripts/ui-view-helpers.txt:2), starts a process (QProcess, '
        'src/ui/deck/deck_geometry.cpp)'),
    ('a helper that writes to the disk', helper(cpp='QFile out(path);\nout.open(QIODevice::WriteOnly);\n'),
        'writes to the disk (QFile write, src/ui/deck/deck_geometry.cpp)'),
    ('a helper that writes a preference', helper(cpp='Preferences::instance().set(\n    Preferences::deckWidth, 3);\n'),
        'writes a preference (Preferences::set, src/ui/deck/deck_geometry.cpp)'),
    ('a listed exception that went', {'src/ui/git/panel_model.h': 'struct PanelModel {\n};\n'},
        'scripts/ui-object-exceptions.txt: src/ui/git/panel_model.h: PanelModel is no longer a plain QObject there'),
    ('a listed exception that became a list model',
        {'src/ui/git/panel_model.h': qobject('PanelModel', 'QAbstractListModel')},
        'src/ui/git/panel_model.h: PanelModel is no longer a plain QObject there'),
    ('an exception for another file', {'src/ui/git/other.h': qobject('PanelModel')},
        'src/ui/git/other.h:1: PanelModel is a plain QObject'),
    ('a helper without its reason',
        {'scripts/ui-view-helpers.txt': 'DeckGeometry # the deck\'s measures\nStageWords\n'},
        'scripts/ui-view-helpers.txt:2: StageWords has no reason'),
    ('a named helper that is no plain QObject', {'scripts/ui-view-helpers.txt': 'DeckGeometry # a\nStageWords # b\n'
                                                 'Glyph # an item\n'},
        'scripts/ui-view-helpers.txt:3: Glyph is no plain QObject of src/ui; remove the line'),
    ('a helper that is an exception too', {'scripts/ui-view-helpers.txt': 'DeckGeometry # a\nStageWords # b\n'
                                           'PanelModel # c\n'},
        'src/ui/git/panel_model.h:2: PanelModel is both a named view helper (scripts/ui-view-helpers.txt:3) and a '
        'listed exception'),
]


tree_check.run(checker, TREE, CASES)
