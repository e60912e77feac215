#pragma once

#include <QAccessible>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// What assistive technology reads of an item's state: Qt 6.4 reports every item of a QML scene as
// enabled, so a disabled button reads as one that can be pressed. The process's accessibility
// factory for Qt Quick items is replaced, once the application object exists, by one that makes
// the same interfaces and adds that a disabled item is disabled (and not focusable), telling the
// accessibility tree each time an item's enabled state changes, and that an item under one whose
// property `accessibilityCovered` is true (a view covered whole by another) is neither shown nor
// focusable, and that an item lying wholly outside an item that clips it (a pill scrolled out of
// its strip) is not shown. Every binary that links the
// Corvane.Ui.Effects module gets it (the module registers this type, which keeps the factory
// linked in). GUI thread.
class AccessibleItemStates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AccessibleItemStates only names the accessibility factory of Qt Quick items")

public:
    // Installs the factory; installing it again changes nothing. (Invokable so that the type's
    // registration keeps this file, whose start-up function installs it, in every binary.)
    Q_INVOKABLE static void install();

    // `state`, as Qt reports it for `item`, with what the item's enabled state, a cover over it and
    // the items clipping it add.
    static QAccessible::State adjusted(const QQuickItem *item, QAccessible::State state);
};
