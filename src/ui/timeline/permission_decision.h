#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The answer a permission card gives, as QML names it: allow this one request, allow it and switch
// the window to full access, or refuse it. The values are the window's permission choices (0, 1, 2).
namespace PermissionDecision {
Q_NAMESPACE
QML_ELEMENT

enum Value { AllowOnce = 0, AllowForSession = 1, Deny = 2 };
Q_ENUM_NS(Value)

} // namespace PermissionDecision
