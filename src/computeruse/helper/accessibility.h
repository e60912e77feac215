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

// A running application: one registered on the accessibility bus, or a process with a window on the
// display (which is running whether it answers on the bus or not).
struct RunningApp {
    Element accessible; // empty for a process with a window that is not (yet) on the bus
    QString name; // when the bus does not answer, the name its windows give (WM_CLASS)
    QString bundleId; // the process's executable name; empty when it cannot be read
    qint32 pid = 0;
    qsizetype windowCount = 0; // only counted by runningApps(true)
    // False while it does not answer on the accessibility bus: busy, stopped or still starting.
    bool responding = true;
};

// The registered applications in the registry's order, then the processes with a window on the
// display that the registry does not know; with `countWindows`, each one's number of top-level
// objects too (of its windows on the display, when it does not answer). A registry that does not
// answer is a failure, never an empty list.
Result<QList<RunningApp>> runningApps(bool countWindows = false);
// The application a query names: a process identifier when it is a decimal number, else the first
// whose executable name or name equals it after `normalize`; nothing when none does (or the query
// is absent or blank), the registry's failure when it does not answer.
Result<std::optional<RunningApp>> runningApp(const std::optional<QString> &query);
// Whether the application answers on the accessibility bus now (one call, within the time-out).
bool answers(const RunningApp &app);

// A top-level window of an application.
struct AppWindow {
    Element element;
    QString title; // its name, else "Untitled Window"
    bool modal = false; // a modal dialog blocks the other windows of its application
};

// The application's top-level windows that are showing, the ones that the agent should act on
// first: dialogs (and every modal window) before the others, each group from the top of the
// display's stacking order down, then the newest first.
QList<AppWindow> appWindows(const RunningApp &app);
// The top-level window an element lies in (the element itself for a window), or nothing.
Element topWindowOf(const Element &element);

struct Node {
    TreeNode record;
    Element element;
    int window = 0; // its window in the snapshot's `windows`
};

// One snapshot of an application's windows.
struct UIContext {
    RunningApp app;
    // Every window walked, in `appWindows` order; the first is the one the agent acts on.
    QList<AppWindow> windows;
    Element window; // the first window; empty when the application has none, and the application is node 0
    QString windowTitle;
    QList<Node> nodes;
    bool collectionTimedOut = false;
    // A call of the walk got no answer within its time-out: the application stopped answering.
    bool unanswered = false;
};

// The snapshot of a running application: each of its windows as a tree of its own, at depth 0.
UIContext context(const RunningApp &app);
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
