#include "bench_corpus.h"
#include "storage/thread_listing.h"
#include "viewmodel/chats/chat_deck_items.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"
#include "viewmodel/chats/chat_deck_window.h"
#include "viewmodel/chats/chat_listing.h"
#include "virtual_clock.h"

#include <QGuiApplication>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <vector>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_UsagePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_DeckPlugin)

using namespace Qt::StringLiterals;

// The chat deck over 2,200 chats listed from the generated corpus: building its cards with nothing
// memoised and with every chat unchanged, re-evaluating the open overview when nothing changed,
// and the GUI thread's work of opening it in a window (CPU time of the GUI thread, so waiting for
// the render thread does not count).
namespace {

BenchCorpus::Corpus g_corpus;
QList<ClaudeThreadFolder> g_folders;

// A window as the deck reads it: its listed folders, and per-thread answers from hashes as the
// view model keeps them, published as its chats' listing.
class BenchDeckWindow final : public ChatDeckWindow, public ChatCardContent
{
public:
    QList<ClaudeThreadFolder> folderList;
    QHash<QString, qint64> loadedCounts;
    QHash<QString, QStringList> images;
    QSet<QString> busy;
    std::optional<QString> selected;
    ChatListingFeed feed;
    ChatDeckItemMemo memo;

    qint64 messageCountForThread(const QString &id) const override { return loadedCounts.value(id); }
    qint64 chatImageRevision(const QString &) const override { return 0; }
    QStringList imagePathsForThread(const QString &id) const override { return images.value(id); }
    qint64 messageCountForComposingContext(const QUuid &) const override { return 0; }
    QList<ChatMessage> messagesForComposingContext(const QUuid &) const override { return {}; }
    QList<AIProvider> providersForComposingContext(const QUuid &) const override { return {}; }
    std::optional<QString> messagePreviewForComposingContext(const QUuid &) const override { return std::nullopt; }
    QStringList imagePathsForComposingContext(const QUuid &) const override { return {}; }
    QString selectedModelID() const override { return u"claude-sonnet-4-5"_s; }
    void selectThread(const QString &) override { }
    void selectComposingContext(const PendingSidebarThread &) override { }
    void prefetchThread(const QString &) override { }
    void archiveThread(const ClaudeThreadSummary &) override { }
    void setActiveFolderProjectPath(const QString &) override { }
    void startNewThread(const QString &) override { }
    void addProjectToSidebar(const QString &) override { }
    void renameThread(const ClaudeThreadSummary &, const QString &) override { }

    // Makes and publishes the listing, as the window's chats do on a change.
    void touch()
    {
        ChatListing listing;
        listing.folders = folderList;
        listing.selection
            = { selected, std::nullopt, false, std::nullopt, selected ? u"thread:"_s + *selected : u"none"_s };
        for (const ChatDeckItem &item : ChatDeckItems::buildChatDeckItems({}, folderList, *this, memo)) {
            const QString &id = item.thread()->id;
            listing.chats.append(
                ListedChat(item, ChatFacts{ .isWorking = busy.contains(id), .renderID = u"thread:"_s + id }));
        }
        feed.publish(std::move(listing));
    }
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr int chatCount = 2200;

// A window of the listed chats, topped up to 2,200 with copies of listed ones under new ids (the
// listing hides some of the generated sessions); one in ten with two images, the first one shown.
void fill(BenchDeckWindow &window)
{
    window.folderList = g_folders;
    QList<ClaudeThreadSummary *> primaries;
    for (ClaudeThreadFolder &folder : window.folderList) {
        for (ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind == ClaudeThreadKind::Primary)
                primaries.append(&thread);
        }
    }
    QList<ClaudeThreadSummary> copies;
    for (int copy = 0; !primaries.isEmpty() && primaries.size() + copies.size() < chatCount; ++copy) {
        ClaudeThreadSummary thread = *primaries.at(copy % primaries.size());
        thread.id += u"-copy-"_s + QString::number(copy);
        copies.append(thread);
    }
    if (!window.folderList.isEmpty())
        window.folderList.last().threads.append(copies);
    int n = 0;
    for (const ClaudeThreadFolder &folder : std::as_const(window.folderList)) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            window.loadedCounts.insert(thread.id, n % 3 == 0 ? thread.messageCount : 0);
            if (n % 10 == 0)
                window.images.insert(thread.id, { thread.projectPath + u"/a.png"_s, thread.projectPath + u"/b.png"_s });
            if (!window.selected)
                window.selected = thread.id;
            ++n;
        }
    }
}

void report(benchmark::State &state, std::vector<double> &times, qsizetype cards)
{
    std::ranges::sort(times);
    state.counters["ms_median"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["ms_worst"] = times.empty() ? 0 : times.back();
    state.counters["cards"] = double(cards);
}

void buildCold(benchmark::State &state)
{
    BenchDeckWindow window;
    fill(window);
    std::vector<double> times;
    qsizetype cards = 0;
    for (auto _ : state) {
        ChatDeckItemMemo memo;
        const double start = threadCpuMs();
        cards = ChatDeckItems::buildChatDeckItems({}, window.folderList, window, memo).size();
        times.push_back(threadCpuMs() - start);
    }
    report(state, times, cards);
}
BENCHMARK(buildCold)->Name("Deck/BuildCold")->Unit(benchmark::kMillisecond)->Iterations(20);

void buildUnchanged(benchmark::State &state)
{
    BenchDeckWindow window;
    fill(window);
    ChatDeckItemMemo memo;
    (void)ChatDeckItems::buildChatDeckItems({}, window.folderList, window, memo);
    std::vector<double> times;
    qsizetype cards = 0;
    for (auto _ : state) {
        const double start = threadCpuMs();
        cards = ChatDeckItems::buildChatDeckItems({}, window.folderList, window, memo).size();
        times.push_back(threadCpuMs() - start);
    }
    report(state, times, cards);
}
BENCHMARK(buildUnchanged)->Name("Deck/BuildUnchanged")->Unit(benchmark::kMillisecond)->Iterations(50);

// The open, settled overview told that its window changed when nothing did: the whole
// re-evaluation (the listing, cards, order, filter, pills, the card model's comparison).
void overviewUnchanged(benchmark::State &state)
{
    BenchDeckWindow window;
    fill(window);
    window.touch();
    VirtualClock clock;
    ChatDeckOrderModel order;
    ChatDeckOverviewViewModel overview(window, window.feed, order, clock);
    overview.appear();
    overview.setOpen(true);
    clock.advance(std::chrono::seconds(1));
    std::vector<double> times;
    for (auto _ : state) {
        const double start = threadCpuMs();
        window.touch();
        clock.advance(ChatDeckRefreshGate::throttleInterval);
        times.push_back(threadCpuMs() - start);
    }
    report(state, times, overview.cards()->rowCount());
}
BENCHMARK(overviewUnchanged)->Name("Deck/OverviewReevaluateUnchanged")->Unit(benchmark::kMillisecond)->Iterations(50);

// Opening the deck in a window 1,000 by 800: making the controller and the view, opening, the
// settled order and the first frame; the GUI thread's CPU time, each time with nothing memoised.
void openDeck(benchmark::State &state)
{
    std::vector<double> times;
    std::vector<double> phases[4]; // the controller, the view, opening and settling, the first frame
    // One engine for all openings, as the application has: the first opening also loads the deck's
    // types, and is reported on its own.
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    double firstOpening = -1;
    qsizetype cards = 0;
    for (auto _ : state) {
        BenchDeckWindow window;
        fill(window);
        VirtualClock clock;
        ChatDeckOrderModel order;
        QQuickWindow view;
        view.resize(1000, 800);
        view.show();
        bool framed = false;
        QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { framed = true; });
        while (!view.isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        const double start = threadCpuMs();
        window.touch();
        ChatDeckOverviewViewModel overview(window, window.feed, order, clock);
        const double controllerMade = threadCpuMs();
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Corvane.Ui.Deck\nChatDeckOverview {}", QUrl(u"qrc:/bench.qml"_s));
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({ { u"controller"_s, QVariant::fromValue(&overview) } }));
        auto *item = qobject_cast<QQuickItem *>(object.get());
        if (!item) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        item->setSize(QSizeF(1000, 800));
        item->setParentItem(view.contentItem());
        const double viewMade = threadCpuMs();
        clock.advance(ChatDeckOverviewViewModel::heroAnchorDelay);
        overview.setOpen(true);
        clock.advance(ChatDeckOverviewViewModel::settleDelay);
        const double settled = threadCpuMs();
        framed = false;
        double spent = settled - start;
        double frame = 0;
        while (!framed) {
            const double before = threadCpuMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            frame += threadCpuMs() - before;
        }
        spent += frame;
        if (firstOpening < 0) {
            firstOpening = spent;
            item->setParentItem(nullptr);
            continue;
        }
        phases[0].push_back(controllerMade - start);
        phases[1].push_back(viewMade - controllerMade);
        phases[2].push_back(settled - viewMade);
        phases[3].push_back(frame);
        times.push_back(spent);
        cards = overview.cards()->rowCount();
        item->setParentItem(nullptr);
    }
    report(state, times, cards);
    state.counters["ms_first_opening"] = firstOpening;
    const char *names[] = { "ms_controller", "ms_view", "ms_open_settle", "ms_first_frame" };
    for (int phase = 0; phase < 4; ++phase) {
        std::ranges::sort(phases[phase]);
        state.counters[names[phase]] = phases[phase].empty() ? 0 : phases[phase][phases[phase].size() / 2];
    }
}
BENCHMARK(openDeck)->Name("Deck/Open")->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchCorpus::Options many;
    many.sessions = 2200;
    many.totalBytes = 120'000'000;
    many.subagentPercent = 10;
    g_corpus = BenchCorpus::ensureCorpus(BenchCorpus::corpusRoot() + u"/window-thread-list-2200"_s, many);
    if (g_corpus.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus under %s\n", qPrintable(BenchCorpus::corpusRoot()));
        return 1;
    }
    BenchCorpus::useCorpus(g_corpus);
    g_folders = ClaudeStorageService::loadThreadSummaries();
    // One run over every benchmark (the library cannot run twice in one process).
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
