#include "qt_test_printers.h"
#include "storage/thread_message_loader.h"
#include "thread_list_fixture.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/messages/message_list_model.h"

namespace {

// Two primary Claude threads of the corpus.
std::pair<ClaudeThreadSummary, ClaudeThreadSummary> twoClaudeThreads(const QList<ClaudeThreadSummary> &threads)
{
    QList<ClaudeThreadSummary> claude;
    for (const ClaudeThreadSummary &thread : threads) {
        if (thread.kind == ClaudeThreadKind::Primary && thread.provider == AIProvider::Claude)
            claude.append(thread);
    }
    if (claude.size() < 2)
        return {};
    return { claude.at(0), claude.at(1) };
}

} // namespace

// Selecting B while A's transcript is still being read: A's messages never reach the window and
// the loading mark follows B.
TEST_F(ThreadList, SelectingBWhileALoads_NeverShowsA)
{
    copyCorpusToHome();
    auto window = open();
    reload(*window);
    const auto [a, b] = twoClaudeThreads(listedThreads(*window));
    ASSERT_FALSE(a.id.isEmpty());
    QSet<QString> messagesOfA;
    for (const ChatMessage &message :
        ClaudeStorageService::loadThreadMessages(a, ClaudeStorageService::ThreadMessageLoadOptions::complete())
            .messages)
        messagesOfA.insert(message.id);
    for (const ChatMessage &message :
        ClaudeStorageService::loadThreadMessages(b, ClaudeStorageService::ThreadMessageLoadOptions::complete())
            .messages)
        messagesOfA.remove(message.id);
    ASSERT_FALSE(messagesOfA.isEmpty());

    auto gate = std::make_shared<Gate>();
    ports.transcripts->messageGates.insert(a.id, gate);
    const ConversationState &conversation = window->conversation.state();
    QSet<QString> shown;
    QObject::connect(&window->messages, &Messages::changed, [&] {
        for (const ChatMessage &message : window->messages.list())
            shown.insert(message.id);
    });
    QStringList loadingAfterB;
    bool bSelected = false;
    conversation.loadingThreadID.addListener([&] {
        if (bSelected)
            loadingAfterB.append(conversation.loadingThreadID.get().value_or(QString()));
    });

    window->threads.selectThread(a.id);
    EXPECT_EQ(conversation.loadingThreadID.get(), a.id);
    bSelected = true;
    window->threads.selectThread(b.id);
    EXPECT_EQ(conversation.loadingThreadID.get(), b.id);
    ASSERT_TRUE(waitUntil(
        [&] {
            ports.clock->runDue();
            return !conversation.loadingThreadID.get() && !window->messages.isEmpty();
        },
        std::chrono::seconds(60)));
    gate->open();
    settle();

    EXPECT_EQ(conversation.selectedThreadID.get(), b.id);
    for (const QString &id : std::as_const(messagesOfA))
        EXPECT_FALSE(shown.contains(id)) << id.toStdString();
    for (const QString &loading : std::as_const(loadingAfterB))
        EXPECT_TRUE(loading.isEmpty() || loading == b.id) << loading.toStdString();
    EXPECT_EQ(window->messages.model()->rowCount(), window->messages.list().size());
}

// A thread read in full whose transcript has not changed opens again without a read, its whole
// list shown at once (not its latest messages first).
TEST_F(ThreadList, ReselectingAFreshThread_ReadsNoTranscript)
{
    copyCorpusToHome();
    auto window = open();
    reload(*window);
    const auto [a, b] = twoClaudeThreads(listedThreads(*window));
    ASSERT_FALSE(a.id.isEmpty());
    Threads &selection = window->threads;
    selection.selectThread(a.id);
    settle();
    selection.selectThread(b.id);
    settle();
    const int reads = ports.transcripts->totalReads();
    QList<ChatMessage> cached = window->conversation.cache().cachedMessagesByThreadID.value(a.id);
    ASSERT_FALSE(cached.isEmpty());
    for (int i = 0; cached.size() <= MessageCacheController::quickDisplayWindow; ++i) {
        ChatMessage earlier = cached.first();
        earlier.id = u"earlier-%1"_s.arg(i);
        cached.prepend(earlier);
    }
    window->conversation.updateCachedThreadMessages(a.id, cached, true);

    selection.selectThread(a.id);
    EXPECT_EQ(window->messages.list(), cached);
    settle();
    EXPECT_EQ(ports.transcripts->totalReads(), reads);
    EXPECT_EQ(window->messages.list(), cached);
    EXPECT_FALSE(window->conversation.state().loadingThreadID.get());
    EXPECT_EQ(window->session.state().statusText.get(), u"Ready"_s);
}

struct TrimCase {
    const char *name;
    QStringList order; // least recently used first
    int unordered; // entries stored without entering the order
    QString selected;
    QStringList expectedOrder;
    int expectedEntries;
};

class MessageCacheTrim : public ThreadList, public testing::WithParamInterface<TrimCase>
{
};

// Trimming ends after one pass: the selected thread is never evicted, and entries outside the
// order stay, however many there are.
TEST_P(MessageCacheTrim, OnePass)
{
    const TrimCase &c = GetParam();
    auto window = open();
    Conversation &conversation = window->conversation;
    const MessageCacheState &cache = conversation.cache();
    conversation.setSelectedThreadID(c.selected);
    for (const QString &id : c.order)
        conversation.updateCachedThreadMessages(id, { ChatMessage{ .id = id } }, false);
    // Another window's messages are kept without entering the order.
    for (int i = 0; i < c.unordered; ++i)
        conversation.showPeerMessages(u"peer-%1"_s.arg(i), { ChatMessage{ .id = u"m"_s } });
    conversation.messageCache().trimThreadMessageCache();
    EXPECT_EQ(cache.cachedThreadMessageOrder, c.expectedOrder);
    EXPECT_EQ(cache.cachedMessagesByThreadID.size(), c.expectedEntries);
}

QStringList ids(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(u"t%1"_s.arg(i));
    return list;
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageCacheTrim,
    testing::Values(TrimCase{ "SelectedLeastRecent", ids(0, 12), 0, u"t0"_s, ids(2, 12) << u"t0"_s, 12 },
        TrimCase{ "OnlySelectedOrdered", { u"s"_s }, 14, u"s"_s, { u"s"_s }, 15 },
        TrimCase{ "UnorderedStay", ids(0, 3), 12, u"x"_s, {}, 12 }),
    [](const auto &info) { return std::string(info.param.name); });

// The labels a message was sent with come back with every read of its thread: a hover's prefetch
// and the selected thread's load both bring the messages labelled, and a label found by the
// message's text and time is kept under its id from then on.
TEST_F(ThreadList, LoadedMessagesCarryTheirLabels)
{
    copyCorpusToHome();
    auto window = open();
    reload(*window);
    const auto [a, b] = twoClaudeThreads(listedThreads(*window));
    ASSERT_FALSE(a.id.isEmpty());
    const QList<ChatMessage> read
        = ClaudeStorageService::loadThreadMessages(a, ClaudeStorageService::ThreadMessageLoadOptions::complete())
              .messages;
    const auto sent = std::ranges::find(read, ChatMessage::Role::User, &ChatMessage::role);
    ASSERT_NE(sent, read.end());
    ChatMessage labelled = *sent;
    labelled.id = u"local-id"_s; // as the composer knew it, before the transcript named it
    labelled.modelLabel = u"Opus"_s;
    labelled.reasoningEffort = ClaudeEffort::High;
    window->metadata.recordMessagePresentationFallbacks(labelled, std::nullopt, a.id);
    ASSERT_FALSE(window->metadata.entry(a.id).messagePresentation);

    const auto labelOf = [&](const QList<ChatMessage> &messages) -> std::optional<QString> {
        const auto found = std::ranges::find(messages, sent->id, &ChatMessage::id);
        return found == messages.end() ? std::nullopt : found->modelLabel;
    };
    window->threads.prefetchThread(a.id, false);
    settle();
    EXPECT_EQ(labelOf(window->conversation.cache().cachedMessagesByThreadID.value(a.id)), u"Opus"_s);
    const auto promoted = window->metadata.entry(a.id).messagePresentation;
    ASSERT_TRUE(promoted && promoted->contains(sent->id)) << "the match is kept under the message's id";
    EXPECT_EQ(promoted->value(sent->id).reasoningEffort, u"high"_s);

    window->threads.selectThread(b.id);
    settle();
    window->conversation.removeCachedThread(a.id); // a read, not the cache
    window->threads.selectThread(a.id);
    settle();
    ASSERT_FALSE(window->conversation.state().loadingThreadID.get());
    EXPECT_EQ(labelOf(window->messages.list()), u"Opus"_s);
    const QList<ChatMessage> shown = window->messages.list();
    const auto shownSent = std::ranges::find(shown, sent->id, &ChatMessage::id);
    ASSERT_NE(shownSent, shown.end());
    EXPECT_EQ(shownSent->reasoningEffort, ClaudeEffort::High);
}
