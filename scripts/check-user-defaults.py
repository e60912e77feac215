#!/usr/bin/env python3
"""Checks that every user-defaults key has one owner. The window's preferences are declared and
written only in src/platform/preferences.{h,cpp} (`Preferences`): under src/ui,
src/viewmodel and src/app no other file calls UserDefaults or listens to UserDefaultsNotifier, or
spells a dotted key ("tarnwick...."). Below the view model, only the stores named in STORES below
write a key of their own (each the one writer of its keys). A write is a call of
UserDefaults::setValue, remove, setTextMap, setTextList or keepAside; a read any other call but
makePrivate (the file's rights at start-up). Comments are not read.
Takes the repository's root as an optional argument. Exit status 1 lists each fault found."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)

OWNER = {'src/platform/preferences.h', 'src/platform/preferences.cpp'}
PLATFORM = {'src/platform/user_defaults.h', 'src/platform/user_defaults.cpp'}
# Below the view model, the one writer of each of its keys; the list can only shrink.
STORES = {
    'src/accounts/provider_account_store.cpp',  # the accounts and the automatic switch
    'src/accounts/tools/cli_tool_update_service.cpp',  # the dismissed CLI updates
    'src/agents/computeruse/computer_use_bridge.cpp',  # the consent to the accessibility bus
    'src/storage/thread_model_settings.cpp',  # the model and effort of each thread
    'src/app/startup_migrations.cpp',  # the older domain's keys, moved once before anything reads
}
WINDOW = ('src/ui/', 'src/viewmodel/', 'src/app/')

write = re.compile(r'\bUserDefaults::(setValue|remove|setTextMap|setTextList|keepAside)\s*\(')
# The settings file's rights and its names are no reads of a key.
access = re.compile(r'\bUserDefaults(?:Notifier)?::(?!makePrivate\b|organization\b|application\b)\w+')
key = re.compile(r'"tarnwick\.[A-Za-z0-9_.]*"')


def code(text):
    """The text without // and /* */ comments (string literals kept)."""
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return '\n'.join(re.sub(r'^((?:[^"/]|"(?:\\.|[^"\\])*"|/(?!/))*)//.*$', r'\1', line)
                     for line in text.splitlines())


faults = []
for path in sorted((root / 'src').rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    name = path.relative_to(root).as_posix()
    if name in OWNER or name in PLATFORM:
        continue
    in_window = name.startswith(WINDOW) and name not in STORES
    for number, line in enumerate(code(path.read_text(errors='replace')).splitlines(), 1):
        where = f'{name}:{number}'
        if write.search(line) and name not in STORES:
            faults.append(f'{where}: writes a user-defaults key outside Preferences; declare it in '
                          f'src/platform/preferences.h and set it there')
        elif in_window and access.search(line):
            faults.append(f'{where}: reads the user defaults beside Preferences; read the declared preference')
        if in_window and key.search(line):
            faults.append(f'{where}: spells the user-defaults key {key.search(line).group(0)}; '
                          f'declare it once in Preferences')
for store in sorted(STORES):
    if not (root / store).exists():
        faults.append(f'{store}: listed as a store in scripts/check-user-defaults.py, but it does not exist')

for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    sys.exit(1)
print(f'user defaults: written only by Preferences and {len(STORES)} stores below the view model')
