#pragma once

#include "computeruse/helper/helper_core.h"

#include <QPointF>
#include <QRectF>

#include <utility>

typedef struct _AtspiAccessible AtspiAccessible;

// The helper's view of other applications through the AT-SPI accessibility bus (libatspi). Every
// call waits at most 0.75 s for the target; a read that fails or times out counts as absent.
namespace ComputerUseHelper {

// An owned reference to an accessible object.
class Element
{
public:
    Element() = default;
    explicit Element(AtspiAccessible *adopted)
        : m_object(adopted)
    { }
    Element(const Element &other);
    Element(Element &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    { }
    Element &operator=(Element other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Element();
    AtspiAccessible *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Bus name and object path: what makes two references the same element.
    QString identity() const;

private:
    AtspiAccessible *m_object = nullptr;
};

// Connects to the accessibility bus and sets the per-call time-out. Safe to call more than once.
void connectAccessibility();

// Whether the session's accessibility bus is enabled (org.a11y.Status.IsEnabled); nothing when the
// session bus has no accessibility service. `enableAccessibilityBus` sets it.
std::optional<bool> accessibilityBusEnabled();
bool enableAccessibilityBus();

// An application registered on the accessibility bus.
struct RunningApp {
    Element accessible;
    QString name;
    QString bundleId; // the process's executable name; empty when it cannot be read
    qint32 pid = 0;
    qsizetype windowCount = 0; // only counted by runningApps(true)
};

// The registered applications in the registry's order; with `countWindows`, each one's number of
// top-level objects too. A registry that does not answer is a failure, never an empty list.
Result<QList<RunningApp>> runningApps(bool countWindows = false);
// The application a query names: a process identifier when it is a decimal number, else the first
// whose executable name or name equals it after `normalize`; nothing when none does (or the query
// is absent or blank), the registry's failure when it does not answer.
Result<std::optional<RunningApp>> runningApp(const std::optional<QString> &query);

struct Node {
    TreeNode record;
    Element element;
};

// One snapshot of an application's window.
struct UIContext {
    RunningApp app;
    Element window; // empty when the application has no window; the application is node 0 then
    QString windowTitle;
    QList<Node> nodes;
    bool collectionTimedOut = false;
};

Result<UIContext> context(const std::optional<QString> &query);
QString treeText(const UIContext &context);
// The node with that index, or the "not found" failure.
Result<const Node *> nodeAt(const UIContext &context, qint64 index);

// The window of an application: its active frame, else its first frame or dialog, else its first
// child; tries six times 0.12 s apart.
Element resolveWindow(const RunningApp &app);

std::optional<QRectF> elementFrame(const Element &element); // screen coordinates, top-left origin
std::optional<QPointF> elementCenter(const Element &element);
std::optional<qint32> elementPid(const Element &element);
// The element's actions now, by their AX-style names, in its order.
QStringList actionNames(const Element &element);
bool performAction(const Element &element, const QString &axName);
// Focus inside its window, without activating the window.
bool setFocused(const Element &element);
bool setValue(const Element &element, const QString &text);
// What a click does to an element: the right button shows its menu or presses it; any other button
// walks the press chain (AXPress, AXToggle, AXShowDefaultUI, AXShowAlternateUI, AXConfirm, AXOpen,
// AXPick) and ends with focusing it.
bool performClick(const Element &element, const QString &normalizedButton);

// The deepest element under a screen point below `root`, or nothing.
Element accessibleAtPoint(const Element &root, QPointF point);
// The first focused element in a window's tree (not the window itself), or nothing.
Element focusedElement(const Element &window);
// The top-level objects of an application whose frames contain the point, the active one first.
QList<Element> windowsContaining(const RunningApp &app, QPointF point);

// Nodes whose frame (read now) contains the point: deeper first, then smaller area.
QList<const Node *> nodesContaining(const QList<Node> &nodes, QPointF point);
const Node *deepestNode(QPointF point, const QList<Node> &nodes);

} // namespace ComputerUseHelper
