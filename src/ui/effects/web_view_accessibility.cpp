#include "ui/effects/web_view_accessibility.h"

#include "ui/effects/accessible_item_states.h"

#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtQuick/private/qaccessiblequickitem_p.h>

// How this works with Qt's accessibility cache: an interface registered for an object that already
// has one is found first for it (the cache keeps every interface of an object, the latest first),
// so events about the engine's node, which name its object, reach assistive technology as events
// about ours. When the object goes, the cache deletes both.

namespace {

class PageNode;

// The interfaces of ours, by the id of the engine's interface they stand for, and how many were
// made since the last sweep of those whose engine node has gone.
struct Registry {
    QHash<QAccessible::Id, QAccessible::Id> wrapperOf;
    qsizetype madeSinceSweep = 0;
    qsizetype keptAtSweep = 0;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// Our interfaces alive. The engine's nodes carry no type information (the engine is built without
// it), so ours are told from them by their addresses.
QSet<const QAccessibleInterface *> &ours()
{
    static QSet<const QAccessibleInterface *> alive;
    return alive;
}

template <typename Node> Node *ourNode(const QAccessibleInterface *node)
{
    return node && ours().contains(node) ? dynamic_cast<Node *>(const_cast<QAccessibleInterface *>(node)) : nullptr;
}

// The view's node of ours, which the page's nodes hang from.
class PageViewNode;

PageViewNode *viewNodeOf(const QQuickItem *view);
QAccessibleInterface *wrap(QAccessibleInterface *original, QQuickItem *view);

bool isWebView(const QObject *object)
{
    return object && object->inherits("QQuickWebEngineView");
}

// The page's coordinates as the engine gives them, and the screen's: the engine places the page's
// document, which fills the view, at the view's corner as it believes it stands.
struct PageMapping {
    QPointer<QQuickItem> view;
    QPoint engineOrigin;
    bool valid = false;

    QRect toScreen(const QRect &rect) const
    {
        if (rect.isNull())
            return rect;
        const QPoint topLeft = rect.topLeft() - engineOrigin;
        return QRectF(view->mapToGlobal(QPointF(topLeft)),
            view->mapToGlobal(QPointF(topLeft + QPoint(rect.width(), rect.height()))))
            .normalized()
            .toAlignedRect();
    }
    QPoint fromScreen(QPoint point) const { return view->mapFromGlobal(QPointF(point)).toPoint() + engineOrigin; }
};

class PageViewNode : public QAccessibleQuickItem
{
public:
    PageViewNode(QQuickItem *view, QAccessibleInterface *engineNode)
        : QAccessibleQuickItem(view)
        , m_engineNode(engineNode)
        , m_engineNodeId(QAccessible::uniqueId(engineNode))
    {
        ours().insert(this);
    }

    ~PageViewNode() override
    {
        ours().remove(this);
        // The engine's node of the view goes with ours, unless the cache has taken it already.
        if (engine())
            QAccessible::deleteAccessibleInterface(m_engineNodeId);
    }

    QQuickItem *view() const { return qobject_cast<QQuickItem *>(object()); }

    // The engine's node of the view, while the cache keeps it.
    QAccessibleInterface *engine() const
    {
        return QAccessible::accessibleInterface(m_engineNodeId) == m_engineNode ? m_engineNode : nullptr;
    }

    bool isEngineNode(QAccessibleInterface *node) const { return node && node == engine(); }

    // The page's document as the engine reports it, and how its coordinates reach the screen.
    PageMapping mapping() const
    {
        PageMapping mapping;
        mapping.view = view();
        QAccessibleInterface *engineView = engine();
        QAccessibleInterface *document = engineView && engineView->childCount() > 0 ? engineView->child(0) : nullptr;
        if (!mapping.view || !mapping.view->window() || !document || !document->isValid())
            return mapping;
        mapping.engineOrigin = document->rect().topLeft();
        mapping.valid = true;
        return mapping;
    }

    QAccessible::Role role() const override
    {
        QAccessibleInterface *engineView = engine();
        return engineView ? engineView->role() : QAccessible::Client;
    }
    QAccessible::State state() const override
    {
        return AccessibleItemStates::adjusted(view(), QAccessibleQuickItem::state());
    }
    // The page's name (its document's), which the view and the item holding its focus are read by.
    QString pageName() const
    {
        QAccessibleInterface *engineView = engine();
        QAccessibleInterface *document = engineView && engineView->childCount() > 0 ? engineView->child(0) : nullptr;
        return document ? document->text(QAccessible::Name) : QString();
    }
    QString text(QAccessible::Text kind) const override
    {
        const QString own = QAccessibleQuickItem::text(kind);
        return kind == QAccessible::Name && own.isEmpty() ? pageName() : own;
    }
    // The page's nodes, then the item inside the view that holds the keyboard while the page has it.
    int childCount() const override
    {
        QAccessibleInterface *engineView = engine();
        return (engineView ? engineView->childCount() : 0) + (focusHolder() ? 1 : 0);
    }
    QAccessibleInterface *child(int index) const override
    {
        QAccessibleInterface *engineView = engine();
        const int pageNodes = engineView ? engineView->childCount() : 0;
        if (index == pageNodes && focusHolder())
            return QAccessible::queryAccessibleInterface(focusHolder());
        return engineView && index < pageNodes ? wrap(engineView->child(index), view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override;

    // The engine's item inside the view that takes the keyboard for the page.
    QQuickItem *focusHolder() const
    {
        QQuickItem *held = view();
        if (!held)
            return nullptr;
        for (QQuickItem *item : held->childItems()) {
            if (item->inherits("QtWebEngineCore::RenderWidgetHostViewQtDelegateItem"))
                return item;
        }
        return nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *engineView = engine();
        const PageMapping map = mapping();
        if (!engineView || !map.valid || !rect().contains(x, y))
            return nullptr;
        const QPoint inEngine = map.fromScreen(QPoint(x, y));
        return wrap(engineView->childAt(inEngine.x(), inEngine.y()), view());
    }
    QAccessibleInterface *focusChild() const override
    {
        QAccessibleInterface *engineView = engine();
        return engineView ? wrap(engineView->focusChild(), view()) : nullptr;
    }

private:
    QAccessibleInterface *m_engineNode;
    QAccessible::Id m_engineNodeId;
};

// A node of the page: the engine's, with its places on the screen.
class PageNode : public QAccessibleInterface, public QAccessibleTextInterface
{
public:
    PageNode(QAccessibleInterface *original, QQuickItem *view)
        : m_original(original)
        , m_originalId(QAccessible::uniqueId(original))
        , m_object(original->object())
        , m_view(view)
    {
        ours().insert(this);
    }
    ~PageNode() override { ours().remove(this); }

    QAccessible::Id originalId() const { return m_originalId; }

    // The engine's node, while the engine keeps it.
    QAccessibleInterface *original() const
    {
        return QAccessible::accessibleInterface(m_originalId) == m_original ? m_original : nullptr;
    }

    // Leaves the object to the engine's node alone: the cache then drops nothing of it with ours.
    void release() { m_object.clear(); }

    bool isValid() const override
    {
        QAccessibleInterface *node = original();
        return node && node->isValid() && m_view;
    }
    QObject *object() const override { return m_object; }
    QWindow *window() const override { return m_view ? m_view->window() : nullptr; }

    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        QList<std::pair<QAccessibleInterface *, QAccessible::Relation>> related;
        if (QAccessibleInterface *node = original()) {
            for (const auto &[other, relation] : node->relations(match))
                related.append({ wrap(other, m_view), relation });
        }
        return related;
    }
    QAccessibleInterface *focusChild() const override
    {
        QAccessibleInterface *node = original();
        return node ? wrap(node->focusChild(), m_view) : nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *node = original();
        const PageMapping map = mapping();
        if (!node || !map.valid)
            return nullptr;
        const QPoint inEngine = map.fromScreen(QPoint(x, y));
        return wrap(node->childAt(inEngine.x(), inEngine.y()), m_view);
    }
    QAccessibleInterface *parent() const override
    {
        QAccessibleInterface *node = original();
        QAccessibleInterface *above = node ? node->parent() : nullptr;
        PageViewNode *viewNode = viewNodeOf(m_view);
        if (!above || (viewNode && viewNode->isEngineNode(above)) || (above->object() && above->object() == m_view))
            return viewNode;
        return wrap(above, m_view);
    }
    QAccessibleInterface *child(int index) const override
    {
        QAccessibleInterface *node = original();
        return node ? wrap(node->child(index), m_view) : nullptr;
    }
    int childCount() const override
    {
        QAccessibleInterface *node = original();
        return node ? node->childCount() : 0;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QAccessibleInterface *node = original();
        const auto *wrapped = ourNode<PageNode>(child);
        return node && wrapped && wrapped->original() ? node->indexOfChild(wrapped->original()) : -1;
    }
    QString text(QAccessible::Text kind) const override
    {
        QAccessibleInterface *node = original();
        return node ? node->text(kind) : QString();
    }
    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (QAccessibleInterface *node = original())
            node->setText(kind, text);
    }
    QRect rect() const override
    {
        QAccessibleInterface *node = original();
        const PageMapping map = mapping();
        return node && map.valid ? map.toScreen(node->rect()) : QRect();
    }
    QAccessible::Role role() const override
    {
        QAccessibleInterface *node = original();
        return node ? node->role() : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessibleInterface *node = original();
        QAccessible::State state = node ? node->state() : QAccessible::State();
        // A page that cannot be seen shows none of its nodes.
        if (PageViewNode *viewNode = viewNodeOf(m_view)) {
            const QAccessible::State viewState = viewNode->state();
            if (viewState.invisible)
                state.invisible = true;
            if (viewState.offscreen)
                state.offscreen = true;
            if (!viewState.focusable)
                state.focusable = false;
        }
        return state;
    }
    QColor foregroundColor() const override
    {
        QAccessibleInterface *node = original();
        return node ? node->foregroundColor() : QColor();
    }
    QColor backgroundColor() const override
    {
        QAccessibleInterface *node = original();
        return node ? node->backgroundColor() : QColor();
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        QAccessibleInterface *node = original();
        if (!node)
            return nullptr;
        if (type == QAccessible::TextInterface)
            return node->textInterface() ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
        return node->interface_cast(type);
    }

    // The text, whose character boxes and hit points are on the screen.
    void selection(int index, int *start, int *end) const override
    {
        if (QAccessibleTextInterface *text = originalText())
            text->selection(index, start, end);
    }
    int selectionCount() const override
    {
        QAccessibleTextInterface *text = originalText();
        return text ? text->selectionCount() : 0;
    }
    void addSelection(int start, int end) override
    {
        if (QAccessibleTextInterface *text = originalText())
            text->addSelection(start, end);
    }
    void removeSelection(int index) override
    {
        if (QAccessibleTextInterface *text = originalText())
            text->removeSelection(index);
    }
    void setSelection(int index, int start, int end) override
    {
        if (QAccessibleTextInterface *text = originalText())
            text->setSelection(index, start, end);
    }
    int cursorPosition() const override
    {
        QAccessibleTextInterface *text = originalText();
        return text ? text->cursorPosition() : 0;
    }
    void setCursorPosition(int position) override
    {
        if (QAccessibleTextInterface *text = originalText())
            text->setCursorPosition(position);
    }
    QString text(int start, int end) const override
    {
        QAccessibleTextInterface *text = originalText();
        return text ? text->text(start, end) : QString();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        QAccessibleTextInterface *text = originalText();
        return text ? text->textBeforeOffset(offset, boundary, start, end) : QString();
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        QAccessibleTextInterface *text = originalText();
        return text ? text->textAfterOffset(offset, boundary, start, end) : QString();
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        QAccessibleTextInterface *text = originalText();
        return text ? text->textAtOffset(offset, boundary, start, end) : QString();
    }
    int characterCount() const override
    {
        QAccessibleTextInterface *text = originalText();
        return text ? text->characterCount() : 0;
    }
    QRect characterRect(int offset) const override
    {
        QAccessibleTextInterface *text = originalText();
        const PageMapping map = mapping();
        return text && map.valid ? map.toScreen(text->characterRect(offset)) : QRect();
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        QAccessibleTextInterface *text = originalText();
        const PageMapping map = mapping();
        return text && map.valid ? text->offsetAtPoint(map.fromScreen(point)) : -1;
    }
    void scrollToSubstring(int start, int end) override
    {
        if (QAccessibleTextInterface *text = originalText())
            text->scrollToSubstring(start, end);
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        QAccessibleTextInterface *text = originalText();
        return text ? text->attributes(offset, start, end) : QString();
    }

private:
    QAccessibleTextInterface *originalText() const
    {
        QAccessibleInterface *node = original();
        return node ? node->textInterface() : nullptr;
    }
    PageMapping mapping() const
    {
        PageViewNode *viewNode = viewNodeOf(m_view);
        return viewNode ? viewNode->mapping() : PageMapping();
    }

    QAccessibleInterface *m_original;
    QAccessible::Id m_originalId;
    QPointer<QObject> m_object;
    QPointer<QQuickItem> m_view;
};

// The item inside a view that holds the keyboard for its page: the page, as focused, read by its
// name where the view stands (the engine's node of it had neither).
class PageFocusNode : public QAccessibleQuickItem
{
public:
    explicit PageFocusNode(QQuickItem *holder)
        : QAccessibleQuickItem(holder)
    {
        ours().insert(this);
    }
    ~PageFocusNode() override { ours().remove(this); }

    PageViewNode *viewNode() const
    {
        const auto *holder = qobject_cast<QQuickItem *>(object());
        return holder ? viewNodeOf(holder->parentItem()) : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        PageViewNode *view = viewNode();
        return view ? static_cast<QAccessibleInterface *>(view) : QAccessibleQuickItem::parent();
    }
    QAccessible::Role role() const override { return QAccessible::Client; }
    QString text(QAccessible::Text kind) const override
    {
        PageViewNode *view = viewNode();
        return kind == QAccessible::Name && view ? view->text(kind) : QAccessibleQuickItem::text(kind);
    }
    QAccessible::State state() const override
    {
        return AccessibleItemStates::adjusted(
            qobject_cast<const QQuickItem *>(object()), QAccessibleQuickItem::state());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// Ours of the item holding the keyboard for `view`'s page, once for each such item.
void adoptFocusHolder(PageViewNode *viewNode)
{
    QQuickItem *holder = viewNode ? viewNode->focusHolder() : nullptr;
    if (!holder || ourNode<PageFocusNode>(QAccessible::queryAccessibleInterface(holder)))
        return;
    // The engine's interface of it first, so that ours, registered after it, is the one found.
    QAccessible::queryAccessibleInterface(holder);
    QAccessible::registerAccessibleInterface(new PageFocusNode(holder));
}

int PageViewNode::indexOfChild(const QAccessibleInterface *child) const
{
    QAccessibleInterface *engineView = engine();
    if (QQuickItem *holder = focusHolder(); holder && child && child->object() == holder)
        return engineView ? engineView->childCount() : 0;
    const auto *wrapped = ourNode<PageNode>(child);
    return engineView && wrapped && wrapped->original() ? engineView->indexOfChild(wrapped->original()) : -1;
}

PageViewNode *viewNodeOf(const QQuickItem *view)
{
    return view ? ourNode<PageViewNode>(QAccessible::queryAccessibleInterface(const_cast<QQuickItem *>(view)))
                : nullptr;
}

// Ours of a page whose engine node has gone are dropped, once as many have been made since the
// last sweep as were kept at it.
void sweep()
{
    Registry &kept = registry();
    if (++kept.madeSinceSweep <= std::max<qsizetype>(kept.keptAtSweep, 256))
        return;
    for (auto at = kept.wrapperOf.begin(); at != kept.wrapperOf.end();) {
        auto *node = ourNode<PageNode>(QAccessible::accessibleInterface(at.value()));
        if (node && node->original()) {
            ++at;
            continue;
        }
        if (node) {
            node->release();
            QAccessible::deleteAccessibleInterface(at.value());
        }
        at = kept.wrapperOf.erase(at);
    }
    kept.madeSinceSweep = 0;
    kept.keptAtSweep = kept.wrapperOf.size();
}

// Ours for the engine's `original` node of the page in `view`.
QAccessibleInterface *wrap(QAccessibleInterface *original, QQuickItem *view)
{
    if (!original || !view || ourNode<PageNode>(original) || ourNode<PageViewNode>(original))
        return original;
    Registry &kept = registry();
    const QAccessible::Id originalId = QAccessible::uniqueId(original);
    if (const auto found = kept.wrapperOf.constFind(originalId); found != kept.wrapperOf.cend()) {
        auto *node = ourNode<PageNode>(QAccessible::accessibleInterface(found.value()));
        if (node && node->original() == original)
            return node;
    }
    sweep();
    auto *node = new PageNode(original, view);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(node);
    kept.wrapperOf.insert(originalId, id);
    if (QObject *object = node->object()) {
        QObject::connect(object, &QObject::destroyed, [id] {
            // The cache may have taken ours with the object already.
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        });
    }
    return node;
}

// The view whose page holds `node`, if it is a node of an adopted view's page not wrapped yet.
QQuickItem *viewOfPageNode(QAccessibleInterface *node)
{
    if (!node || ourNode<PageNode>(node) || ourNode<PageViewNode>(node))
        return nullptr;
    // The engine's nodes are plain objects.
    if (!node->object() || node->object()->metaObject() != &QObject::staticMetaObject)
        return nullptr;
    QAccessibleInterface *at = node->parent();
    for (int depth = 0; at && depth < 256; ++depth, at = at->parent()) {
        if (auto *viewNode = ourNode<PageViewNode>(at))
            return viewNode->view();
        if (isWebView(at->object()))
            return ourNode<PageViewNode>(QAccessible::queryAccessibleInterface(at->object()))
                ? qobject_cast<QQuickItem *>(at->object())
                : nullptr;
    }
    return nullptr;
}

QAccessible::UpdateHandler previousHandler = nullptr;

// Every event of the process passes here: one about a page node the tree has not reached through
// ours yet makes ours first, so it is told of as ours.
void handleUpdate(QAccessibleEvent *event)
{
    if (QAccessible::isActive()) {
        QAccessibleInterface *node = event->accessibleInterface();
        if (QQuickItem *view = viewOfPageNode(node))
            wrap(node, view);
    }
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    if (!QAccessible::isActive())
        return;
    if (QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility *platform = integration->accessibility())
            platform->notifyAccessibilityUpdate(event);
    }
}

} // namespace

namespace WebViewAccessibility {

void adopt(QQuickItem *view)
{
    if (!isWebView(view) || viewNodeOf(view))
        return;
    static const bool handling = [] {
        previousHandler = QAccessible::installUpdateHandler(&handleUpdate);
        return true;
    }();
    Q_UNUSED(handling);
    // The engine's interface of the view is made first, so that ours, registered after it, is the
    // one the view is found with.
    QAccessibleInterface *engineNode = QAccessible::queryAccessibleInterface(view);
    if (!engineNode)
        return;
    auto *viewNode = new PageViewNode(view, engineNode);
    QAccessible::registerAccessibleInterface(viewNode);
    // The engine makes the item holding the page's keyboard later, and again with a new page process.
    adoptFocusHolder(viewNode);
    QObject::connect(view, &QQuickItem::childrenChanged, view, [view] { adoptFocusHolder(viewNodeOf(view)); });
}

} // namespace WebViewAccessibility
