#pragma once

#include "computeruse/computer_use_helper_run.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <expected>
#include <functional>

// The computer-use diagnostics: the application's own executable run in helper mode, as child
// processes and without the MCP server, against a running application the user picks (by default
// the first one running with a window, other than this one), to show what an agent would see. Two
// tests: the access check and the target's controls; and the same with a capture of its window.
// Each report opens with its outcome in plain words; every failure ends as text in the report.
class ComputerUseDiagnostics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString executable READ executable WRITE setExecutable NOTIFY executableChanged)
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QStringList targets READ targets NOTIFY targetsChanged)
    Q_PROPERTY(bool treeTestRunning READ treeTestRunning NOTIFY changed)
    Q_PROPERTY(QString treeTestReport READ treeTestReport NOTIFY changed)
    Q_PROPERTY(bool captureTestRunning READ captureTestRunning NOTIFY changed)
    Q_PROPERTY(QString captureTestReport READ captureTestReport NOTIFY changed)
    Q_PROPERTY(QString captureImagePath READ captureImagePath NOTIFY changed)

public:
    // `executable` runs in helper mode (the application's own, when empty).
    explicit ComputerUseDiagnostics(QString executable = {}, QObject *parent = nullptr);
    // Removes the images it captured.
    ~ComputerUseDiagnostics() override;

    // The program run in helper mode.
    QString executable() const { return m_executable; }
    void setExecutable(const QString &executable);

    // The application the tests read; empty until one is chosen or found running.
    QString target() const { return m_target; }
    void setTarget(const QString &target);
    // The targets to choose from: the applications with a window that the last `listTargets`
    // found, and the current target.
    QStringList targets() const;
    // Asks the helper for the running applications with a window (`list-apps`); the list keeps
    // what it had when that fails. Without a target yet, the first of them becomes the target.
    Q_INVOKABLE void listTargets();

    bool treeTestRunning() const { return m_treeRunning; }
    QString treeTestReport() const { return m_treeReport; }
    bool captureTestRunning() const { return m_captureRunning; }
    QString captureTestReport() const { return m_captureReport; }
    // The last capture's file (in a folder of this user's alone), empty when there is none.
    QString captureImagePath() const { return m_imagePath; }
    QImage captureImage() const { return m_image; }

    // The access check, then the target's tree. Ignored while it runs.
    Q_INVOKABLE void runTreeTest();
    // The access check, the target's tree and a capture of its window. Ignored while it runs.
    Q_INVOKABLE void runCaptureTest();

Q_SIGNALS:
    void executableChanged();
    void targetChanged();
    void targetsChanged();
    void changed();
    void treeTestFinished();
    void captureTestFinished();

private:
    void run(const QString &command, const QMap<QString, QString> &arguments, int timeoutSeconds,
        std::function<void(ComputerUseDiagnosticsRules::Outcome)> done);
    // The access step shared by both tests: continues with `next` when both are granted, else
    // gives the report to `report`.
    void checkAccess(std::function<void()> next, std::function<void(QString)> report);
    // Continues with the target; without one, lists the running applications first, and reports
    // that none runs when none does.
    void withTarget(std::function<void(QString)> next, std::function<void(QString)> report);
    void list(std::function<void(QString)> next, std::function<void(QString)> report);
    void captureTarget(const QString &target, const std::function<void(QString)> &report);
    void endTreeTest(const QString &report);
    void endCaptureTest(const QString &report);
    void removeImages();
    QString imageFolder();

    QString m_executable;
    QString m_target;
    QStringList m_found;
    bool m_treeRunning = false;
    QString m_treeReport;
    bool m_captureRunning = false;
    QString m_captureReport;
    QString m_imagePath;
    QImage m_image;
    QString m_imageFolder;
};
