#include "ui/effects/accessible_item_states.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>

using namespace Qt::StringLiterals;

namespace {

// Set on an item that something else covers whole.
const char *const coveredProperty = "accessibilityCovered";

// Qt's interface of a Qt Quick item, with the item's enabled state in its state.
class EnabledAwareQuickItem : public QAccessibleQuickItem
{
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QAccessible::State state() const override
    {
        return AccessibleItemStates::adjusted(
            qobject_cast<const QQuickItem *>(object()), QAccessibleQuickItem::state());
    }
};

const char *const watchedProperty = "_corvaneAccessibleEnabledWatched";

// Made for the most general class of an item, as Qt's own factory does, so that the interface a
// role would otherwise get stays the same. Null for an item Qt leaves out of the tree.
QAccessibleInterface *quickItemInterface(const QString &className, QObject *object)
{
    if (className != "QQuickItem"_L1)
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return nullptr;
    auto *interface = new EnabledAwareQuickItem(item);
    if (!interface->isAccessible()) {
        delete interface;
        return nullptr;
    }
    if (!item->property(watchedProperty).toBool()) {
        item->setProperty(watchedProperty, true);
        QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            changed.focusable = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
    return interface;
}

} // namespace

QAccessible::State AccessibleItemStates::adjusted(const QQuickItem *item, QAccessible::State state)
{
    if (item && !item->isEnabled()) {
        state.disabled = true;
        state.focusable = false;
    }
    if (!item)
        return state;
    const QRectF frame = item->mapRectToScene(QRectF(QPointF(0, 0), item->size()));
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        // Under a cover (the chat deck over the main content) nothing can be seen or reached.
        if (at->property(coveredProperty).toBool()) {
            state.invisible = true;
            state.offscreen = true;
            state.focusable = false;
            break;
        }
        // Wholly outside what clips it, it is not drawn (it can still be scrolled to).
        if (at != item && at->clip() && !frame.isEmpty()
            && !frame.intersects(at->mapRectToScene(QRectF(QPointF(0, 0), at->size())))) {
            state.invisible = true;
            state.offscreen = true;
        }
    }
    return state;
}

void AccessibleItemStates::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&quickItemInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

namespace {

void installAccessibleItemStates()
{
    AccessibleItemStates::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAccessibleItemStates)
