// Permission requests of a window: the bridge's request files read, matched to runs, shown and
// answered; Codex approvals; retries of a prompt rebuilt from a reloaded transcript.

#include "qt_test_printers.h"
#include "request_test_support.h"
#include "viewmodel/requests/requests_view_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QString editInput(const QString &path, const char *oldText, const char *newText)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{ { u"file_path"_s, path }, { u"old_string"_s, QString::fromUtf8(oldText) },
                          { u"new_string"_s, QString::fromUtf8(newText) } })
            .toJson(QJsonDocument::Compact));
}

PendingPermissionTarget thread(const QString &id)
{
    return { PendingPermissionTarget::Thread{ id } };
}

// A new chat in the project with a Codex run at work in it: the chat's context and the run.
std::pair<QUuid, QUuid> startCodexRunInNewChat(RequestFeatures &w, const QString &project)
{
    w.conversation.startNewThread(project, u"app"_s);
    const QUuid context = w.conversation.state().activeComposingContextID.get().value_or(QUuid());
    const QUuid run = QUuid::createUuid();
    ::Run entry;
    entry.runID = run;
    entry.projectPath = project;
    w.runs.registerRun(entry);
    w.activity.startInComposingContext(run, context);
    return { context, run };
}

} // namespace

TEST(PermissionBridgeRequests, ARequestOfARunIsShownWithItsPreviewAndAnswered)
{
    RequestFeatures w;
    const QString project = TestEnvironment::scratchHome() + u"/app"_s;
    const QString file = TestEnvironment::writeFile(project + u"/a.txt"_s, "one\ntwo\nthree\n");
    w.startRun(u"T1"_s, u"S1"_s, u"session-1"_s, project);
    w.threads.showLoadedList({ ClaudeThreadFolder{ project, u"app"_s, project,
        { ClaudeThreadSummary{ .id = u"T1"_s,
            .sessionID = u"session-1"_s,
            .projectPath = project,
            .modifiedAt = w.ports.clock->now() } } } });
    w.show(u"T1"_s);
    QSignalSpy faceChanges(w.requestsFace, &RequestsViewModel::changed);

    w.writeRequest(u"R1"_s, u"S1"_s, u"Edit"_s, editInput(u"a.txt"_s, "two", "TWO\nand more"), u"Edit a.txt"_s);
    w.readAfterNotification();

    ASSERT_TRUE(w.requests.state().pendingPermissionRequests.contains(u"R1"_s));
    const PendingPermissionRequest entry = w.requests.state().pendingPermissionRequests[u"R1"_s];
    EXPECT_EQ(entry.target, thread(u"T1"_s));
    EXPECT_EQ(entry.kind.bridgeSessionID(), u"S1"_s);
    EXPECT_EQ(w.session.state().statusText.get(), u"Waiting for permission choice..."_s);
    ASSERT_TRUE(entry.editPreview) << "built off the GUI thread from the file on disk";
    EXPECT_EQ(entry.editPreview->summary, (AgentRunSummary{ 1, 2, 1 }));
    EXPECT_EQ(entry.editPreview->files[0].path, u"a.txt"_s);

    RequestsViewModel &face = *w.requestsFace;
    EXPECT_GT(faceChanges.count(), 0);
    EXPECT_EQ(face.activePermissionRequestID(), u"R1"_s);
    EXPECT_EQ(face.activePermissionPrompt(), u"Do you want to allow these file changes?"_s);
    EXPECT_EQ(face.activePermissionCommand(), u"Edit a.txt"_s);
    EXPECT_EQ(face.allowOnceLabel(), u"Allow once"_s);
    EXPECT_EQ(face.activePermissionEditPreview().value(u"additions"_s).toInt(), 2);

    face.answerPermissionRequest(RequestsViewModel::AllowOnce);
    EXPECT_FALSE(face.hasActivePermissionRequest());
    EXPECT_EQ(w.session.state().statusText.get(), u"Running Claude CLI..."_s);
    settleBackgroundWork();
    EXPECT_EQ(w.decision(u"S1"_s, u"R1"_s), u"allow"_s);
    EXPECT_EQ(PermissionPromptBridge::loadPendingPermissionBridgeRequests(w.root()).size(), 0);
    EXPECT_EQ(QFile(file).size(), 14) << "answering writes nothing else";
}

TEST(PermissionBridgeRequests, AnsweredOrVanishedRequestsLeaveAndTheStatusSettles)
{
    RequestFeatures w;
    const QUuid run = w.startRun(u"T1"_s, u"S1"_s);
    w.show(u"T1"_s);
    w.writeRequest(u"R1"_s, u"S1"_s, u"Bash"_s);
    w.readAfterNotification();
    ASSERT_EQ(w.requests.state().pendingPermissionRequests.size(), 1);
    // A Codex approval of the same conversation is not the bridge's to drop.
    w.permissions.handleApprovalRequest(AgentApprovalRequest{ .id = { qint64(4) }, .summary = u"make"_s }, run);

    PermissionPromptBridge::writePermissionBridgeResponse(
        u"R1"_s, u"S1"_s, NativePermissionBridgeDecisionBehavior::deny, w.root());
    w.readAfterNotification();
    EXPECT_EQ(w.requests.state().pendingPermissionRequests.size(), 1) << "answered elsewhere: gone";
    EXPECT_FALSE(w.requests.state().pendingPermissionRequests.contains(u"R1"_s));

    w.session.showStatus(u"Waiting for permission choice..."_s);
    w.endRun(run);
    w.permissions.dropRunPermissionRequests(run);
    EXPECT_TRUE(w.requests.state().pendingPermissionRequests.isEmpty()) << "the run's approvals go with it";
    settleBackgroundWork(); // the session's folder is removed before the next read
    w.readAfterNotification();
    EXPECT_EQ(w.session.state().statusText.get(), u"Ready"_s);
    w.session.showStatus(u"Something else"_s);
    w.readAfterNotification();
    EXPECT_EQ(w.session.state().statusText.get(), u"Something else"_s);
}

// A request of a session no run of this window uses is another window's: it is re-read every
// 250 ms for its first six sightings, then only on notifications, and never shown or answered.
TEST(PermissionBridgeRequests, AnUnmatchedRequestIsRereadSixTimesAndLeftAlone)
{
    RequestFeatures w;
    w.writeRequest(u"R1"_s, u"OTHER"_s, u"Bash"_s);
    w.readAfterNotification();
    EXPECT_EQ(w.ports.bridge->loads, 1);
    for (int i = 0; i < 10; ++i) {
        w.ports.clock->advance(250ms);
        settleBackgroundWork();
    }
    EXPECT_EQ(w.ports.bridge->loads, 7);
    EXPECT_EQ(w.requests.state().permissionBridgeRetryCountByRequestID.value(u"R1"_s), 7);
    w.readAfterNotification();
    EXPECT_EQ(w.requests.state().permissionBridgeRetryCountByRequestID.value(u"R1"_s), 8);
    w.ports.clock->advance(2s);
    settleBackgroundWork();
    EXPECT_EQ(w.ports.bridge->loads, 8);
    EXPECT_TRUE(w.requests.state().pendingPermissionRequests.isEmpty());
    EXPECT_FALSE(w.decision(u"OTHER"_s, u"R1"_s));

    // Once a run of this window records the session, the next read shows it.
    w.startRun(u"T1"_s, u"OTHER"_s);
    w.readAfterNotification();
    EXPECT_TRUE(w.requests.state().pendingPermissionRequests.contains(u"R1"_s));
    EXPECT_FALSE(w.requests.state().permissionBridgeRetryCountByRequestID.contains(u"R1"_s));
}

// "Allow all (this session)" allows the rest of that bridge session only: the window's permission
// mode is neither changed nor saved, and another session still asks.
TEST(PermissionBridgeRequests, AllowForSessionAllowsTheRestOfThatSessionOnly)
{
    RequestFeatures w;
    w.settings.setPermissionMode(ToolPermissionMode::Ask);
    int modeWrites = 0;
    w.settings.state().selectedPermissionMode.addListener([&] { ++modeWrites; });
    w.startRun(u"T1"_s, u"S1"_s);
    w.startRun(u"T2"_s, u"S2"_s);
    w.show(u"T1"_s);
    w.writeRequest(u"R1"_s, u"S1"_s, u"Bash"_s);
    w.readAfterNotification();
    w.permissions.answerPermissionRequest(u"R1"_s, PermissionPromptChoice::AllowForSession);
    settleBackgroundWork();
    EXPECT_EQ(w.decision(u"S1"_s, u"R1"_s), u"allow"_s);

    w.ports.clock->advance(1s);
    w.writeRequest(u"R2"_s, u"S1"_s, u"Bash"_s);
    w.writeRequest(u"R3"_s, u"S2"_s, u"Bash"_s);
    w.readAfterNotification();
    settleBackgroundWork();
    EXPECT_EQ(w.decision(u"S1"_s, u"R2"_s), u"allow"_s) << "allowed without asking";
    EXPECT_FALSE(w.requests.state().pendingPermissionRequests.contains(u"R2"_s));
    EXPECT_TRUE(w.requests.state().pendingPermissionRequests.contains(u"R3"_s)) << "another session still asks";
    EXPECT_EQ(w.settings.state().selectedPermissionMode.get(), ToolPermissionMode::Ask);
    EXPECT_EQ(modeWrites, 0);

    w.permissions.answerPermissionRequest(u"R3"_s, PermissionPromptChoice::Deny);
    settleBackgroundWork();
    EXPECT_EQ(w.decision(u"S2"_s, u"R3"_s), u"deny"_s);
}

TEST(PermissionRequests, TheOldestRequestOfTheConversationOnScreenIsActive)
{
    RequestFeatures w;
    const QDateTime t = w.ports.clock->now();
    w.startRun(u"T2"_s, u"S2"_s);
    w.startRun(u"T1"_s, u"S1"_s);
    const auto request = [&](const QString &id, const QString &session, const QDateTime &at) {
        return NativePermissionBridgeRequest{
            .id = id, .bridgeSessionID = session, .requestedToolName = u"Bash"_s, .createdAt = at
        };
    };
    w.permissions.handleNativePermissionBridgeRequests(
        { request(u"old-other"_s, u"S2"_s, t.addSecs(-10)), request(u"b"_s, u"S1"_s, t), request(u"a"_s, u"S1"_s, t),
            request(u"new"_s, u"S1"_s, t.addSecs(-1).addSecs(2)) });
    ASSERT_EQ(w.requests.state().pendingPermissionRequests.size(), 4);

    EXPECT_EQ(w.permissions.activePermissionRequestID(), std::nullopt) << "nothing on screen";
    w.conversation.setSelectedThreadID(u"  "_s);
    w.conversation.setSelectedThreadSummary(ClaudeThreadSummary{ .id = u"T1"_s });
    EXPECT_EQ(w.permissions.activePermissionRequestID(), u"a"_s) << "equal dates: the smaller key";
    EXPECT_EQ(w.permissions.activePermissionPrompt(), u"Do you want to allow this command?"_s);

    w.conversation.startNewThread(TestEnvironment::scratchHome(), u"home"_s);
    w.conversation.setSelectedThreadID(u"T1"_s);
    EXPECT_EQ(w.permissions.activePermissionRequestID(), std::nullopt)
        << "a new chat shows only its own requests, whatever thread is selected";
}

TEST(CodexApprovals, ApprovalsAreRegisteredAnsweredOrDeclined)
{
    RequestFeatures w;
    const QString project = TestEnvironment::scratchHome() + u"/app"_s;
    QDir().mkpath(project);
    // An approval of no conversation (none is on screen) is declined at once.
    const QUuid orphan = QUuid::createUuid();
    w.permissions.handleApprovalRequest(AgentApprovalRequest{ .id = { qint64(9) }, .summary = u"rm"_s }, orphan);
    EXPECT_EQ(
        w.ports.codex->answers, (QList<CountingCodex::Answer>{ { orphan, { qint64(9) }, AgentApprovalChoice::Deny } }));
    EXPECT_TRUE(w.requests.state().pendingPermissionRequests.isEmpty());

    const auto [context, run] = startCodexRunInNewChat(w, project);

    const QString patch = u"*** Begin Patch\n*** Add File: notes.md\n+hello\n*** End Patch"_s;
    w.permissions.handleApprovalRequest(
        AgentApprovalRequest{ .id = { u"call-7"_s },
            .kind = AgentApprovalRequest::Kind::FileChange,
            .summary = u"Add notes.md"_s,
            .reason = u"to take notes"_s,
            .detailJSON = QString::fromUtf8(QJsonDocument(QJsonObject{ { u"patch"_s, patch } }).toJson()) },
        run);
    w.ports.clock->advance(1ms);
    w.permissions.handleApprovalRequest(AgentApprovalRequest{ .id = { qint64(8) }, .summary = u"ls"_s }, run);
    settleBackgroundWork();
    ASSERT_EQ(w.requests.state().pendingPermissionRequests.size(), 2);
    EXPECT_EQ(w.session.state().statusText.get(), u"Waiting for approval..."_s);

    const std::optional<PendingPermissionRequest> first = w.permissions.activePermissionRequest();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->requestedToolName, u"apply_patch"_s);
    EXPECT_EQ(first->command, u"Add notes.md (to take notes)"_s);
    EXPECT_EQ(first->target, (PendingPermissionTarget{ PendingPermissionTarget::ComposingContext{ context } }));
    ASSERT_TRUE(first->editPreview);
    EXPECT_EQ(first->editPreview->files[0].kind, PermissionEditPreviewChangeKind::Added);

    const ToolPermissionMode mode = w.settings.state().selectedPermissionMode.get();
    w.permissions.answerPermissionRequest(
        *w.permissions.activePermissionRequestID(), PermissionPromptChoice::AllowForSession);
    EXPECT_EQ(w.settings.state().selectedPermissionMode.get(), mode) << "the window's mode stays";
    EXPECT_EQ(w.permissions.activePermissionCommand(), u"ls"_s) << "the second approval is next";
    EXPECT_EQ(w.session.state().statusText.get(), u"Running Codex CLI..."_s);
    EXPECT_EQ(w.ports.codex->answers,
        (QList<CountingCodex::Answer>{ { orphan, { qint64(9) }, AgentApprovalChoice::Deny },
            { run, { u"call-7"_s }, AgentApprovalChoice::AllowForSession } }));
    EXPECT_EQ(w.requests.state().pendingPermissionRequests.size(), 1);
}

// After a reload only the newest unanswered permission message stays; its retry runs the prompt
// before it again, once, with full access, and never changes the window's mode.
TEST(LegacyPermissionRetries, AReloadedPermissionMessageRetriesThePromptWithFullAccess)
{
    RequestFeatures w;
    w.show(u"T1"_s);
    const auto message = [](const QString &id, ChatMessage::Role role, const QString &text,
                             ChatMessage::DisplayKind kind = ChatMessage::Plain{}) {
        ChatMessage made;
        made.id = id;
        made.role = role;
        made.text = text;
        made.displayKind = kind;
        return made;
    };
    const auto permission = [](const char *command, const char *requestID) {
        return ChatMessage::PermissionRequest{ QString::fromUtf8(command), QString::fromUtf8(requestID), false };
    };
    ChatMessage gauntlet = message(u"u2"_s, ChatMessage::Role::User, u"  "_s);
    gauntlet.executionMode = ChatExecutionMode::Gauntlet;
    w.messages.show({
        message(u"u1"_s, ChatMessage::Role::User, u" build it "_s),
        message(u"p1"_s, ChatMessage::Role::Assistant, {}, permission("make", "Q1")),
        message(u"p2"_s, ChatMessage::Role::Assistant, {}, permission("make all", "Q2")),
        gauntlet,
        message(u"t1"_s, ChatMessage::Role::Assistant, u"ran"_s, ChatMessage::ToolCall{ u"Bash"_s, u"ls"_s }),
        message(u"p3"_s, ChatMessage::Role::Assistant, {}, permission("make install", "Q3")),
    });
    w.permissions.reconcilePendingPermissionRequests();

    QStringList ids;
    for (const ChatMessage &kept : w.messages.list())
        ids.append(kept.id);
    EXPECT_EQ(ids, (QStringList{ u"u1"_s, u"u2"_s, u"t1"_s, u"p3"_s }));
    ASSERT_EQ(w.requests.state().pendingPermissionRequests.keys(), QStringList{ u"Q3"_s });
    const PendingPermissionRequest retry = w.requests.state().pendingPermissionRequests[u"Q3"_s];
    const auto &kind = std::get<PendingPermissionRequestKind::LegacyRetry>(retry.kind.value);
    EXPECT_EQ(kind.prompt, u"build it"_s);
    EXPECT_EQ(kind.executionMode, ChatExecutionMode::Gauntlet) << "from the nearest plain user message";
    EXPECT_EQ(retry.command, u"make install"_s);
    EXPECT_EQ(w.requestsFace->allowOnceLabel(), u"Retry with full access"_s);

    const ToolPermissionMode mode = w.settings.state().selectedPermissionMode.get();
    w.permissions.answerPermissionRequest(u"Q3"_s, PermissionPromptChoice::AllowForSession);
    ASSERT_EQ(w.sends.size(), 1);
    EXPECT_EQ(w.sends[0].prompt, u"build it"_s);
    EXPECT_EQ(w.sends[0].permissionOverride, ToolPermissionMode::FullAccess);
    EXPECT_FALSE(w.sends[0].includeUserMessage);
    EXPECT_EQ(w.sends[0].executionMode, ChatExecutionMode::Gauntlet);
    EXPECT_EQ(w.settings.state().selectedPermissionMode.get(), mode);
    EXPECT_EQ(w.messages.list().size(), 3) << "its message leaves with it";

    w.permissions.answerPermissionRequest(u"Q3"_s, PermissionPromptChoice::AllowOnce);
    EXPECT_EQ(w.sends.size(), 1) << "a second answer finds nothing";
}

TEST(LegacyPermissionRetries, ARetryWaitsForTheSessionsRunAndDenyKeepsTheStatus)
{
    RequestFeatures w;
    w.show(u"T1"_s);
    const QUuid run = w.startRun(u"T1"_s, std::nullopt, u"session-1"_s);
    PendingPermissionRequestKind::LegacyRetry retry{ u"do it"_s, u"session-1"_s, std::nullopt, {} };
    // The request's key, which the controller picks.
    const auto add = [&] {
        const QList<QString> before = w.requests.state().pendingPermissionRequests.keys();
        w.permissions.registerLegacyRetry(PendingPermissionRequest{
            .target = thread(u"T1"_s), .kind = { retry }, .createdAt = w.ports.clock->now() });
        for (const QString &key : w.requests.state().pendingPermissionRequests.keys()) {
            if (!before.contains(key))
                return key;
        }
        return QString();
    };
    const QString a = add();
    const QString b = add();
    w.session.showStatus(u"Working"_s);
    w.permissions.answerPermissionRequest(b, PermissionPromptChoice::Deny);
    EXPECT_EQ(w.session.state().statusText.get(), u"Working"_s) << "another run still works";

    w.permissions.answerPermissionRequest(a, PermissionPromptChoice::AllowOnce);
    w.ports.clock->advance(1s);
    EXPECT_TRUE(w.sends.isEmpty()) << "the session's run is still in progress";
    w.endRun(run);
    w.ports.clock->advance(200ms);
    ASSERT_EQ(w.sends.size(), 1);
    EXPECT_EQ(w.sends[0].resumeSessionID, u"session-1"_s);
}

// A new chat whose approval waits becomes its listed thread: the run, the request and the
// selection move one after the other, and the card stays on screen all the while (a card that left
// the screen for a moment would take the keyboard's focus with it).
TEST(CodexApprovals, TheCardStaysOnScreenWhileItsNewChatBecomesItsThread)
{
    RequestFeatures w;
    const QString project = TestEnvironment::scratchHome() + u"/app"_s;
    QDir().mkpath(project);
    const auto [context, run] = startCodexRunInNewChat(w, project);
    ASSERT_FALSE(context.isNull());
    w.conversation.registerPendingRow(context,
        PendingSidebarThread{
            u"pending-1"_s, context, u"Touch it"_s, QString(), u"app"_s, project, w.ports.clock->now() });
    w.conversation.setComposingSession(context, u"session-1"_s);
    w.permissions.handleApprovalRequest(AgentApprovalRequest{ .id = { qint64(8) }, .summary = u"ls"_s }, run);
    settleBackgroundWork();
    RequestsViewModel &face = *w.requestsFace;
    ASSERT_TRUE(face.hasActivePermissionRequest());

    QList<bool> shown;
    QObject::connect(&face, &RequestsViewModel::changed, [&] { shown.append(face.hasActivePermissionRequest()); });
    ClaudeThreadSummary thread;
    thread.id = u"thread-1"_s;
    thread.sessionID = u"session-1"_s;
    thread.title = u"Touch it"_s;
    thread.projectPath = project;
    thread.modifiedAt = thread.lastMessageAt = w.ports.clock->now();
    w.conversation.mergeComposingContextsIntoSidebar({ ClaudeThreadFolder{ project, u"app"_s, project, { thread } } });

    EXPECT_EQ(w.conversation.state().selectedThreadID.get(), u"thread-1"_s) << "the chat is its thread now";
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(false)) << "the card left the screen during the hand-over";
    ASSERT_TRUE(face.hasActivePermissionRequest());
    EXPECT_EQ(w.permissions.activePermissionCommand(), u"ls"_s);
}
