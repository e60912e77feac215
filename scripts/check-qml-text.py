#!/usr/bin/env python3
"""Checks that QML shows text from outside as plain text. Qt guesses rich text from the content of a
`Text` or `Label` (and of the label inside a button, menu item or tool tip) unless it is told
otherwise, so a folder named `<img src=...>` would be drawn as an image, fetched from wherever it
points. Over every .qml file under the given folders (src/ of the repository by default) this fails on:

- a `Text`, `Label`, `TextEdit` or `TextArea` whose text is anything but a literal (a string, a
  qsTr() of strings, a choice between those) or is set from elsewhere, unless it sets
  `textFormat: Text.PlainText` (the plain component, `PlainText`, does);
- a `textFormat` other than plain without a comment (on its line or the lines just above) saying
  where the text was escaped;
- a control that draws its `text` or `title` through the style's own label (buttons, menu items,
  switches, delegates, tool tips, dialogs; also the attached `ToolTip.text`) bound to anything but
  a literal, unless the control brings its own `contentItem` (which this check reads as any other;
  `PlainControlLabel` is one); `PlainToolTip` is the tool tip for text from outside; a `ComboBox`
  over a model without a delegate of its own.

Exit status 1 lists each fault as file:line: what is wrong."""
import pathlib
import re
import sys

TEXT_TYPES = {'Text', 'Label', 'TextEdit', 'TextArea'}
PLAIN_TYPES = {'PlainText'}
# Controls whose style draws `text` (or `title`) with a label that guesses rich text.
LABELLED_CONTROLS = {
    'Button', 'ToolButton', 'RoundButton', 'DelayButton', 'CheckBox', 'RadioButton', 'Switch',
    'ItemDelegate', 'CheckDelegate', 'RadioDelegate', 'SwitchDelegate', 'SwipeDelegate', 'MenuItem',
    'MenuBarItem', 'TabButton', 'ToolTip', 'Action', 'Menu', 'Dialog', 'Page', 'GroupBox'
}
PLAIN_FORMATS = {'Text.PlainText', 'TextEdit.PlainText'}


def tokens(source):
    """(kind, value, line, offset) for each token: 'name', 'string', 'number', 'regex', 'newline',
    'comment' or the punctuation itself."""
    i, line, n = 0, 1, len(source)
    previous = None
    while i < n:
        c = source[i]
        if c == '\n':
            yield ('newline', '\n', line, i)
            line += 1
            i += 1
        elif c in ' \t\r':
            i += 1
        elif source.startswith('//', i):
            end = source.find('\n', i)
            end = n if end < 0 else end
            yield ('comment', source[i:end], line, i)
            i = end
        elif source.startswith('/*', i):
            end = source.find('*/', i + 2)
            end = n if end < 0 else end + 2
            yield ('comment', source[i:end], line, i)
            line += source.count('\n', i, end)
            i = end
        elif c in '"\'`':
            j = i + 1
            while j < n and source[j] != c:
                j += 2 if source[j] == '\\' else 1
            yield ('string', source[i:j + 1], line, i)
            line += source.count('\n', i, j)
            i = j + 1
            previous = 'string'
        elif c == '/' and previous not in ('name', 'number', 'string', ')', ']'):
            j = i + 1
            while j < n and source[j] not in '/\n':
                j += 2 if source[j] == '\\' else 1
            j += 1
            while j < n and source[j].isalpha():
                j += 1
            yield ('regex', source[i:j], line, i)
            i = j
            previous = 'regex'
        elif c.isalpha() or c in '_$':
            j = i
            while j < n and (source[j].isalnum() or source[j] in '_$'):
                j += 1
            yield ('name', source[i:j], line, i)
            i = j
            previous = 'name'
        elif c.isdigit():
            j = i
            while j < n and (source[j].isalnum() or source[j] == '.'):
                j += 1
            yield ('number', source[i:j], line, i)
            i = j
            previous = 'number'
        else:
            yield (c, c, line, i)
            i += 1
            previous = c


OPEN, CLOSE = '([{', ')]}'
CONTINUING = set('+-*/%?:.,&|=<>!~^([{')


class Element:
    def __init__(self, type_name, line):
        self.type = type_name
        self.line = line
        self.bindings = {}  # name -> (value text, line, comments just above)


def literal(value):
    """Whether an expression's text can only be literal text: a string, a qsTr() family call of
    strings, or a choice (`a ? b : c`) whose results are such."""
    text = re.sub(r'"(?:[^"\\]|\\.)*"|\'(?:[^\'\\]|\\.)*\'', 'S', value.strip())
    text = re.sub(r'\bqsTr(?:anslate|Id)?\s*\(\s*S(?:\s*,\s*S)*\s*\)', 'S', text)
    while True:
        stripped = re.sub(r'^\((.*)\)$', r'\1', text.strip())
        if stripped == text.strip():
            break
        text = stripped
    if text == 'S':
        return True
    # Split at the top level's `?` and its `:`.
    depth, question = 0, -1
    for index, char in enumerate(text):
        if char in OPEN:
            depth += 1
        elif char in CLOSE:
            depth -= 1
        elif char == '?' and depth == 0 and question < 0:
            question = index
        elif char == ':' and depth == 0 and question >= 0:
            return literal_choice(text[question + 1:index]) and literal_choice(text[index + 1:])
    return False


def literal_choice(text):
    return literal(text.replace('S', '""'))


def parse(source):
    """The object declarations of a QML file, each with its own bindings."""
    toks = [t for t in tokens(source)]
    elements = []
    stack = []  # Element for an object's braces, None for any other brace
    comments = []  # comment texts since the last statement
    i = 0

    def skip_newlines(k):
        while k < len(toks) and toks[k][0] in ('newline', 'comment'):
            k += 1
        return k

    def dotted(k):
        """The dotted name starting at k and the index after it."""
        if k >= len(toks) or toks[k][0] != 'name':
            return None, k
        parts = [toks[k][1]]
        k += 1
        while k + 1 < len(toks) and toks[k][0] == '.' and toks[k + 1][0] == 'name':
            parts.append(toks[k + 1][1])
            k += 2
        return '.'.join(parts), k

    def expression_end(k):
        """The index after an expression that starts at k: its statement ends at a newline or `;`
        outside brackets, unless the line ends on an operator or the next one starts with one."""
        depth = 0
        last = None
        while k < len(toks):
            kind = toks[k][0]
            if kind in OPEN:
                depth += 1
            elif kind in CLOSE:
                if depth == 0:
                    return k
                depth -= 1
            elif depth == 0 and kind == ';':
                return k
            elif depth == 0 and kind == 'newline':
                following = skip_newlines(k)
                if last not in CONTINUING and (following >= len(toks) or toks[following][0] not in CONTINUING
                                               or toks[following][0] in OPEN):
                    return k
            if kind not in ('newline', 'comment'):
                last = kind
            k += 1
        return k

    def object_start(k):
        """If an object declaration (`Type {`, `Type on prop {`) starts at k: its type and the index of
        its brace."""
        name, after = dotted(k)
        if not name or not name.split('.')[-1][:1].isupper():
            return None, k
        if after < len(toks) and toks[after][0] == 'name' and toks[after][1] == 'on':
            _, after = dotted(after + 1)
        after = skip_newlines(after)
        if after < len(toks) and toks[after][0] == '{':
            return name, after
        return None, k

    while i < len(toks):
        kind, value, line, _ = toks[i]
        if kind == 'comment':
            comments.append(value)
            i += 1
            continue
        if kind == 'newline':
            i += 1
            continue
        current = stack[-1] if stack else None
        at_object_level = not stack or current is not None
        if at_object_level:
            type_name, brace = object_start(i)
            if type_name:
                element = Element(type_name.split('.')[-1], line)
                elements.append(element)
                stack.append(element)
                comments = []
                i = brace + 1
                continue
        if current is not None:
            # A member of an object: a declaration, a binding or a nested object.
            start = i
            if kind == 'name' and value in ('import', 'pragma', 'signal', 'enum'):
                i = expression_end(i + 1) if value != 'enum' else i + 1
                comments = []
                continue
            if kind == 'name' and value == 'function':
                while i < len(toks) and toks[i][0] != '{':
                    i += 1
                stack.append(None)
                i += 1
                comments = []
                continue
            if kind == 'name' and value == 'component':
                i += 3  # component Name : Type {
                continue
            k = i
            while k < len(toks) and toks[k][0] == 'name' and toks[k][1] in ('required', 'readonly', 'default', 'property'):
                is_property = toks[k][1] == 'property'
                k += 1
                if is_property:
                    k += 1  # the type
                    if k < len(toks) and toks[k][0] == '<':  # list<Type>
                        while k < len(toks) and toks[k][0] != '>':
                            k += 1
                        k += 1
            name, after = dotted(k)
            if name and after < len(toks) and toks[after][0] == ':':
                value_start = skip_newlines(after + 1)
                type_name, brace = object_start(value_start)
                if type_name:
                    current.bindings[name] = ('<object>', line, comments)
                    i = value_start
                    comments = []
                    continue
                if value_start < len(toks) and toks[value_start][0] in ('{', '['):
                    # A script block or a list: its braces are counted below; a list holds objects.
                    current.bindings[name] = ('<block>', line, comments)
                    stack.append(None if toks[value_start][0] == '{' else current)
                    i = value_start + 1
                    comments = []
                    continue
                end = expression_end(value_start)
                last = end - 1
                while last > value_start and toks[last][0] in ('newline', 'comment'):
                    last -= 1
                text = source[toks[value_start][3]:toks[last][3] + len(toks[last][1])] if end > value_start else ''
                current.bindings[name] = (text, line, comments)
                i = end
                comments = []
                continue
            if name and after < len(toks) and toks[after][0] != ':':
                # A property declared without a value, or something this check need not read.
                i = max(after, start + 1)
                comments = []
                continue
        if kind in OPEN:
            stack.append(None if kind == '{' else (current if current is not None else None))
        elif kind in CLOSE:
            if stack:
                stack.pop()
        i += 1
    return elements


def faults(path, source):
    found = []
    for element in parse(source):
        bindings = element.bindings
        text = bindings.get('text')
        text_format = bindings.get('textFormat')
        if text_format and text_format[0] not in PLAIN_FORMATS:
            said = ' '.join(text_format[2]) + ' ' + source.splitlines()[text_format[1] - 1]
            if not re.search(r'escap', said, re.IGNORECASE):
                found.append((text_format[1], f'{element.type} shows {text_format[0]} without a comment '
                              'saying where its text was escaped'))
        if element.type in TEXT_TYPES or element.type in PLAIN_TYPES:
            if element.type in PLAIN_TYPES or text_format:
                continue
            if text and literal(text[0]):
                continue
            where = text[1] if text else element.line
            shown = f'text: {text[0]}' if text else 'text set from elsewhere'
            found.append((where, f'{element.type} with {shown} guesses rich text: '
                          'use PlainText or set textFormat: Text.PlainText'))
        elif element.type in LABELLED_CONTROLS and 'contentItem' not in bindings:
            for name in ('text', 'title'):
                bound = bindings.get(name)
                if bound and bound[0] not in ('<object>', '<block>') and not literal(bound[0]):
                    found.append((bound[1], f'{element.type} draws {name}: {bound[0]} through a label that '
                                  'guesses rich text: give it a plain contentItem'))
        elif element.type == 'ComboBox' and 'delegate' not in bindings:
            model = bindings.get('model')
            if model:
                found.append((model[1], 'ComboBox lists its model through menu items that guess rich text: '
                              'give it a delegate with a plain contentItem'))
        tip = bindings.get('ToolTip.text')
        if tip and not literal(tip[0]):
            found.append((tip[1], f'ToolTip.text: {tip[0]} is drawn by a label that guesses rich text: '
                          'use PlainToolTip'))
    return [f'{path}:{line}: {message}' for line, message in sorted(found)]


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    folders = [pathlib.Path(arg) for arg in sys.argv[1:]] or [root / 'src']
    files = sorted(path for folder in folders for path in folder.rglob('*.qml'))
    reports = []
    for path in files:
        reports += faults(path, path.read_text(errors='replace'))
    for report in reports:
        print(report, file=sys.stderr)
    if reports:
        print(f'qml text: {len(reports)} faults in {len(files)} files', file=sys.stderr)
        return 1
    print(f'qml text: {len(files)} files show outside text as plain text')
    return 0


if __name__ == '__main__':
    sys.exit(main())
