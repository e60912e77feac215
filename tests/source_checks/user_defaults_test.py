#!/usr/bin/env python3
"""The user-defaults owner check (scripts/check-user-defaults.py) over small trees made here: a tree
whose keys are all written through Preferences passes, and each way of going around it is named."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-user-defaults.py'

STORES = ['src/accounts/provider_account_store.cpp', 'src/accounts/tools/cli_tool_update_service.cpp',
          'src/agents/computeruse/computer_use_bridge.cpp', 'src/storage/thread_model_settings.cpp',
          'src/app/startup_migrations.cpp']
TREE = {
    'src/platform/preferences.h': 'static constexpr BoolPreference docked{ "tarnwick.docked"_L1, false };\n',
    'src/platform/preferences.cpp': 'void set() { UserDefaults::setValue(key, true); }\n',
    'src/ui/view.cpp': '// "tarnwick.docked" is Preferences::docked; UserDefaults::setValue is not called here\n'
    'bool docked() { return Preferences::instance().value(Preferences::docked); }\n',
    'src/app/main.cpp': 'int main() { UserDefaults::makePrivate(); }\n',
    'src/platform/other.cpp': 'bool on() { return UserDefaults::boolValue(u"tarnwick.platform"_s, true); }\n',
    **{store: 'void save() { UserDefaults::setValue(ownKey, 1); }\n' for store in STORES},
}

# Each case adds one file (or replaces one) and names the fault the check must report.
CASES = [
    ('a write in a view', 'src/ui/writer.cpp', 'void f() { UserDefaults::setValue(key, 1); }\n',
        'src/ui/writer.cpp:1: writes a user-defaults key outside Preferences'),
    ('a list written in the view model', 'src/viewmodel/threads/sidebar.cpp',
        'void f() { UserDefaults::setTextList(key, {}); }\n', 'src/viewmodel/threads/sidebar.cpp:1: writes'),
    ('a write below the view model outside the stores', 'src/storage/other_store.cpp',
        'void f() { UserDefaults::remove(key); }\n', 'src/storage/other_store.cpp:1: writes'),
    ('a read in a view', 'src/ui/reader.cpp', 'bool f() { return UserDefaults::boolValue(key, true); }\n',
        'src/ui/reader.cpp:1: reads the user defaults beside Preferences'),
    ('the notifier heard in the app', 'src/app/sound.cpp',
        'void f() { connect(&UserDefaultsNotifier::instance(), &UserDefaultsNotifier::changed, g); }\n',
        'src/app/sound.cpp:1: reads the user defaults beside Preferences'),
    ('a key spelled in a view', 'src/ui/keyed.h', 'inline constexpr QLatin1StringView k{ "tarnwick.sidebar.x" };\n',
        'src/ui/keyed.h:1: spells the user-defaults key "tarnwick.sidebar.x"'),
    ('a store that is gone', 'src/storage/thread_model_settings.cpp', None,
        'src/storage/thread_model_settings.cpp: listed as a store'),
]


tree_check.run(checker, TREE, CASES)
