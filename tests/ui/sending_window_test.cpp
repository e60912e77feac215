#include "app/window_qml_plugins.h"
#include "live_window.h"
#include "model/raw_enum.h"
#include "platform/user_defaults.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/threads/threads.h"
#include "wait_until.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Whether the page's text holds the parts in this order, each as many times as the list names it.
bool showsOnceInOrder(const QString &text, const QStringList &parts)
{
    qsizetype at = 0;
    for (const QString &part : parts) {
        if (text.count(part) != parts.count(part))
            return false;
        at = text.indexOf(part, at);
        if (at < 0)
            return false;
        at += part.size();
    }
    return true;
}

// A reply of the mock's script that runs a command.
QJsonObject bashCall(const QString &command, const QString &description)
{
    return QJsonObject{ { u"content"_s,
        QJsonArray{ QJsonObject{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Bash"_s },
            { u"input"_s, QJsonObject{ { u"command"_s, command }, { u"description"_s, description } } } } } } };
}

// The live window, for where a message goes, what a refused send leaves, and how a run's end is
// recorded.
class SendingWindow : public LiveWindow
{
protected:
    SendingWindow()
        : LiveWindow(u"sending-"_s)
    { }

    QString composerText() const { return m_vm->composerController().state().text.get(); }

    // The live steps of the window's runs, as their records hold them.
    QStringList liveSteps() const
    {
        QStringList texts;
        for (const ::Run &run : m_vm->runsFeature().state().runs) {
            if (run.activeAgentRun) {
                for (const AgentRunLogEntry &entry : run.activeAgentRun->logEntries)
                    texts.append(entry.text);
            }
        }
        return texts;
    }

    std::optional<ProviderAuthChallenge> challenge() const
    {
        return m_vm->sessionFeature().state().providerAuthChallenge.get();
    }

    // Codex's sign-in as the CLI now reports it, read again by the window.
    void setCodexSignedIn(bool signedIn)
    {
        const auto executable = AgentClis::executable(AgentCli::Codex);
        if (signedIn)
            m_ports.codex->status = CodexConnection::Connected{ .binaryPath = *executable, .authDescription = {} };
        else
            m_ports.codex->status
                = CodexConnection::SignedOut{ .binaryPath = *executable, .message = u"Not logged in"_s };
        m_vm->authController().beginCodexConnectionCheck();
        ASSERT_TRUE(waitUntil([&] { return m_vm->sessionFeature().state().isCodexConnected.get() == signedIn; }));
        settleBackgroundWork();
    }

    // The application started again over the same files, its window opened on the thread it had
    // on screen: a listed thread, or a new chat that no listing has met yet (stopped runs are not
    // followed by one), whose session becomes its thread once listed.
    void reopenAfterRestart()
    {
        QString threadID = m_vm->conversation()->selectedThreadID();
        if (threadID.isEmpty())
            threadID = m_vm->conversationContext().currentSessionID().value_or(QString());
        ASSERT_FALSE(threadID.isEmpty());
        closeWindow();
        restartViewModel();
        ASSERT_NO_FATAL_FAILURE(open(*m_vm));
        ASSERT_NO_FATAL_FAILURE(openListedThread(threadID));
    }

    // Stops the run as the user clicks Stop, and waits for its end.
    void stopTheRun()
    {
        ASSERT_TRUE(waitUntil(
            [&] {
                if (QQuickItem *button = named(u"composerStopButton"_s))
                    click(button);
                return m_vm->runsFeature().state().runs.isEmpty();
            },
            30s));
        ASSERT_TRUE(waitForRunsToEnd());
    }

    // Pictures of the window at 1120x720 and at 1440x900, where it stays: "<name>-1120x720" and
    // "<name>-1440x900".
    void shotAtBothSizes(const QString &name)
    {
        for (const QSize size : { QSize(1120, 720), QSize(1440, 900) }) {
            window->resize(size);
            const auto laidOut = [&] {
                QQuickItem *page = transcriptPage();
                return window->size() == size && page
                    && page->mapToScene(QPointF(page->width(), 0)).x() <= size.width() + 0.5
                    // The engine rounds the view's size its own way: a pixel apart is the same width.
                    && WebEngineTest::evaluate(page,
                        u"Math.abs(window.innerWidth - %1) <= 1 && !!document.documentElement"
                        " && document.documentElement.scrollWidth <= window.innerWidth"_s.arg(int(page->width())))
                           .toBool();
            };
            EXPECT_TRUE(waitUntil(laidOut, 20s))
                << "window " << window->width() << "x" << window->height() << ", page width "
                << (transcriptPage() ? transcriptPage()->width() : -1) << ", page reads "
                << (transcriptPage() ? WebEngineTest::evaluate(
                        transcriptPage(), u"window.innerWidth + ' ' + document.documentElement?.scrollWidth"_s)
                                           .toString()
                                           .toStdString()
                                     : std::string("nothing"));
            settlePage();
            // The engine hands the window a frame drawn at the new width a frame or two after it has
            // laid the page out: the picture waits for the page's second frame since.
            WebEngineTest::evaluate(transcriptPage(),
                u"window.cvShotFramesDrawn = false;"
                " requestAnimationFrame(() => requestAnimationFrame(() => { window.cvShotFramesDrawn = true; }));"
                " true"_s);
            EXPECT_TRUE(WebEngineTest::waitFor(transcriptPage(), u"window.cvShotFramesDrawn === true"_s));
            shot(u"%1-%2x%3"_s.arg(name).arg(size.width()).arg(size.height()));
        }
    }

    // The page shows each of the parts once, in order, and goes on showing them once it has
    // settled; and so after a restart. Pictures named with `shotName`.
    void expectShownInOrderAcrossARestart(const QStringList &inOrder, const QString &shotName)
    {
        const auto check = [&](const char *when) {
            EXPECT_TRUE(waitUntil([&] { return showsOnceInOrder(visiblePageText(), inOrder); }, 30s))
                << when << ": " << visiblePageText().toStdString();
            settleBackgroundWork();
            settlePage();
            EXPECT_TRUE(showsOnceInOrder(visiblePageText(), inOrder))
                << "and stays " << when << ": " << visiblePageText().toStdString();
        };
        check("live");
        shotAtBothSizes(shotName);
        ASSERT_NO_FATAL_FAILURE(reopenAfterRestart());
        check("after a restart");
        shotAtBothSizes(shotName + u"-restarted"_s);
    }

    // A window in Ask mode whose agent runs these shell commands one after the other, each asking
    // first, and then answers.
    void startAskingFor(const QStringList &commands, const QString &answer)
    {
        QJsonArray replies;
        for (const QString &command : commands) {
            const QJsonObject call{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Bash"_s },
                { u"input"_s, QJsonObject{ { u"command"_s, command }, { u"description"_s, u"Run it"_s } } } };
            replies.append(QJsonObject{ { u"content"_s, QJsonArray{ call } } });
        }
        replies.append(textReply(answer));
        const QString script = TestEnvironment::scratchHome() + u"/commands-script.json"_s;
        TestEnvironment::writeFile(script, QJsonDocument(QJsonObject{ { u"replies"_s, replies } }).toJson());
        ASSERT_NO_FATAL_FAILURE(
            start({ u"--scenario"_s, u"script"_s, u"--script"_s, script }, ToolPermissionMode::Ask));
    }

    // Opens the reasoning card of one of the thread's runs, as the user clicks its "Worked for" pill
    // (the `pill`th of the page, the last one by default), and returns its rows as they read (each
    // row's text, then its details: the commands it ran) once they are `complete`, or as they read
    // at the end of the wait. A card open already stays open as the other pill is clicked.
    QStringList reasoningCardRows(const std::function<bool(const QStringList &)> &complete, int pill = -1)
    {
        QStringList rows;
        [&] {
            const QString click
                = u"(() => { const pills = document.querySelectorAll('.worked-label[data-cv-reasoning]');"
                  " const pill = pills[%1 < 0 ? pills.length + %1 : %1];"
                  " if (!pill) return false; pill.click(); return pill.getAttribute('aria-expanded') === 'true'; })()"_s
                      .arg(pill);
            // A pill the page has just drawn anew takes clicks once its handler is bound: until then
            // it does not expand and the click is made again.
            ASSERT_TRUE(waitUntil(
                [&] {
                    if (!WebEngineTest::evaluate(transcriptPage(), click).toBool())
                        return false;
                    return waitUntil([&] { return named(u"reasoningCard"_s); }, 2s);
                },
                30s))
                << "the pill opens the run's card";
            QQuickItem *card = named(u"reasoningCard"_s);
            EXPECT_TRUE(waitUntil([&] {
                rows.clear();
                findItem(
                    [&](QQuickItem *item) {
                        if (item->property("rowID").toString().isEmpty())
                            return false;
                        rows.append((
                            QStringList{ item->property("text").toString() } + item->property("details").toStringList())
                                        .join(u'\n'));
                        return false;
                    },
                    card);
                return complete(rows);
            })) << "the card lists every step: "
                << rows.join(u"\n---\n").toStdString();
            // As tall as what it shows (a long list scrolls in a card of the most height it takes).
            qreal shownBottom = 0;
            const auto fits = [&] {
                findItem(
                    [&](QQuickItem *item) {
                        if (!item->property("rowID").toString().isEmpty())
                            shownBottom = std::max(shownBottom, item->mapToItem(card, QPointF(0, item->height())).y());
                        return false;
                    },
                    card);
                return shownBottom > 0 && card->height() <= shownBottom + 24;
            };
            EXPECT_TRUE(waitUntil(fits, 10s)) << "card " << card->height() << " px, its rows end at " << shownBottom;
        }();
        return rows;
    }

    // The run's card says what `stepsSay` checks of its rows (once they are `complete`), after the
    // run and again after a restart, once the page shows the answer again (when one is given).
    // Pictures named with `shotName`.
    void expectStepsAcrossARestart(const std::function<void(const QStringList &)> &stepsSay,
        const std::function<bool(const QStringList &)> &complete, const QString &shotName, const QString &answer = {})
    {
        stepsSay(reasoningCardRows(complete));
        shot(shotName);
        ASSERT_NO_FATAL_FAILURE(reopenAfterRestart());
        if (!answer.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return shownText(answer); }, 30s));
        }
        settlePage();
        stepsSay(reasoningCardRows(complete));
        shot(shotName + u"-restarted"_s);
    }

    // Opens the listed thread from the recent chats, as the user clicks its card, and waits until it
    // has loaded.
    void openListedThread(const QString &threadID)
    {
        ASSERT_TRUE(waitUntil([&] { return threadCard(threadID); }, 20s));
        ASSERT_TRUE(waitUntil(
            [&] {
                click(threadCard(threadID));
                return m_vm->conversation()->selectedThreadID() == threadID;
            },
            20s));
        ASSERT_TRUE(waitUntil([&] { return !m_vm->conversation()->isSelectedThreadLoading(); }, 20s));
    }
};

} // namespace

// A reply in a Codex thread while Codex is signed out is refused where it was typed: no agent runs
// (the OpenAI mock hears nothing, no claude starts a new session in the folder), the text stays in
// the composer and the Codex sign-in is offered. Signed in again, the same reply resumes the Codex
// thread itself.
TEST_F(SendingWindow, AReplyInACodexThreadGoesToCodexOrIsRefusedWithItsSignIn)
{
    ASSERT_NO_FATAL_FAILURE(
        start({ u"--scenario"_s, u"script"_s, u"--script"_s,
                  codexAnswerScript({ { u"once more"_s, u"PONG again"_s }, { u"PONG"_s, u"PONG"_s } }) },
            ToolPermissionMode::FullAccess, AgentCli::Codex));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Reply with the single word PONG"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const std::optional<ClaudeThreadSummary> thread = m_vm->conversationFeature().state().selectedThread.get();
    ASSERT_TRUE(thread);
    ASSERT_EQ(thread->provider, AIProvider::Codex);

    ASSERT_NO_FATAL_FAILURE(setCodexSignedIn(false));
    m_vm->threadsFeature().startNewThread(m_project);
    ASSERT_NO_FATAL_FAILURE(openListedThread(thread->id));
    EXPECT_EQ(m_vm->composer()->placeholderText(), u"Message this Codex thread\u2026"_s);
    const qsizetype requestsBefore = m_mock->requests().size();

    const QString reply = u"Reply with PONG once more"_s;
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, reply, false));
    ASSERT_TRUE(pressKeyAndWait(
        Qt::Key_Return, [&] { return challenge().has_value(); }, 30s))
        << "the send is refused with the sign-in offered";
    EXPECT_EQ(challenge()->provider, AIProvider::Codex);
    EXPECT_EQ(challenge()->origin, ProviderAuthChallenge::Origin::Send);
    EXPECT_EQ(challenge()->pendingPrompt, reply);
    EXPECT_EQ(m_vm->session()->statusText(), u"Sign in to Codex to continue this Codex thread."_s);
    shot(u"codex-reply-signed-out"_s);
    EXPECT_EQ(composerText(), reply) << "the text stays where it was typed";
    settleBackgroundWork();
    EXPECT_TRUE(m_vm->runsFeature().state().runs.isEmpty()) << "no agent runs";
    EXPECT_TRUE(children("claude").isEmpty()) << "no claude starts a session of its own";
    EXPECT_EQ(m_mock->requests().size(), requestsBefore);
    EXPECT_EQ(m_vm->conversation()->selectedThreadID(), thread->id);
    EXPECT_EQ(storedRuns(thread->sessionID).size(), 1);

    m_vm->authController().dismissProviderAuthChallenge();
    ASSERT_NO_FATAL_FAILURE(setCodexSignedIn(true));
    ASSERT_TRUE(pressKeyAndWait(
        Qt::Key_Return, [&] { return composerText().isEmpty(); }, 30s));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return shownText(u"PONG again"_s); }));
    // The resumed thread shows the new answer once, under the message it answers.
    settlePage();
    const QString page = visiblePageText();
    EXPECT_EQ(page.count(u"PONG again"_s), 1) << page.toStdString();
    EXPECT_GT(page.indexOf(u"PONG again"_s), page.indexOf(reply)) << page.toStdString();
    shot(u"codex-reply-resumed"_s);
    const QList<AgentRunRecord> runs = storedRuns(thread->sessionID);
    ASSERT_EQ(runs.size(), 2) << "the reply resumed the Codex thread";
    EXPECT_EQ(runs[1].modelProvider, AIProvider::Codex);
    EXPECT_EQ(m_vm->conversation()->selectedThreadID(), thread->id);
    EXPECT_EQ(m_vm->conversationFeature().state().selectedThread.get().value_or(ClaudeThreadSummary()).provider,
        AIProvider::Codex);
}

// The next message, sent right after the agent gave its result and before it exited (here the
// CLI's session-end hook holds its first run there until the test lets it go): the answer is whole, so the
// finished run is recorded as completed, never cancelled, and the message starts the next turn
// of the same session once the agent has exited.
TEST_F(SendingWindow, AMessageSentBetweenTheResultAndTheExitLeavesTheRunCompleted)
{
    const QString started = TestEnvironment::scratchHome() + u"/session-end-started"_s;
    const QString release = TestEnvironment::scratchHome() + u"/session-end-release"_s;
    const QString held = TestEnvironment::scratchHome() + u"/session-end-held"_s;
    const auto released = qScopeGuard([&] { TestEnvironment::writeFile(release, QByteArray()); });
    const QJsonObject hook{ { u"type"_s, u"command"_s }, { u"timeout"_s, 300 },
        { u"command"_s,
            u"[ -f '%3' ] && exit 0; touch '%1'; while [ ! -f '%2' ]; do sleep 0.05; done; touch '%3'"_s.arg(
                started, release, held) } };
    const QJsonObject settings{ { u"hooks"_s,
        QJsonObject{ { u"SessionEnd"_s, QJsonArray{ QJsonObject{ { u"hooks"_s, QJsonArray{ hook } } } } } } } };
    TestEnvironment::writeFile(
        CliFolders::ofRunningTest().claudeConfig + u"/settings.json"_s, QJsonDocument(settings).toJson());
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, u"PONG"_s }));

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Reply with the single word PONG"_s));
    // The result is in and applied; the agent waits in its hook.
    QString sessionID;
    ASSERT_TRUE(waitUntil(
        [&] {
            const RunTable &runs = m_vm->runsFeature().state().runs;
            if (runs.size() != 1 || !QFile::exists(started))
                return false;
            const ::Run &run = *runs.cbegin();
            sessionID = run.pendingRunSessionID.value_or(QString());
            return run.activeAgentRun && run.activeAgentRun->finalSummary == u"PONG"_s && run.eventBuffer
                && run.eventBuffer->pendingCount() == 0;
        },
        120s));
    ASSERT_FALSE(sessionID.isEmpty());
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Reply with PONG once more"_s));
    TestEnvironment::writeFile(release, QByteArray());
    ASSERT_TRUE(waitUntil([&] { return storedRuns(sessionID).size() == 2; }, 120s));
    ASSERT_TRUE(waitForRunsToEnd());
    const QList<AgentRunRecord> runs = storedRuns(sessionID);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].status, AgentRunStatus::Completed) << "the finished run is not cancelled";
    EXPECT_EQ(runs[0].finalSummary, u"PONG"_s);
    EXPECT_EQ(runs[1].status, AgentRunStatus::Completed);
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Reply with PONG once more"_s); })) << "the page draws the reply";
}

// A sign-in made outside the application is noticed when the user comes back to the window: here
// the model provider the user sets up in Codex's config.toml, with its key in the environment,
// which the real codex runs with although `codex login status` says "Not logged in". No restart:
// the window reads the sign-in again when it becomes active, and a send then goes to Codex.
TEST_F(SendingWindow, ASignInMadeElsewhereIsNoticedWhenTheWindowIsActiveAgain)
{
    m_realCodexSignIn = true;
    ASSERT_NO_FATAL_FAILURE(start({ u"--scenario"_s, u"script"_s, u"--script"_s,
                                      codexAnswerScript({ { u"PONG"_s, u"PONG from the configured provider"_s } }) },
        ToolPermissionMode::FullAccess, AgentCli::Codex));
    const QString config = CliFolders::ofRunningTest().codexHome + u"/config.toml"_s;
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray configured = file.readAll();
    file.close();
    ASSERT_TRUE(configured.contains("env_key = \"MOCK_API_KEY\""));
    // Before: the provider's key is another variable, which nothing sets.
    TestEnvironment::writeFile(config, QByteArray(configured).replace("\"MOCK_API_KEY\"", "\"TEAM_GATEWAY_KEY\""));
    m_vm->beginCodexConnectionCheck();
    ASSERT_TRUE(waitUntil([&] { return !m_vm->sessionFeature().state().isCodexConnected.get(); }, 30s));
    ASSERT_TRUE(waitUntil([&] { return BackgroundJob::running() == 0; }, 30s));

    // Meanwhile, elsewhere: the user points the provider at the key the environment holds.
    TestEnvironment::writeFile(config, configured);
    QQuickWindow elsewhere;
    elsewhere.resize(200, 120);
    elsewhere.show();
    const bool noticed = waitUntil(
        [&] {
            WindowActivation::activate(&elsewhere, 5s);
            WindowActivation::activate(window, 5s);
            return waitUntil([&] { return m_vm->sessionFeature().state().isCodexConnected.get(); }, 4s);
        },
        60s);
    elsewhere.hide();
    ASSERT_TRUE(noticed) << m_vm->sessionFeature().state().codexConnectionDetail.get().toStdString();
    EXPECT_EQ(m_vm->sessionFeature().state().codexConnectionDetail.get(),
        u"Connected with the Mock provider. GPT models are available in the composer."_s);

    m_vm->settingsFeature().chooseModel(CodexSettings().model);
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Reply with PONG"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return shownText(u"PONG from the configured provider"_s); }));
    shot(u"signed-in-elsewhere"_s);
}

// With the model server down, the run says so while the CLI retries, on its step line ("Can't
// reach the API, retrying (2 of 3)", one line that counts up), and its end gives the failure in
// full, once.
TEST_F(SendingWindow, AnApiThatCannotBeReachedIsShownOnTheRunAsItRetries)
{
    // The CLI waits half a second before its first retry and twice as long before each next one
    // (nothing sets that), and the line leaves the screen with the run's end: five retries keep it
    // retrying for some fifteen seconds, time enough for the page of a loaded machine to draw it
    // (three gave it four seconds).
    const int retries = 5;
    m_environmentOverrides.insert(u"CLAUDE_CODE_MAX_RETRIES"_s, QString::number(retries));
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, u"never sent"_s }));
    m_mock->stop();
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Is anybody there?"_s));
    const auto retryLines = [&](const AgentRunRecord &record) {
        QStringList lines;
        for (const AgentRunLogEntry &entry : record.logEntries) {
            if (entry.text.startsWith(u"Can't reach the API"_s))
                lines.append(entry.text);
        }
        return lines;
    };
    QStringList seen;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const ::Run &run : std::as_const(m_vm->runsFeature().state().runs)) {
                if (run.activeAgentRun)
                    seen = retryLines(*run.activeAgentRun);
            }
            return !seen.isEmpty();
        },
        60s))
        << "the run says it is retrying while it does";
    EXPECT_TRUE(seen.first().startsWith(u"Can't reach the API, retrying ("_s)) << seen.first().toStdString();
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Can't reach the API, retrying"_s); }, 20s))
        << "shown in the run's steps on screen";
    shot(u"api-unreachable-retrying"_s);
    ASSERT_TRUE(waitForRunsToEnd());

    const QString failure = u"API Error: Connection refused"_s;
    // Told in the conversation, under the message, as the page lays it out: not only in the run's
    // closed steps or on the status line.
    const auto told = [&] {
        const QString text = visiblePageText();
        return text.indexOf(failure) > text.indexOf(u"Is anybody there?"_s) && text.contains(u"ECONNREFUSED"_s);
    };
    EXPECT_TRUE(waitUntil(told, 20s)) << visiblePageText().toStdString();
    const QList<ChatMessage> &messages = m_vm->messagesFeature().list();
    const qsizetype toldIn = std::count_if(messages.cbegin(), messages.cend(), [&](const ChatMessage &message) {
        const AgentRunRecord *run = message.agentRun();
        return message.text.contains(failure) || (run && run->finalSummary.contains(failure));
    });
    EXPECT_EQ(toldIn, 1) << "the failure is said once";
    for (const ChatMessage &message : messages) {
        if (const AgentRunRecord *run = message.agentRun()) {
            EXPECT_EQ(run->status, AgentRunStatus::Failed);
            const QStringList lines = retryLines(*run);
            EXPECT_EQ(lines, QStringList{ u"Can't reach the API, retrying (%1 of %1)"_s.arg(retries) })
                << "one line, counted up";
        }
    }
    settlePage();
    EXPECT_TRUE(told()) << "still told once the thread is read back: " << visiblePageText().toStdString();
    EXPECT_EQ(visiblePageText().count(failure), 1) << visiblePageText().toStdString();
    shot(u"api-unreachable-failed"_s);
}

// As root outside a sandbox claude refuses Full access at its start. The mode says so when it is
// chosen and is not taken; a Full access kept from before refuses the send in the composer, with
// the same words, instead of a run that fails: no run, nothing sent, the text stays.
TEST_F(SendingWindow, FullAccessAsRootSaysWhenChosenThatClaudeCannotRunInIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "claude refuses Full access only to root";
    m_environmentOverrides.insert(u"IS_SANDBOX"_s, QString());
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, u"never asked"_s }, ToolPermissionMode::Ask));
    const QString refusal = u"Claude refuses Full access while Corvane runs as root. Choose another mode."_s;

    // Chosen in the approval-mode menu, the refusal shows there, in the menu that stays open.
    ASSERT_TRUE(clickWhenStill(u"composerPlusButton"_s));
    ASSERT_TRUE(clickWhenStill(u"plusPanelPermissionsRow"_s));
    ASSERT_TRUE(clickWhenStill(u"approvalMode_fullAccess"_s));
    EXPECT_TRUE(waitUntil([&] {
        const QQuickItem *said = named(u"approvalModeRefusal"_s);
        return said && said->property("text").toString().startsWith(refusal) && named(u"approvalMode_fullAccess"_s);
    })) << "the menu says why";
    shot(u"full-access-refused-in-menu"_s);
    EXPECT_EQ(m_vm->settingsFeature().state().selectedPermissionMode.get(), ToolPermissionMode::Ask);
    EXPECT_TRUE(m_vm->session()->statusText().startsWith(refusal)) << m_vm->session()->statusText().toStdString();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !named(u"approvalMode_fullAccess"_s); }));

    // A mode kept from before this session.
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::FullAccess);
    const QString message = u"Clean the build folder"_s;
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, message, false));
    ASSERT_TRUE(pressKeyAndWait(
        Qt::Key_Return, [&] { return m_vm->session()->statusText().startsWith(refusal); }, 30s));
    shot(u"full-access-as-root"_s);
    settleBackgroundWork();
    EXPECT_EQ(composerText(), message);
    EXPECT_TRUE(m_vm->runsFeature().state().runs.isEmpty());
    EXPECT_TRUE(m_mock->requests().isEmpty());
    EXPECT_TRUE(children("claude").isEmpty());
}

// Each command of a run stays in its steps as it ran: whole, however long (the approval card and a
// step's line cut it at their edge), and said to be allowed or denied as the user answered. So
// after the run, and again after a restart, the run's card lists the allowed command in full, as
// allowed, and the denied one, in full, as denied; neither step reads as still running.
TEST_F(SendingWindow, TheStepsKeepEachCommandWholeAndWhetherItWasDenied)
{
    const QString allowed = u"mkdir -p notes/archive && touch notes/archive/"
                            "the-first-note-that-the-agent-archives-while-it-tidies-the-folder-of-notes "
                            "notes/archive/allowed-step-tail"_s;
    const QString denied = u"rm -rf notes/drafts/"
                           "a-long-folder-name-for-the-drafts-that-the-user-keeps-and-will-not-have-removed "
                           "&& echo denied-step-tail"_s;
    const QString script = TestEnvironment::scratchHome() + u"/steps-script.json"_s;
    TestEnvironment::writeFile(script,
        QJsonDocument(QJsonObject{ { u"replies"_s,
                          QJsonArray{ bashCall(allowed, u"Tidy the notes"_s), bashCall(denied, u"Tidy the notes"_s),
                              textReply(u"The notes are tidy."_s) } } })
            .toJson());
    ASSERT_NO_FATAL_FAILURE(start({ u"--scenario"_s, u"script"_s, u"--script"_s, script }, ToolPermissionMode::Ask));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Tidy the notes folder"_s));
    for (const QString &button : { u"permissionAllowOnceButton"_s, u"permissionDenyButton"_s }) {
        ASSERT_TRUE(waitUntil([&] { return named(u"permissionPrompt"_s); }, 120s));
        ASSERT_TRUE(waitUntil(
            [&] {
                if (QQuickItem *answer = named(button))
                    click(answer);
                return !named(u"permissionPrompt"_s);
            },
            20s));
    }
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(QFile::exists(m_project + u"/notes/archive/allowed-step-tail"_s));
    ASSERT_TRUE(waitUntil([&] { return shownText(u"The notes are tidy."_s); }, 20s));
    settlePage();

    const auto listsBoth = [&](const QStringList &rows) {
        return std::ranges::any_of(rows, [&](const QString &row) { return row.contains(allowed); })
            && std::ranges::any_of(rows, [&](const QString &row) { return row.contains(denied); });
    };
    const auto stepsSay = [&](const QStringList &rows) {
        const auto has = [&](const auto &matches) { return std::ranges::any_of(rows, matches); };
        EXPECT_TRUE(has([&](const QString &row) { return row.startsWith(u"Allowed"_s) && row.contains(allowed); }))
            << "the allowed command, whole, said to be allowed: " << rows.join(u"\n---\n").toStdString();
        EXPECT_TRUE(has([&](const QString &row) { return row.contains(denied) && row.contains(u"denied"_s); }))
            << "the denied command, whole, said to be denied: " << rows.join(u"\n---\n").toStdString();
        EXPECT_FALSE(has([&](const QString &row) { return row.startsWith(u"Running"_s); }))
            << rows.join(u"\n---\n").toStdString();
    };
    expectStepsAcrossARestart(stepsSay, listsBoth, u"run-steps"_s, u"The notes are tidy."_s);
}

// A command's step follows what happened to it: "Waiting for approval" only until the user
// answers, "Running" once allowed and while it runs, and, when Stop ends the run while the next
// command still waits, that this one never ran; so the run's card tells after the run and again
// after a restart, with no step left waiting or running.
TEST_F(SendingWindow, AStepSaysWhatBecameOfItsCommandLiveAndAfterARestart)
{
    const QString slow = u"until [ -e release-marker ]; do sleep 0.1; done"_s;
    const QString never = u"touch never-run-marker"_s;
    ASSERT_NO_FATAL_FAILURE(startAskingFor({ slow, never }, u"Both are done."_s));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Wait for the marker"_s));
    const auto hasStep = [&](const QString &line) { return liveSteps().contains(line); };

    ASSERT_TRUE(waitUntil([&] { return named(u"permissionPrompt"_s); }, 120s));
    // The card may come before the stream has the whole call.
    EXPECT_TRUE(waitUntil([&] { return hasStep(u"Waiting for approval: "_s + slow); }, 10s))
        << liveSteps().join(u'\n').toStdString();
    ASSERT_TRUE(answerPermissionPrompt(u"permissionAllowOnceButton"_s));
    EXPECT_TRUE(waitUntil([&] { return hasStep(u"Running "_s + slow); }, 20s))
        << "allowed, it runs: " << liveSteps().join(u'\n').toStdString();
    EXPECT_FALSE(hasStep(u"Waiting for approval: "_s + slow));
    shot(u"step-allowed-running"_s);

    TestEnvironment::writeFile(m_project + u"/release-marker"_s, "");
    ASSERT_TRUE(waitUntil([&] { return named(u"permissionPrompt"_s); }, 120s)) << "the next command asks";
    m_vm->runs()->stopFromComposer();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_FALSE(QFile::exists(m_project + u"/never-run-marker"_s));

    const auto stepsSay = [&](const QStringList &rows) {
        const QString all = rows.join(u"\n---\n");
        EXPECT_TRUE(all.contains(u"Stopped before it ran: "_s + never)) << all.toStdString();
        EXPECT_FALSE(all.contains(u"Waiting for approval"_s)) << all.toStdString();
        EXPECT_FALSE(std::ranges::any_of(rows, [](const QString &row) { return row.startsWith(u"Running"_s); }))
            << all.toStdString();
    };
    const auto listsBoth = [&](const QStringList &rows) {
        const QString all = rows.join(u'\n');
        return all.contains(slow) && all.contains(never);
    };
    expectStepsAcrossARestart(stepsSay, listsBoth, u"step-stopped"_s);
}

// Codex too: a command that waits for approval says so on its step until the user answers, not
// that it runs; allowed, it runs, and once it ran its step says it was allowed, after the run and
// again after a restart.
TEST_F(SendingWindow, ACodexCommandWaitsForApprovalOnItsStepUntilAllowed)
{
    const QString command = u"until [ -e release-marker ]; do sleep 0.1; done; touch approved-marker"_s;
    ASSERT_NO_FATAL_FAILURE(start({ u"--scenario"_s, u"shell"_s, u"--escalate"_s, u"--shell-command"_s, command,
                                      u"--final-text"_s, u"The command ran."_s },
        ToolPermissionMode::Ask, AgentCli::Codex));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Wait for the marker"_s));
    const auto stepOf = [&](const QString &start) {
        return std::ranges::any_of(liveSteps(),
            [&](const QString &step) { return step.startsWith(start) && step.contains(u"release-marker"_s); });
    };

    ASSERT_TRUE(waitUntil([&] { return named(u"permissionPrompt"_s); }, 120s));
    EXPECT_TRUE(waitUntil([&] { return stepOf(u"Waiting for approval: "_s); }, 10s))
        << liveSteps().join(u'\n').toStdString();
    EXPECT_FALSE(stepOf(u"Running"_s)) << liveSteps().join(u'\n').toStdString();
    shot(u"codex-step-waiting"_s);
    ASSERT_TRUE(answerPermissionPrompt(u"permissionAllowOnceButton"_s));
    EXPECT_TRUE(waitUntil([&] { return stepOf(u"Running "_s); }, 20s))
        << "allowed, it runs: " << liveSteps().join(u'\n').toStdString();
    EXPECT_FALSE(stepOf(u"Waiting for approval"_s));

    TestEnvironment::writeFile(m_project + u"/release-marker"_s, "");
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(QFile::exists(m_project + u"/approved-marker"_s));
    ASSERT_TRUE(waitUntil([&] { return shownText(u"The command ran."_s); }, 30s));
    settlePage();
    const auto stepsSay = [&](const QStringList &rows) {
        const QString all = rows.join(u"\n---\n");
        EXPECT_TRUE(std::ranges::any_of(
            rows, [&](const QString &row) { return row.startsWith(u"Allowed"_s) && row.contains(command); }))
            << "the step says it was allowed, with its whole command: " << all.toStdString();
        EXPECT_FALSE(all.contains(u"Waiting for approval"_s)) << all.toStdString();
        EXPECT_FALSE(std::ranges::any_of(rows, [](const QString &row) { return row.startsWith(u"Running"_s); }))
            << all.toStdString();
    };
    const auto listsIt = [&](const QStringList &rows) { return rows.join(u'\n').contains(command); };
    expectStepsAcrossARestart(stepsSay, listsIt, u"codex-step-allowed"_s, u"The command ran."_s);
}

// Codex: a command the user denies says so on its step, and one whose run is stopped while it waits
// for approval says it never ran; neither reads as waiting or running, after the runs and again
// after a restart.
TEST_F(SendingWindow, ACodexCommandDeniedOrStoppedWhileWaitingSaysSo)
{
    const QString command = u"touch never-run-marker"_s;
    ASSERT_NO_FATAL_FAILURE(start(
        { u"--scenario"_s, u"shell"_s, u"--escalate"_s, u"--shell-command"_s, command, u"--final-text"_s, u"Done."_s },
        ToolPermissionMode::Ask, AgentCli::Codex));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Deny this one"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"permissionPrompt"_s); }, 120s));
    ASSERT_TRUE(answerPermissionPrompt(u"permissionDenyButton"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Stop this one"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"permissionPrompt"_s); }, 120s));
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::ranges::any_of(liveSteps(), [&](const QString &step) {
                return step.startsWith(u"Waiting for approval: "_s) && step.contains(command);
            });
        },
        10s))
        << liveSteps().join(u'\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(stopTheRun());
    EXPECT_FALSE(QFile::exists(m_project + u"/never-run-marker"_s));

    const auto stepsSay = [&](int pill, const QString &line) {
        const QStringList rows
            = reasoningCardRows([&](const QStringList &rows) { return rows.join(u'\n').contains(command); }, pill);
        const QString all = rows.join(u"\n---\n");
        EXPECT_TRUE(std::ranges::any_of(
            rows, [&](const QString &row) { return row.startsWith(line) && row.contains(command); }))
            << line.toStdString() << ": " << all.toStdString();
        EXPECT_FALSE(all.contains(u"Waiting for approval"_s)) << all.toStdString();
        EXPECT_FALSE(std::ranges::any_of(rows, [](const QString &row) { return row.startsWith(u"Running"_s); }))
            << all.toStdString();
    };
    const auto bothSay = [&] {
        settlePage();
        stepsSay(0, u"Permission denied: "_s);
        stepsSay(1, u"Stopped before it ran: "_s);
    };
    bothSay();
    shot(u"codex-steps-denied-stopped"_s);
    ASSERT_NO_FATAL_FAILURE(reopenAfterRestart());
    ASSERT_TRUE(waitUntil([&] { return shownText(u"Stop this one"_s); }, 30s));
    bothSay();
    // The marker the CLI writes for the stopped turn is not a message of the user's.
    EXPECT_FALSE(visiblePageText().contains(u"turn_aborted"_s)) << visiblePageText().toStdString();
    shot(u"codex-steps-denied-stopped-restarted"_s);
}

// A send the model refuses keeps its message in place with the failure under it, once: the next
// message and its answer follow below, the failure does not move under another turn nor show
// again, and so after a restart.
TEST_F(SendingWindow, AFailedSendKeepsItsMessageWithItsFailureUnderItOnce)
{
    const QString failure = u"The first request is refused by the model."_s;
    const QJsonObject refused{ { u"error"_s,
        QJsonObject{ { u"status"_s, 400 }, { u"type"_s, u"invalid_request_error"_s }, { u"message"_s, failure } } } };
    const QString script = TestEnvironment::scratchHome() + u"/failing-script.json"_s;
    TestEnvironment::writeFile(script,
        QJsonDocument(QJsonObject{ { u"replies"_s, QJsonArray{ refused } },
                          // The session goes on with both messages in one turn: the second one decides.
                          { u"prompts"_s,
                              QJsonArray{ QJsonObject{ { u"contains"_s, u"second request"_s },
                                  { u"replies"_s, QJsonArray{ textReply(u"The second answer."_s) } } } } } })
            .toJson());
    ASSERT_NO_FATAL_FAILURE(start({ u"--scenario"_s, u"script"_s, u"--script"_s, script }));
    const QString first = u"Send the first request"_s;
    const QString second = u"Then the second request"_s;
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, first));
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().indexOf(failure) > visiblePageText().indexOf(first); }, 20s))
        << visiblePageText().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, second));
    ASSERT_TRUE(waitForRunsToEnd());

    const auto inPlace = [&] {
        const QString text = visiblePageText();
        const qsizetype firstAt = text.indexOf(first);
        const qsizetype failureAt = text.indexOf(failure);
        const qsizetype secondAt = text.indexOf(second);
        return firstAt >= 0 && firstAt < failureAt && failureAt < secondAt
            && secondAt < text.indexOf(u"The second answer."_s) && text.count(failure) == 1 && text.count(first) == 1;
    };
    EXPECT_TRUE(waitUntil(inPlace, 20s)) << visiblePageText().toStdString();
    shot(u"failed-send-in-place"_s);
    ASSERT_NO_FATAL_FAILURE(reopenAfterRestart());
    EXPECT_TRUE(waitUntil(inPlace, 30s)) << "kept after a restart: " << visiblePageText().toStdString();
}

// An answer cut short says so under what it had written, in the conversation and after a restart:
// "Stopped" after Stop, "Interrupted by your next message" after a message sent while it streamed
// (which steers the run). Every answer here streams its first words and then waits.
TEST_F(SendingWindow, ACutAnswerSaysUnderItWhetherItWasStoppedOrInterrupted)
{
    const QString never = TestEnvironment::scratchHome() + u"/never-released"_s;
    const QString answer = u"I looked at every change that was made to the notes and"_s;
    const QString cut = answer.left(24);
    ASSERT_NO_FATAL_FAILURE(start(
        { u"--text"_s, answer, u"--chunk"_s, u"8"_s, u"--hold-file"_s, never, u"--hold-after-pieces"_s, u"3"_s }));
    const auto streamedAnswers = [&] { return visiblePageText().count(cut); };

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"What changed in the notes?"_s));
    ASSERT_TRUE(waitUntil([&] { return streamedAnswers() == 1; }, 120s)) << visiblePageText().toStdString();
    ASSERT_NO_FATAL_FAILURE(stopTheRun());
    EXPECT_TRUE(waitUntil([&] { return visiblePageText().contains(u"Stopped"_s); }, 20s))
        << visiblePageText().toStdString();

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"And in the tests?"_s));
    ASSERT_TRUE(waitUntil([&] { return streamedAnswers() == 2; }, 120s));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Only the failing ones"_s));
    ASSERT_TRUE(waitUntil([&] { return streamedAnswers() == 3; }, 120s));
    ASSERT_NO_FATAL_FAILURE(stopTheRun());
    settlePage();
    shot(u"cut-answers"_s);

    // In order, each under its own cut answer, that under its own message; said once each. The three
    // turns are one thread, each with its "Worked for" pill.
    const auto marksInOrder = [&] {
        const QString text = visiblePageText();
        if (text.count(u"Worked for"_s) != 3)
            return false;
        const QStringList expected{ u"What changed in the notes?"_s, cut, u"Stopped"_s, u"And in the tests?"_s, cut,
            u"Interrupted by your next message"_s, u"Only the failing ones"_s, cut, u"Stopped"_s };
        qsizetype at = 0;
        for (const QString &part : expected) {
            at = text.indexOf(part, at);
            if (at < 0)
                return false;
            at += part.size();
        }
        return text.count(u"Stopped"_s) == 2 && text.count(u"Interrupted by your next message"_s) == 1;
    };
    EXPECT_TRUE(waitUntil(marksInOrder, 20s)) << visiblePageText().toStdString();
    ASSERT_NO_FATAL_FAILURE(reopenAfterRestart());
    EXPECT_TRUE(waitUntil(marksInOrder, 30s)) << "kept after a restart: " << visiblePageText().toStdString();
    shot(u"cut-answers-restarted"_s);
}

// Every answer the page showed stays under its message: in plan mode the agent's question is
// answered in its card, the agent thanks for the answer, and the next message and its answer come
// below that reply, which stays on the page; and so after a restart.
TEST_F(SendingWindow, APlanAnswersReplyStaysWhenTheNextMessageIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(
        startScripted(tokenizerQuestionScript(QJsonArray{
                          QJsonObject{ { u"contains"_s, u"My answer: The table one"_s },
                              { u"replies"_s, QJsonArray{ textReply(u"Thanks, we keep that one."_s) } } },
                          QJsonObject{ { u"contains"_s, u"Make a plan for the refactor"_s },
                              { u"replies"_s, QJsonArray{ textReply(u"The refactor plan has three steps."_s) } } } }),
            ToolPermissionMode::Plan));

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Pick a tokenizer"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"planQuestionCard"_s); }, 120s)) << "the question is asked";
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return clickWhenStill(u"planOption1"_s); }, 30s));
    ASSERT_TRUE(clickWhenStill(u"planSubmitButton"_s));
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().contains(u"Thanks, we keep that one."_s); }, 120s))
        << visiblePageText().toStdString();
    ASSERT_TRUE(waitForRunsToEnd());
    shot(u"plan-answer-replied"_s);

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Make a plan for the refactor"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const QStringList inOrder{ u"Pick a tokenizer"_s, u"Thanks, we keep that one."_s, u"Make a plan for the refactor"_s,
        u"The refactor plan has three steps."_s };
    ASSERT_NO_FATAL_FAILURE(expectShownInOrderAcrossARestart(inOrder, u"plan-answer-kept"_s));
}

// An answer that streams while the next message is sent keeps the words it had, with its line
// under them, once the next message is answered; and so after a restart. In plan mode, where each
// run is one of the plan's: the next run does not take the cut one's place.
TEST_F(SendingWindow, AnAnswerCutByTheNextMessageKeepsItsWordsOnceThatIsAnswered)
{
    QStringList words;
    for (int i = 1; i <= 100; ++i)
        words.append(i == 1 ? u"Notes"_s : u"word%1"_s.arg(i));
    const QString answer = words.join(u' ');
    const QString cut = words.mid(0, 6).join(u' ');
    const QJsonObject script{ { u"replies"_s, QJsonArray{ textReply(answer, 400) } },
        { u"prompts"_s,
            QJsonArray{ QJsonObject{ { u"contains"_s, u"Only the failing ones"_s },
                { u"replies"_s, QJsonArray{ textReply(u"Two tests fail."_s) } } } } } };
    ASSERT_NO_FATAL_FAILURE(startScripted(script, ToolPermissionMode::Plan));

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"What changed in the notes?"_s));
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().contains(cut); }, 120s)) << visiblePageText().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Only the failing ones"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const QStringList inOrder{ u"What changed in the notes?"_s, cut, u"Interrupted by your next message"_s,
        u"Only the failing ones"_s, u"Two tests fail."_s };
    ASSERT_NO_FATAL_FAILURE(expectShownInOrderAcrossARestart(inOrder, u"cut-answer-kept"_s));
}

// Each run's pill stands under its message, live and after a restart, and a run's card shows that
// run's steps: with the first run's card open, the second run's pill opens the second run's steps,
// and the first pill the first run's again.
TEST_F(SendingWindow, ARunsCardShowsItsOwnRunsSteps)
{
    const QJsonObject script{
        { u"replies"_s,
            QJsonArray{ bashCall(u"touch first-marker"_s, u"Touch a marker"_s), textReply(u"First done."_s) } },
        { u"prompts"_s,
            QJsonArray{ QJsonObject{ { u"contains"_s, u"second"_s },
                { u"replies"_s,
                    QJsonArray{
                        bashCall(u"touch second-marker"_s, u"Touch a marker"_s), textReply(u"Second done."_s) } } } } }
    };
    ASSERT_NO_FATAL_FAILURE(startScripted(script, ToolPermissionMode::FullAccess));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Make the first marker"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return shownText(u"First done."_s); }, 30s));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Make the second marker"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return shownText(u"Second done."_s); }, 30s));
    ASSERT_TRUE(QFile::exists(m_project + u"/second-marker"_s));
    // Each run's "Worked for" pill stands under the message it answers, above its answer.
    ASSERT_NO_FATAL_FAILURE(
        expectShownInOrderAcrossARestart({ u"Make the first marker"_s, u"Worked for"_s, u"First done."_s,
                                             u"Make the second marker"_s, u"Worked for"_s, u"Second done."_s },
            u"pills-under-their-messages"_s));

    const auto only = [](const QString &shown, const QString &other) {
        return [=](const QStringList &rows) {
            return std::ranges::any_of(rows, [&](const QString &row) { return row.contains(shown); })
                && std::ranges::none_of(rows, [&](const QString &row) { return row.contains(other); });
        };
    };
    const QString first = u"touch first-marker"_s;
    const QString second = u"touch second-marker"_s;
    EXPECT_TRUE(only(first, second)(reasoningCardRows(only(first, second), 0)));
    EXPECT_TRUE(only(second, first)(reasoningCardRows(only(second, first), 1)));
    shotAtBothSizes(u"second-run-card"_s);
    EXPECT_TRUE(only(first, second)(reasoningCardRows(only(first, second), 0)));
}

// While an answer streams its lines, the page ends above the composer's row: none of its text shows
// through the row's controls, between them or in the strip below them, at either window size.
TEST_F(SendingWindow, ThePageEndsAboveTheComposerRow)
{
    const QString never = TestEnvironment::scratchHome() + u"/never-released"_s;
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines.append(u"Line %1 of the streamed answer, long enough to fill the page."_s.arg(i));
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, lines.join(u"\n\n"_s), u"--chunk"_s, u"400"_s, u"--hold-file"_s, never,
        u"--hold-after-pieces"_s, u"6"_s }));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Write a long answer"_s));
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().contains(u"Line 30 of"_s); }, 120s))
        << visiblePageText().toStdString();
    for (const QSize size : { QSize(1120, 720), QSize(1440, 900) }) {
        window->resize(size);
        const auto pageEndsAboveTheRow = [&] {
            QQuickItem *view = named(u"webTranscriptView"_s);
            QQuickItem *row = named(u"composerColumn"_s);
            if (!view || !row || window->size() != size)
                return false;
            const qreal pageBottom = view->mapToScene(QPointF(0, view->height())).y();
            const qreal rowTop = row->mapToScene(QPointF(0, 0)).y();
            return pageBottom <= rowTop + 0.5;
        };
        EXPECT_TRUE(waitUntil(pageEndsAboveTheRow, 20s)) << size.width() << "x" << size.height();
    }
    shotAtBothSizes(u"streaming-above-composer"_s);
    ASSERT_NO_FATAL_FAILURE(stopTheRun());
}

// A run read back from the agent's transcript lists the steps the transcript holds: the command
// it ran and the file it wrote and edited. With the run's saved record each step shows once, and
// with no saved record (a thread whose runs were saved nowhere, or whose record is gone) the steps
// come from the transcript, so the card never says that nothing was recorded.
TEST_F(SendingWindow, ARunReadBackFromItsTranscriptListsItsSteps)
{
    const QString notes = u"{cwd}/notes.md"_s;
    const auto call = [](const QString &tool, const QJsonObject &input) {
        return QJsonObject{ { u"content"_s,
            QJsonArray{ QJsonObject{ { u"type"_s, u"tool_use"_s }, { u"name"_s, tool }, { u"input"_s, input } } } } };
    };
    const QJsonObject script{ { u"replies"_s,
        QJsonArray{ bashCall(u"touch ran-marker"_s, u"Touch a marker"_s),
            call(u"Write"_s, { { u"file_path"_s, notes }, { u"content"_s, u"one\ntwo\n"_s } }),
            call(u"Edit"_s,
                { { u"file_path"_s, notes }, { u"old_string"_s, u"two"_s }, { u"new_string"_s, u"three"_s } }),
            textReply(u"The notes are written."_s) } } };
    ASSERT_NO_FATAL_FAILURE(startScripted(script, ToolPermissionMode::FullAccess));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Write the notes"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(QFile::exists(m_project + u"/ran-marker"_s));
    const QString sessionID = m_vm->conversation()->selectedThreadID();

    const auto listsSteps = [](const QStringList &rows) {
        const QString all = rows.join(u"\n---\n"_s);
        return all.contains(u"touch ran-marker"_s) && all.contains(u"notes.md"_s);
    };
    const auto stepsOnce = [](const QStringList &rows) {
        const QString all = rows.join(u"\n---\n"_s);
        EXPECT_EQ(all.count(u"touch ran-marker"_s), 1) << all.toStdString();
        EXPECT_FALSE(all.contains(u"Running"_s)) << "no step of the ended run reads as running: " << all.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(reopenAfterRestart());
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().contains(u"The notes are written."_s); }, 30s));
    stepsOnce(reasoningCardRows(listsSteps));

    ASSERT_FALSE(storedRuns(sessionID).isEmpty());
    ASSERT_TRUE(QFile::remove(m_store->directory() + u'/' + sessionID + u".json"_s));
    ASSERT_NO_FATAL_FAILURE(reopenAfterRestart());
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().contains(u"The notes are written."_s); }, 30s))
        << visiblePageText().toStdString();
    settlePage();
    stepsOnce(reasoningCardRows(listsSteps));
    EXPECT_FALSE(findItem(
        [](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString().startsWith(u"No reasoning details"_s);
        },
        named(u"reasoningCard"_s)));
    shotAtBothSizes(u"read-back-run-card"_s);
}

// Read back from the transcript alone, a command the user denied reads as denied, and the one
// allowed as run, each whole.
TEST_F(SendingWindow, ARunReadBackFromItsTranscriptSaysWhichCommandWasDenied)
{
    const QString allowed = u"touch allowed-marker"_s;
    const QString denied = u"rm -rf drafts"_s;
    const QJsonObject write{ { u"content"_s,
        QJsonArray{ QJsonObject{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Write"_s },
            { u"input"_s,
                QJsonObject{ { u"file_path"_s, u"{cwd}/notes.md"_s }, { u"content"_s, u"one\n"_s } } } } } } };
    const QString script = TestEnvironment::scratchHome() + u"/denied-script.json"_s;
    TestEnvironment::writeFile(script,
        QJsonDocument(QJsonObject{ { u"replies"_s,
                          QJsonArray{ bashCall(allowed, u"Touch a marker"_s), bashCall(denied, u"Remove the drafts"_s),
                              write, textReply(u"The notes are kept."_s) } } })
            .toJson());
    ASSERT_NO_FATAL_FAILURE(start({ u"--scenario"_s, u"script"_s, u"--script"_s, script }, ToolPermissionMode::Ask));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Keep the notes"_s));
    for (const QString &button :
        { u"permissionAllowOnceButton"_s, u"permissionDenyButton"_s, u"permissionAllowOnceButton"_s }) {
        ASSERT_TRUE(waitUntil([&] { return named(u"permissionPrompt"_s); }, 120s)) << button.toStdString();
        ASSERT_TRUE(answerPermissionPrompt(button));
    }
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(QFile::exists(m_project + u"/notes.md"_s));
    const QString sessionID = m_vm->conversation()->selectedThreadID();
    ASSERT_TRUE(QFile::remove(m_store->directory() + u'/' + sessionID + u".json"_s));
    ASSERT_NO_FATAL_FAILURE(reopenAfterRestart());
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().contains(u"The notes are kept."_s); }, 30s));
    settlePage();
    const QStringList rows = reasoningCardRows([&](const QStringList &shown) {
        const QString all = shown.join(u'\n');
        return all.contains(allowed) && all.contains(denied);
    });
    const auto has = [&](const auto &matches) { return std::ranges::any_of(rows, matches); };
    EXPECT_TRUE(has([&](const QString &row) { return row.contains(allowed) && !row.contains(u"denied"_s); }))
        << rows.join(u"\n---\n"_s).toStdString();
    EXPECT_TRUE(has([&](const QString &row) { return row.contains(denied) && row.contains(u"denied"_s); }))
        << rows.join(u"\n---\n"_s).toStdString();
}

// The text blocks of one answer stay paragraphs of their own, live and after a restart: in plan
// mode the agent writes a line, hands over its plan (which the window's bridge declines: the plan
// waits for the next message) and writes another; and an answer of two text blocks in one message.
TEST_F(SendingWindow, TheTextBlocksOfOneAnswerStayParagraphs)
{
    const auto block = [](const QString &words) {
        return QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, words } };
    };
    const QJsonObject exitPlan{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"ExitPlanMode"_s },
        { u"input"_s, QJsonObject{ { u"plan"_s, u"1. Paint the fence"_s } } } };
    const QJsonObject script{
        { u"replies"_s,
            QJsonArray{ QJsonObject{ { u"content"_s, QJsonArray{ block(u"Here is my plan."_s), exitPlan } } },
                textReply(u"Plan delivered."_s) } },
        { u"prompts"_s,
            QJsonArray{ QJsonObject{ { u"contains"_s, u"twice"_s },
                { u"replies"_s,
                    QJsonArray{ QJsonObject{ { u"content"_s,
                        QJsonArray{ block(u"The first block."_s), block(u"The second block."_s) } } } } } } } }
    };
    ASSERT_NO_FATAL_FAILURE(startScripted(script, ToolPermissionMode::Plan));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Plan the fence"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().contains(u"Plan delivered."_s); }, 30s))
        << visiblePageText().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Say it twice"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    // Paragraphs read apart, a blank line between them.
    ASSERT_NO_FATAL_FAILURE(
        expectShownInOrderAcrossARestart({ u"Plan the fence"_s, u"Here is my plan.\n\nPlan delivered."_s,
                                             u"Say it twice"_s, u"The first block.\n\nThe second block."_s },
            u"text-blocks-apart"_s));
}

// The page's column follows a resize of the window at once: as soon as the page has its new width,
// its column is as wide as the pane's column and centred in it, at each size.
TEST_F(SendingWindow, ThePagesColumnFollowsAResizeAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, u"A short answer."_s }));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Say something"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return visiblePageText().contains(u"A short answer."_s); }, 30s));
    settlePage();
    for (const QSize size : { QSize(1120, 720), QSize(1440, 900), QSize(1120, 720) }) {
        window->resize(size);
        QQuickItem *pane = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                // The pane reaches the window's right edge at its new width.
                pane = named(u"conversationPane"_s);
                return window->size() == size && pane && pane->width() > 0
                    && std::abs(pane->mapToScene(QPointF(pane->width(), 0)).x() - size.width()) < 0.5;
            },
            20s));
        // The column as the page lays it out the moment its layout has the pane's width: its left
        // edge and width, in the page's pixels.
        QVariantList column;
        ASSERT_TRUE(waitUntil(
            [&] {
                column = WebEngineTest::evaluate(transcriptPage(),
                    u"(() => { if (document.documentElement.clientWidth !== %1) return null;"
                    " const r = document.querySelector('.transcript').getBoundingClientRect();"
                    " return [r.left, r.width]; })()"_s.arg(int(pane->width())))
                             .toList();
                return column.size() == 2;
            },
            20s))
            << size.width() << "x" << size.height();
        const double expected = pane->property("transcriptMaxWidth").toDouble();
        EXPECT_NEAR(column[1].toDouble(), expected, 1.5) << size.width() << "x" << size.height();
        EXPECT_NEAR(column[0].toDouble(), (pane->width() - expected) / 2, 1.5) << size.width() << "x" << size.height();
    }
    shotAtBothSizes(u"column-after-resize"_s);
}
