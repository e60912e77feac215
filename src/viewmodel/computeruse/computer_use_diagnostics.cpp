#include "viewmodel/computeruse/computer_use_diagnostics.h"

#include "model/uuid_text.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <cstdlib>

using namespace Qt::StringLiterals;
using ComputerUseDiagnosticsRules::Outcome;

namespace {

constexpr int accessTimeout = 8;
constexpr int treeTimeout = 12;
constexpr int captureTreeTimeout = 16;
constexpr int captureTimeout = 22;

QString text(const QJsonObject &object, const QString &key, const QString &fallback = u"unknown"_s)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

qint64 integer(const QJsonObject &object, const QString &key, qint64 fallback = -1)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toInteger(fallback) : fallback;
}

QString treeText(const QJsonObject &state)
{
    const QString tree = text(state, u"tree_text"_s, {});
    return tree.isEmpty() ? u"(Nothing was read.)"_s : tree;
}

QString items(qint64 count)
{
    return count == 1 ? u"1 item"_s : QString::number(std::max<qint64>(count, 0)) + u" items"_s;
}

// What the access check lacks, in the user's words.
QString permissionReport(const QJsonObject &access)
{
    QStringList missing;
    if (!access.value(u"accessibility"_s).toBool(false))
        missing.append(u"Turn on \u201cAllow computer use\u201d above: the session's accessibility bus is off."_s);
    if (!access.value(u"screen_recording"_s).toBool(false))
        missing.append(u"Windows can only be seen on an X display (X11 or Xwayland), and this session has none."_s);
    return (QStringList{ u"Corvane cannot read other applications yet."_s } + missing).join(u'\n');
}

QString readFailure(const QString &target, const QString &error)
{
    return u"Corvane could not read %1:\n"_s.arg(target) + error;
}

} // namespace

ComputerUseDiagnostics::ComputerUseDiagnostics(QString executable, QObject *parent)
    : QObject(parent)
    , m_executable(std::move(executable))
{
    if (m_executable.isEmpty())
        m_executable = AppPaths::ownExecutable().value_or(QString());
}

ComputerUseDiagnostics::~ComputerUseDiagnostics()
{
    if (!m_imageFolder.isEmpty())
        QDir(m_imageFolder).removeRecursively();
}

void ComputerUseDiagnostics::setExecutable(const QString &executable)
{
    if (executable == m_executable)
        return;
    m_executable = executable;
    Q_EMIT executableChanged();
}

void ComputerUseDiagnostics::setTarget(const QString &target)
{
    if (target == m_target || target.trimmed().isEmpty())
        return;
    m_target = target;
    Q_EMIT targetChanged();
    Q_EMIT targetsChanged();
}

QStringList ComputerUseDiagnostics::targets() const
{
    QStringList targets = m_found;
    if (!m_target.isEmpty() && !targets.contains(m_target))
        targets.append(m_target);
    return targets;
}

void ComputerUseDiagnostics::listTargets()
{
    list([](const QString &) {}, [](const QString &) {});
}

void ComputerUseDiagnostics::withTarget(std::function<void(QString)> next, std::function<void(QString)> report)
{
    if (!m_target.isEmpty())
        return next(m_target);
    list(std::move(next), std::move(report));
}

void ComputerUseDiagnostics::list(std::function<void(QString)> next, std::function<void(QString)> report)
{
    run(u"list-apps"_s, {}, accessTimeout, [this, next, report](Outcome listed) {
        if (listed) {
            QStringList found;
            QString firstOther;
            for (const QJsonValue &entry : listed->value(u"apps"_s).toArray()) {
                const QJsonObject app = entry.toObject();
                const QString name = app.value(u"name"_s).toString().trimmed();
                if (name.isEmpty() || found.contains(name))
                    continue;
                found.append(name);
                // This application is a last choice: reading itself shows little.
                if (firstOther.isEmpty() && app.value(u"pid"_s).toInteger() != QCoreApplication::applicationPid())
                    firstOther = name;
            }
            m_found = found;
            Q_EMIT targetsChanged();
            if (m_target.isEmpty() && !found.isEmpty())
                setTarget(firstOther.isEmpty() ? found.constFirst() : firstOther);
        }
        if (!m_target.isEmpty())
            return next(m_target);
        report(listed ? u"No application with a window is running. Open one, then run the test again."_s
                      : u"Corvane could not list the running applications:\n"_s + listed.error());
    });
}

void ComputerUseDiagnostics::run(const QString &command, const QMap<QString, QString> &arguments, int timeoutSeconds,
    std::function<void(Outcome)> done)
{
    if (m_executable.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [done] { done(std::unexpected(u"The application's executable is unavailable."_s)); },
            Qt::QueuedConnection);
        return;
    }
    new ComputerUseHelperRun(m_executable, command, arguments, timeoutSeconds, std::move(done), this);
}

void ComputerUseDiagnostics::checkAccess(std::function<void()> next, std::function<void(QString)> report)
{
    run(u"ensure-access"_s, { { u"prompt"_s, u"0"_s } }, accessTimeout, [next, report](Outcome access) {
        if (!access)
            return report(u"Corvane could not check its access to other applications:\n"_s + access.error());
        if (!access->value(u"accessibility"_s).toBool(false) || !access->value(u"screen_recording"_s).toBool(false))
            return report(permissionReport(*access));
        next();
    });
}

void ComputerUseDiagnostics::runTreeTest()
{
    if (m_treeRunning)
        return;
    m_treeRunning = true;
    m_treeReport = m_target.isEmpty() ? u"Looking for a running application…"_s : u"Reading %1…"_s.arg(m_target);
    Q_EMIT changed();
    const auto report = [this](const QString &text) { endTreeTest(text); };
    withTarget(
        [this, report](const QString &target) {
            m_treeReport = u"Reading %1…"_s.arg(target);
            Q_EMIT changed();
            checkAccess(
                [this, target, report] {
                    run(u"get-app-state"_s, { { u"app"_s, target } }, treeTimeout, [target, report](Outcome state) {
                        if (!state)
                            return report(readFailure(target, state.error()));
                        report(u"Corvane can read %1: %2 in its window \u201c%3\u201d.\n\n"_s.arg(
                                   target, items(integer(*state, u"node_count"_s)), text(*state, u"window_title"_s))
                            + treeText(*state));
                    });
                },
                report);
        },
        report);
}

void ComputerUseDiagnostics::runCaptureTest()
{
    if (m_captureRunning)
        return;
    m_captureRunning = true;
    m_captureReport = m_target.isEmpty() ? u"Looking for a running application…"_s
                                         : u"Reading %1 and capturing its window…"_s.arg(m_target);
    removeImages();
    Q_EMIT changed();
    const auto report = [this](const QString &text) { endCaptureTest(text); };
    withTarget(
        [this, report](const QString &target) {
            m_captureReport = u"Reading %1 and capturing its window…"_s.arg(target);
            Q_EMIT changed();
            checkAccess([this, target, report] { captureTarget(target, report); }, report);
        },
        report);
}

void ComputerUseDiagnostics::captureTarget(const QString &target, const std::function<void(QString)> &report)
{
    run(u"get-app-state"_s, { { u"app"_s, target } }, captureTreeTimeout, [this, target, report](Outcome state) {
        if (!state)
            return report(readFailure(target, state.error()));
        const qint64 pid = integer(*state, u"pid"_s);
        const QString title = text(*state, u"window_title"_s, {});
        const QString read = u"Corvane can read %1 (%2)"_s.arg(target, items(integer(*state, u"node_count"_s)));
        if (pid < 1)
            return report(read + u", but found no window of it to capture.\n\n"_s + treeText(*state));
        const QString folder = imageFolder();
        if (folder.isEmpty())
            return report(read + u", but found no private folder to keep the window's picture in."_s);
        const QString path = folder + u"/corvane-cu-settings-"_s + UuidText::random() + u".jpg"_s;
        QMap<QString, QString> arguments{ { u"pid"_s, QString::number(pid) }, { u"path"_s, path } };
        if (!title.isEmpty())
            arguments.insert(u"window_title"_s, title);
        run(u"capture-window"_s, arguments, captureTimeout,
            [this, report, read, state = *state, path](Outcome capture) {
                if (!capture)
                    return report(read + u", but could not capture its window:\n"_s + capture.error() + u"\n\n"_s
                        + treeText(state));
                const QString captured = text(*capture, u"path"_s, path).trimmed();
                const QImage image(captured);
                if (captured.isEmpty() || image.isNull())
                    return report(
                        read + u", but the picture of its window could not be opened.\n\n"_s + treeText(state));
                m_image = image;
                m_imagePath = captured;
                report(read
                    + u" and capture its window \u201c%1\u201d (%2 \u00d7 %3 pixels).\n\n"_s.arg(
                        text(*capture, u"window_title"_s, text(state, u"window_title"_s)),
                        QString::number(integer(*capture, u"width"_s, image.width())),
                        QString::number(integer(*capture, u"height"_s, image.height())))
                    + treeText(state));
            });
    });
}

void ComputerUseDiagnostics::endTreeTest(const QString &report)
{
    m_treeReport = report;
    m_treeRunning = false;
    Q_EMIT changed();
    Q_EMIT treeTestFinished();
}

void ComputerUseDiagnostics::endCaptureTest(const QString &report)
{
    m_captureReport = report;
    m_captureRunning = false;
    Q_EMIT changed();
    Q_EMIT captureTestFinished();
}

void ComputerUseDiagnostics::removeImages()
{
    m_image = {};
    m_imagePath.clear();
    if (m_imageFolder.isEmpty())
        return;
    QDir folder(m_imageFolder);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
}

QString ComputerUseDiagnostics::imageFolder()
{
    if (!m_imageFolder.isEmpty() && QDir(m_imageFolder).exists())
        return m_imageFolder;
    // A folder of this user's alone (mkdtemp makes it 0700), under the session's runtime folder
    // when there is one.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = !runtime.isEmpty() && QDir(runtime).exists() ? runtime : QDir::tempPath();
    QByteArray pattern = QFile::encodeName(base + u"/corvane-cu-diagnostics-XXXXXX"_s);
    if (!mkdtemp(pattern.data()))
        return {};
    m_imageFolder = QFile::decodeName(pattern);
    return m_imageFolder;
}
