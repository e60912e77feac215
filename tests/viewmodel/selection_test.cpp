#include "qt_test_printers.h"
#include "storage/thread_message_loader.h"
#include "thread_list_fixture.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/conversation/selection_controller.h"
#include "writable_state.h"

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
TEST_F(ThreadListWindow, SelectingBWhileALoads_NeverShowsA)
{
    copyCorpusToHome();
    auto window = openWindow();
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
    ConversationState &conversation = WritableState(*window).conversation;
    QSet<QString> shown;
    QObject::connect(&window->messagesFeature(), &Messages::changed, [&] {
        for (const ChatMessage &message : window->messagesFeature().list())
            shown.insert(message.id);
    });
    QStringList loadingAfterB;
    bool bSelected = false;
    conversation.loadingThreadID.addListener([&] {
        if (bSelected)
            loadingAfterB.append(conversation.loadingThreadID.get().value_or(QString()));
    });

    window->threadsFeature().selectThread(a.id);
    EXPECT_EQ(conversation.loadingThreadID.get(), a.id);
    bSelected = true;
    window->threadsFeature().selectThread(b.id);
    EXPECT_EQ(conversation.loadingThreadID.get(), b.id);
    ASSERT_TRUE(waitUntil(
        [&] {
            ports.clock->runDue();
            return !conversation.loadingThreadID.get() && !window->messagesFeature().isEmpty();
        },
        std::chrono::seconds(60)));
    gate->open();
    settle();

    EXPECT_EQ(conversation.selectedThreadID.get(), b.id);
    for (const QString &id : std::as_const(messagesOfA))
        EXPECT_FALSE(shown.contains(id)) << id.toStdString();
    for (const QString &loading : std::as_const(loadingAfterB))
        EXPECT_TRUE(loading.isEmpty() || loading == b.id) << loading.toStdString();
    EXPECT_EQ(window->conversation()->messages()->count(), window->messagesFeature().list().size());
}

// A thread read in full whose transcript has not changed opens again without a read, its whole
// list shown at once (not its latest messages first).
TEST_F(ThreadListWindow, ReselectingAFreshThread_ReadsNoTranscript)
{
    copyCorpusToHome();
    auto window = openWindow();
    reload(*window);
    const auto [a, b] = twoClaudeThreads(listedThreads(*window));
    ASSERT_FALSE(a.id.isEmpty());
    Threads &selection = window->threadsFeature();
    selection.selectThread(a.id);
    settle();
    selection.selectThread(b.id);
    settle();
    const int reads = ports.transcripts->totalReads();
    QList<ChatMessage> cached = WritableState(*window).messageCache.cachedMessagesByThreadID.value(a.id);
    ASSERT_FALSE(cached.isEmpty());
    for (int i = 0; cached.size() <= MessageCacheController::quickDisplayWindow; ++i) {
        ChatMessage earlier = cached.first();
        earlier.id = u"earlier-%1"_s.arg(i);
        cached.prepend(earlier);
    }
    WritableState(*window).messageCache.cachedMessagesByThreadID.insert(a.id, cached);

    selection.selectThread(a.id);
    EXPECT_EQ(window->messagesFeature().list(), cached);
    settle();
    EXPECT_EQ(ports.transcripts->totalReads(), reads);
    EXPECT_EQ(window->messagesFeature().list(), cached);
    EXPECT_FALSE(WritableState(*window).conversation.loadingThreadID.get());
    EXPECT_EQ(WritableState(*window).session.statusText.get(), u"Ready"_s);
}

struct TrimCase {
    const char *name;
    QStringList order; // least recently used first
    int unordered; // entries stored without entering the order
    QString selected;
    QStringList expectedOrder;
    int expectedEntries;
};

class MessageCacheTrim : public ThreadListWindow, public testing::WithParamInterface<TrimCase>
{
};

// Trimming ends after one pass: the selected thread is never evicted, and entries outside the
// order stay, however many there are.
TEST_P(MessageCacheTrim, OnePass)
{
    const TrimCase &c = GetParam();
    auto window = openWindow();
    MessageCacheState &cache = WritableState(*window).messageCache;
    for (const QString &id : c.order)
        cache.cachedMessagesByThreadID.insert(id, { ChatMessage{ .id = id } });
    for (int i = 0; i < c.unordered; ++i)
        cache.cachedMessagesByThreadID.insert(u"peer-%1"_s.arg(i), { ChatMessage{ .id = u"m"_s } });
    cache.cachedThreadMessageOrder = c.order;
    WritableState(*window).conversation.selectedThreadID.set(c.selected);
    window->messageCacheController().trimThreadMessageCache();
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
