#!/usr/bin/env python3
"""The QML text check (scripts/check-qml-text.py) over small QML files made here: each file that
shows outside text as plain text passes, and each way of letting Qt guess rich text is named."""
import pathlib
import subprocess
import sys
import tempfile

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-qml-text.py'


def item(body):
    return 'import QtQuick\nimport QtQuick.Controls\n\nItem {\n    id: root\n\n' + body + '}\n'


# Files the check passes: literal text, the plain component, plain formats, escaped rich text, and
# controls with their own plain labels.
CLEAN = {
    'literal': item('    Text { text: "Usage" }\n    Label { text: qsTr("Projects") }\n'
                    '    Text { text: root.open ? qsTr("Close") : qsTr("Open") }\n'
                    '    Button { text: qsTr("Cancel") }\n    Item { ToolTip.text: qsTr("Remove") }\n'),
    'plain component': item('    PlainText {\n        text: model.title\n    }\n'),
    'plain format': item('    Label {\n        textFormat: Text.PlainText\n        text: model.title\n    }\n'
                         '    TextEdit { textFormat: TextEdit.PlainText; text: root.detail }\n'),
    'escaped rich text': item('    Text {\n        text: Markdown.html(root.source)\n'
                              '        // Markdown.html escapes every character of the source.\n'
                              '        textFormat: Text.RichText\n    }\n'),
    'control with a plain label': item('    Button {\n        id: send\n\n        text: root.label\n'
                                       '        contentItem: PlainControlLabel {\n            control: send\n'
                                       '        }\n    }\n    PlainToolTip { text: root.path }\n'),
    'text in strings and comments': item('    // Text { text: model.title }\n'
                                         '    property string sample: "Text { text: model.title }"\n'
                                         '    function f() { if (root.x) { return { text: root.y }; } }\n'),
}

# Each case is one file and the fault the check must report for it.
CASES = [
    ('a bare Text bound to a model', 'Text { text: model.title }\n', 'Text with text: model.title guesses rich text'),
    ('a Label bound to a property', item('    Label {\n        text: root.name\n    }\n'),
        'Label with text: root.name guesses rich text'),
    ('a text built from data', item('    Text { text: qsTr("Open %1").arg(root.title) }\n'),
        'Text with text: qsTr("Open %1").arg(root.title)'),
    ('a binding over two lines', item('    Text {\n        text: root.first +\n            root.second\n    }\n'),
        'Text with text: root.first +'),
    ('a text set from elsewhere', item('    property alias label: shown.text\n    Text { id: shown }\n'),
        'Text with text set from elsewhere'),
    ('a text inside a delegate', item('    ListView {\n        delegate: Item {\n            Text {\n'
                                      '                text: modelData\n            }\n        }\n    }\n'),
        'Text with text: modelData'),
    ('a TextArea bound to data', item('    TextArea { text: root.output }\n'), 'TextArea with text: root.output'),
    ('rich text without a word of escaping', item('    Text {\n        text: root.html\n'
                                                  '        textFormat: Text.RichText\n    }\n'),
        'Text shows Text.RichText without a comment'),
    ('the plain component made rich', item('    PlainText { text: root.html; textFormat: Text.AutoText }\n'),
        'PlainText shows Text.AutoText without a comment'),
    ('a button labelled with data', item('    Button { text: root.challenge.primaryLabel }\n'),
        'Button draws text: root.challenge.primaryLabel'),
    ('a menu item labelled with data', item('    Menu {\n        MenuItem {\n            text: modelData.menuLabel\n'
                                            '        }\n    }\n'), 'MenuItem draws text: modelData.menuLabel'),
    ('a menu titled with data', item('    Menu { title: root.folder }\n'), 'Menu draws title: root.folder'),
    ('the attached tool tip over data', item('    Item {\n        ToolTip.visible: true\n'
                                             '        ToolTip.text: root.fullPath\n    }\n'),
        'ToolTip.text: root.fullPath is drawn by a label'),
    ('a combo box over a model', item('    ComboBox { model: root.projects }\n'), 'ComboBox lists its model'),
]


def check(files):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            (pathlib.Path(folder) / name).write_text(text)
        return subprocess.run([sys.executable, str(checker), folder], capture_output=True, text=True)


failures = []
clean = check({name.replace(' ', '_') + '.qml': text for name, text in CLEAN.items()})
if clean.returncode != 0:
    failures.append(f'the clean files fail: {clean.stderr.strip()}')
for name, text, fault in CASES:
    result = check({'View.qml': text})
    if result.returncode != 1 or fault not in result.stderr:
        failures.append(f'{name}: exit {result.returncode}, expected "{fault}" in: {result.stderr.strip()}')
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
