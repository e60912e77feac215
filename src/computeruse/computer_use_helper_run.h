#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace ComputerUseDiagnosticsRules {

// One helper run's outcome: its JSON object, or an error text.
using Outcome = std::expected<QJsonObject, QString>;

// The last line of the output that is a JSON object; else the text from its last "{" when that is
// an object; else "Invalid helper output:" and the output on the next line.
Outcome parseHelperOutput(const QString &output);

} // namespace ComputerUseDiagnosticsRules

// One command of the application's own executable in helper mode, as a child process
// (ChildProcess, waited for on a thread of its own): its output read while it runs (so a helper
// that writes more than a pipe holds still finishes), ended with its process group at its time-out.
// GUI thread; the run deletes itself once it has reported, and ends a helper still running when it
// is deleted before.
class ComputerUseHelperRun : public QObject
{
    Q_OBJECT

public:
    using Outcome = ComputerUseDiagnosticsRules::Outcome;

    // Starts `executable --corvane-computer-use-helper <command> --key=value...` (keys in order);
    // `done` is called once, from the event loop on this object's thread.
    ComputerUseHelperRun(const QString &executable, const QString &command, const QMap<QString, QString> &arguments,
        int timeoutSeconds, std::function<void(Outcome)> done, QObject *parent = nullptr);
    ~ComputerUseHelperRun() override;

private:
    struct Child;

    std::shared_ptr<Child> m_child;
};
