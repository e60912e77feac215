#pragma once

// The window's chats in its shell as the shell's views name them, made in C++ with the window's
// parts.

#include "viewmodel/chats/shell_chats_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct ShellChatsViewModelForeign {
    Q_GADGET
    QML_FOREIGN(ShellChatsViewModel)
    QML_NAMED_ELEMENT(ShellChatsViewModel)
    QML_UNCREATABLE("A part of the window's WindowParts")
};
