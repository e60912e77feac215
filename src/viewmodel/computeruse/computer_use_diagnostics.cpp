#include "viewmodel/computeruse/computer_use_diagnostics.h"

#include "model/uuid_text.h"
#include "platform/app_paths.h"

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

QString flag(const QJsonObject &object, const QString &key)
{
    return object.value(key).toBool(false) ? u"true"_s : u"false"_s;
}

QString treeText(const QJsonObject &state)
{
    const QString tree = text(state, u"tree_text"_s, {});
    return tree.isEmpty() ? u"(empty tree_text)"_s : tree;
}

QString permissionReport(const QJsonObject &access)
{
    return QStringList{ u"Permissions are not fully granted:"_s, u"bridge="_s + text(access, u"bridge"_s),
        u"pid="_s + QString::number(integer(access, u"pid"_s)), u"bundle_id="_s + text(access, u"bundle_id"_s),
        u"bundle_path="_s + text(access, u"bundle_path"_s), u"executable_path="_s + text(access, u"executable_path"_s),
        u"accessibility="_s + flag(access, u"accessibility"_s),
        u"screen_recording="_s + flag(access, u"screen_recording"_s), QString(),
        u"Turn on the accessibility bus in Corvane's computer-use panel and run the session on an X display."_s }
        .join(u'\n');
}

// The lines of the capture test's reports that describe the target from its state.
QStringList targetLines(const QJsonObject &state, const QString &title)
{
    return { u"ok="_s + flag(state, u"ok"_s), u"app="_s + text(state, u"app_name"_s),
        u"bundle_id="_s + text(state, u"bundle_id"_s), u"pid="_s + QString::number(integer(state, u"pid"_s)),
        u"window_title="_s + (title.isEmpty() ? u"unknown"_s : title),
        u"node_count="_s + QString::number(integer(state, u"node_count"_s)) };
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
    QStringList targets{ QString(fixtureTarget) };
    for (const QString &name : QStringList{ m_target } + m_found)
        if (!targets.contains(name))
            targets.append(name);
    return targets;
}

void ComputerUseDiagnostics::listTargets()
{
    run(u"list-apps"_s, {}, accessTimeout, [this](Outcome listed) {
        if (!listed)
            return;
        QStringList found;
        for (const QJsonValue &app : listed->value(u"apps"_s).toArray()) {
            const QString name = app.toObject().value(u"name"_s).toString().trimmed();
            if (!name.isEmpty() && !found.contains(name))
                found.append(name);
        }
        m_found = found;
        Q_EMIT targetsChanged();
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
            return report(u"ensure-access failed:\n"_s + access.error());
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
    m_treeReport = u"Running Computer Use helper test for %1…"_s.arg(m_target);
    Q_EMIT changed();
    const QString target = m_target;
    const auto report = [this](const QString &text) { endTreeTest(text); };
    checkAccess(
        [this, target, report] {
            run(u"get-app-state"_s, { { u"app"_s, target } }, treeTimeout, [report](Outcome state) {
                if (!state)
                    return report(u"get-app-state failed:\n"_s + state.error());
                report(QStringList{ u"ok="_s + flag(*state, u"ok"_s), u"app="_s + text(*state, u"app_name"_s),
                    u"bundle_id="_s + text(*state, u"bundle_id"_s),
                    u"window_title="_s + text(*state, u"window_title"_s),
                    u"node_count="_s + QString::number(integer(*state, u"node_count"_s)), QString(), treeText(*state) }
                           .join(u'\n'));
            });
        },
        report);
}

void ComputerUseDiagnostics::runCaptureTest()
{
    if (m_captureRunning)
        return;
    m_captureRunning = true;
    m_captureReport = u"Running direct helper AX + screenshot test for %1…"_s.arg(m_target);
    removeImages();
    Q_EMIT changed();
    const QString target = m_target;
    const auto report = [this](const QString &text) { endCaptureTest(text); };
    checkAccess(
        [this, target, report] {
            run(u"get-app-state"_s, { { u"app"_s, target } }, captureTreeTimeout, [this, report](Outcome state) {
                if (!state)
                    return report(u"get-app-state failed:\n"_s + state.error());
                const qint64 pid = integer(*state, u"pid"_s);
                const QString title = text(*state, u"window_title"_s, {});
                if (pid < 1) {
                    return report(QStringList{ u"get-app-state returned invalid pid for screenshot capture."_s,
                        u"app="_s + text(*state, u"app_name"_s), u"bundle_id="_s + text(*state, u"bundle_id"_s),
                        u"window_title="_s + (title.isEmpty() ? u"unknown"_s : title),
                        u"node_count="_s + QString::number(integer(*state, u"node_count"_s)), QString(),
                        treeText(*state) }
                                      .join(u'\n'));
                }
                const QString folder = imageFolder();
                if (folder.isEmpty())
                    return report(u"capture-window failed:\nNo private folder for the image could be made."_s);
                const QString path = folder + u"/corvane-cu-settings-"_s + UuidText::random() + u".jpg"_s;
                QMap<QString, QString> arguments{ { u"pid"_s, QString::number(pid) }, { u"path"_s, path } };
                if (!title.isEmpty())
                    arguments.insert(u"window_title"_s, title);
                run(u"capture-window"_s, arguments, captureTimeout,
                    [this, report, state = *state, title, path](Outcome capture) {
                        if (!capture) {
                            return report((QStringList{ u"capture-window failed:"_s, capture.error(), QString() }
                                + targetLines(state, title) + QStringList{ QString(), treeText(state) })
                                              .join(u'\n'));
                        }
                        const QString captured = text(*capture, u"path"_s, path).trimmed();
                        if (captured.isEmpty())
                            return report(u"capture-window returned empty capture path."_s);
                        const QImage image(captured);
                        if (image.isNull()) {
                            return report(
                                u"capture-window succeeded but image could not be loaded from %1."_s.arg(captured));
                        }
                        m_image = image;
                        m_imagePath = captured;
                        const QString shownTitle = text(*capture, u"window_title"_s, title);
                        report((targetLines(state, shownTitle)
                            + QStringList{ u"capture_path="_s + captured,
                                u"capture_mode="_s + text(*capture, u"capture_mode"_s),
                                u"capture_width="_s + QString::number(integer(*capture, u"width"_s, image.width())),
                                u"capture_height="_s + QString::number(integer(*capture, u"height"_s, image.height())),
                                QString(), treeText(state) })
                                   .join(u'\n'));
                    });
            });
        },
        report);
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
