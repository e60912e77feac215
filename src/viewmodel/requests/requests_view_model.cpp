#include "viewmodel/requests/requests_view_model.h"

#include "model/raw_enum.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/settings/settings.h"

#include <QJsonObject>
#include <QVariantList>

using namespace Qt::StringLiterals;

namespace {

std::optional<PermissionPromptChoice> promptChoice(int choice)
{
    switch (choice) {
    case RequestsViewModel::AllowOnce:
        return PermissionPromptChoice::AllowOnce;
    case RequestsViewModel::AllowForSession:
        return PermissionPromptChoice::AllowForSession;
    case RequestsViewModel::Deny:
        return PermissionPromptChoice::Deny;
    }
    return std::nullopt;
}

QVariantMap previewEntry(const PermissionEditPreview &preview)
{
    QVariantList items;
    for (const PermissionEditPreviewFile &file : preview.files) {
        QVariantList lines;
        for (const GitDiffLine &line : file.diffLines)
            lines.append(line.toJson().toVariantMap());
        items.append(QVariantMap{
            { u"id"_s, file.id },
            { u"path"_s, file.path },
            { u"originalPath"_s, file.originalPath.value_or(QString()) },
            { u"kind"_s, rawValue(file.kind) },
            { u"additions"_s, file.additions },
            { u"deletions"_s, file.deletions },
            { u"diffLines"_s, lines },
        });
    }
    return {
        { u"files"_s, preview.summary.files },
        { u"additions"_s, preview.summary.additions },
        { u"deletions"_s, preview.summary.deletions },
        { u"items"_s, items },
    };
}

} // namespace

RequestsViewModel::RequestsViewModel(
    Requests &requests, const Settings &settings, const RunActivity &activity, QObject *parent)
    : QObject(parent)
    , m_requests(requests)
    , m_settings(settings)
    , m_permissions(requests.permissions())
    , m_plans(requests.plans())
{
    const auto notify = [this] { Q_EMIT changed(); };
    m_requests.state().revision.addListener(notify);
    m_requests.state().peerRequestsRevision.addListener(notify);
    m_settings.state().selectedPermissionMode.addListener(notify);
    activity.state().activeThreadIDs.addListener(notify);
    activity.state().composingRunsRevision.addListener(notify);
    activity.state().isAssistantGenerating.addListener(notify);
}

bool RequestsViewModel::hasActivePermissionRequest() const
{
    return m_permissions.activePermissionRequest().has_value();
}

QString RequestsViewModel::activePermissionRequestID() const
{
    return m_permissions.activePermissionRequestID().value_or(QString());
}

QString RequestsViewModel::activePermissionPrompt() const
{
    return m_permissions.activePermissionPrompt();
}

QString RequestsViewModel::activePermissionCommand() const
{
    return m_permissions.activePermissionCommand();
}

QString RequestsViewModel::activePermissionToolName() const
{
    const auto request = m_permissions.activePermissionRequest();
    return request ? request->requestedToolName : QString();
}

QVariantMap RequestsViewModel::activePermissionEditPreview() const
{
    const auto preview = m_permissions.activePermissionEditPreview();
    return preview ? previewEntry(*preview) : QVariantMap();
}

QString RequestsViewModel::allowOnceLabel() const
{
    return PermissionRequestController::allowOnceLabel(m_permissions.activePermissionRequest());
}

QString RequestsViewModel::allowForSessionLabel() const
{
    return u"Allow all (this session)"_s;
}

QString RequestsViewModel::denyLabel() const
{
    return u"Deny"_s;
}

bool RequestsViewModel::hasActiveRunInCurrentContext() const
{
    return m_permissions.hasActiveRunInCurrentContext();
}

bool RequestsViewModel::hasActivePlanInputRequest() const
{
    return m_plans.activePlanInputRequestID().has_value();
}

QString RequestsViewModel::activePlanInputRequestID() const
{
    return m_plans.activePlanInputRequestID().value_or(QString());
}

QString RequestsViewModel::activePlanInputKind() const
{
    const auto request = m_plans.activePlanInputRequest();
    if (!request)
        return {};
    return request->kind == PendingPlanInputKind::ImplementPlan ? u"implementPlan"_s : u"clarification"_s;
}

QVariantMap RequestsViewModel::activePlanQuestion() const
{
    const auto question = m_plans.activePlanQuestion();
    if (!question)
        return {};
    QVariantList options;
    for (const PlanUserQuestionOption &option : question->options)
        options.append(QVariantMap{ { u"label"_s, option.label }, { u"description"_s, option.description } });
    return {
        { u"question"_s, question->question },
        { u"header"_s, question->header },
        { u"multiSelect"_s, question->multiSelect },
        { u"options"_s, options },
    };
}

QString RequestsViewModel::activePlanText() const
{
    const std::optional<PendingPlanInputRequest> request = m_plans.activePlanInputRequest();
    return request ? request->planText : QString();
}

int RequestsViewModel::activePlanInputLastQuestionIndex() const
{
    return m_plans.activePlanInputLastQuestionIndex();
}

bool RequestsViewModel::isPlanMode() const
{
    return m_settings.state().selectedPermissionMode.get() == ToolPermissionMode::Plan;
}

QString RequestsViewModel::nonPlanPermissionMode() const
{
    return rawValue(m_permissions.nonPlanPermissionMode());
}

void RequestsViewModel::answerPermissionRequest(int choice)
{
    if (const auto key = m_permissions.activePermissionRequestID())
        answerPermissionRequestWithID(*key, choice);
}

void RequestsViewModel::answerPermissionRequestWithID(const QString &requestID, int choice)
{
    if (const auto answer = promptChoice(choice))
        m_permissions.answerPermissionRequest(requestID, *answer);
}

void RequestsViewModel::answerPlanQuestion(const QString &answer)
{
    if (const auto key = m_plans.activePlanInputRequestID())
        m_plans.answerPlanQuestion(*key, answer);
}

void RequestsViewModel::dismissPlanInputRequest()
{
    if (const auto key = m_plans.activePlanInputRequestID())
        m_plans.dismissPlanInputRequest(*key);
}

void RequestsViewModel::togglePlanMode()
{
    m_permissions.togglePlanMode();
}

QString RequestsViewModel::approvalModeRefusal(const QString &mode) const
{
    const std::optional<ToolPermissionMode> chosen = fromRawValue<ToolPermissionMode>(mode);
    return chosen ? m_settings.unavailableModeText(*chosen).value_or(QString()) : QString();
}

void RequestsViewModel::selectApprovalMode(const QString &mode)
{
    const std::optional<ToolPermissionMode> chosen = fromRawValue<ToolPermissionMode>(mode);
    if (chosen && *chosen != ToolPermissionMode::Plan)
        m_permissions.selectApprovalMode(*chosen);
}
