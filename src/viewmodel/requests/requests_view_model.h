#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PermissionRequestController;
class PlanRequestController;
class Requests;
class RunActivity;
class Settings;

// The open questions of the conversation on screen, as the composer shows them (vm.requests): the
// active permission request (its question, command, tool and edit preview, and the three answers)
// and the active plan question (its first question with the options, and the answers). Every
// property changes with the one `changed` signal.
class RequestsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(bool hasActivePermissionRequest READ hasActivePermissionRequest NOTIFY changed)
    Q_PROPERTY(QString activePermissionRequestID READ activePermissionRequestID NOTIFY changed)
    Q_PROPERTY(QString activePermissionPrompt READ activePermissionPrompt NOTIFY changed)
    Q_PROPERTY(QString activePermissionCommand READ activePermissionCommand NOTIFY changed)
    Q_PROPERTY(QString activePermissionToolName READ activePermissionToolName NOTIFY changed)
    // Empty without a preview; else "files", "additions", "deletions" and "items" (one map per file:
    // "id", "path", "originalPath", "kind", "additions", "deletions", "diffLines").
    Q_PROPERTY(QVariantMap activePermissionEditPreview READ activePermissionEditPreview NOTIFY changed)
    Q_PROPERTY(QString allowOnceLabel READ allowOnceLabel NOTIFY changed)
    Q_PROPERTY(QString allowForSessionLabel READ allowForSessionLabel CONSTANT)
    Q_PROPERTY(QString denyLabel READ denyLabel CONSTANT)
    Q_PROPERTY(bool hasActiveRunInCurrentContext READ hasActiveRunInCurrentContext NOTIFY changed)

    Q_PROPERTY(bool hasActivePlanInputRequest READ hasActivePlanInputRequest NOTIFY changed)
    Q_PROPERTY(QString activePlanInputRequestID READ activePlanInputRequestID NOTIFY changed)
    // "clarification" or "implementPlan"; empty without a request.
    Q_PROPERTY(QString activePlanInputKind READ activePlanInputKind NOTIFY changed)
    // Empty without a question; else "question", "header", "multiSelect" and "options" (maps with
    // "label" and "description").
    Q_PROPERTY(QVariantMap activePlanQuestion READ activePlanQuestion NOTIFY changed)
    // The plan the active plan-ready question asks about, as the agent wrote it; empty otherwise.
    Q_PROPERTY(QString activePlanText READ activePlanText NOTIFY changed)
    Q_PROPERTY(int activePlanInputLastQuestionIndex READ activePlanInputLastQuestionIndex NOTIFY changed)

    Q_PROPERTY(bool isPlanMode READ isPlanMode NOTIFY changed)
    Q_PROPERTY(QString nonPlanPermissionMode READ nonPlanPermissionMode NOTIFY changed)

public:
    enum PermissionChoice { AllowOnce = 0, AllowForSession = 1, Deny = 2 };
    Q_ENUM(PermissionChoice)

    // The answers and the plan-mode choices go to the requests' operations.
    RequestsViewModel(Requests &requests, const Settings &settings, const RunActivity &activity, QObject *parent);

    bool hasActivePermissionRequest() const;
    QString activePermissionRequestID() const;
    QString activePermissionPrompt() const;
    QString activePermissionCommand() const;
    QString activePermissionToolName() const;
    QVariantMap activePermissionEditPreview() const;
    QString allowOnceLabel() const;
    QString allowForSessionLabel() const;
    QString denyLabel() const;
    bool hasActiveRunInCurrentContext() const;

    bool hasActivePlanInputRequest() const;
    QString activePlanInputRequestID() const;
    QString activePlanInputKind() const;
    QVariantMap activePlanQuestion() const;
    QString activePlanText() const;
    int activePlanInputLastQuestionIndex() const;

    bool isPlanMode() const;
    QString nonPlanPermissionMode() const;

    // Answers the active permission request; nothing without one.
    Q_INVOKABLE void answerPermissionRequest(int choice);
    // Answers the request under the key (a message bubble's card).
    Q_INVOKABLE void answerPermissionRequestWithID(const QString &requestID, int choice);
    // Answers the active plan question with an option's label or typed text.
    Q_INVOKABLE void answerPlanQuestion(const QString &answer);
    Q_INVOKABLE void dismissPlanInputRequest();
    Q_INVOKABLE void togglePlanMode();
    // A row of the approval-mode menu: "ask", "auto" or "fullAccess" (anything else is ignored).
    Q_INVOKABLE void selectApprovalMode(const QString &mode);
    // Why the approval mode cannot be chosen here (Full access that the CLI refuses), said where it
    // is chosen; empty when it can be.
    Q_INVOKABLE QString approvalModeRefusal(const QString &mode) const;

Q_SIGNALS:
    void changed();

private:
    const Requests &m_requests;
    const Settings &m_settings;
    PermissionRequestController &m_permissions;
    PlanRequestController &m_plans;
};
