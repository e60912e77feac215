#pragma once

// The window's accessibility tree as assistive technology meets it: the nodes shown on the screen,
// and a screen walked by Tab through the tree (every control reached, each shown whole once focused
// and drawn with the window's focus ring around it).

#include "wait_until.h"

#include <QAccessible>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>

namespace KeyboardWalk {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A node of the tree as it is shown: its extents cut to what its clipping items and the window let
// be seen, and the nodes it lies inside.
struct ShownNode {
    QAccessibleInterface *node = nullptr;
    QRect shown;
    QList<QAccessibleInterface *> ancestors;

    QString describe() const
    {
        return u"%1 \"%2\" %3,%4 %5x%6"_s.arg(QString::number(node->role(), 16), node->text(QAccessible::Name).left(50))
            .arg(shown.x())
            .arg(shown.y())
            .arg(shown.width())
            .arg(shown.height());
    }
};

inline bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

inline bool isText(QAccessible::Role role)
{
    return role == QAccessible::StaticText || role == QAccessible::Paragraph || role == QAccessible::Heading;
}

inline double effectiveOpacity(const QQuickItem *item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

inline QRect globalFrame(const QQuickItem *item)
{
    const QRectF inScene = item->mapRectToScene(QRectF(QPointF(0, 0), item->size()));
    return inScene.toAlignedRect().translated(item->window()->mapToGlobal(QPoint(0, 0)));
}

// The shown nodes under `node`: a node the tree calls invisible, or whose item is faded out, is left
// out with what it holds; an item that clips (and the web view, which draws its page inside itself)
// cuts what lies inside it.
inline void collect(QAccessibleInterface *node, QRect clip, QList<QAccessibleInterface *> &ancestors,
    QList<ShownNode> &into, int depth = 0)
{
    if (!node || !node->isValid() || depth > 80 || node->state().invisible)
        return;
    if (auto *item = qobject_cast<QQuickItem *>(node->object())) {
        if (!item->isVisible() || effectiveOpacity(item) < 0.05)
            return;
        if (item->clip() || item->inherits("QQuickWebEngineView"))
            clip &= globalFrame(item);
    }
    const QRect shown = node->rect() & clip;
    if (!shown.isEmpty())
        into.append({ node, shown, ancestors });
    ancestors.append(node);
    for (int index = 0; index < node->childCount(); ++index)
        collect(node->child(index), clip, ancestors, into, depth + 1);
    ancestors.removeLast();
}

// The nodes of the window's tree that are shown.
inline QList<ShownNode> shownNodes(QQuickWindow *window)
{
    QList<ShownNode> nodes;
    QList<QAccessibleInterface *> ancestors;
    collect(QAccessible::queryAccessibleInterface(window), window->geometry(), ancestors, nodes);
    return nodes;
}

// Walks a window's screen by Tab.
class Walker
{
public:
    explicit Walker(QQuickWindow *window)
        : window(window)
    { }

    // The item that has the keyboard.
    QQuickItem *focusedItem() const
    {
        QQuickItem *item = window->activeFocusItem();
        return item == window->contentItem() ? nullptr : item;
    }

    // Where the keyboard is inside an item that moves it among its own controls (a web view's
    // page), or nothing for an item that does not; set by a walk that meets such an item.
    std::function<QString(QQuickItem *)> innerFocus;
    // The presses each item reached kept the focus for (more than one: an item that moves it
    // among its own controls, as a page does from link to link).
    QHash<QQuickItem *, int> pressesHeld;

    // Goes round by Tab (or, `backward`, by Shift+Tab) from where the focus is: the items reached
    // in order, once each, with what was wrong with each when it had the focus. An item that keeps
    // the focus for more than `trapAfter` presses in a row is a trap.
    QList<QQuickItem *> goRound(QStringList &faults, int limit = 150, bool backward = false, int trapAfter = 30)
    {
        QList<QQuickItem *> reached;
        pressesHeld.clear();
        for (int press = 0; press < limit; ++press) {
            QQuickItem *before = focusedItem();
            const QString insideBefore = before && innerFocus ? innerFocus(before) : QString();
            QTest::keyClick(
                window, backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
            QQuickItem *item = nullptr;
            // The ring and a scroll into view follow the focus within a frame or two; a page moves
            // its own focus once its process has read the key.
            waitUntil(
                [&] {
                    item = focusedItem();
                    QQuickItem *ring = named(u"keyboardFocusRingFrame"_s);
                    const bool moved = item != before || insideBefore.isEmpty() || innerFocus(item) != insideBefore;
                    return moved && item && ring && ring->isVisible()
                        && ring->mapRectToScene(ring->boundingRect())
                               .contains(item->mapRectToScene(QRectF(QPointF(0, 0), item->size())));
                },
                5s);
            if (!item) {
                faults.append(u"Tab %1 reached nothing"_s.arg(press));
                break;
            }
            // A page moving its focus from control to control keeps the keyboard.
            if (item == before && !insideBefore.isEmpty() && !reached.isEmpty()) {
                if (++pressesHeld[item] > trapAfter) {
                    faults.append(u"%1 presses did not leave "_s.arg(pressesHeld[item]) + describe(item));
                    break;
                }
                continue;
            }
            if (reached.contains(item))
                break;
            reached.append(item);
            pressesHeld[item] = 1;
            const QString name = describe(item);
            QQuickItem *ring = named(u"keyboardFocusRingFrame"_s);
            if (!ring || !ring->isVisible()
                || !ring->mapRectToScene(ring->boundingRect())
                        .contains(item->mapRectToScene(QRectF(QPointF(0, 0), item->size()))))
                faults.append(u"no focus ring around "_s + name
                    + (ring ? u" (ring %1 at %2,%3 %4x%5)"_s.arg(ring->isVisible())
                                    .arg(ring->mapRectToScene(ring->boundingRect()).x())
                                    .arg(ring->mapRectToScene(ring->boundingRect()).y())
                                    .arg(ring->width())
                                    .arg(ring->height())
                                + u" item at %1,%2 %3x%4"_s
                                      .arg(item->mapRectToScene(QRectF(QPointF(0, 0), item->size())).x())
                                      .arg(item->mapRectToScene(QRectF(QPointF(0, 0), item->size())).y())
                                      .arg(item->width())
                                      .arg(item->height())
                            : QString()));
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
            // Qt withholds a password field's name from assistive technology: its placeholder
            // reaches it as the description.
            const bool said = node
                && (!node->text(QAccessible::Name).isEmpty()
                    || (node->state().passwordEdit && !node->text(QAccessible::Description).isEmpty()));
            if (!node || node->state().invisible || !said)
                faults.append(u"focused without a name in the tree: "_s + name);
            const QRect extent = node ? node->rect() : QRect();
            const QList<ShownNode> nodes = shownNodes();
            const auto shown = std::ranges::find_if(nodes, [&](const ShownNode &each) { return each.node == node; });
            const qreal shownShare = shown == nodes.end() || extent.isEmpty()
                ? 0
                : qreal(shown->shown.width()) * shown->shown.height() / (qreal(extent.width()) * extent.height());
            if (shownShare < 0.9)
                faults.append(u"off screen when focused: "_s + name);
        }
        return reached;
    }

    static QString describe(QQuickItem *item)
    {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
        return u"%1 \"%2\""_s.arg(
            item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName(),
            node ? node->text(QAccessible::Name).left(40) : QString());
    }

    // The shown controls of the tree (those inside `within`, when given) that Tab did not reach.
    QStringList unreached(const QList<QQuickItem *> &reached, const QQuickItem *within = nullptr) const
    {
        QStringList missing;
        for (const ShownNode &node : shownNodes()) {
            if (!isControl(node.node->role()) || node.node->state().disabled)
                continue;
            auto *item = qobject_cast<QQuickItem *>(node.node->object());
            if (!item || reached.contains(item) || (within && !within->isAncestorOf(item)))
                continue;
            // A segment of a picker the road reached is chosen with the arrow keys there.
            if (node.node->role() == QAccessible::PageTab && node.node->parent()
                && node.node->parent()->role() == QAccessible::PageTabList
                && reached.contains(qobject_cast<QQuickItem *>(node.node->parent()->object())))
                continue;
            // A control made of a focusable item inside it is reached through that item.
            if (std::ranges::any_of(reached, [&](QQuickItem *each) { return item->isAncestorOf(each); }))
                continue;
            missing.append(node.describe());
        }
        return missing;
    }

private:
    QQuickItem *named(const QString &objectName) const { return find(window->contentItem(), objectName); }
    static QQuickItem *find(QQuickItem *from, const QString &objectName)
    {
        if (!from->isVisible())
            return nullptr;
        if (from->objectName() == objectName)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = find(child, objectName))
                return found;
        }
        return nullptr;
    }
    QList<ShownNode> shownNodes() const { return KeyboardWalk::shownNodes(window); }

    QQuickWindow *window;
};

} // namespace KeyboardWalk
