#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <chrono>

// The desktop's accessibility tree (AT-SPI) of this very process, read as an assistive technology
// reads it: over the accessibility bus, through the registry. Calls are asynchronous, so the
// application keeps answering its own part of the tree while the test waits.
namespace AccessibilityTree {

struct Node {
    QString role; // the AT-SPI role name: "push button", "paragraph", ...
    QString name;
    QString text; // of the Text interface, when the node has one
    QRect extents; // on the screen, of the Component interface; empty when the node has none
    bool showing = false; // the node says it is drawn on the screen (its "showing" state)
};

// Whether the session bus offers the accessibility bus (it starts on demand). In the test session,
// which promises it, its absence is also a failure of the test.
bool accessibilityBusAvailable();

// The names of the applications the registry lists.
QStringList applicationNames();

// Every node of this process's application named `applicationName`, breadth first, at most `limit` nodes;
// empty when the application is not registered.
QList<Node> applicationNodes(const QString &applicationName, qsizetype limit = 4000);

} // namespace AccessibilityTree
