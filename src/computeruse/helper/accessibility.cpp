#include "computeruse/helper/accessibility.h"

#include "computeruse/helper/x11_desktop.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atspi/atspi.h>
#include <cmath>
#include <cstring>
#include <dbus/dbus.h>

using namespace Qt::StringLiterals;

namespace ComputerUseHelper {

namespace {

constexpr int callTimeoutMs = 750;
constexpr int unansweredAfterMs = callTimeoutMs * 9 / 10;
constexpr int valueTextLimit = 2000;

QString takeText(gchar *text)
{
    const QString value = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return value;
}

// A text that counts as present: trimmed, not empty.
std::optional<QString> presentText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

template <typename Interface> struct Owned {
    Interface *pointer;
    explicit Owned(Interface *p)
        : pointer(p)
    { }
    ~Owned()
    {
        if (pointer)
            g_object_unref(pointer);
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    explicit operator bool() const { return pointer != nullptr; }
};

// Calls that got no answer within the time-out, since the process started.
int unansweredCalls = 0;

// A call that the application leaves unanswered returns at the time-out, and libatspi's reads of
// properties often say nothing of it: one that took that long went unanswered.
class CallClock
{
public:
    CallClock() { m_timer.start(); }
    ~CallClock()
    {
        if (unanswered())
            ++unansweredCalls;
    }
    CallClock(const CallClock &) = delete;
    CallClock &operator=(const CallClock &) = delete;
    bool unanswered() const { return m_timer.elapsed() >= unansweredAfterMs; }

private:
    QElapsedTimer m_timer;
};

bool isNoReply(const GError *error)
{
    return error
        && (std::strstr(error->message, "Did not receive a reply")
            || std::strstr(error->message, "Timeout was reached"));
}

// Runs a call that reports through a GError; a failure is dropped, and one without an answer counted.
struct Quiet {
    GError *error = nullptr;
    ~Quiet()
    {
        if (isNoReply(error))
            ++unansweredCalls;
        if (error)
            g_error_free(error);
    }
    GError **operator&() { return &error; }
    bool failed() const { return error != nullptr; }
};

bool hasState(const Element &element, AtspiStateType state)
{
    if (!element)
        return false;
    // Read afresh: the states libatspi keeps are those of an earlier read (see describeApp).
    element.get()->cached_properties &= ~guint(ATSPI_CACHE_STATES);
    Owned<AtspiStateSet> states(atspi_accessible_get_state_set(element.get()));
    return states && atspi_state_set_contains(states.pointer, state);
}

AtspiRole role(const Element &element)
{
    Quiet error;
    return atspi_accessible_get_role(element.get(), &error);
}

QString roleDescription(const Element &element)
{
    Quiet localizedError;
    if (const std::optional<QString> localized
        = presentText(takeText(atspi_accessible_get_localized_role_name(element.get(), &localizedError))))
        return *localized;
    Quiet nameError;
    if (const std::optional<QString> name
        = presentText(takeText(atspi_accessible_get_role_name(element.get(), &nameError))))
        return *name;
    return u"element"_s;
}

bool isCheckable(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
        return true;
    default:
        return false;
    }
}

// The element's value: a check box's state as 1 or 0, a Value's number, or its text (capped).
std::optional<QString> valueText(const Element &element, AtspiRole elementRole)
{
    if (isCheckable(elementRole))
        return hasState(element, ATSPI_STATE_CHECKED) ? u"1"_s : u"0"_s;
    if (Owned<AtspiValue> value(atspi_accessible_get_value_iface(element.get())); value) {
        Quiet error;
        const double number = atspi_value_get_current_value(value.pointer, &error);
        if (!error.failed())
            return QString::number(number, 'g', 15);
    }
    if (Owned<AtspiText> text(atspi_accessible_get_text_iface(element.get())); text) {
        Quiet countError;
        const int count = atspi_text_get_character_count(text.pointer, &countError);
        if (countError.failed() || count <= 0)
            return std::nullopt;
        Quiet textError;
        return presentText(takeText(atspi_text_get_text(text.pointer, 0, std::min(count, valueTextLimit), &textError)));
    }
    return std::nullopt;
}

bool valueSettable(const Element &element)
{
    if (Owned<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(element.get())); editable)
        return hasState(element, ATSPI_STATE_EDITABLE);
    Owned<AtspiValue> value(atspi_accessible_get_value_iface(element.get()));
    return bool(value);
}

QStringList settableAttributeNames(const Element &element)
{
    QStringList names;
    if (valueSettable(element))
        names.append(u"AXValue"_s);
    if (hasState(element, ATSPI_STATE_FOCUSABLE))
        names.append(u"AXFocused"_s);
    return names;
}

struct LiveAction {
    QString name;
    int index;
};

QList<LiveAction> liveActions(const Element &element)
{
    QList<LiveAction> actions;
    Owned<AtspiAction> action(atspi_accessible_get_action_iface(element.get()));
    if (!action)
        return actions;
    Quiet countError;
    const int count = atspi_action_get_n_actions(action.pointer, &countError);
    for (int i = 0; i < count; ++i) {
        Quiet nameError;
        const QString name = takeText(atspi_action_get_action_name(action.pointer, i, &nameError));
        if (!name.trimmed().isEmpty())
            actions.append({ axStyleActionName(name), i });
    }
    return actions;
}

QList<Element> children(const Element &element)
{
    QList<Element> list;
    const int count = [&] {
        const CallClock clock;
        Quiet countError;
        return atspi_accessible_get_child_count(element.get(), &countError);
    }();
    for (int i = 0; i < count; ++i) {
        Quiet childError;
        if (AtspiAccessible *child = atspi_accessible_get_child_at_index(element.get(), i, &childError))
            list.append(Element(child));
    }
    return list;
}

QString executableName(qint32 pid)
{
    return QFileInfo(QFile::symLinkTarget(u"/proc/"_s + QString::number(pid) + u"/exe"_s)).fileName();
}

RunningApp describeApp(Element accessible, bool countWindows)
{
    RunningApp app;
    {
        const CallClock clock;
        Quiet nameError;
        app.name = takeText(atspi_accessible_get_name(accessible.get(), &nameError)).trimmed();
        app.responding = !isNoReply(nameError.error) && !clock.unanswered();
    }
    // The bus itself names the process: this read never waits for the application.
    Quiet pidError;
    app.pid = qint32(atspi_accessible_get_process_id(accessible.get(), &pidError));
    if (pidError.failed())
        app.pid = 0;
    app.bundleId = app.pid > 0 ? executableName(app.pid) : QString();
    if (countWindows && app.responding) {
        const CallClock clock;
        Quiet countError;
        app.windowCount = std::max(0, atspi_accessible_get_child_count(accessible.get(), &countError));
        app.responding = !isNoReply(countError.error) && !clock.unanswered();
    }
    // Names change while we look: only the role, the interfaces and the states are kept between
    // calls, and every state read drops the kept states first (hasState). The states must stay in
    // the mask: libatspi reads the states of the elements an application's cache announces in the
    // handler of its answer, which runs inside the dispatch of whatever call of ours is waiting,
    // and a state read that is not kept makes a call there, which waits for ever.
    atspi_accessible_set_cache_mask(
        accessible.get(), AtspiCache(ATSPI_CACHE_ROLE | ATSPI_CACHE_INTERFACES | ATSPI_CACHE_STATES));
    app.accessible = std::move(accessible);
    return app;
}

bool isWindowRole(AtspiRole role)
{
    return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_WINDOW
        || role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

Element candidateWindow(const RunningApp &app)
{
    const QList<Element> windows = children(app.accessible);
    for (const Element &window : windows)
        if (hasState(window, ATSPI_STATE_ACTIVE))
            return window;
    for (const Element &window : windows)
        if (isWindowRole(role(window)))
            return window;
    return windows.isEmpty() ? Element() : windows.constFirst();
}

bool isDialogRole(AtspiRole role)
{
    return role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

QString windowTitleOf(const Element &window)
{
    Quiet error;
    return presentText(takeText(atspi_accessible_get_name(window.get(), &error))).value_or(u"Untitled Window"_s);
}

// Runs the thread's events for a while: nothing of ours needs them, but the pause must not block.
void pause(double seconds)
{
    QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
}

struct Walk {
    int unansweredBefore = unansweredCalls;
    QList<Node> nodes;
    QSet<QString> visited;
    QDeadlineTimer deadline;
    bool timedOut = false;

    void visit(const Element &element, int depth)
    {
        if (deadline.hasExpired()) {
            timedOut = true;
            return;
        }
        // An application that left a call unanswered answers no other: the walk ends.
        if (unansweredCalls > unansweredBefore)
            return;
        if (nodes.size() >= maxCollectedNodes || depth > maxCollectedDepth)
            return;
        const QString identity = element.identity();
        if (visited.contains(identity))
            return;
        visited.insert(identity);
        const bool detailed = nodes.size() < maxDetailedNodes && depth <= maxDetailedDepth;

        // The node's own reads take moments in an application that answers.
        QElapsedTimer reads;
        reads.start();
        Node node;
        node.element = element;
        TreeNode &record = node.record;
        record.index = int(nodes.size());
        record.depth = depth;
        record.roleDescription = roleDescription(element);
        // The tree shows the first of title, value and description: the others are not read.
        Quiet nameError;
        record.title = presentText(takeText(atspi_accessible_get_name(element.get(), &nameError)));
        if (!record.title)
            record.value = valueText(element, role(element));
        if (!record.title && !record.value) {
            Quiet descriptionError;
            record.details = presentText(takeText(atspi_accessible_get_description(element.get(), &descriptionError)));
        }
        if (detailed) {
            for (const LiveAction &action : liveActions(element))
                record.actions.append(action.name);
            record.settableAttributes = settableAttributeNames(element);
        }
        if (reads.elapsed() >= unansweredAfterMs) {
            ++unansweredCalls;
            return;
        }
        nodes.append(std::move(node));
        if (depth >= maxCollectedDepth || nodes.size() >= maxCollectedNodes)
            return;
        for (const Element &child : children(element)) {
            if (nodes.size() >= maxCollectedNodes)
                return;
            if (deadline.hasExpired()) {
                timedOut = true;
                return;
            }
            visit(child, depth + 1);
        }
    }
};

std::optional<QRectF> extents(AtspiAccessible *object)
{
    Owned<AtspiComponent> component(atspi_accessible_get_component_iface(object));
    if (!component)
        return std::nullopt;
    Quiet error;
    AtspiRect *rect = atspi_component_get_extents(component.pointer, ATSPI_COORD_TYPE_SCREEN, &error);
    if (!rect)
        return std::nullopt;
    const std::optional<QRectF> frame = screenFrame(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return error.failed() ? std::nullopt : frame;
}

bool containsPoint(const QRectF &frame, QPointF point)
{
    // Left and top edges in, right and bottom edges out.
    return point.x() >= frame.left() && point.y() >= frame.top() && point.x() < frame.left() + frame.width()
        && point.y() < frame.top() + frame.height();
}

} // namespace

Element::Element(const Element &other)
    : m_object(other.m_object)
{
    if (m_object)
        g_object_ref(m_object);
}

Element::~Element()
{
    if (m_object)
        g_object_unref(m_object);
}

QString Element::identity() const
{
    if (!m_object)
        return {};
    const AtspiObject *object = ATSPI_OBJECT(m_object);
    return QString::fromUtf8(object->app ? object->app->bus_name : "") + u':' + QString::fromUtf8(object->path);
}

void connectAccessibility()
{
    static const bool connected = [] {
        atspi_init();
        atspi_set_timeout(callTimeoutMs, callTimeoutMs);
        return true;
    }();
    Q_UNUSED(connected);
}

namespace {

// A property call on org.a11y.Bus of the session bus, answered within the call time-out.
DBusMessage *a11yStatusCall(const char *method, std::optional<bool> newValue)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *session = dbus_bus_get(DBUS_BUS_SESSION, &error);
    if (!session) {
        dbus_error_free(&error);
        return nullptr;
    }
    DBusMessage *message
        = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", method);
    const char *interface = "org.a11y.Status";
    const char *property = "IsEnabled";
    dbus_message_append_args(message, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    if (newValue) {
        DBusMessageIter arguments;
        DBusMessageIter variant;
        dbus_message_iter_init_append(message, &arguments);
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "b", &variant);
        const dbus_bool_t value = *newValue;
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
        dbus_message_iter_close_container(&arguments, &variant);
    }
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(session, message, 2000, &error);
    dbus_message_unref(message);
    dbus_connection_unref(session);
    dbus_error_free(&error);
    return reply;
}

} // namespace

std::optional<bool> accessibilityBusEnabled()
{
    DBusMessage *reply = a11yStatusCall("Get", std::nullopt);
    if (!reply)
        return std::nullopt;
    std::optional<bool> enabled;
    DBusMessageIter arguments;
    if (dbus_message_iter_init(reply, &arguments) && dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_VARIANT) {
        DBusMessageIter variant;
        dbus_message_iter_recurse(&arguments, &variant);
        if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t value = false;
            dbus_message_iter_get_basic(&variant, &value);
            enabled = value;
        }
    }
    dbus_message_unref(reply);
    return enabled;
}

bool enableAccessibilityBus()
{
    DBusMessage *reply = a11yStatusCall("Set", true);
    if (!reply)
        return false;
    const bool ok = dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    dbus_message_unref(reply);
    return ok;
}

Result<QList<RunningApp>> runningApps(bool countWindows)
{
    connectAccessibility();
    Element desktop(atspi_get_desktop(0));
    Quiet error;
    const int count = desktop ? atspi_accessible_get_child_count(desktop.get(), &error) : -1;
    // A registry that does not answer knows of applications all the same: its silence is no list.
    if (count < 0 || error.failed())
        return fail(u"The accessibility registry did not answer: "_s
            + (error.failed() ? QString::fromUtf8(error.error->message) : u"no desktop"_s));
    QList<RunningApp> apps;
    for (int i = 0; i < count; ++i) {
        Quiet childError;
        if (AtspiAccessible *child = atspi_accessible_get_child_at_index(desktop.get(), i, &childError))
            apps.append(describeApp(Element(child), countWindows));
    }
    // What the display shows runs, whether the bus hears from it or not.
    if (!X11::displayAvailable())
        return apps;
    QHash<qint32, qsizetype> shown; // windows on the display, by process
    QHash<qint32, QString> shownNames;
    for (const X11::TopLevel &window : X11::clientWindows()) {
        ++shown[window.pid];
        if (!window.instanceName.trimmed().isEmpty())
            shownNames.insert(window.pid, window.instanceName.trimmed());
        if (std::ranges::find(apps, window.pid, &RunningApp::pid) != apps.end())
            continue;
        RunningApp app;
        app.pid = window.pid;
        app.bundleId = executableName(window.pid);
        app.responding = false;
        apps.append(std::move(app));
    }
    for (RunningApp &app : apps) {
        if (app.responding || !shown.contains(app.pid))
            continue;
        if (app.name.isEmpty())
            app.name = shownNames.value(app.pid, app.bundleId);
    }
    // A window on the display counts before the application lists it on the bus.
    if (countWindows)
        for (RunningApp &app : apps)
            if (!app.responding || app.windowCount == 0)
                app.windowCount = std::max(app.windowCount, shown.value(app.pid));
    return apps;
}

bool answers(const RunningApp &app)
{
    if (!app.accessible)
        return false;
    const CallClock clock;
    Quiet error;
    const int count = atspi_accessible_get_child_count(app.accessible.get(), &error);
    return count >= 0 && !isNoReply(error.error) && !clock.unanswered();
}

QList<AppWindow> appWindows(const RunningApp &app)
{
    struct Candidate {
        AppWindow window;
        bool dialog;
        qsizetype stack; // the position in the display's stack, -1 when no window there matches
        qsizetype order;
    };
    if (!app.accessible)
        return {};
    const QList<X11::TopLevel> stack = X11::displayAvailable() ? X11::topLevels(app.pid) : QList<X11::TopLevel>();
    QList<Candidate> candidates;
    const QList<Element> windows = children(app.accessible);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const Element &window = windows.at(i);
        const AtspiRole windowRole = role(window);
        if (!isWindowRole(windowRole) || !hasState(window, ATSPI_STATE_SHOWING))
            continue;
        Candidate candidate{ { window, windowTitleOf(window), hasState(window, ATSPI_STATE_MODAL) }, false, -1, i };
        candidate.dialog = candidate.window.modal || isDialogRole(windowRole);
        const std::optional<QRectF> frame = elementFrame(window);
        for (qsizetype at = 0; at < stack.size(); ++at)
            if ((frame && stack.at(at).frame == frame->toRect()) || stack.at(at).title == candidate.window.title)
                candidate.stack = at;
        candidates.append(std::move(candidate));
    }
    std::ranges::stable_sort(candidates, [](const Candidate &a, const Candidate &b) {
        if (a.dialog != b.dialog)
            return a.dialog;
        if (a.stack != b.stack)
            return a.stack > b.stack;
        return a.order > b.order;
    });
    QList<AppWindow> ordered;
    for (Candidate &candidate : candidates)
        ordered.append(std::move(candidate.window));
    return ordered;
}

Element topWindowOf(const Element &element)
{
    Element current = element;
    for (int depth = 0; current && depth < 4 * maxCollectedDepth; ++depth) {
        Quiet error;
        Element parent(atspi_accessible_get_parent(current.get(), &error));
        if (!parent || role(parent) == ATSPI_ROLE_APPLICATION)
            return current;
        current = std::move(parent);
    }
    return {};
}

Result<std::optional<RunningApp>> runningApp(const std::optional<QString> &query)
{
    if (!query)
        return std::nullopt;
    const QString needle = normalize(*query);
    if (needle.isEmpty())
        return std::nullopt;
    const Result<QList<RunningApp>> apps = runningApps();
    if (!apps)
        return std::unexpected(apps.error());
    if (const std::optional<qint32> pid = parseInt32(needle)) {
        for (const RunningApp &app : *apps)
            if (app.pid == *pid)
                return app;
        return std::nullopt;
    }
    for (const RunningApp &app : *apps)
        if (normalize(app.bundleId) == needle || normalize(app.name) == needle)
            return app;
    return std::nullopt;
}

Element resolveWindow(const RunningApp &app)
{
    const int unansweredBefore = unansweredCalls;
    for (int attempt = 0; attempt < 6 && unansweredCalls == unansweredBefore; ++attempt) {
        if (Element window = candidateWindow(app))
            return window;
        pause(0.12);
    }
    return {};
}

UIContext context(const RunningApp &app)
{
    const int unansweredBefore = unansweredCalls;
    UIContext context;
    context.app = app;
    context.windows = appWindows(context.app);
    // An application still opening its first window shows it in a moment.
    if (context.windows.isEmpty() && unansweredCalls == unansweredBefore)
        if (Element window = resolveWindow(context.app))
            context.windows.append({ window, windowTitleOf(window), false });
    Walk walk;
    walk.unansweredBefore = unansweredBefore;
    walk.deadline = QDeadlineTimer(qint64(collectionTimeBudgetSeconds * 1000));
    if (!context.windows.isEmpty()) {
        context.window = context.windows.constFirst().element;
        context.windowTitle = context.windows.constFirst().title;
        for (qsizetype i = 0; i < context.windows.size() && !walk.timedOut; ++i) {
            const qsizetype first = walk.nodes.size();
            walk.visit(context.windows.at(i).element, 0);
            for (qsizetype at = first; at < walk.nodes.size(); ++at)
                walk.nodes[at].window = int(i);
            // Each window is shown with its title, whatever its name reads.
            if (first < walk.nodes.size()) {
                TreeNode &record = walk.nodes[first].record;
                record.title = context.windows.at(i).title;
                record.value.reset();
                record.details.reset();
            }
        }
    } else {
        context.windowTitle = !context.app.name.isEmpty() ? context.app.name
            : !context.app.bundleId.isEmpty()             ? context.app.bundleId
                                                          : u"Application"_s;
        walk.visit(context.app.accessible, 0);
    }
    context.nodes = std::move(walk.nodes);
    context.collectionTimedOut = walk.timedOut;
    context.unanswered = unansweredCalls > unansweredBefore;
    return context;
}

QString treeText(const UIContext &context)
{
    const RunningApp &app = context.app;
    TreeHeader header;
    header.appId = !app.bundleId.isEmpty() ? app.bundleId : !app.name.isEmpty() ? app.name : u"unknown"_s;
    header.pid = app.pid;
    header.windowTitle = context.windowTitle;
    header.appLabel = !app.name.isEmpty() ? app.name : !app.bundleId.isEmpty() ? app.bundleId : u"Unknown"_s;
    QList<TreeNode> records;
    records.reserve(context.nodes.size());
    for (const Node &node : context.nodes)
        records.append(node.record);
    return ComputerUseHelper::treeText(header, records, context.collectionTimedOut);
}

Result<const Node *> nodeAt(const UIContext &context, qint64 index)
{
    for (const Node &node : context.nodes)
        if (node.record.index == index)
            return &node;
    return fail(u"Element index "_s + QString::number(index) + u" not found"_s);
}

std::optional<QRectF> elementFrame(const Element &element)
{
    return element ? extents(element.get()) : std::nullopt;
}

std::optional<QPointF> elementCenter(const Element &element)
{
    const std::optional<QRectF> frame = elementFrame(element);
    return frame ? std::optional(frame->center()) : std::nullopt;
}

std::optional<qint32> elementPid(const Element &element)
{
    if (!element)
        return std::nullopt;
    Quiet error;
    const guint pid = atspi_accessible_get_process_id(element.get(), &error);
    return error.failed() || pid == 0 ? std::nullopt : std::optional(qint32(pid));
}

QStringList actionNames(const Element &element)
{
    QStringList names;
    for (const LiveAction &action : liveActions(element))
        names.append(action.name);
    return names;
}

bool performAction(const Element &element, const QString &axName)
{
    for (const LiveAction &action : liveActions(element)) {
        if (action.name != axName)
            continue;
        Owned<AtspiAction> iface(atspi_accessible_get_action_iface(element.get()));
        if (!iface)
            return false;
        Quiet error;
        const bool done = atspi_action_do_action(iface.pointer, action.index, &error);
        // No answer within the time-out means the application took the request and is busy with
        // it: a menu it opened runs its own loop until it closes (Qt answers only then). The action
        // happened, and calling it failed would have it tried again.
        if (error.failed())
            return std::strstr(error.error->message, "Did not receive a reply") != nullptr;
        return done;
    }
    return false;
}

bool setFocused(const Element &element)
{
    if (!element || !hasState(element, ATSPI_STATE_FOCUSABLE))
        return false;
    // The toolkit's own focus action moves the focus inside the window; the component's
    // GrabFocus also activates the window (Qt), which would bring the target to the front.
    if (actionNames(element).contains(u"AXSetFocus"_s))
        return performAction(element, u"AXSetFocus"_s);
    Owned<AtspiComponent> component(atspi_accessible_get_component_iface(element.get()));
    Quiet error;
    return component && atspi_component_grab_focus(component.pointer, &error) && !error.failed();
}

bool setValue(const Element &element, const QString &text)
{
    if (!element || !valueSettable(element))
        return false;
    // A number goes to the Value interface when there is one: a spin button takes the text of its
    // entry only once it is activated, but its value at once.
    bool isNumber = false;
    const double number = text.trimmed().toDouble(&isNumber);
    if (isNumber && std::isfinite(number))
        if (Owned<AtspiValue> value(atspi_accessible_get_value_iface(element.get())); value) {
            Quiet error;
            if (atspi_value_set_current_value(value.pointer, number, &error) && !error.failed())
                return true;
        }
    Owned<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(element.get()));
    if (!editable)
        return false;
    Quiet error;
    return atspi_editable_text_set_text_contents(editable.pointer, text.toUtf8().constData(), &error)
        && !error.failed();
}

bool performClick(const Element &element, const QString &normalizedButton)
{
    const QStringList names = actionNames(element);
    if (normalizedButton == "right"_L1) {
        if (names.contains(u"AXShowMenu"_s) && performAction(element, u"AXShowMenu"_s))
            return true;
        return names.contains(u"AXPress"_s) && performAction(element, u"AXPress"_s);
    }
    for (const QString &name : { u"AXPress"_s, u"AXToggle"_s, u"AXShowDefaultUI"_s, u"AXShowAlternateUI"_s,
             u"AXConfirm"_s, u"AXOpen"_s, u"AXPick"_s })
        if (names.contains(name) && performAction(element, name))
            return true;
    return setFocused(element);
}

Element accessibleAtPoint(const Element &root, QPointF point)
{
    Element current = root;
    Element found;
    for (int depth = 0; depth <= maxCollectedDepth * 2 && current; ++depth) {
        Owned<AtspiComponent> component(atspi_accessible_get_component_iface(current.get()));
        if (!component)
            break;
        Quiet error;
        Element child(atspi_component_get_accessible_at_point(
            component.pointer, int(point.x()), int(point.y()), ATSPI_COORD_TYPE_SCREEN, &error));
        if (!child || child.identity() == current.identity())
            break;
        found = child;
        current = std::move(child);
    }
    return found;
}

Element focusedElement(const Element &window)
{
    QList<Element> pending = children(window);
    int visited = 0;
    while (!pending.isEmpty() && visited++ < maxCollectedNodes) {
        Element element = pending.takeFirst();
        if (hasState(element, ATSPI_STATE_FOCUSED))
            return element;
        pending = children(element) + pending;
    }
    return {};
}

QList<Element> windowsContaining(const RunningApp &app, QPointF point)
{
    QList<Element> found;
    for (const Element &window : children(app.accessible)) {
        const std::optional<QRectF> frame = elementFrame(window);
        if (!frame || !containsPoint(*frame, point))
            continue;
        if (hasState(window, ATSPI_STATE_ACTIVE))
            found.prepend(window);
        else
            found.append(window);
    }
    return found;
}

QList<const Node *> nodesContaining(const QList<Node> &nodes, QPointF point)
{
    struct Hit {
        const Node *node;
        double area;
    };
    QList<Hit> hits;
    for (const Node &node : nodes) {
        const std::optional<QRectF> frame = elementFrame(node.element);
        if (frame && containsPoint(*frame, point))
            hits.append({ &node, frame->width() * frame->height() });
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        if (a.node->record.depth != b.node->record.depth)
            return a.node->record.depth > b.node->record.depth;
        return a.area < b.area;
    });
    QList<const Node *> ordered;
    for (const Hit &hit : hits)
        ordered.append(hit.node);
    return ordered;
}

const Node *deepestNode(QPointF point, const QList<Node> &nodes)
{
    const Node *best = nullptr;
    for (const Node &node : nodes) {
        const std::optional<QRectF> frame = elementFrame(node.element);
        if (!frame || !containsPoint(*frame, point))
            continue;
        if (!best || node.record.depth >= best->record.depth)
            best = &node;
    }
    return best;
}

} // namespace ComputerUseHelper
