#pragma once

// The parts of a signed-in window as the shell's views name them, made in C++ by the window's
// content gate.

#include "viewmodel/assembly/window_parts.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct WindowPartsForeign {
    Q_GADGET
    QML_FOREIGN(WindowParts)
    QML_NAMED_ELEMENT(WindowParts)
    QML_UNCREATABLE("Made by the window's content gate while it shows the shell")
};
