#include "computeruse/helper/commands.h"

#include "computeruse/computer_use_helper.h"
#include "computeruse/helper/accessibility.h"
#include "computeruse/helper/deadline.h"
#include "computeruse/helper/helper_core.h"
#include "computeruse/helper/x11_desktop.h"
#include "platform/preferences.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ComputerUseHelper {

namespace {

using Answer = Result<QJsonObject>;

// Within the command's deadline (the table below), so that a slow capture ends with its own error.
constexpr int captureTimeoutMs = 14'000;

// The command that runs and its deadline, for the deadline's texts.
QString runningCommand;
std::chrono::milliseconds runningDeadline{ 0 };
// Once the command may have acted, the deadline's outcome says so, whatever it waits for then.
bool actionStarted = false;

QString timedOutText()
{
    return u"Timed out: "_s + runningCommand + u" did not finish within "_s + QString::number(runningDeadline.count())
        + u" ms"_s;
}

// From here on the command may have acted: the deadline, should it pass, says so, and the server
// never runs such a command again on its own.
void mayAct()
{
    actionStarted = true;
    Deadline::setOutcome(errorLine(u"Timed out while "_s + runningCommand
                             + u" was acting: it may have taken effect. Read the app's state before trying again."_s),
        1);
}

// The command has acted: should the deadline pass before it is done, this is its answer.
void acted(const QJsonObject &answer)
{
    actionStarted = true;
    Deadline::setOutcome(jsonLine(answer), 0);
}

QString appLabel(const RunningApp &app)
{
    const QString name = !app.name.isEmpty() ? app.name : !app.bundleId.isEmpty() ? app.bundleId : u"The app"_s;
    return name + u" (pid "_s + QString::number(app.pid) + u')';
}

// While the application does not answer, the command waits for it: should the deadline pass
// first, its error gives the reason.
void waitingFor(const RunningApp &app)
{
    if (!actionStarted)
        Deadline::setOutcome(errorLine(timedOutText() + u": "_s + appLabel(app) + u" is not responding."_s), 1);
}

void pause(std::chrono::milliseconds duration)
{
    QThread::msleep(static_cast<unsigned long>(duration.count()));
}

// The application again, once it answers on the accessibility bus; its end is the not-running error.
Result<RunningApp> onceAnswering(RunningApp app, const QString &query)
{
    using namespace std::chrono_literals;
    while (!app.responding) {
        waitingFor(app);
        pause(250ms);
        if (app.accessible && !answers(app))
            continue;
        const Result<std::optional<RunningApp>> again = runningApp(QString::number(app.pid));
        if (!again)
            return std::unexpected(again.error());
        if (!*again)
            return fail(u"Requested app is not running: "_s + query);
        app = std::move(**again);
    }
    return app;
}

// The application a query names, once it answers.
Result<RunningApp> answeringApp(const std::optional<QString> &query)
{
    const QString trimmed = query ? query->trimmed() : QString();
    Result<std::optional<RunningApp>> found = runningApp(trimmed);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return fail(u"Requested app is not running: "_s + trimmed);
    return onceAnswering(std::move(**found), trimmed);
}

// A snapshot of the application a query names, taken while it answers: one that a call of it went
// unanswered is taken again once it answers, within the deadline.
Result<UIContext> snapshotOf(const std::optional<QString> &query)
{
    const QString trimmed = query ? query->trimmed() : QString();
    if (trimmed.isEmpty())
        return fail(u"Missing app. Passive AX mode requires an explicit app target."_s);
    Result<RunningApp> app = answeringApp(trimmed);
    if (!app)
        return std::unexpected(app.error());
    for (;;) {
        UIContext snapshot = context(*app);
        if (!snapshot.unanswered)
            return snapshot;
        app->responding = false;
        app = onceAnswering(std::move(*app), trimmed);
        if (!app)
            return std::unexpected(app.error());
    }
}

// A modal dialog of the application takes every input of its other windows, which an action
// through the accessibility bus would still reach.
Result<void> unblocked(const QList<AppWindow> &windows, const Element &targetWindow)
{
    const auto dialog = std::ranges::find_if(windows, &AppWindow::modal);
    if (dialog == windows.end() || (targetWindow && targetWindow.identity() == dialog->element.identity()))
        return {};
    const auto window = std::ranges::find_if(windows,
        [&](const AppWindow &shown) { return targetWindow && shown.element.identity() == targetWindow.identity(); });
    const QString title = window != windows.end() ? window->title : u"Untitled Window"_s;
    return fail(u"Blocked by the modal dialog \""_s + dialog->title + u"\": the window \""_s + title
        + u"\" takes no input while it is open. Act on the dialog first."_s);
}

std::optional<QString> option(const Options &options, const QString &key)
{
    const auto found = options.constFind(key);
    return found == options.cend() ? std::nullopt : std::optional(*found);
}

QJsonObject withCenter(QJsonObject object, const Element &element)
{
    const QPointF center = elementCenter(element).value_or(QPointF());
    object.insert(u"clicked_x"_s, qint64(std::trunc(center.x())));
    object.insert(u"clicked_y"_s, qint64(std::trunc(center.y())));
    return object;
}

Result<qint64> indexOption(const Options &options)
{
    const std::optional<qint64> index = parseInt64(option(options, u"index"_s).value_or(QString()));
    if (!index)
        return fail(u"Missing index"_s);
    return *index;
}

// list-apps ---------------------------------------------------------------------------------------

Answer listApps(const Options &)
{
    Result<QList<RunningApp>> listed = runningApps(true);
    if (!listed)
        return std::unexpected(listed.error());
    QList<RunningApp> apps = std::move(*listed);
    // Applications without a top-level object are services, not something to operate.
    apps.removeIf([](const RunningApp &app) { return app.windowCount == 0 || app.pid == getpid(); });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(),
        [&](const RunningApp &a, const RunningApp &b) { return collator.compare(a.name, b.name) < 0; });
    const std::optional<qint32> active = X11::displayAvailable() ? X11::focusedPid() : std::nullopt;
    QJsonArray list;
    for (const RunningApp &app : apps)
        list.append(QJsonObject{ { u"active"_s, active == app.pid }, { u"bundle_id"_s, app.bundleId },
            { u"name"_s, app.name }, { u"pid"_s, app.pid }, { u"responding"_s, app.responding } });
    return QJsonObject{ { u"apps"_s, list }, { u"count"_s, list.size() }, { u"ok"_s, true } };
}

// ensure-access -----------------------------------------------------------------------------------

// The user's consent to turn the accessibility bus on, which the application's permission panel
// records.
bool consentGiven()
{
    return Preferences::instance().value(Preferences::computerUseAccessConsent);
}

Answer ensureAccess(const Options &options)
{
    const bool prompt = option(options, u"prompt"_s) == u"1"_s;
    bool accessibility = accessibilityBusEnabled().value_or(false);
    // Turning the bus on makes every application of the session expose its tree; only the user
    // decides that, once, in the application.
    if (!accessibility && prompt && consentGiven() && enableAccessibilityBus())
        accessibility = accessibilityBusEnabled().value_or(false);
    // Capture and synthetic input are X11's: a Wayland session without Xwayland has neither.
    const bool capture = X11::displayAvailable();
    const QString display = capture                      ? u"x11"_s
        : qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? u"none"_s
                                                         : u"wayland-without-x11"_s;
    const QString helper = QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_s)).absoluteFilePath();
    const QString folder = QFileInfo(helper).absolutePath();
    const QString application = folder + u"/corvane"_s;
    const QStringList arguments = QCoreApplication::arguments();
    const QString executable = QFileInfo(application).isExecutable() ? application
        : !arguments.isEmpty()                                       ? arguments.constFirst()
                                                                     : QString();
    return QJsonObject{ { u"ok"_s, accessibility && capture }, { u"accessibility"_s, accessibility },
        { u"screen_recording"_s, capture }, { u"display"_s, display }, { u"bridge"_s, u"corvane-main-binary"_s },
        { u"bundle_id"_s, u"corvane"_s }, { u"bundle_path"_s, folder }, { u"executable_path"_s, executable },
        { u"pid"_s, qint64(getpid()) } };
}

// get-app-state -----------------------------------------------------------------------------------

Answer getAppState(const Options &options)
{
    Result<UIContext> snapshot = snapshotOf(option(options, u"app"_s));
    if (!snapshot)
        return std::unexpected(snapshot.error());
    return QJsonObject{ { u"ok"_s, true }, { u"bundle_id"_s, snapshot->app.bundleId },
        { u"app_name"_s, snapshot->app.name }, { u"pid"_s, snapshot->app.pid },
        { u"window_title"_s, snapshot->windowTitle }, { u"tree_text"_s, treeText(*snapshot) },
        { u"node_count"_s, snapshot->nodes.size() }, { u"passive_observation"_s, true },
        { u"changed_foreground_app"_s, false } };
}

// The tree after an action. The action has happened: a second snapshot that fails still reports
// success, with an empty tree, so that nothing repeats the action.
QString treeAfterAction(const Options &options)
{
    const Result<UIContext> after = snapshotOf(option(options, u"app"_s));
    return after ? treeText(*after) : QString();
}

// capture-window ----------------------------------------------------------------------------------

Answer captureWindow(const Options &options)
{
    std::optional<qint32> pid = parseInt32(option(options, u"pid"_s).value_or(QString()));
    if (!pid || *pid <= 0) {
        const Result<std::optional<RunningApp>> app = runningApp(option(options, u"app"_s));
        if (!app)
            return std::unexpected(app.error());
        pid = *app ? std::optional((*app)->pid) : std::nullopt;
    }
    if (!pid || *pid <= 0)
        return fail(u"Missing target app or pid for window capture"_s);
    const QString path = option(options, u"path"_s).value_or(QString()).trimmed();
    if (path.isEmpty())
        return fail(u"Missing output path for window capture"_s);
    const QString wanted
        = normalize(option(options, u"window_title"_s).value_or(option(options, u"title"_s).value_or(QString())));

    // The frontmost of equal scores wins: the stack is read from the top.
    QList<X11::TopLevel> windows = X11::topLevels(*pid);
    std::optional<X11::TopLevel> chosen;
    double best = -1;
    for (auto window = windows.crbegin(); window != windows.crend(); ++window) {
        if (window->frame.width() < 80 || window->frame.height() < 80)
            continue;
        const double score = windowCaptureScore(window->frame.width(), window->frame.height(), window->title, wanted);
        if (score > best) {
            best = score;
            chosen = *window;
        }
    }
    if (!chosen)
        return fail(u"No visible target app window"_s);
    const Result<X11::Capture> capture = X11::captureWindow(*chosen, captureTimeoutMs);
    if (!capture)
        return std::unexpected(capture.error());

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(u"Unable to capture target app window: Unable to create the folder "_s + folder);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    if (!writer.canWrite())
        return fail(u"Unable to capture target app window: Unable to create target app window screenshot"_s);
    if (!writer.write(capture->image))
        return fail(u"Unable to capture target app window: Unable to save target app window screenshot ("_s
            + writer.errorString() + u')');
    return QJsonObject{ { u"ok"_s, true }, { u"path"_s, path }, { u"width"_s, capture->image.width() },
        { u"height"_s, capture->image.height() }, { u"window_title"_s, chosen->title },
        { u"window_id"_s, qint64(chosen->window) }, { u"capture_mode"_s, capture->mode } };
}

// click-point -------------------------------------------------------------------------------------

// The element under a point in one application's windows.
Element hitInApp(const RunningApp &app, QPointF point)
{
    if (!app.accessible)
        return {};
    for (const Element &window : windowsContaining(app, point)) {
        Element hit = accessibleAtPoint(window, point);
        if (!hit)
            hit = window;
        if (elementPid(hit) == app.pid)
            return hit;
    }
    return {};
}

bool isSpatialPointClickApp(const std::optional<RunningApp> &app)
{
    if (!app)
        return false;
    const QString executable = normalize(app->bundleId);
    return executable == "gnome-chess"_L1 || normalize(app->name) == "chess"_L1;
}

Answer clickPoint(const Options &options)
{
    const std::optional<double> x = parseCoordinate(option(options, u"x"_s).value_or(QString()));
    const std::optional<double> y = parseCoordinate(option(options, u"y"_s).value_or(QString()));
    if (!x || !y)
        return fail(u"Missing x/y"_s);
    const QPointF point(*x, *y);
    const std::optional<QString> appQuery = option(options, u"app"_s);
    const QString button = normalize(option(options, u"button"_s).value_or(u"left"_s));
    std::optional<RunningApp> app;
    if (appQuery && !appQuery->trimmed().isEmpty()) {
        Result<std::optional<RunningApp>> found = runningApp(appQuery);
        if (!found)
            return std::unexpected(found.error());
        if (*found) {
            Result<RunningApp> answering = onceAnswering(std::move(**found), appQuery->trimmed());
            if (!answering)
                return std::unexpected(answering.error());
            app = std::move(*answering);
        }
    }

    Element target;
    QString mode;
    // The application's own windows first: its element is found even where another window covers
    // it, and the click never reaches the window in front.
    if (app) {
        target = hitInApp(*app, point);
        mode = u"ax-point-app"_s;
    }
    // Then what the display shows at the point.
    if (!target) {
        const std::optional<qint32> pid = X11::pidAt(point.toPoint());
        if (pid && (!app || *pid == app->pid))
            if (const Result<std::optional<RunningApp>> owner = runningApp(QString::number(*pid)); owner && *owner) {
                target = hitInApp(**owner, point);
                mode = u"ax-point-system"_s;
            }
    }
    std::optional<UIContext> snapshot;
    if (!target && appQuery) {
        Result<UIContext> taken = snapshotOf(appQuery);
        if (!taken)
            return std::unexpected(taken.error());
        snapshot = std::move(*taken);
        if (const Node *node = deepestNode(point, snapshot->nodes)) {
            target = node->element;
            mode = u"ax-point-tree-fallback"_s;
        }
    }

    if (app && isSpatialPointClickApp(app)) {
        if (X11::focusedPid() != app->pid)
            return fail(u"Spatial point click requires the requested app to be frontmost"_s);
        mayAct();
        if (!X11::clickPointer(point.toPoint(), button))
            return fail(u"Spatial point click injection failed"_s);
        return QJsonObject{ { u"clicked_x"_s, qint64(std::trunc(*x)) }, { u"clicked_y"_s, qint64(std::trunc(*y)) },
            { u"mode"_s, u"hid-point-spatial"_s }, { u"ok"_s, true } };
    }
    if (!target)
        return fail(u"No AX element at point for requested app"_s);
    if (app && elementPid(target) != app->pid)
        return fail(u"Point does not map to requested app"_s);
    if (app)
        if (const Result<void> free = unblocked(appWindows(*app), topWindowOf(target)); !free)
            return std::unexpected(free.error());

    mayAct();
    if (!performClick(target, button)) {
        // Without an application the element is whoever's is under the point; its refusal is
        // still reported, never answered as a click.
        if (!appQuery)
            return fail(u"AX action failed at point"_s);
        Result<UIContext> fresh = snapshotOf(appQuery);
        if (!fresh)
            return std::unexpected(fresh.error());
        snapshot = std::move(*fresh);
        Element resolved;
        for (const Node *candidate : nodesContaining(snapshot->nodes, point)) {
            if (candidate->element.identity() == target.identity())
                continue;
            if (performClick(candidate->element, button)) {
                resolved = candidate->element;
                break;
            }
        }
        if (!resolved)
            return fail(u"AX action failed at point"_s);
        target = resolved;
        mode += u"-resolved"_s;
    }
    const QPointF clicked = elementCenter(target).value_or(point);
    return QJsonObject{ { u"clicked_x"_s, qint64(std::trunc(clicked.x())) },
        { u"clicked_y"_s, qint64(std::trunc(clicked.y())) }, { u"mode"_s, mode }, { u"ok"_s, true } };
}

// element commands --------------------------------------------------------------------------------

// The element an index names in a fresh snapshot of the "app" option's application.
struct IndexedElement {
    UIContext snapshot;
    const Node *node;
};

Result<IndexedElement> indexedElement(const Options &options, qint64 index)
{
    Result<UIContext> snapshot = snapshotOf(option(options, u"app"_s));
    if (!snapshot)
        return std::unexpected(snapshot.error());
    IndexedElement target{ std::move(*snapshot), nullptr };
    const Result<const Node *> node = nodeAt(target.snapshot, index);
    if (!node)
        return std::unexpected(node.error());
    target.node = *node;
    return target;
}

// The same for a command that acts on the element: never through a modal dialog.
Result<IndexedElement> actionTarget(const Options &options, qint64 index)
{
    Result<IndexedElement> target = indexedElement(options, index);
    if (!target)
        return target;
    const QList<AppWindow> &windows = target->snapshot.windows;
    const Element window = windows.isEmpty() ? Element() : windows.at(target->node->window).element;
    if (const Result<void> free = unblocked(windows, window); !free)
        return std::unexpected(free.error());
    return target;
}

// The answer of a command that changed the target: the element's centre and the tree after it.
// Each read after the action may be the one the deadline cuts: the answer stands at every step.
QJsonObject changedAnswer(QJsonObject fields, const Element &element, const Options &options)
{
    fields.insert(u"ok"_s, true);
    fields.insert(u"tree_text"_s, QString());
    acted(withCenter(fields, Element()));
    QJsonObject answer = withCenter(std::move(fields), element);
    acted(answer);
    answer.insert(u"tree_text"_s, treeAfterAction(options));
    return answer;
}

Answer clickIndex(const Options &options)
{
    const Result<qint64> index = indexOption(options);
    if (!index)
        return std::unexpected(index.error());
    const QString button = normalize(option(options, u"button"_s).value_or(u"left"_s));
    const Result<IndexedElement> target = actionTarget(options, *index);
    if (!target)
        return std::unexpected(target.error());
    mayAct();
    if (!performClick(target->node->element, button))
        return fail(u"AX action failed for element index "_s + QString::number(*index));
    return changedAnswer({ { u"mode"_s, u"ax-index"_s } }, target->node->element, options);
}

Answer setValueCommand(const Options &options)
{
    const Result<qint64> index = indexOption(options);
    if (!index)
        return std::unexpected(index.error());
    // A value of any size comes on the standard input: an argument has a limit.
    std::optional<QString> value = option(options, u"value"_s);
    if (option(options, u"value-stdin"_s) == u"1"_s) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return fail(u"Missing value"_s);
        value = QString::fromUtf8(input.readAll());
    }
    if (!value)
        return fail(u"Missing value"_s);
    const Result<IndexedElement> target = actionTarget(options, *index);
    if (!target)
        return std::unexpected(target.error());
    mayAct();
    setFocused(target->node->element);
    if (!setValue(target->node->element, *value))
        return fail(u"Element index "_s + QString::number(*index) + u" does not accept AXValue updates"_s);
    return changedAnswer(
        { { u"mode"_s, u"ax-set-value"_s }, { u"updated_value"_s, *value } }, target->node->element, options);
}

Answer elementCenterCommand(const Options &options)
{
    const Result<qint64> index = indexOption(options);
    if (!index)
        return std::unexpected(index.error());
    const Result<IndexedElement> target = indexedElement(options, *index);
    if (!target)
        return std::unexpected(target.error());
    return withCenter({ { u"mode"_s, u"ax-element-center"_s }, { u"ok"_s, true } }, target->node->element);
}

Answer secondaryAction(const Options &options)
{
    const Result<qint64> index = indexOption(options);
    if (!index)
        return std::unexpected(index.error());
    const std::optional<QString> requested = option(options, u"action"_s);
    if (!requested)
        return fail(u"Missing action"_s);
    const Result<IndexedElement> target = actionTarget(options, *index);
    if (!target)
        return std::unexpected(target.error());
    // The snapshot's list, not a fresh read: the agent chose among what the tree showed.
    const std::optional<QString> action = axActionName(*requested, target->node->record.actions);
    const QString number = QString::number(*index);
    if (!action)
        return fail(u"Action "_s + *requested + u" not available for element index "_s + number);
    mayAct();
    if (!performAction(target->node->element, *action))
        return fail(u"Secondary action "_s + *action + u" failed for element index "_s + number);
    return changedAnswer(
        { { u"action"_s, *action }, { u"mode"_s, u"ax-secondary-action"_s } }, target->node->element, options);
}

// post-key ----------------------------------------------------------------------------------------

// The top-level X window that shows an application's accessible window: the one with its title,
// else the topmost.
std::optional<X11::TopLevel> keyTarget(const RunningApp &app, const Element &window)
{
    const QList<X11::TopLevel> windows = X11::topLevels(app.pid);
    if (windows.isEmpty())
        return std::nullopt;
    if (window)
        if (const std::optional<QRectF> frame = elementFrame(window))
            for (const X11::TopLevel &top : windows)
                if (top.frame == frame->toRect())
                    return top;
    return windows.constLast();
}

Answer postKey(const Options &options)
{
    const std::optional<QString> appQuery = option(options, u"app"_s);
    if (!appQuery || appQuery->trimmed().isEmpty())
        return fail(u"Requested app is not running: "_s + appQuery.value_or(u"unknown"_s));
    const Result<RunningApp> app = answeringApp(appQuery);
    if (!app)
        return std::unexpected(app.error());
    const std::optional<QString> key = option(options, u"key"_s);
    if (!key || key->trimmed().isEmpty())
        return fail(u"Missing key"_s);
    const QString keyName = normalize(*key);
    const std::optional<unsigned long> symbol = keySymbol(keyName);
    if (!symbol)
        return fail(u"Unsupported key for app-scoped post-key: "_s + *key);
    const std::optional<qint64> index = parseInt64(option(options, u"index"_s).value_or(QString()));

    std::optional<UIContext> snapshot;
    Element indexed;
    if (index)
        if (Result<UIContext> taken = snapshotOf(appQuery); taken) {
            snapshot = std::move(*taken);
            if (const Result<const Node *> node = nodeAt(*snapshot, *index); node)
                indexed = (*node)->element;
        }
    const Element window = snapshot ? snapshot->window : resolveWindow(*app);

    mayAct();
    if (keyName == "return"_L1 || keyName == "enter"_L1) {
        QList<Element> candidates;
        if (indexed)
            candidates.append(indexed);
        if (window)
            if (Element focused = focusedElement(window); focused && elementPid(focused) == app->pid)
                candidates.append(focused);
        for (const Element &candidate : candidates) {
            setFocused(candidate);
            const QStringList names = actionNames(candidate);
            for (const QString &name : { u"AXConfirm"_s, u"AXPress"_s, u"AXShowDefaultUI"_s, u"AXOpen"_s, u"AXPick"_s })
                if (names.contains(name) && performAction(candidate, name))
                    return QJsonObject{ { u"action"_s, name }, { u"key"_s, keyName },
                        { u"mode"_s, u"ax-secondary-action"_s }, { u"ok"_s, true } };
        }
    }
    if (indexed)
        setFocused(indexed);
    const std::optional<X11::TopLevel> target = keyTarget(*app, window);
    if (!target)
        return fail(u"Unable to create app-scoped keyboard event for key "_s + *key);
    const Result<QString> delivery = X11::pressKey(*target, *symbol);
    if (!delivery)
        return fail(u"Unable to deliver key "_s + keyName + u" to "_s
            + (app->name.isEmpty() ? app->bundleId : app->name) + u": "_s + delivery.error().message
            + u". Bring it to the front, or use set_value or an element's action instead."_s);
    return QJsonObject{ { u"delivery"_s, *delivery }, { u"key"_s, keyName }, { u"mode"_s, u"pid-post-key"_s },
        { u"ok"_s, true } };
}

// Linux commands in place of the desktop tools of other systems -----------------------------------

Answer screenBounds(const Options &)
{
    const QRect bounds = X11::desktopBounds();
    if (bounds.isEmpty())
        return fail(u"No X display for screen bounds"_s);
    return QJsonObject{ { u"ok"_s, true }, { u"min_x"_s, bounds.left() }, { u"min_y"_s, bounds.top() },
        { u"max_x"_s, bounds.left() + bounds.width() }, { u"max_y"_s, bounds.top() + bounds.height() },
        { u"width"_s, bounds.width() }, { u"height"_s, bounds.height() } };
}

constexpr qint64 maxScrollPages = 50;

Answer scroll(const Options &options)
{
    const std::optional<QString> appQuery = option(options, u"app"_s);
    if (!appQuery || appQuery->trimmed().isEmpty())
        return fail(u"Missing app"_s);
    const Result<std::optional<RunningApp>> found = runningApp(appQuery);
    if (!found)
        return std::unexpected(found.error());
    const std::optional<RunningApp> &app = *found;
    if (!app)
        return fail(u"Requested app is not running: "_s + appQuery->trimmed());
    const QString direction = normalize(option(options, u"direction"_s).value_or(u"down"_s));
    if (!QStringList{ u"up"_s, u"down"_s, u"left"_s, u"right"_s }.contains(direction))
        return fail(u"scroll direction must be one of up/down/left/right."_s);
    // At most maxScrollPages: every page is a burst of wheel events to the X server.
    const qint64 pages
        = std::clamp(parseInt64(option(options, u"pages"_s).value_or(u"1"_s)).value_or(1), qint64(1), maxScrollPages);
    // The wheel goes to whatever lies under the real pointer: only while the target is in front.
    if (X11::focusedPid() != app->pid)
        return fail(u"Refusing to send global scroll events while the target app is in background."_s);
    // A page is 10 lines; one wheel step scrolls 3 lines in the common toolkits.
    const qint64 lines = pages * 10;
    mayAct();
    if (!X11::scrollWheel(direction, int((lines + 1) / 3)))
        return fail(u"Unable to create scroll events"_s);
    return QJsonObject{ { u"direction"_s, direction }, { u"lines"_s, lines }, { u"ok"_s, true },
        { u"pages"_s, pages } };
}

// Starts the argument list detached (its own session, no terminal, standard streams on /dev/null)
// and returns its process identifier.
Result<qint32> startDetached(const QStringList &arguments)
{
    ExecArgv argv(arguments);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return fail(u"Unable to start "_s + arguments.constFirst() + u": "_s + QString::fromLocal8Bit(strerror(errno)));
    const pid_t middle = fork();
    if (middle < 0)
        return fail(u"Unable to start "_s + arguments.constFirst() + u": "_s + QString::fromLocal8Bit(strerror(errno)));
    if (middle == 0) {
        close(report[0]);
        setsid();
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv.data()[0], argv.data());
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        const int started = child;
        (void)!write(report[1], &started, sizeof started);
        _exit(child < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    waitpid(middle, &status, 0);
    int pid = -1;
    int error = 0;
    const bool gotPid = read(report[0], &pid, sizeof pid) == sizeof pid && pid > 0;
    const bool failed = gotPid && read(report[0], &error, sizeof error) == sizeof error;
    close(report[0]);
    if (!gotPid || failed)
        return fail(u"Unable to start "_s + arguments.constFirst() + u": "_s
            + QString::fromLocal8Bit(strerror(failed ? error : EAGAIN)));
    return qint32(pid);
}

Answer launchApp(const Options &options)
{
    const Result<DesktopEntry> entry
        = findDesktopEntry(option(options, u"app"_s).value_or(QString()), applicationFolders());
    if (!entry)
        return std::unexpected(entry.error());
    // A second copy of what runs is never started, busy as the first may be.
    for (const QString &name : { option(options, u"app"_s).value_or(QString()), entry->name }) {
        const Result<std::optional<RunningApp>> running = runningApp(name);
        if (!running)
            return std::unexpected(running.error());
        if (*running)
            return fail(appLabel(**running) + u" is already running: nothing was started."_s);
    }
    mayAct();
    const Result<qint32> pid = startDetached(entry->arguments);
    if (!pid)
        return std::unexpected(pid.error());
    return QJsonObject{ { u"app_id"_s, entry->id }, { u"name"_s, entry->name }, { u"ok"_s, true }, { u"pid"_s, *pid } };
}

struct Command {
    QLatin1StringView name;
    Answer (*run)(const Options &);
    bool needsAccessibility;
    // The whole command, below the time the server script gives the run (20 s for most, 8 s for
    // screen-bounds, 10 s for scroll), so that the script always hears the helper's own answer.
    std::chrono::milliseconds deadline;
};

using namespace std::chrono_literals;

constexpr Command commands[] = {
    { "list-apps"_L1, listApps, true, 15s },
    { "ensure-access"_L1, ensureAccess, false, 15s },
    { "get-app-state"_L1, getAppState, true, 15s },
    { "capture-window"_L1, captureWindow, true, 18s },
    { "click-point"_L1, clickPoint, true, 15s },
    { "click-index"_L1, clickIndex, true, 15s },
    { "set-value"_L1, setValueCommand, true, 15s },
    { "element-center"_L1, elementCenterCommand, true, 15s },
    { "secondary-action"_L1, secondaryAction, true, 15s },
    { "post-key"_L1, postKey, true, 15s },
    { "screen-bounds"_L1, screenBounds, false, 6s },
    { "scroll"_L1, scroll, true, 8s },
    { "launch-app"_L1, launchApp, false, 15s },
};

// CORVANE_COMPUTER_USE_HELPER_DEADLINE_MS, when it is a positive number, stands for every
// command's deadline (a test's own limit).
std::chrono::milliseconds deadlineOf(const Command &command)
{
    const std::optional<qint64> given = parseInt64(qEnvironmentVariable("CORVANE_COMPUTER_USE_HELPER_DEADLINE_MS"));
    return given && *given > 0 ? std::chrono::milliseconds(*given) : command.deadline;
}

} // namespace

int runCommand(const QStringList &arguments)
{
    const qsizetype flag = arguments.indexOf(ComputerUseHelperBridge::launchArgument);
    const qsizetype commandAt = flag >= 0 ? flag + 1 : 1;
    if (commandAt >= arguments.size()) {
        Deadline::print(errorLine(u"Missing command"_s));
        return 1;
    }
    const QString name = arguments.at(commandAt);
    const Options options = parseOptions(arguments.mid(commandAt + 1));
    for (const Command &command : commands) {
        if (name != command.name)
            continue;
        runningCommand = name;
        runningDeadline = deadlineOf(command);
        Deadline::arm(runningDeadline, errorLine(timedOutText()), 1);
        if (command.needsAccessibility)
            connectAccessibility();
        const Answer answer = command.run(options);
        Deadline::print(answer ? jsonLine(*answer) : errorLine(answer.error().message));
        return answer ? 0 : 1;
    }
    Deadline::print(errorLine(u"Unknown command: "_s + name));
    return 1;
}

} // namespace ComputerUseHelper
