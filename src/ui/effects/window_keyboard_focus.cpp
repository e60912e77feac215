#include "ui/effects/window_keyboard_focus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace {

// The room kept between a control scrolled into view and the edge of what shows it.
constexpr qreal scrollMargin = 12;

bool isFlickable(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

bool isOverlay(const QQuickItem *item)
{
    return item->inherits("QQuickOverlay");
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(QPointF(0, 0), item->size()));
}

// A control Tab stops at: shown, enabled, with a size, and on the screen or in a flickable that is.
bool isStop(const QQuickItem *item, const QRectF &window)
{
    if (!item->activeFocusOnTab() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QQuickItem *shownBy = item;
    for (const QQuickItem *holder = item->parentItem(); holder; holder = holder->parentItem()) {
        if (isFlickable(holder)) {
            shownBy = holder;
            break;
        }
    }
    return sceneRect(shownBy).intersects(window);
}

bool isWebView(const QQuickItem *item)
{
    return item->inherits("QQuickWebEngineView");
}

// The web view whose page holds `item` (the view itself, or the engine's item inside it), if any.
QQuickItem *webViewOf(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (isWebView(at))
            return at;
    }
    return nullptr;
}

struct Block {
    QRectF box;
    QList<QQuickItem *> stops;
};

// The stops under `node` in reading order: its children's blocks are taken row by row (a block
// joins the row while it starts above the row's bottom, as a panel beside the content does), each
// row from left to right, each block's own stops in their order.
Block collect(QQuickItem *node, const QRectF &window, const QQuickItem *from)
{
    Block block;
    // The control the focus leaves keeps its place on the road while it fades in or out.
    if (!node->isVisible() || !node->isEnabled() || (node->opacity() <= 0 && node != from && !node->isAncestorOf(from)))
        return block;
    // What something covers whole (the main content behind the chat deck) cannot be reached.
    if (node->property("accessibilityCovered").toBool())
        return block;
    // A web view is one stop, or none where Tab passes it by: its page's own items (the engine's
    // item that holds the keyboard for the page) go with it, and the page moves the keyboard among
    // its own controls.
    if (isWebView(node)) {
        if (node->activeFocusOnTab() && (node == from || node->isAncestorOf(from) || isStop(node, window))) {
            block.box = sceneRect(node);
            block.stops.append(node);
        }
        return block;
    }
    if (node == from ? node->activeFocusOnTab() : isStop(node, window)) {
        block.box = sceneRect(node);
        block.stops.append(node);
    }
    QList<Block> children;
    for (QQuickItem *child : node->childItems()) {
        if (isOverlay(child))
            continue;
        Block each = collect(child, window, from);
        if (!each.stops.isEmpty())
            children.append(std::move(each));
    }
    std::stable_sort(
        children.begin(), children.end(), [](const Block &a, const Block &b) { return a.box.top() < b.box.top(); });
    for (qsizetype start = 0; start < children.size();) {
        qsizetype end = start + 1;
        qreal rowBottom = children[start].box.bottom();
        // A block that starts within the row's first line of blocks stands beside them.
        while (end < children.size() && children[end].box.top() < rowBottom - 1) {
            rowBottom = std::max(rowBottom, children[end].box.bottom());
            ++end;
        }
        std::stable_sort(children.begin() + start, children.begin() + end,
            [](const Block &a, const Block &b) { return a.box.left() < b.box.left(); });
        for (qsizetype index = start; index < end; ++index) {
            block.box = block.box.isNull() ? children[index].box : block.box.united(children[index].box);
            block.stops += children[index].stops;
        }
        start = end;
    }
    return block;
}

// The popup item (a child of the window's overlay) that holds `item`, if any.
QQuickItem *popupItemOf(QQuickItem *item)
{
    for (QQuickItem *at = item; at && at->parentItem(); at = at->parentItem()) {
        if (isOverlay(at->parentItem()))
            return at;
    }
    return nullptr;
}

// The outermost dialog (an item the tree calls a dialog) that holds `item`, if any: a card inside a
// dialog scene is part of the scene.
QQuickItem *dialogOf(QQuickItem *item)
{
    QQuickItem *dialog = nullptr;
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (QAccessibleInterface *node = QAccessible::queryAccessibleInterface(at);
            node && node->role() == QAccessible::Dialog && at->isVisible())
            dialog = at;
    }
    return dialog;
}

// Where Tab goes round from `from`: the dialog or the popup that holds it, else the last modal popup
// that is open, else the window's content without its popups.
QQuickItem *tabScope(QQuickWindow *window, QQuickItem *from)
{
    if (QQuickItem *dialog = dialogOf(from))
        return dialog;
    if (QQuickItem *popup = popupItemOf(from))
        return popup;
    QQuickItem *modal = nullptr;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (!isOverlay(child))
            continue;
        for (QQuickItem *popup : child->childItems()) {
            if (popup->isVisible() && popup->parent() && popup->parent()->property("modal").toBool())
                modal = popup;
        }
    }
    return modal ? modal : window->contentItem();
}

} // namespace

WindowKeyboardFocus::WindowKeyboardFocus(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

WindowKeyboardFocus::~WindowKeyboardFocus()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

QList<QQuickItem *> WindowKeyboardFocus::tabOrder(QQuickWindow *window)
{
    return window ? tabOrder(window, window->activeFocusItem()) : QList<QQuickItem *>();
}

QList<QQuickItem *> WindowKeyboardFocus::tabOrder(QQuickWindow *window, QQuickItem *from)
{
    if (!window)
        return {};
    return collect(tabScope(window, from), QRectF(QPointF(0, 0), window->size()), from).stops;
}

void WindowKeyboardFocus::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        follow(value.window);
}

void WindowKeyboardFocus::follow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    disconnect(m_focusConnection);
    disconnect(m_frameConnection);
    m_window = window;
    m_byKeyboard = false;
    if (window) {
        window->installEventFilter(this);
        m_focusConnection
            = connect(window, &QQuickWindow::activeFocusItemChanged, this, &WindowKeyboardFocus::focusMoved);
        // The control moves with what holds it (a scroll, a layout): the ring follows frame by frame.
        m_frameConnection = connect(window, &QQuickWindow::afterAnimating, this, &WindowKeyboardFocus::place);
    }
    focusMoved();
}

bool WindowKeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plainTab = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ControlModifier);
        if (m_delivering || !m_window)
            break;
        if (!plainTab && key->key() != Qt::Key_Backtab) {
            m_pageTab = nullptr;
            break;
        }
        m_byKeyboard = true;
        // The key goes to the window as usual: the control may take it (a terminal, a field that
        // types a tab), or Qt moves the focus along the items' own chain. A move, once done, goes on
        // to the next control in reading order instead, before anything is drawn.
        const QPointer<QQuickItem> from = m_window->activeFocusItem();
        m_pageTab = nullptr;
        m_delivering = true;
        QCoreApplication::sendEvent(watched, event);
        m_delivering = false;
        // A page takes the key to its own process, which moves the keyboard among the page's controls
        // and, past its last (or before its first), hands it back later along the items' own chain.
        if (m_window && m_window->activeFocusItem() == from.data() && webViewOf(from)) {
            m_pageTab = webViewOf(from);
            m_pageTabForward = plainTab;
        }
        // A control that sent the focus into a card of its own choosing (a dialog that did not
        // hold the focus, such as the approval card over the composer) chose where it goes.
        if (m_window && m_window->activeFocusItem() != from.data()) {
            QQuickItem *dialog = dialogOf(m_window->activeFocusItem());
            if (!dialog || (from && dialog->isAncestorOf(from)))
                goOn(from, plainTab);
        }
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        m_pageTab = nullptr;
        if (m_byKeyboard) {
            m_byKeyboard = false;
            place();
        }
        break;
    default:
        break;
    }
    return QQuickItem::eventFilter(watched, event);
}

void WindowKeyboardFocus::goOn(QQuickItem *from, bool forward)
{
    // The page's own items stand on the road as its view.
    if (QQuickItem *view = webViewOf(from))
        from = view;
    const QList<QQuickItem *> order = tabOrder(m_window, from);
    if (order.isEmpty())
        return;
    const qsizetype at = from ? order.indexOf(from) : -1;
    const qsizetype count = order.size();
    const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (forward ? (at + 1) % count : (at + count - 1) % count);
    QQuickItem *target = order.at(next);

    if (target != m_window->activeFocusItem())
        target->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void WindowKeyboardFocus::focusMoved()
{
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    // A page that Tab or Shift+Tab has taken past its last or first control hands the keyboard to
    // the item its view's chain names, which is not the road's: it goes on from the view in
    // reading order instead, once the move that handed it over has ended (a move made inside it
    // would be undone by it).
    if (m_pageTab && !m_delivering && focused && !m_pageTab->isAncestorOf(focused) && focused != m_pageTab) {
        const QPointer<QQuickItem> view = m_pageTab;
        const QPointer<QQuickItem> handedTo = focused;
        const bool forward = m_pageTabForward;
        m_pageTab = nullptr;
        QMetaObject::invokeMethod(
            this,
            [this, view, handedTo, forward] {
                if (view && handedTo && m_window && m_window->activeFocusItem() == handedTo.data())
                    goOn(view, forward);
            },
            Qt::QueuedConnection);
    }
    if (focused && m_byKeyboard && focused != m_window->contentItem())
        scrollIntoView(focused);
    place();
}

void WindowKeyboardFocus::place()
{
    // Read afresh each time: the focus may have moved on inside a change the signal told of.
    m_target = m_window ? m_window->activeFocusItem() : nullptr;
    if (m_target && m_target == m_window->contentItem())
        m_target = nullptr;
    const bool shows = m_byKeyboard && m_target && m_target->isVisible() && m_target->window() == m_window;
    // The item's own frame: a text field's bounding rectangle is its text's.
    const QRectF rect = shows ? m_target->mapRectToItem(this, QRectF(QPointF(0, 0), m_target->size())) : QRectF();
    if (shows == m_showsRing && rect == m_ringRect)
        return;
    m_showsRing = shows;
    m_ringRect = rect;
    Q_EMIT ringChanged();
}

void WindowKeyboardFocus::scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *holder = item->parentItem(); holder; holder = holder->parentItem()) {
        if (!isFlickable(holder))
            continue;
        const QRectF shown = item->mapRectToItem(holder, QRectF(QPointF(0, 0), item->size()));
        const qreal height = holder->height();
        const qreal contentY = holder->property("contentY").toReal();
        const qreal originY = holder->property("originY").toReal();
        const qreal contentHeight = holder->property("contentHeight").toReal();
        qreal moved = contentY;
        if (shown.top() < scrollMargin)
            moved = contentY + shown.top() - scrollMargin;
        else if (shown.bottom() > height - scrollMargin)
            moved = contentY + std::min(shown.bottom() - height + scrollMargin, shown.top() - scrollMargin);
        moved = std::clamp(moved, originY, std::max(originY, originY + contentHeight - height));
        if (moved != contentY)
            holder->setProperty("contentY", moved);
    }
}
