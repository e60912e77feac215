#pragma once

// The window's QML modules, linked statically. A binary that shows the window includes this header
// in one of its source files and links `corvane_window_plugins` (the application's own module,
// Corvane.App, is imported beside it where the binary links the application).

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_DropPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_NewChatPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TerminalPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_SkillsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_GitPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_UsagePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_AccountsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_DeckPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_NotchPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ComputerUsePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TerrainPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_GauntletPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_GauntletAnimationPlugin)
