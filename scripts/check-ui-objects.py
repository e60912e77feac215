#!/usr/bin/env python3
"""Checks what the QObjects of src/ui may be. Every class under src/ui that derives from QObject is an
item (a QQuickItem, whatever it derives from on the way), a list model (a QAbstractItemModel), a Qt
extension point (an image provider or response, a URL scheme handler, a text object drawn inside a
text layout), or a pure view helper named in scripts/ui-view-helpers.txt or
scripts/qml-view-helpers.txt, each with its reason after a `#`: it holds only what one view shows
(hover, geometry, an animation, a text layout) and keeps no state of the window. A named helper
calls no feature: it holds no pointer or reference to a class of the view model's features and derives
from none, includes none of their headers (a header under src/viewmodel that declares only values is
fine), and
neither starts a process nor writes to the disk (the rules of scripts/check-ui-holdings.py) in its
header and source. A feature is told by its shape, not its name: every class under src/viewmodel,
outside base/, that is not a value, where a value is no QObject, has no virtual function, and holds
only values, by value or through a const reference or pointer (so a controller that writes a state
through a reference, or a bundle of references to features, is a feature). The plain QObjects that do not keep to this yet are listed in
scripts/ui-object-exceptions.txt, one `file: Class` a line; the check fails on a plain QObject that is
neither a clean helper nor listed, on a listed one that is gone or no longer a plain QObject (so the
list can only shrink), and on a named helper that is no plain QObject of src/ui. Comments do not
count. Takes the repository's root as an optional argument. Exit status 1 lists each fault found."""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import cpp_classes  # noqa: E402
import shrinking_list  # noqa: E402
import view_holdings  # noqa: E402

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
helper_files = [root / 'scripts' / 'ui-view-helpers.txt', root / 'scripts' / 'qml-view-helpers.txt']
exceptions_file = root / 'scripts' / 'ui-object-exceptions.txt'

KINDS = [
    ('an item', {'QQuickItem'}),
    ('a list model', {'QAbstractItemModel'}),
    ('a Qt extension point', {'QQmlImageProviderBase', 'QQuickImageResponse', 'QWebEngineUrlSchemeHandler',
                              'QTextObjectInterface', 'QQmlEngineExtensionPlugin'}),
]
# Preferences (src/platform), the process's one owner of the user's preferences, is what views read
# them from (the settings screen edits it): a helper may read it, and fails when it writes one.
preference_write = re.compile(r'Preferences::instance\(\)\s*\.\s*set\s*\(|\.\s*set\s*\(\s*Preferences::')
include = re.compile(r'^\s*#\s*include\s+"(viewmodel/[^"]+)"', re.M)


def source_files(folder, suffixes):
    return [path for path in sorted(folder.rglob('*')) if path.suffix in suffixes]


# Every class of src/ with its bases; the features are the view model's QObjects and interfaces.
bases = dict(cpp_classes.QT_BASES)
features = {}  # class -> header
ui_classes = []  # (file, class)
texts = {}
for path in source_files(root / 'src', ('.h', '.cpp')):
    name = path.relative_to(root).as_posix()
    if path.suffix == '.cpp' and not name.startswith('src/ui/'):
        continue
    texts[name] = cpp_classes.uncommented(path.read_text(errors='replace'))
    for found_class in cpp_classes.classes(texts[name]):
        bases.setdefault(found_class.name, found_class.bases)
        if name.startswith('src/ui/'):
            ui_classes.append((name, found_class))
# A data member held by reference or pointer: its type's name and whether it is const.
held_member = re.compile(r'^[ \t]*(?:mutable\s+)?(const\s+)?(?:\w+::)*(\w+)(?:<[^;()]*>)?\s*(const\s*)?[&*]\s*'
                         r'(?:const\s+)?\w+\s*(?:=[^;]*|\{[^;]*\})?;', re.M)
# A data member held by value (or in a smart pointer or a list): the class names it mentions.
value_member = re.compile(r'^[ \t]*(?:mutable\s+)?(?:const\s+)?([\w:]+(?:<[^;()]*>)?)\s+\w+\s*(?:=[^;]*|\{[^;]*\})?;',
                          re.M)


def top_level(body):
    """A class body without the bodies of its functions and nested classes."""
    kept, depth = [], 0
    for char in body:
        if char == '{':
            depth += 1
        if depth == 0:
            kept.append(char)
        if char == '}':
            depth -= 1
    return ''.join(kept)


# Every class of src/ by name, and whether it is a value: no QObject, no virtual function, and every
# member either a value or a const view of one. A class that holds anything writable by reference or
# pointer, or a QObject or an interface in any form, is a feature: a controller, a port, a face.
all_classes = {}
for name, text in texts.items():
    for found_class in cpp_classes.classes(text):
        all_classes.setdefault(found_class.name, found_class)


def is_value(class_name, seen=()):
    if cpp_classes.reaches(bases, class_name, {'QObject'}):
        return False
    found_class = all_classes.get(class_name)
    if found_class is None or class_name in seen:
        return True
    if re.search(r'\bvirtual\b', found_class.body) or any(not is_value(base, (*seen, class_name))
                                                           for base in found_class.bases):
        return False
    members = top_level(found_class.body)
    for match in held_member.finditer(members):
        if not (match.group(1) or match.group(3)) or not is_value(match.group(2), (*seen, class_name)):
            return False
    for match in value_member.finditer(members):
        if any(not is_value(word, (*seen, class_name)) for word in re.findall(r'\w+', match.group(1))
               if word in all_classes and word != class_name):
            return False
    return True


for name, text in texts.items():
    if name.startswith('src/viewmodel/') and not name.startswith('src/viewmodel/base/') and name.endswith('.h'):
        for found_class in cpp_classes.classes(text):
            if not is_value(found_class.name):
                features[found_class.name] = name[len('src/'):]
feature_headers = set(features.values())
feature_use = re.compile(r'(?:\b(' + '|'.join(sorted(features)) + r')\b\s*(?:const\s*)?[*&]|<\s*(?:const\s+)?('
                         + '|'.join(sorted(features)) + r')\s*>)') if features else None


def kind(class_name):
    for what, targets in KINDS:
        if cpp_classes.reaches(bases, class_name, targets):
            return what
    return None


def companions(name):
    """The class's own files: its file and the header or source of the same stem."""
    stem = name.rsplit('.', 1)[0]
    return [file for file in (stem + '.h', stem + '.cpp') if file in texts]


def own_bodies(found_class, by_name):
    """The class's body and those of the classes of src/ui it derives from."""
    bodies = [found_class.body]
    for base in found_class.bases:
        if base in by_name and base != found_class.name:
            bodies += own_bodies(by_name[base], {k: v for k, v in by_name.items() if k != base})
    return bodies


def impurities(name, found_class, by_name):
    """What makes a plain QObject more than a view helper, each as a fault's words."""
    said = []
    for base in found_class.bases:
        if cpp_classes.reaches(bases, base, set(features)):
            said.append(f'derives from {base}, a class of the view model\'s features')
    if feature_use:
        held = sorted({match.group(1) or match.group(2) for body in own_bodies(found_class, by_name)
                       for match in feature_use.finditer(body)})
        said += [f'holds {held_class} (viewmodel/{features[held_class].split("/", 1)[1]})' for held_class in held]
    for file in companions(name):
        for header in include.findall(texts[file]):
            if header in feature_headers:
                said.append(f'includes "{header}", a feature\'s header')
        if preference_write.search(texts[file]):
            said.append(f'writes a preference (Preferences::set, {file})')
        for _, what, does in view_holdings.found(texts[file].splitlines()):
            said.append(f'{does} ({what}, {file})')
    return list(dict.fromkeys(said))


faults = []
helpers = {}  # class -> where it is named
for helper_file in helper_files:
    if not helper_file.exists():
        continue
    list_name = helper_file.relative_to(root).as_posix()
    for number, line in enumerate(helper_file.read_text().splitlines(), 1):
        entry, hash_sign, reason = (part.strip() for part in line.partition('#'))
        if not entry:
            continue
        helpers[entry] = f'{list_name}:{number}'
        if list_name.endswith('ui-view-helpers.txt') and not reason:
            faults.append(f'{list_name}:{number}: {entry} has no reason; say after a `#` what it holds for its view')

by_name = {found_class.name: found_class for _, found_class in ui_classes}
plain = {(name, found_class.name): found_class for name, found_class in ui_classes
         if cpp_classes.reaches(bases, found_class.name, {'QObject'}) and kind(found_class.name) is None}

listed = shrinking_list.read(exceptions_file)
found = set()
for (name, class_name), found_class in sorted(plain.items()):
    said = impurities(name, found_class, by_name)
    where = f'{name}:{found_class.line}: {class_name}'
    if (name, class_name) in listed:
        found.add((name, class_name))
        if class_name in helpers:
            faults.append(f'{where} is both a named view helper ({helpers[class_name]}) and a listed exception; '
                          'remove one line')
    elif class_name in helpers:
        faults += [f'{where}, a named view helper ({helpers[class_name]}), {words}; a view helper calls no feature '
                   'and touches nothing outside its view' for words in said]
    else:
        faults.append(f'{where} is a plain QObject that is neither an item, a list model, a Qt extension point nor '
                      f'a named view helper{" (it " + "; ".join(said) + ")" if said else ""}; the state it keeps '
                      'belongs to the view model, or name it in scripts/ui-view-helpers.txt with its reason')
for class_name, where in sorted(helpers.items()):
    if not any(plain_name == class_name for _, plain_name in plain) and where.startswith('scripts/ui-view-helpers.txt'):
        faults.append(f'{where}: {class_name} is no plain QObject of src/ui; remove the line')
faults += shrinking_list.gone(listed, found, 'scripts/ui-object-exceptions.txt', 'is no longer a plain QObject there')
named = sum(1 for entry in plain if entry[1] in helpers and entry not in listed)
qobjects = [found_class.name for _, found_class in ui_classes
            if cpp_classes.reaches(bases, found_class.name, {'QObject'})]
counts = ', '.join(f'{sum(1 for class_name in qobjects if kind(class_name) == what)} {what.split(" ", 1)[1]}s'
                   for what, _ in KINDS)
shrinking_list.finish(faults, f'ui objects: {len(qobjects)} QObjects in src/ui ({counts}), {len(plain)} plain: '
                              f'{named} named view helpers, {len(found)} listed exceptions')
