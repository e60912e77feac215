#!/usr/bin/env python3
"""Checks that every user-defaults key is declared once and has one owner, over the whole of src/.
`Preferences` (src/platform/preferences.{h,cpp}) declares every key the process stores, once, and
reads and writes them over `UserDefaults` (src/platform/user_defaults.{h,cpp}), the one user of the
settings file. So:
- QSettings is used only in src/platform;
- no file but those two calls UserDefaults or listens to UserDefaultsNotifier (the settings file's
  rights and the merge of the earlier name's settings at start-up, which name no key, aside);
- no file but preferences.h spells a key: a string literal that is a declared key or a declared
  family's prefix, or a dotted key ("tarnwick....");
- preferences.h declares each key once and includes no header of the project (a view that reads a
  preference includes nothing more);
- a store's key is written (Preferences::set, keepAside) only by its store, named in STORES below,
  and below the view model (outside src/ui, src/viewmodel and src/app) nothing writes any other key:
  the window's preferences are the window's.
Comments are not read. Takes the repository's root as an optional argument. Exit status 1 lists
each fault found."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)

DECLARATION = 'src/platform/preferences.h'
OWNER = {DECLARATION, 'src/platform/preferences.cpp', 'src/platform/user_defaults.h', 'src/platform/user_defaults.cpp'}
# The one writer of each store's keys (Preferences' names for them).
STORES = {
    'src/accounts/provider_account_store.cpp': {'extraAccounts', 'activeAccounts', 'accountAutoSwitch'},
    'src/accounts/tools/cli_tool_update_service.cpp': {'dismissedCLIToolUpdates'},
    'src/agents/computeruse/computer_use_bridge.cpp': {'computerUseAccessConsent'},
    'src/storage/thread_model_settings.cpp': {'threadModelSettings'},
    'src/app/startup_migrations.cpp': {'legacyDefaultsMerged'},
}
WINDOW = ('src/ui/', 'src/viewmodel/', 'src/app/')

settings = re.compile(r'\bQSettings\b')
# The settings file's rights, the merge of the earlier name's settings and the file's names are no
# access to a key.
access = re.compile(r'\bUserDefaults(?:Notifier)?::(?!makePrivate\b|copyMissingFrom\b|organization\b|application\b)\w+')
literal = re.compile(r'"((?:\\.|[^"\\])*)"')
dotted = re.compile(r'tarnwick\.[A-Za-z0-9_][A-Za-z0-9_.]*')
declaration = re.compile(r'\b(\w+Preference(?:Family)?)\s+(\w+)\s*\{\s*QLatin1StringView\(\s*"([^"]*)"', re.S)
write = re.compile(r'\b(?:set|keepAside)\s*\(\s*Preferences::(\w+)\b')
project_include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def code(text):
    """The text without // and /* */ comments (string literals kept)."""
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return '\n'.join(re.sub(r'^((?:[^"/]|"(?:\\.|[^"\\])*"|/(?!/))*)//.*$', r'\1', line)
                     for line in text.splitlines())


faults = []
keys = {}  # key -> name
prefixes = {}  # family prefix -> name
declared_path = root / DECLARATION
if not declared_path.exists():
    faults.append(f'{DECLARATION}: missing; every user-defaults key is declared there')
    declared = ''
else:
    declared = code(declared_path.read_text(errors='replace'))
for match in declaration.finditer(declared):
    kind, name, key = match.groups()
    table = prefixes if kind.endswith('Family') else keys
    if key in keys or key in prefixes:
        faults.append(f'{DECLARATION}: declares the key "{key}" twice ({name})')
    table[key] = name
for match in project_include.finditer(declared):
    faults.append(f'{DECLARATION}: includes "{match.group(1)}"; the declaration spells its keys itself')
names = set(keys.values()) | set(prefixes.values())


def spelled_key(text):
    """The key a literal spells, or None."""
    if text in keys or text in prefixes or dotted.fullmatch(text):
        return text
    return None


for path in sorted((root / 'src').rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    name = path.relative_to(root).as_posix()
    text = code(path.read_text(errors='replace'))
    lines = text.splitlines()
    for number, line in enumerate(lines, 1):
        where = f'{name}:{number}'
        if settings.search(line) and not name.startswith('src/platform/'):
            faults.append(f'{where}: uses QSettings outside src/platform; read and write the key through Preferences')
        if access.search(line) and name not in OWNER:
            faults.append(f'{where}: reads or writes the user defaults beside Preferences; declare the key in '
                          f'{DECLARATION} and go through it')
        if name != DECLARATION:
            for found in literal.finditer(line):
                if key := spelled_key(found.group(1)):
                    faults.append(f'{where}: spells the user-defaults key "{key}"; use its declaration in '
                                  f'{DECLARATION}')
    if name in OWNER:
        continue
    owned = STORES.get(name, set())
    for found in write.finditer(text):
        preference = found.group(1)
        where = f'{name}:{text.count(chr(10), 0, found.start()) + 1}'
        owner = next((store for store, own in STORES.items() if preference in own), None)
        if owner and preference not in owned:
            faults.append(f'{where}: writes Preferences::{preference}, which only {owner} writes')
        elif not owner and not name.startswith(WINDOW):
            faults.append(f'{where}: writes Preferences::{preference} below the view model; only the window writes '
                          f'its preferences')
for store, own in sorted(STORES.items()):
    if not (root / store).exists():
        faults.append(f'{store}: listed as a store in scripts/check-user-defaults.py, but it does not exist')
    for preference in sorted(own - names):
        faults.append(f'{store}: listed as the writer of Preferences::{preference}, which {DECLARATION} does not '
                      f'declare')

for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    sys.exit(1)
print(f'user defaults: {len(keys)} keys and {len(prefixes)} families declared once in Preferences, '
      f'{len(STORES)} stores writing their own')
