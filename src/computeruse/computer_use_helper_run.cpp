#include "computeruse/computer_use_helper_run.h"

#include "platform/background_job.h"
#include "platform/child_process.h"

#include <QJsonDocument>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;
using ComputerUseDiagnosticsRules::Outcome;

namespace ComputerUseDiagnosticsRules {

Outcome parseHelperOutput(const QString &output)
{
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QJsonDocument document = QJsonDocument::fromJson(line->toUtf8());
        if (document.isObject())
            return document.object();
    }
    const qsizetype brace = output.lastIndexOf(u'{');
    if (brace >= 0) {
        const QJsonDocument document = QJsonDocument::fromJson(output.mid(brace).toUtf8());
        if (document.isObject())
            return document.object();
    }
    return std::unexpected(u"Invalid helper output:\n"_s + output);
}

} // namespace ComputerUseDiagnosticsRules

namespace {

Outcome outcomeOf(
    const QString &command, const QByteArray &standardOutput, const QByteArray &standardError, const ChildExit &exit)
{
    const QString output = QString::fromUtf8(standardOutput).trimmed();
    const QString errors = QString::fromUtf8(standardError).trimmed();
    const QString shown = output.isEmpty() ? errors : output;
    if (shown.isEmpty())
        return std::unexpected(u"Helper command `%1` returned no output."_s.arg(command));
    Outcome parsed = ComputerUseDiagnosticsRules::parseHelperOutput(shown);
    if (!parsed || exit.succeeded())
        return parsed;
    const QJsonValue error = parsed->value(u"error"_s);
    return std::unexpected(error.isString() ? error.toString() : !errors.isEmpty() ? errors : shown);
}

} // namespace

// What the waiting thread and the run share: the child, and its output (each pipe appended to by its
// own reader thread, read after the wait).
struct ComputerUseHelperRun::Child {
    explicit Child(ChildProcessCommand command)
        : process(
            std::move(command), [this](QByteArrayView bytes) { output += bytes; },
            [this](QByteArrayView bytes) { errors += bytes; })
    { }

    QByteArray output;
    QByteArray errors;
    ChildProcess process;
};

ComputerUseHelperRun::ComputerUseHelperRun(const QString &executable, const QString &command,
    const QMap<QString, QString> &arguments, int timeoutSeconds, std::function<void(Outcome)> done, QObject *parent)
    : QObject(parent)
{
    QStringList argv{ u"--corvane-computer-use-helper"_s, command };
    // One token per option, so a value that begins with "--" stays a value.
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        argv << u"--"_s + it.key() + u'=' + it.value();
    ChildProcessCommand child{ executable, argv, QProcessEnvironment::systemEnvironment(), {} };
    child.timeLimit = std::chrono::seconds(timeoutSeconds);
    child.output = ChildOutput::Bytes;
    m_child = std::make_shared<Child>(std::move(child));
    BackgroundJob::run(
        this,
        [child = m_child, command, timeoutSeconds]() -> Outcome {
            if (const auto started = child->process.start(); !started) {
                return std::unexpected(
                    u"Failed to launch helper command `%1`: %2"_s.arg(command, userMessage(started.error())));
            }
            const ChildExit exit = child->process.waitForFinished();
            if (exit.timedOut)
                return std::unexpected(u"Helper command `%1` timed out after %2s."_s.arg(command).arg(timeoutSeconds));
            return outcomeOf(command, child->output, child->errors, exit);
        },
        [this, done = std::move(done)](Outcome outcome) {
            done(outcome);
            deleteLater();
        });
}

ComputerUseHelperRun::~ComputerUseHelperRun()
{
    // The waiting thread ends the child's group and drops the outcome.
    m_child->process.terminate();
}
