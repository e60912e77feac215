#include "accessibility_tree.h"
#include "app/window_qml_plugins.h"
#include "corpus_fixture.h"
#include "live_run_support.h"
#include "live_window.h"
#include "model/raw_enum.h"
#include "new_chat.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "test_window.h"
#include "ui/conversation/message_scroll_machine.h"
#include "ui/webtranscript/web_transcript_coordinator.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/transcript/transcript_page_feed.h"
#include "wait_until.h"
#include "window_driver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The window's part of the desktop's accessibility tree is published whether or not a screen
// reader asked for it, so the tests can read it (set before the application starts).
[[maybe_unused]] const bool accessibilityAlwaysOn = [] { return qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }();

// A window with the test's ports: scripted sign-in, virtual time.
class ConversationWindow : public testing::Test, protected WindowDriver
{
protected:
    ConversationWindow()
        : WindowDriver(u"conversation-"_s)
    { }
    ~ConversationWindow() override { closeWindow(); }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
};

} // namespace

// A click on a listed thread shows its messages, the newest at the bottom: in the transcript page
// (the default) and in the native list (the setting off).
class ListedThread : public ConversationWindow, public testing::WithParamInterface<bool>
{
};

TEST_P(ListedThread, SelectingAListedThreadShowsItsMessages)
{
    const bool pageEnabled = GetParam();
    if (!pageEnabled)
        UserDefaults::setValue(Preferences::webTranscriptEnabled.key, false);
    copyCorpusToHome();
    vm.settingsFeature().setThreadVisibilityMaxAgeDays(0);
    open(vm);
    // The panel follows the thread list on the window's clock.
    ASSERT_TRUE(waitUntil(
        [&] {
            ports.clock->advance(400ms);
            return threadRow(u"Remember the number 42"_s);
        },
        20s));
    click(threadRow(u"Remember the number 42"_s), QPointF(40, 10));

    EXPECT_TRUE(waitUntil([&] { return shownText(u"It was 42."_s); }, 20s));
    EXPECT_TRUE(shownText(u"What was the number?"_s));
    EXPECT_FALSE(named(u"noThreadSelected"_s));
    EXPECT_EQ(transcriptPage() != nullptr, pageEnabled);
    EXPECT_EQ(named(u"messageList"_s) != nullptr, !pageEnabled);
    if (pageEnabled) {
        // The user's and the assistant's rows, the newest last.
        EXPECT_EQ(WebEngineTest::evaluate(transcriptPage(),
                      u"(function () { const rows = document.querySelectorAll('.row[data-message-id]');"
                      " const last = rows[rows.length - 1];"
                      " return [!!document.querySelector('.row.user[data-message-id]'),"
                      " !!last && last.classList.contains('assistant')].join(); })()"_s)
                      .toString(),
            u"true,true"_s);
        settlePage();
    }
    shot(pageEnabled ? u"selected-thread-page"_s : u"selected-thread-native"_s);
}

INSTANTIATE_TEST_SUITE_P(, ListedThread, testing::Values(true, false),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Page" : "NativeList"; });

// The history window and the reading position in the native list, with a known transcript: 200 messages show their
// newest 72 under "Load 64 earlier messages"; a reader 81 px above the bottom stays put when a
// message arrives; loading older messages keeps the former first message at the top.
TEST_F(ConversationWindow, ScrollingKeepsTheReadersPlace)
{
    UserDefaults::setValue(Preferences::webTranscriptEnabled.key, false);
    open(vm);
    startNewChat(vm);
    QList<ChatMessage> messages;
    const auto add = [&](int i) {
        ChatMessage message;
        message.id = u"m%1"_s.arg(i);
        message.role = i % 2 ? ChatMessage::Role::Assistant : ChatMessage::Role::User;
        message.text = u"Message %1 of the transcript"_s.arg(i);
        messages.append(message);
    };
    for (int i = 0; i < 200; ++i)
        add(i);
    vm.messagesFeature().show(messages);
    ASSERT_TRUE(waitUntil([&] { return shownText(u"Message 199 of"_s); }));
    QQuickItem *list = named(u"messageList"_s);
    QObject *history = named(u"messageListView"_s)->findChild<QObject *>(u"messageWindow"_s);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->property("visibleCount").toInt(), 72);
    QQuickItem *loadRow
        = findItem([](QQuickItem *item) { return item->objectName() == u"transcriptHistoryLoadRow"_s; }, list);
    ASSERT_TRUE(loadRow);
    EXPECT_EQ(loadRow->property("title").toString(), u"Load 64 earlier messages"_s);

    const auto delegateOf = [&](const QString &messageID) {
        return findItem([&](QQuickItem *item) { return item->property("messageId").toString() == messageID; }, list);
    };
    // Where the message's row sits in the list's viewport (NaN while it has none).
    const auto topOf = [&](const QString &messageID) {
        QQuickItem *row = delegateOf(messageID);
        return row ? row->mapToItem(list, QPointF(0, 0)).y() : qQNaN();
    };

    // Scrolled 81 px up, a new message leaves the view where it is.
    // The list holds its bottom while the opened transcript settles.
    auto *machine = named(u"messageListView"_s)->findChild<MessageScrollMachine *>(u"messageScrollMachine"_s);
    ASSERT_TRUE(machine);
    // The end of the settling asks for one more scroll to the end; the reader scrolls up before
    // it has run, and the list stays where the reader went.
    bool scrolledUp = false;
    QObject::connect(
        machine, &MessageScrollMachine::stateChanged, list,
        [&] {
            if (scrolledUp || machine->isStabilizing())
                return;
            scrolledUp = true;
            list->setProperty("contentY", list->property("contentY").toReal() - 81);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return scrolledUp && !machine->isPinnedToBottom(); }));
    ASSERT_TRUE(delegateOf(u"m195"_s));
    const qreal readTop = topOf(u"m195"_s);
    add(200);
    vm.messagesFeature().show(messages);
    ASSERT_TRUE(waitUntil([&] {
        const QQuickItem *added = delegateOf(u"m200"_s);
        return history->property("totalCount").toInt() == 201 && added && added->height() > 0
            && !list->property("moving").toBool();
    }));
    EXPECT_FALSE(machine->isPinnedToBottom());
    EXPECT_NEAR(topOf(u"m195"_s), readTop, 1.0) << "the reader's place stays";
    shot(u"scrolled-up"_s);

    // Scrolled to the top, the older messages come in above the first one shown, which stays at
    // the top.
    const QString firstShown = u"m%1"_s.arg(201 - 72);
    list->setProperty("contentY", list->property("originY"));
    ASSERT_TRUE(waitUntil([&] { return history->property("visibleCount").toInt() == 72 + 64; }));
    // The older rows are laid out above it; the former first message ends at the top edge.
    waitUntil([&] { return std::abs(topOf(firstShown)) <= 1.0; });
    EXPECT_NEAR(topOf(firstShown), 0.0, 1.0);
    shot(u"older-loaded"_s);
}

// The same history window in the page: 200 messages show their newest 72 rows, and the page's
// request for older messages brings 64 more in.
TEST_F(ConversationWindow, ThePageShowsTheHistoryWindowAndLoadsOlderMessages)
{
    open(vm);
    startNewChat(vm);
    QList<ChatMessage> messages;
    for (int i = 0; i < 200; ++i) {
        ChatMessage message;
        message.id = u"m%1"_s.arg(i);
        message.role = i % 2 ? ChatMessage::Role::Assistant : ChatMessage::Role::User;
        message.text = u"Message %1 of the transcript"_s.arg(i);
        messages.append(message);
    }
    vm.messagesFeature().show(messages);
    ASSERT_TRUE(waitUntil([&] { return shownText(u"Message 199 of"_s); }, 20s));
    const auto rowCount = [&] {
        return WebEngineTest::evaluate(transcriptPage(), u"document.querySelectorAll('.row[data-message-id]').length"_s)
            .toInt();
    };
    // The latest screen first, then the whole window.
    EXPECT_TRUE(waitUntil([&] { return rowCount() == 72; }, 20s)) << rowCount();
    QObject *feed = window->findChild<QObject *>(u"transcriptPageFeed"_s);
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->property("loadEarlierTitle").toString(), u"Load 64 earlier messages"_s);
    auto *coordinator = named(u"transcriptPageHost"_s)->property("coordinator").value<WebTranscriptCoordinator *>();
    Q_EMIT coordinator->loadOlderMessagesRequested();
    EXPECT_TRUE(waitUntil([&] { return rowCount() == 72 + 64; }, 20s));
    EXPECT_TRUE(shownText(u"Message 64 of"_s));
}

namespace {

// The CPU time the calling thread has used.
std::chrono::nanoseconds threadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The page's long user message opens as a sheet over the window, and Escape closes it; an image
// the page shows full size is closed by Escape before anything else hears the key, wherever the
// keyboard focus is.
TEST_F(ConversationWindow, ThePageOpensALongMessageAsASheetAndEscapeClosesTheLightboxFirst)
{
    open(vm);
    startNewChat(vm);
    ChatMessage question;
    question.id = u"long-question"_s;
    question.role = ChatMessage::Role::User;
    question.text = QString(700, u'w') + u" the long request"_s;
    ChatMessage answer;
    answer.id = u"short-answer"_s;
    answer.role = ChatMessage::Role::Assistant;
    answer.text = u"A short answer."_s;
    vm.messagesFeature().show({ question, answer });
    ASSERT_TRUE(waitUntil([&] { return shownText(u"A short answer."_s); }, 20s));
    settlePage();
    QQuickItem *host = named(u"transcriptPageHost"_s);
    ASSERT_TRUE(host);
    QObject *sheet = host->findChild<QObject *>(u"longMessageSheet"_s);
    ASSERT_TRUE(sheet);

    // Clicked again until the sheet opens: on a loaded machine the page can still render the
    // thread anew after it settled, and a click on the row it replaces reaches no one.
    ASSERT_TRUE(waitUntil(
        [&] {
            WebEngineTest::evaluate(
                transcriptPage(), u"document.querySelector('[data-cv-long-message=\"1\"]')?.click()"_s);
            return waitUntil([&] { return sheet->property("opened").toBool(); }, 3s);
        },
        60s));
    EXPECT_TRUE(sheet->property("markdown").toString().endsWith(u" the long request"_s));
    shot(u"long-message-sheet"_s);
    EXPECT_TRUE(pressKeyAndWait(Qt::Key_Escape, [&] { return !sheet->property("opened").toBool(); }));

    // The keyboard in the composer, an image full size in the page.
    QQuickItem *input = named(u"composerTextArea"_s);
    ASSERT_TRUE(input);
    EXPECT_TRUE(waitUntil(
        [&] {
            if (WindowActivation::activate(window, 5s))
                click(input);
            return input->hasActiveFocus();
        },
        60s));
    WebEngineTest::evaluate(transcriptPage(), u"cvOpenLightbox('')"_s);
    ASSERT_TRUE(waitUntil([&] { return host->property("isLightboxOpen").toBool(); }));
    EXPECT_TRUE(pressKeyAndWait(Qt::Key_Escape, [&] { return !host->property("isLightboxOpen").toBool(); }));
    EXPECT_FALSE(
        WebEngineTest::evaluate(transcriptPage(), u"document.getElementById('lightbox').classList.contains('open')"_s)
            .toBool());
}

// Where a streamed answer shows: as an assistant message of its own, or as the answer of its run's
// card (where a run's answer streams in the application).
enum class AnswerShape { PlainMessage, RunCard };

class StreamingWindow : public ConversationWindow, public testing::WithParamInterface<AnswerShape>
{
protected:
    ChatMessage answerWith(const QString &text) const
    {
        ChatMessage answer;
        answer.id = u"answer"_s;
        answer.role = ChatMessage::Role::Assistant;
        if (GetParam() == AnswerShape::PlainMessage) {
            answer.text = text;
            return answer;
        }
        AgentRunRecord run;
        run.id = u"run"_s;
        run.messageID = answer.id;
        run.status = AgentRunStatus::Running;
        AgentRunLogEntry entry;
        entry.id = u"answer-text"_s;
        entry.kind = AgentRunLogKind::AssistantText;
        entry.text = text;
        run.logEntries = { entry };
        answer.displayKind = ChatMessage::AgentRun{ run };
        return answer;
    }
};

} // namespace

// A 200 KB answer streamed into the transcript, a paragraph (about 2 KB) per model update at the
// pace the window's stream buffer hands updates on, while a 1 ms timer on the GUI thread measures
// how long the thread stays busy at a time: the wall time, and the work done for it (the thread's
// own CPU time and the render thread's during the scene-graph syncs, while the GUI thread waits).
// On a loaded machine the wall time also holds the time the thread waited for a core. The figures
// are reported (not asserted: speed is measured, not tested).
TEST_P(StreamingWindow, StreamingALongAnswerReportsTheLongestGuiThreadStretch)
{
    // A running card of no run the window holds shows its answer only in the native list.
    if (GetParam() == AnswerShape::RunCard)
        UserDefaults::setValue(Preferences::webTranscriptEnabled.key, false);
    open(vm);
    startNewChat(vm);
    ChatMessage question;
    question.id = u"question"_s;
    question.role = ChatMessage::Role::User;
    question.text = u"Write a long answer"_s;
    vm.messagesFeature().show({ question, answerWith({}) });
    ASSERT_TRUE(waitUntil([&] { return shownText(u"Write a long answer"_s); }));

    QString paragraph;
    for (int i = 0; paragraph.size() < 2000; ++i)
        paragraph += u"Word %1 of a streamed paragraph that goes on. "_s.arg(i);
    paragraph += u"\n\n"_s;

    // The render thread's CPU time in syncs so far, and where the current sync started.
    std::atomic<std::int64_t> syncWork{ 0 };
    std::chrono::nanoseconds syncStart{};
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [&] { syncStart = threadCpuTime(); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window, [&] { syncWork += (threadCpuTime() - syncStart).count(); },
        Qt::DirectConnection);

    struct Stretch {
        std::chrono::nanoseconds wall;
        std::chrono::nanoseconds work;
    };
    constexpr auto tick = 1ms;
    QElapsedTimer clock;
    clock.start();
    std::chrono::nanoseconds lastTick(clock.nsecsElapsed());
    std::chrono::nanoseconds lastWork = threadCpuTime() + std::chrono::nanoseconds(syncWork);
    std::vector<Stretch> stretches; // those over 1 ms
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(tick);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const std::chrono::nanoseconds now(clock.nsecsElapsed());
        const std::chrono::nanoseconds work = threadCpuTime() + std::chrono::nanoseconds(syncWork);
        if (now - lastTick - tick > 1ms)
            stretches.push_back({ now - lastTick - tick, work - lastWork });
        lastTick = now;
        lastWork = work;
    });
    std::chrono::nanoseconds longestUpdate{};
    QString text;
    QEventLoop streaming;
    QTimer delta;
    delta.setInterval(StreamEventBuffer::flushInterval);
    QObject::connect(&delta, &QTimer::timeout, [&] {
        if (text.size() >= 200 * 1024) {
            streaming.quit();
            return;
        }
        text += paragraph;
        QList<ChatMessage> messages{ question, answerWith(text) };
        const std::chrono::nanoseconds before(clock.nsecsElapsed());
        vm.messagesFeature().show(std::move(messages));
        longestUpdate = std::max(longestUpdate, std::chrono::nanoseconds(clock.nsecsElapsed()) - before);
    });
    heartbeat.start();
    delta.start();
    streaming.exec();
    heartbeat.stop();
    delta.stop();
    QObject::disconnect(window, &QQuickWindow::beforeSynchronizing, window, nullptr);
    QObject::disconnect(window, &QQuickWindow::afterSynchronizing, window, nullptr);
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Word 1 of a streamed paragraph"_s); }));
    shot(u"long-answer"_s);

    const auto ms
        = [](std::chrono::nanoseconds time) { return std::chrono::duration<double, std::milli>(time).count(); };
    const auto spread = [&](std::chrono::nanoseconds Stretch::*figure) {
        std::vector<std::chrono::nanoseconds> times;
        for (const Stretch &stretch : stretches)
            times.push_back(stretch.*figure);
        std::ranges::sort(times);
        const auto at = [&](double share) {
            return times.empty() ? 0.0 : ms(times[std::size_t(share * double(times.size() - 1))]);
        };
        return u"longest %1 ms, median %2, 90% %3, 99% %4, %5 over 16 ms"_s.arg(at(1.0), 0, 'f', 1)
            .arg(at(0.5), 0, 'f', 1)
            .arg(at(0.9), 0, 'f', 1)
            .arg(at(0.99), 0, 'f', 1)
            .arg(std::ranges::count_if(times, [](auto time) { return time > 16ms; }));
    };
    double load = 0;
    if (QFile loadFile(u"/proc/loadavg"_s); loadFile.open(QIODevice::ReadOnly))
        load = loadFile.readAll().split(' ').value(0).toDouble();
    RecordProperty("longest_model_update_ms", int(ms(longestUpdate)));
    std::printf("Streaming 200 KB at a load of %.1f, %zu GUI-thread stretches over 1 ms\n  wall: %s\n  work: %s\n"
                "  longest model update %.1f ms\n",
        load, stretches.size(), qPrintable(spread(&Stretch::wall)), qPrintable(spread(&Stretch::work)),
        ms(longestUpdate));
}

INSTANTIATE_TEST_SUITE_P(Answers, StreamingWindow, testing::Values(AnswerShape::PlainMessage, AnswerShape::RunCard),
    [](const testing::TestParamInfo<AnswerShape> &info) {
        return info.param == AnswerShape::PlainMessage ? "PlainMessage" : "RunCard";
    });

namespace {

// The names of the render key's fields that differ between two keys, for a render's log line.
QStringList renderKeyChanges(const RenderKey &before, const RenderKey &after)
{
    QStringList changed;
    const auto note = [&](const char *name, bool differs) {
        if (differs)
            changed.append(QString::fromLatin1(name));
    };
#define CV_KEY_FIELD(field) note(#field, before.field != after.field)
    CV_KEY_FIELD(conversationID);
    CV_KEY_FIELD(renderCacheIdentity);
    CV_KEY_FIELD(projectFolder);
    CV_KEY_FIELD(messagesCount);
    CV_KEY_FIELD(lastMessageID);
    CV_KEY_FIELD(messageWindowFingerprint);
    CV_KEY_FIELD(lastMessageTextLength);
    CV_KEY_FIELD(lastAssistantResponseTextLength);
    CV_KEY_FIELD(bottomPadding);
    CV_KEY_FIELD(topPadding);
    CV_KEY_FIELD(progressRowShimmerEnabled);
    CV_KEY_FIELD(markdownEnabled);
    CV_KEY_FIELD(showImagesEnabled);
    CV_KEY_FIELD(transcriptMaxWidth);
    CV_KEY_FIELD(transcriptSideInset);
    CV_KEY_FIELD(showsTopBackdropProgressiveBlur);
    CV_KEY_FIELD(entryAnimationMode);
    CV_KEY_FIELD(latestAnimatedRowCount);
    CV_KEY_FIELD(sendLiftOffMessageID);
    CV_KEY_FIELD(sendLiftOffStartedAtMilliseconds);
    CV_KEY_FIELD(lastMessageRuntimeFingerprint);
    CV_KEY_FIELD(lastRunStateFingerprint);
    CV_KEY_FIELD(spawnedSubagentsFingerprint);
    CV_KEY_FIELD(planStateFingerprint);
#undef CV_KEY_FIELD
    return changed;
}

// The page's rows as a log line: each message's id, role and, for a run, its status.
QString pageRowsSummary(const QList<ChatMessage> &messages)
{
    QStringList rows;
    for (const ChatMessage &message : messages) {
        QString row = message.id.left(8) + u':' + rawValue(message.role);
        if (const AgentRunRecord *run = message.agentRun())
            row += u'/' + rawValue(run->status);
        rows.append(row);
    }
    return rows.join(u' ');
}

// The live window of the conversation's tests.
class LiveConversation : public LiveWindow
{
protected:
    LiveConversation()
        : LiveWindow(u"conversation-"_s)
    { }

    void type(const QString &message) { typeIntoComposer(*m_vm, message); }

    // Starts the window with the mock answering from this script (see the mock's "script" scenario).
    void startScripted(const QString &name, const QJsonObject &script)
    {
        const QString path = TestEnvironment::scratchHome() + u'/' + name + u".json"_s;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(script).toJson());
        file.close();
        ASSERT_NO_FATAL_FAILURE(start({ u"--scenario"_s, u"script"_s, u"--script"_s, path }));
    }

    // The milestone lines of the live run's log, or of the session's last stored run once none is live.
    QStringList runMilestones(const QString &sessionID = {}) const
    {
        QStringList lines;
        const auto collect = [&](const AgentRunRecord &record) {
            for (const AgentRunLogEntry &entry : record.logEntries) {
                if (entry.kind == AgentRunLogKind::Milestone)
                    lines.append(entry.text);
            }
        };
        if (sessionID.isEmpty()) {
            for (const auto &run : m_vm->runsFeature().state().runs) {
                if (run.activeAgentRun)
                    collect(*run.activeAgentRun);
            }
        } else if (const QList<AgentRunRecord> runs = storedRuns(sessionID); !runs.isEmpty()) {
            collect(runs.constLast());
        }
        return lines;
    }

    // In ask mode the agent's Bash call brings the permission prompt above the input, its line in
    // the run saying it waits for approval; the button answers it, and the run goes on to its end,
    // the line then saying the command was allowed and ran only when it ran. True when the command
    // ran.
    bool answerBashPrompt(const QString &buttonName, const QString &marker)
    {
        const QString command = u"touch "_s + marker;
        const auto saysFinished = [](const QStringList &lines) {
            return std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
                return line.startsWith(u"Allowed and ran"_s) || line.startsWith(u"Background terminal finished"_s);
            });
        };
        [&] {
            ASSERT_NO_FATAL_FAILURE(start(
                { u"--scenario"_s, u"bash"_s, u"--bash-command"_s, command, u"--final-text"_s, u"Command finished."_s },
                ToolPermissionMode::Ask));
            ASSERT_NO_FATAL_FAILURE(type(u"Make the marker file"_s));
            ASSERT_TRUE(waitUntil([&] { return named(u"permissionPrompt"_s); }, 120s));
            EXPECT_TRUE(named(u"composerTextArea"_s)) << "the input stays below the prompt";
            EXPECT_TRUE(waitUntil([&] { return runMilestones().contains(u"Waiting for approval: "_s + command); }, 20s))
                << runMilestones().join(u'\n').toStdString();
            EXPECT_FALSE(saysFinished(runMilestones())) << "the command has not run yet";
            shot(u"permission-prompt-"_s + buttonName);
            // Click until it is answered, should a click miss.
            EXPECT_TRUE(waitUntil(
                [&] {
                    if (QQuickItem *button = named(buttonName))
                        click(button);
                    return !named(u"permissionPrompt"_s) && named(u"composerTextArea"_s);
                },
                20s));
            ASSERT_TRUE(waitForRunsToEnd());
            const QStringList stored = runMilestones(selectedSessionID());
            const bool ran = QFile::exists(m_project + u'/' + marker);
            EXPECT_EQ(stored.contains(u"Allowed and ran: "_s + command), ran) << stored.join(u'\n').toStdString();
            EXPECT_EQ(saysFinished(stored), ran) << "a denied command never says it finished";
            EXPECT_FALSE(stored.contains(u"Waiting for approval: "_s + command)) << "the answer replaced the wait";
        }();
        return QFile::exists(m_project + u'/' + marker);
    }

    QString selectedSessionID() const
    {
        return m_vm->conversationFeature().state().selectedThread.get().value_or(ClaudeThreadSummary()).sessionID;
    }
};

} // namespace

// A new chat: the message typed into the composer is sent with Return, the answer streams into the
// transcript, the chat becomes a listed thread, and its next message continues the same session.
TEST_F(LiveConversation, NewChatAnswerStreamsInAndTheNextMessageContinuesItsSession)
{
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, u"PONG"_s, u"--chunk"_s, u"1"_s, u"--delay-ms"_s, u"40"_s }));
    EXPECT_TRUE(named(u"newChatHero"_s));
    ASSERT_NO_FATAL_FAILURE(type(u"Reply with the single word PONG"_s));
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Reply with the single word PONG"_s); }));
    // The stage hands off to the transcript in a short timed sequence after the first send.
    EXPECT_TRUE(waitUntil([&] { return !named(u"newChatHero"_s); }, 10s))
        << "the stage gives way to the transcript after the first send";
    ASSERT_TRUE(waitUntil([&] { return shownText(u"PONG"_s, u"runCardAnswer"_s); }, 120s));
    shot(u"pong-streamed"_s);
    ASSERT_TRUE(waitForRunsToEnd());

    const QString sessionID = selectedSessionID();
    ASSERT_FALSE(sessionID.isEmpty());
    const QString threadID = m_vm->conversation()->selectedThreadID();
    EXPECT_TRUE(waitUntil([&] { return threadCard(threadID); }));
    shot(u"pong-listed"_s);

    ASSERT_NO_FATAL_FAILURE(type(u"Reply with PONG once more"_s));
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Reply with PONG once more"_s); }));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(storedRuns(sessionID).size(), 2) << "both runs belong to the one session";
    EXPECT_EQ(m_vm->conversation()->selectedThreadID(), threadID);
}

// With the page on, a new chat's answer streams into the page through patches: its row is the same
// element of the page from the first patch to the last (a full render would make a new one), the
// run ends with one full render, and the chat is listed.
TEST_F(LiveConversation, NewChatAnswerStreamsIntoThePageThroughPatches)
{
    const QString answer = u"Streamed words arrive one at a time into the same row"_s;
    // The mock holds the answer after its first words until the test has marked their row.
    const QString release = TestEnvironment::scratchHome() + u"/release-stream"_s;
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, answer, u"--chunk"_s, u"2"_s, u"--delay-ms"_s, u"120"_s,
        u"--hold-file"_s, release, u"--hold-after-pieces"_s, u"3"_s }));
    ASSERT_NO_FATAL_FAILURE(type(u"Stream an answer"_s));
    ASSERT_TRUE(waitUntil([&] { return transcriptPage() && pageText().contains(u"Stream an answer"_s); }, 20s));
    auto *coordinator = named(u"transcriptPageHost"_s)->property("coordinator").value<WebTranscriptCoordinator *>();
    ASSERT_TRUE(coordinator);
    // Each patch and full render as it is decided, with the key fields that changed since the one
    // before; the full renders after the last patch are the run's end.
    QStringList renderLog;
    int patches = 0;
    int fullRendersAfterLastPatch = 0;
    std::optional<RenderKey> loggedKey;
    const auto logOperation = [&](const QString &what, const RenderKey &key) {
        renderLog.append(what + u" ["_s + (loggedKey ? renderKeyChanges(*loggedKey, key).join(u", "_s) : u"first"_s)
            + u"] "_s + pageRowsSummary(coordinator->content().messages));
        loggedKey = key;
    };
    QObject::connect(coordinator, &WebTranscriptCoordinator::streamingPatchStarted, coordinator, [&] {
        ++patches;
        fullRendersAfterLastPatch = 0;
        logOperation(u"patch"_s, *coordinator->state().lastRenderKey);
    });
    QObject::connect(coordinator, &WebTranscriptCoordinator::renderStarted, coordinator, [&] {
        ++fullRendersAfterLastPatch;
        const WebTranscriptCoordinator::State &state = coordinator->state();
        logOperation(u"full render"_s, state.pendingRender ? state.pendingRender->key : *state.lastRenderKey);
    });

    // The run's card row, marked in the page on its first text; each look reports whether the mark
    // is still there and the row's text.
    const auto cardRowID = [&] {
        const QList<ChatMessage> &messages = m_vm->messagesFeature().list();
        for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
            if (message->agentRun())
                return message->id;
        }
        return QString();
    };
    const auto look = [&](bool mark) {
        const QString id = QString::fromUtf8(QJsonDocument(QJsonArray{ cardRowID() }).toJson(QJsonDocument::Compact));
        return WebEngineTest::evaluate(transcriptPage(),
            u"(function () { const row = document.querySelector('.row[data-message-id=\"' + %1[0] + '\"]');"
            " if (!row) return [false, '', document.cvStreamMark === 1];"
            " if (%2 && row.innerText.includes('Stre')) { row.cvStreamMark = 1; document.cvStreamMark = 1; }"
            " return [row.cvStreamMark === 1, row.innerText, document.cvStreamMark === 1]; })()"_s.arg(
                id, mark ? u"true"_s : u"false"_s))
            .toList();
    };
    ASSERT_TRUE(waitUntil([&] { return look(true).value(0).toBool(); }, 120s)) << "the answer's first text";
    TestEnvironment::writeFile(release, QByteArray());
    // While the run lives, the marked row takes the text as it comes; only a full render (a new
    // document, when the rows change, such as the thinking row leaving) makes a new row, which is
    // marked again.
    QString textAtMark = look(false).value(1).toString();
    bool grewInPlace = false;
    bool replacedInTheSameDocument = false;
    while (!m_vm->runsFeature().state().runs.isEmpty()) {
        const QVariantList seen = look(false);
        const QString text = seen.value(1).toString();
        if (seen.value(0).toBool()) {
            grewInPlace = grewInPlace || text.size() > textAtMark.size();
        } else if (!text.isEmpty()) {
            replacedInTheSameDocument = replacedInTheSameDocument || seen.value(2).toBool();
            look(true);
            textAtMark = text;
        }
        // The next look at the page while the real run streams, or none once it has ended.
        waitUntil([&] { return m_vm->runsFeature().state().runs.isEmpty(); }, 30ms);
    }
    EXPECT_TRUE(grewInPlace) << "a patch adds text to the same row";
    EXPECT_FALSE(replacedInTheSameDocument) << "the row is replaced only by a full render";
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return pageText().contains(answer); }, 20s));
    const QString threadID = m_vm->conversation()->selectedThreadID();
    ASSERT_FALSE(threadID.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return threadCard(threadID); }));
    EXPECT_TRUE(waitUntil([&] { return !m_vm->conversation()->isSelectedThreadLoading(); }));
    settlePage();
    // The run's end renders the page once: the settled state, listed and read back from the
    // transcript, draws nothing anew.
    EXPECT_GT(patches, 0);
    EXPECT_EQ(fullRendersAfterLastPatch, 1) << qPrintable(renderLog.join(u'\n'));
    shot(u"page-streamed-listed"_s);
}

// A markdown answer is readable while it streams: the page shows its heading, its numbered list
// with the nested bullet, and its table formatted in the run's row, whole, before the run ends. The
// mock holds the rest of the answer after the table until the test has read it from the page.
TEST_F(LiveConversation, AMarkdownAnswerReadsFormattedWhileItStreams)
{
    UserDefaults::setValue(Preferences::webTranscriptEnabled.key, true);
    const QString shown
        = u"# Release plan\n\n1. Build the packages\n   - check the signatures\n2. Publish the notes\n\n"
          u"| Step | Owner |\n|:--|--:|\n| Build | Ada |\n"_s;
    const QString answer = shown + u"\nThe held words arrive once the table was read."_s;
    const int chunk = 6;
    const QString release = TestEnvironment::scratchHome() + u"/release-markdown"_s;
    const auto released = qScopeGuard([&] { TestEnvironment::writeFile(release, QByteArray()); });
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, answer, u"--chunk"_s, QString::number(chunk), u"--delay-ms"_s, u"20"_s,
        u"--hold-file"_s, release, u"--hold-after-pieces"_s, QString::number((shown.size() + chunk - 1) / chunk) }));
    ASSERT_NO_FATAL_FAILURE(type(u"Plan the release"_s));

    // What the streaming row's answer shows: its headings, its list items (an item's own text, before
    // any list nested in it), the items of a list nested in an item, its table cells, and its text.
    const QString read = uR"((function () {
        const row = document.getElementById("cv-streaming-msg");
        const answer = row && row.querySelector(".cv-assistant-response");
        if (!answer) return null;
        const texts = (selector) => Array.from(answer.querySelectorAll(selector)).map((e) => e.innerText.trim());
        const own = (li) => (li.firstChild && li.firstChild.nodeType === 3 ? li.firstChild.textContent : li.innerText)
            .split("\n")[0].trim();
        return { headings: texts("h1"), items: Array.from(answer.querySelectorAll("ol > li")).map(own),
            nested: texts("ol > li > ul > li"), cells: texts("th, td"), text: answer.innerText };
    })())"_s;
    QVariantMap seen;
    bool liveWhenSeen = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!transcriptPage())
                return false;
            seen = WebEngineTest::evaluate(transcriptPage(), read).toMap();
            liveWhenSeen = !m_vm->runsFeature().state().runs.isEmpty();
            // Every piece checked below whole: the reveal can still be bringing in an item's last
            // words when the last cell shows.
            return seen.value(u"headings"_s).toStringList() == QStringList{ u"Release plan"_s }
            && seen.value(u"items"_s).toStringList() == QStringList{ u"Build the packages"_s, u"Publish the notes"_s }
            && seen.value(u"nested"_s).toStringList() == QStringList{ u"check the signatures"_s }
            && seen.value(u"cells"_s).toStringList() == QStringList{ u"Step"_s, u"Owner"_s, u"Build"_s, u"Ada"_s };
        },
        120s))
        << "the page showed: " << seen.value(u"text"_s).toString().toStdString();
    EXPECT_TRUE(liveWhenSeen) << "read while the run streams";
    EXPECT_EQ(seen.value(u"headings"_s).toStringList(), QStringList{ u"Release plan"_s });
    EXPECT_EQ(seen.value(u"items"_s).toStringList(), (QStringList{ u"Build the packages"_s, u"Publish the notes"_s }));
    EXPECT_EQ(seen.value(u"nested"_s).toStringList(), QStringList{ u"check the signatures"_s });
    EXPECT_EQ(seen.value(u"cells"_s).toStringList(), (QStringList{ u"Step"_s, u"Owner"_s, u"Build"_s, u"Ada"_s }));
    const QString text = seen.value(u"text"_s).toString();
    EXPECT_FALSE(text.contains(u"# Release"_s) || text.contains(u"|:--"_s)) << "no raw marks: " << text.toStdString();
    EXPECT_FALSE(text.contains(u"held words"_s)) << "the mock still holds the rest";
    settlePage();
    shot(u"markdown-answer-streaming"_s);

    TestEnvironment::writeFile(release, QByteArray());
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(
        waitUntil([&] { return pageText().contains(u"The held words arrive once the table was read."_s); }, 20s));
}

// Stop, pressed while the answer is still arriving, ends the run as cancelled.
TEST_F(LiveConversation, StopDuringAHeldAnswerEndsTheRunAsCancelled)
{
    ASSERT_NO_FATAL_FAILURE(start({ u"--text"_s, u"A long answer that takes its time to arrive in full."_s,
        u"--chunk"_s, u"3"_s, u"--delay-ms"_s, u"700"_s }));
    ASSERT_NO_FATAL_FAILURE(type(u"Tell me slowly"_s));
    ASSERT_TRUE(waitUntil([&] { return shownText(u"A long"_s, u"runCardAnswer"_s); }, 120s));
    ASSERT_TRUE(waitUntil([&] { return named(u"composerStopButton"_s); }));
    // The run knows its session from the CLI's first event; read it only once it is there.
    QString sessionID;
    ASSERT_TRUE(waitUntil([&] {
        const RunTable &runs = m_vm->runsFeature().state().runs;
        if (runs.size() == 1 && runs.cbegin()->pendingRunSessionID)
            sessionID = *runs.cbegin()->pendingRunSessionID;
        return !sessionID.isEmpty();
    })) << "runs: "
        << m_vm->runsFeature().state().runs.size();
    shot(u"stop-while-streaming"_s);
    click(named(u"composerStopButton"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const QList<AgentRunRecord> runs = storedRuns(sessionID);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].status, AgentRunStatus::Cancelled);
    EXPECT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s) && !named(u"composerStopButton"_s); }));
}

// "Allow once" runs the command and the answer arrives.
TEST_F(LiveConversation, AllowOnceRunsTheCommandAndTheAnswerArrives)
{
    EXPECT_TRUE(answerBashPrompt(u"permissionAllowOnceButton"_s, u"allowed-marker"_s));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Command finished."_s); }));
}

// "Deny" leaves the command unrun.
TEST_F(LiveConversation, DenyLeavesTheCommandUnrun)
{
    EXPECT_FALSE(answerBashPrompt(u"permissionDenyButton"_s, u"denied-marker"_s));
}

// A new Codex chat sent from the window runs the pinned codex against the Responses mock: its
// answer streams into the run card, the chat is listed as a Codex thread, and the next message
// resumes the same Codex thread.
TEST_F(LiveConversation, CodexChatAnswerStreamsInAndTheNextMessageResumesItsThread)
{
    ASSERT_NO_FATAL_FAILURE(
        start({ u"--scenario"_s, u"script"_s, u"--script"_s,
                  codexAnswerScript({ { u"once more?"_s, u"PONG again"_s }, { u"PONG"_s, u"PONG"_s } }), u"--chunk"_s,
                  u"1"_s, u"--delay-ms"_s, u"40"_s },
            ToolPermissionMode::FullAccess, AgentCli::Codex));
    EXPECT_TRUE(named(u"newChatHero"_s));
    ASSERT_NO_FATAL_FAILURE(type(u"Reply with the single word PONG"_s));
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Reply with the single word PONG"_s); }));
    ASSERT_TRUE(waitUntil([&] { return shownText(u"PONG"_s, u"runCardAnswer"_s); }, 120s));
    shot(u"codex-pong-streamed"_s);
    ASSERT_TRUE(waitForRunsToEnd());

    const std::optional<ClaudeThreadSummary> thread = m_vm->conversationFeature().state().selectedThread.get();
    ASSERT_TRUE(thread) << "the new chat's thread is selected";
    EXPECT_EQ(thread->provider, AIProvider::Codex);
    EXPECT_TRUE(waitUntil([&] { return threadCard(thread->id); }));
    shot(u"codex-pong-listed"_s);

    ASSERT_NO_FATAL_FAILURE(type(u"Reply with PONG once more"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return shownText(u"PONG again"_s); }));
    const QList<AgentRunRecord> runs = storedRuns(thread->sessionID);
    ASSERT_EQ(runs.size(), 2) << "both turns belong to the one Codex thread";
    EXPECT_EQ(runs[1].status, AgentRunStatus::Completed) << runs[1].finalSummary.toStdString();
    EXPECT_EQ(m_vm->conversationFeature().state().selectedThreadID.get(), thread->id);
}

// The agent hands a task to a subagent: while the subagent works, the background-agent card above
// the composer lists it by its nickname; the card goes with the run. The mock holds the subagent's
// answer until the card has been seen.
TEST_F(LiveConversation, ASubagentAtWorkShowsItsCardAboveTheComposer)
{
    const QString release = TestEnvironment::scratchHome() + u"/subagent-release"_s;
    const auto releaseSubagent = [&] {
        QFile file(release);
        return file.open(QIODevice::WriteOnly);
    };
    // Whatever happens below, the subagent is let go at the end.
    const auto released = qScopeGuard([&] { releaseSubagent(); });
    const QJsonObject script = delegatingScript(release);
    const QString path = TestEnvironment::scratchHome() + u"/subagent-script.json"_s;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(script).toJson());
    }
    ASSERT_NO_FATAL_FAILURE(start({ u"--scenario"_s, u"script"_s, u"--script"_s, path }));
    ASSERT_NO_FATAL_FAILURE(type(u"Delegate the survey."_s));

    const auto card = [&] { return named(u"composerSubagentCard"_s); };
    ASSERT_TRUE(waitUntil([&] { return card() || m_vm->runsFeature().state().runs.isEmpty(); }, 120s));
    QQuickItem *shown = card();
    ASSERT_TRUE(shown) << "no card while the subagent worked";
    // Above the composer, once the composer's column has made room for it.
    QQuickItem *input = named(u"composerTextArea"_s);
    ASSERT_TRUE(input);
    EXPECT_TRUE(waitUntil(
        [&] { return shown->mapToScene(QPointF(0, shown->height())).y() < input->mapToScene(QPointF(0, 0)).y(); }));
    // Expanded, it names the subagent by its nickname.
    click(findItem([](QQuickItem *item) { return item->objectName() == u"cardHeader"_s; }, shown));
    // Listed as soon as the run reports it, with the type of its Agent call once its files are read.
    QVariantList listed;
    ASSERT_TRUE(waitUntil(
        [&] {
            listed = m_vm->runs()->activeSubagents();
            return !listed.isEmpty() && listed.first().toMap().value(u"agentType"_s) == u"general-purpose"_s;
        },
        60s))
        << (listed.isEmpty() ? "nothing listed"
                             : listed.first().toMap().value(u"agentType"_s).toString().toStdString());
    const QString subagentID = listed.first().toMap().value(u"id"_s).toString();
    const std::optional<QString> nickname
        = m_vm->metadataFeature().state().threadMetadata.threads.value(subagentID).agentNickname;
    ASSERT_TRUE(nickname);
    EXPECT_TRUE(waitUntil([&] {
        QQuickItem *now = card();
        return now && findItem([&](QQuickItem *item) { return item->property("name").toString() == *nickname; }, now);
    }));
    shot(u"subagent-card"_s);
    // The pointer resting on the name brings up the agent's info card: its name, type and task.
    // (The name is looked up again on every turn: the card's rows may be made anew meanwhile.)
    const auto nameLabel = [&] {
        QQuickItem *now = card();
        return now ? findItem(
                   [&](QQuickItem *item) {
                       return item->property("name").toString() == *nickname && item->property("isHovering").isValid();
                   },
                   now)
                   : nullptr;
    };
    QQuickItem *name = nameLabel();
    ASSERT_TRUE(name);
    const auto hoverCard = [&] {
        QQuickItem *now = card();
        return now ? findItem([](QQuickItem *item) { return item->objectName() == u"agentInfoHoverCard"_s; }, now)
                   : nullptr;
    };
    // The display's pointer is shared with other test windows and may rest on the name already:
    // it is moved off the name first, until no info card shows.
    EXPECT_TRUE(waitUntil([&] {
        QTest::mouseMove(window, QPoint(2, 2));
        return !hoverCard();
    })) << "the info card shows only while the pointer rests on the name";
    EXPECT_TRUE(waitUntil(
        [&] {
            name = nameLabel();
            if (name)
                QTest::mouseMove(window, name->mapToScene(QPointF(name->width() / 2, name->height() / 2)).toPoint());
            return name && hoverCard() && hoverCard()->opacity() == 1.0;
        },
        60s));
    if (QQuickItem *info = hoverCard()) {
        EXPECT_EQ(info->property("name").toString(), *nickname);
        EXPECT_EQ(info->property("agentType").toString(), listed.first().toMap().value(u"agentType"_s).toString());
        EXPECT_LT(
            info->mapToScene(QPointF(0, info->height())).y(), name->mapToScene(QPointF(0, 0)).y() + name->height())
            << "the card floats over the name";
        shot(u"subagent-hover-card"_s);
    }

    ASSERT_TRUE(releaseSubagent());
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return !card(); })) << "the card goes with the run";
}

namespace {

// The live conversation with the transcript page on, and with the native list.
class LiveConversationLists : public LiveConversation, public testing::WithParamInterface<bool>
{
};

} // namespace

// A run that writes its to-do list shows it in the card above the composer while it works: five
// items, two done. The mock holds the answer after the list until the test has seen the card.
TEST_P(LiveConversationLists, ARunsToDoListShowsAboveTheComposer)
{
    UserDefaults::setValue(Preferences::webTranscriptEnabled.key, GetParam());
    const auto todo = [](const QString &content, const QString &status) {
        return QJsonObject{ { u"content"_s, content }, { u"status"_s, status }, { u"activeForm"_s, content } };
    };
    const QJsonObject todoCall{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"TodoWrite"_s },
        { u"input"_s,
            QJsonObject{ { u"todos"_s,
                QJsonArray{ todo(u"Read the notes"_s, u"completed"_s), todo(u"Sort the notes"_s, u"completed"_s),
                    todo(u"Summarise the notes"_s, u"in_progress"_s), todo(u"Check the summary"_s, u"pending"_s),
                    todo(u"Send the summary"_s, u"pending"_s) } } } } };
    QJsonObject held = textReply(u"Working through the list."_s);
    held.insert(u"hold_ms"_s, 600000);
    const QJsonObject script{ { u"replies"_s,
        QJsonArray{ QJsonObject{ { u"content"_s, QJsonArray{ todoCall } } }, held } } };
    ASSERT_NO_FATAL_FAILURE(startScripted(u"todo-script"_s, script));
    ASSERT_NO_FATAL_FAILURE(type(u"Work through the notes"_s));

    ASSERT_TRUE(waitUntil([&] { return named(u"composerTodoCard"_s); }, 120s));
    QQuickItem *card = named(u"composerTodoCard"_s);
    EXPECT_EQ(card->property("headerText").toString(), u"2 out of 5 tasks completed"_s);
    QQuickItem *input = named(u"composerTextArea"_s);
    ASSERT_TRUE(input);
    // Above the composer once the column has made room for it.
    EXPECT_TRUE(waitUntil(
        [&] { return card->mapToScene(QPointF(0, card->height())).y() < input->mapToScene(QPointF(0, 0)).y(); }));
    click(findItem([](QQuickItem *item) { return item->objectName() == u"cardHeader"_s; }, card));
    EXPECT_TRUE(waitUntil([&] {
        return findItem(
            [](QQuickItem *item) { return item->property("text").toString() == u"Check the summary"_s; }, card);
    }));
    shot(GetParam() ? u"todo-card"_s : u"todo-card-native"_s);

    ASSERT_TRUE(waitUntil([&] { return named(u"composerStopButton"_s); }));
    click(named(u"composerStopButton"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return !named(u"composerTodoCard"_s); })) << "the card goes with the run";
}

INSTANTIATE_TEST_SUITE_P(, LiveConversationLists, testing::Bool(),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Page" : "NativeList"; });

// With the page off, a run that writes a file shows in the native list as its timeline: the
// edited file and the final answer, formatted.
TEST_F(LiveConversation, TheNativeListShowsARunsTimeline)
{
    UserDefaults::setValue(Preferences::webTranscriptEnabled.key, false);
    ASSERT_NO_FATAL_FAILURE(start({ u"--scenario"_s, u"write"_s, u"--write-name"_s, u"notes.txt"_s, u"--final-text"_s,
        u"## Written\n\nThe **notes** are in `notes.txt`."_s }));
    ASSERT_NO_FATAL_FAILURE(type(u"Write the notes"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_TRUE(waitUntil([&] { return shownText(u"notes.txt"_s); }));
    EXPECT_TRUE(waitUntil([&] {
        return findItem([](QQuickItem *item) {
            return item->inherits("QQuickTextEdit") && readableText(item).contains(u"The notes are in notes.txt."_s);
        });
    })) << "the answer reads without its markdown";
    // The picture once the new chat's hand-off to the transcript has come to rest.
    EXPECT_TRUE(waitUntil([&] { return named(u"transcriptLoader"_s)->opacity() == 1.0; }, 20s));
    shot(u"native-run-timeline"_s);
}

// With the page on, a screen reader reads the conversation through the desktop's accessibility
// tree: the user's message, the answer streamed so far and the approval prompt's buttons while the
// agent waits for them.
TEST_F(LiveConversation, TheConversationIsReadableThroughTheAccessibilityTree)
{
    if (QGuiApplication::platformName() != "xcb"_L1 || !AccessibilityTree::accessibilityBusAvailable())
        GTEST_SKIP() << "needs an X display and a session bus with the accessibility bus (scripts/run-tests.sh)";
    const QJsonObject answerThenCommand{ { u"content"_s,
        QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, u"Readable answer arrived."_s } },
            QJsonObject{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Bash"_s },
                { u"input"_s, QJsonObject{ { u"command"_s, u"touch readable-marker"_s } } } } } } };
    ASSERT_NO_FATAL_FAILURE(startScripted(
        u"readable-script"_s, QJsonObject{ { u"replies"_s, QJsonArray{ answerThenCommand, textReply(u"Done."_s) } } }));
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::Ask);
    ASSERT_NO_FATAL_FAILURE(type(u"Run a harmless command"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"permissionPrompt"_s); }, 120s));

    const auto hasNode
        = [](const QList<AccessibilityTree::Node> &nodes, const QStringList &roles, const QString &text) {
              return std::ranges::any_of(nodes, [&](const AccessibilityTree::Node &node) {
                  return (roles.isEmpty() || roles.contains(node.role))
                      && (node.name.contains(text) || node.text.contains(text));
              });
          };
    QList<AccessibilityTree::Node> nodes;
    const auto seen = [&] {
        QStringList lines;
        for (const AccessibilityTree::Node &node : std::as_const(nodes))
            lines.append(node.role + u": "_s + node.name.left(40) + u" | "_s + node.text.left(40));
        return lines.join(u'\n').toStdString();
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            nodes = AccessibilityTree::applicationNodes(QGuiApplication::applicationName());
            return hasNode(nodes, {}, u"Run a harmless command"_s) && hasNode(nodes, {}, u"Readable answer arrived."_s)
                && hasNode(nodes, { u"push button"_s }, u"Allow once"_s)
                && hasNode(nodes, { u"push button"_s }, u"Deny"_s);
        },
        60s))
        << seen();

    EXPECT_TRUE(waitUntil(
        [&] {
            if (QQuickItem *button = named(u"permissionDenyButton"_s))
                click(button);
            return !named(u"permissionPrompt"_s);
        },
        20s));
    ASSERT_TRUE(waitForRunsToEnd());
}
