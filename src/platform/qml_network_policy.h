#pragma once

#include "model/logging_category.h"

#include <QStringList>
#include <QUrl>

class QQmlEngine;

// Refused requests of a QML engine, printed under [CorvaneQmlNetwork].
CORVANE_DECLARE_LOGGING_CATEGORY(lcCorvaneQmlNetwork)

// What a QML engine of the application may fetch through its network access manager: the
// application's own resources (qrc:), data: URLs and files inside the application's own folders,
// nothing else. Whatever text an element is given (an image in rich text, an Image's source, an
// XMLHttpRequest), no QML element reaches the network or reads files elsewhere through the engine.
// The transcript page's web engine fetches through its own profile and keeps its own rules.
namespace QmlNetworkPolicy {

// Whether a request for `url` may go ahead: qrc: and data: always; file: when the file, its links
// resolved, lies inside one of `ownFolders` (absolute, canonical paths); anything else never.
bool allows(const QUrl &url, const QStringList &ownFolders);

// The application's own folders: the executable's folder and the data folder.
QStringList ownFolders();

// Gives the engine a network access manager that refuses every request allows() refuses, with
// ContentAccessDenied and one warning line. Call before the engine loads anything.
void install(QQmlEngine &engine);

} // namespace QmlNetworkPolicy
