#!/usr/bin/env python3
"""The user-defaults check (scripts/check-user-defaults.py) over small trees made here: a tree whose
keys are all declared in Preferences and read and written through it passes, and each way of going
around it is named."""
import pathlib

import tree_check

checker = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'check-user-defaults.py'

DECLARATION = ('#pragma once\n\n#include <QObject>\n\nclass Preferences : public QObject\n{\npublic:\n'
               '    static constexpr BoolPreference docked{ QLatin1StringView("tarnwick.docked"), false };\n'
               '    static constexpr TextPreference lastActiveProjectPath{ QLatin1StringView("lastActiveProjectPath") };\n'
               '    static constexpr TextPreference kimiBaseHost{ QLatin1StringView(\n        "tarnwick.kimiBaseHost") };\n'
               '    static constexpr DataPreference extraAccounts{ QLatin1StringView("tarnwick.accounts.extra") };\n'
               '    static constexpr BoolPreference accountAutoSwitch{ QLatin1StringView("tarnwick.accounts.autoSwitch"),'
               ' true };\n'
               '    static constexpr DataPreference activeAccounts{ QLatin1StringView("tarnwick.accounts.active") };\n'
               '    static constexpr TextPreferenceFamily dismissedCLIToolUpdates{ QLatin1StringView('
               '"CLIToolUpdate.dismissedVersion.") };\n'
               '    static constexpr BoolPreference computerUseAccessConsent{ QLatin1StringView('
               '"tarnwick.computerUse.accessConsent"), false };\n'
               '    static constexpr DataPreference threadModelSettings{ QLatin1StringView('
               '"tarnwick.threadModelSettings") };\n'
               '    static constexpr BoolPreference legacyDefaultsMerged{ QLatin1StringView('
               '"corvane.migrations.legacyDefaultsMerged"), false };\n};\n')
TREE = {
    'src/platform/preferences.h': DECLARATION,
    'src/platform/preferences.cpp': 'void Preferences::set(const BoolPreference &p, bool v) '
    '{ UserDefaults::setValue(p.key, v); }\n',
    'src/platform/user_defaults.cpp': 'void setValue() { QSettings settings(organization, application); }\n',
    'src/platform/notifications.cpp': 'QString id() { return u"tarnwick."_s + thread; }\n'
    'QSettings *unused = nullptr;\n',
    'src/ui/view.cpp': '// "tarnwick.docked" is Preferences::docked; UserDefaults::setValue is not called here\n'
    'bool docked() { return Preferences::instance().value(Preferences::docked); }\n',
    'src/viewmodel/threads/projects.cpp': 'void remember(const QString &path)\n{\n'
    '    Preferences::instance().set(Preferences::lastActiveProjectPath, path);\n}\n',
    'src/app/main.cpp': 'int main() { UserDefaults::makePrivate(); }\n',
    'src/app/startup_migrations.cpp': 'void merge()\n{\n    UserDefaults::copyMissingFrom(legacyApplication);\n'
    '    preferences.set(Preferences::legacyDefaultsMerged, true);\n}\n',
    'src/runs/hosted_route.cpp': 'QString host() { return Preferences::instance().value(Preferences::kimiBaseHost); }\n',
    'src/accounts/provider_account_store.cpp': 'void save()\n{\n'
    '    Preferences::instance().set(\n        Preferences::extraAccounts, data);\n'
    '    Preferences::instance().keepAside(Preferences::activeAccounts);\n'
    '    Preferences::instance().set(Preferences::accountAutoSwitch, true);\n}\n',
    'src/accounts/tools/cli_tool_update_service.cpp':
    'void dismiss() { Preferences::instance().set(Preferences::dismissedCLIToolUpdates, name, version); }\n',
    'src/agents/computeruse/computer_use_bridge.cpp':
    'void consent() { Preferences::instance().set(Preferences::computerUseAccessConsent, true); }\n',
    'src/computeruse/helper/commands.cpp':
    'bool consentGiven() { return Preferences::instance().value(Preferences::computerUseAccessConsent); }\n',
    'src/storage/thread_model_settings.cpp':
    'void store() { Preferences::instance().set(Preferences::threadModelSettings, data); }\n',
}

# Each case adds one file (or replaces one) and names the fault the check must report.
CASES = [
    ('the settings written in the view model', 'src/viewmodel/threads/projects.cpp',
        'void remember(const QString &path) { QSettings().setValue("lastActiveProjectPath", path); }\n',
        'src/viewmodel/threads/projects.cpp:1: uses QSettings outside src/platform'),
    ('a declared key spelled in the view model', 'src/viewmodel/threads/projects.cpp',
        'void remember(const QString &path) { QSettings().setValue("lastActiveProjectPath", path); }\n',
        'src/viewmodel/threads/projects.cpp:1: spells the user-defaults key "lastActiveProjectPath"'),
    ('the settings read below the view model', 'src/runs/hosted_route.cpp',
        'QString host()\n{\n    const QSettings settings(UserDefaults::organization, UserDefaults::application);\n'
        '    return settings.value(Preferences::kimiBaseHost.key).toString();\n}\n',
        'src/runs/hosted_route.cpp:3: uses QSettings outside src/platform'),
    ('the settings read by the start-up', 'src/app/startup_migrations.cpp',
        'void merge() { const QSettings legacy(UserDefaults::organization, legacyApplication); }\n',
        'src/app/startup_migrations.cpp:1: uses QSettings outside src/platform'),
    ('the settings read by the computer-use helper', 'src/computeruse/helper/commands.cpp',
        'bool consentGiven() { return QSettings(u"qel"_s, u"Corvane"_s).value(accessConsentKey).toBool(); }\n',
        'src/computeruse/helper/commands.cpp:1: uses QSettings outside src/platform'),
    ('a copy of a store\'s key in the computer-use helper', 'src/computeruse/helper/keys.cpp',
        'const QString accessConsentKey = u"tarnwick.computerUse.accessConsent"_s;\n',
        'src/computeruse/helper/keys.cpp:1: spells the user-defaults key "tarnwick.computerUse.accessConsent"'),
    ('a key of its own below the view model', 'src/usage/endpoint.h',
        'inline constexpr QLatin1StringView baseAddressSettingKey{ "tarnwick.claudeUsageBaseAddress" };\n',
        'src/usage/endpoint.h:1: spells the user-defaults key "tarnwick.claudeUsageBaseAddress"'),
    ('a family\'s prefix spelled by its store', 'src/accounts/tools/cli_tool_update_service.cpp',
        'QString key(Tool tool) { return u"CLIToolUpdate.dismissedVersion."_s + rawValue(tool); }\n',
        'spells the user-defaults key "CLIToolUpdate.dismissedVersion."'),
    ('a read through UserDefaults below the view model', 'src/skills/icons.cpp',
        'QString path() { return UserDefaults::value(key).value_or(QVariant()).toString(); }\n',
        'src/skills/icons.cpp:1: reads or writes the user defaults beside Preferences'),
    ('a store writing through UserDefaults', 'src/storage/thread_model_settings.cpp',
        'void store() { UserDefaults::setValue(Preferences::threadModelSettings.key, data); }\n',
        'src/storage/thread_model_settings.cpp:1: reads or writes the user defaults beside Preferences'),
    ('the notifier heard in the app', 'src/app/sound.cpp',
        'void f() { connect(&UserDefaultsNotifier::instance(), &UserDefaultsNotifier::changed, g); }\n',
        'src/app/sound.cpp:1: reads or writes the user defaults beside Preferences'),
    ('a store\'s key written by another file', 'src/viewmodel/accounts/switch.cpp',
        'void off()\n{\n    Preferences::instance().set(\n        Preferences::accountAutoSwitch, false);\n}\n',
        'src/viewmodel/accounts/switch.cpp:3: writes Preferences::accountAutoSwitch, which only '
        'src/accounts/provider_account_store.cpp writes'),
    ('a window\'s preference written below the view model', 'src/storage/dock.cpp',
        'void dock() { Preferences::instance().set(Preferences::docked, true); }\n',
        'src/storage/dock.cpp:1: writes Preferences::docked below the view model'),
    ('a key declared twice', 'src/platform/preferences.h', DECLARATION.replace(
        '};\n', '    static constexpr BoolPreference dockedAgain{ QLatin1StringView("tarnwick.docked"), true };\n};\n'),
        'src/platform/preferences.h: declares the key "tarnwick.docked" twice (dockedAgain)'),
    ('a key borrowed from a lower header', 'src/platform/preferences.h',
        DECLARATION.replace('#include <QObject>\n', '#include "agents/computeruse/computer_use_bridge.h"\n'),
        'src/platform/preferences.h: includes "agents/computeruse/computer_use_bridge.h"'),
    ('a store that is gone', 'src/storage/thread_model_settings.cpp', None,
        'src/storage/thread_model_settings.cpp: listed as a store'),
]


tree_check.run(checker, TREE, CASES)
