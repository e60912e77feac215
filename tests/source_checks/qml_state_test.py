#!/usr/bin/env python3
"""The QML state check (scripts/check-qml-state.py) over small trees made here: a tree whose views
create only items, list models and listed view helpers, or what is listed as an exception, passes;
each way of breaking it is named."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-qml-state.py'

TREE = {
    'scripts/qml-view-helpers.txt': '# comment\nFoldGeometry # a geometry\n',
    'scripts/qml-state-exceptions.txt': '# comment\nsrc/ui/settings/Screen.qml: ScreenModel\n',
    'src/ui/effects/fold.h': 'class FoldGeometry : public QObject\n{\n    Q_OBJECT\n    QML_ELEMENT\n};\n',
    'src/ui/effects/icon.h': 'class GlyphBase : public QQuickPaintedItem\n{\n};\n'
    'class Glyph final : public GlyphBase\n{\n    QML_NAMED_ELEMENT(GlyphItem)\n};\n',
    'src/ui/effects/rows.h': 'class Rows : public QAbstractListModel\n{\n    QML_ELEMENT\n};\n',
    'src/ui/settings/model.h': 'class ScreenModel : public QObject\n{\n    QML_ELEMENT\n};\n',
    'src/ui/pane/parts.h': 'class PaneParts : public QObject\n{\n    QML_ELEMENT\n    QML_UNCREATABLE("")\n};\n'
    'class PaneFeed : public QObject\n{\n    QML_ELEMENT\n};\n',
    'src/ui/pane/feed_type.h': 'struct PaneFeedForeign {\n    Q_GADGET\n    QML_FOREIGN(PaneFeed)\n'
    '    QML_NAMED_ELEMENT(NamedFeed)\n};\n',
    'src/ui/settings/Screen.qml': 'Item {\n    ScreenModel { id: model }\n    FoldGeometry {}\n}\n',
    # Items, models, Qt's own types and QML components are the view's; a feed only named is fine.
    'src/ui/pane/Pane.qml': 'Item {\n    property PaneFeed feed: parts.feed\n    GlyphItem {}\n    Rows { id: rows }\n'
    '    Rectangle { }\n    // PaneFeed { }\n    Behavior on x { NumberAnimation {} }\n}\n',
}

# Each case adds one file (or replaces one) and names the fault the check must report.
CASES = [
    ('a feed made by a view', 'src/ui/pane/Pane.qml', 'Item {\n    PaneFeed {\n        id: feed\n    }\n}\n',
        'src/ui/pane/Pane.qml:2: the view creates PaneFeed'),
    ('a listed type in another file', 'src/ui/settings/Other.qml', 'ScreenModel {}\n',
        'src/ui/settings/Other.qml:1: the view creates ScreenModel'),
    ('a listed exception that went', 'src/ui/settings/Screen.qml', 'Item {}\n',
        'src/ui/settings/Screen.qml: ScreenModel is no longer created there'),
    ('a feed made through a foreign declaration', 'src/ui/pane/Other.qml', 'Item {\n    NamedFeed {}\n}\n',
        'src/ui/pane/Other.qml:2: the view creates NamedFeed'),
    ('a final class made by a view', {'src/ui/pane/sealed.h': 'class SealedFeed final : public QObject\n{\n'
                                      '    QML_ELEMENT\n};\n', 'src/ui/pane/Sealed.qml': 'Item {\n    SealedFeed {}\n}\n'},
        'src/ui/pane/Sealed.qml:2: the view creates SealedFeed'),
    ('a helper that is no type', 'scripts/qml-view-helpers.txt', 'FoldGeometry\nGoneGeometry\n',
        'scripts/qml-view-helpers.txt:2: GoneGeometry is no C++ type that QML can create'),
    ('a type no longer a helper', 'src/ui/effects/fold.h', 'class FoldGeometry : public QObject\n{\n'
        '    QML_ELEMENT\n    QML_UNCREATABLE("")\n};\n',
        'scripts/qml-view-helpers.txt:2: FoldGeometry is no C++ type that QML can create'),
]


tree_check.run(checker, TREE, CASES)
