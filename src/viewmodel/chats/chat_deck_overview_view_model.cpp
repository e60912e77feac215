#include "viewmodel/chats/chat_deck_overview_view_model.h"

#include "viewmodel/chats/chat_deck_card_text.h"
#include "viewmodel/chats/chat_deck_filters.h"
#include "viewmodel/chats/chat_deck_rows.h"
#include "viewmodel/chats/chat_deck_window.h"
#include "viewmodel/chats/chat_rename.h"

using namespace ChatDeckFilters;

ChatDeckOverviewViewModel::ChatDeckOverviewViewModel(ChatDeckWindow &window, const ChatListingFeed &listing,
    ChatDeckOrderModel &orderModel, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_listing(listing)
    , m_orderModel(orderModel)
    , m_clock(clock)
    , m_gate(clock)
    , m_announcedPass(clock, *this, [this] { evaluate(); })
{
    connect(&m_gate, &ChatDeckRefreshGate::revisionChanged, this, &ChatDeckOverviewViewModel::evaluate);
    evaluate();
}

ChatDeckOverviewViewModel::~ChatDeckOverviewViewModel()
{
    m_settleTask.cancel();
    m_heroAnchorTask.cancel();
}

void ChatDeckOverviewViewModel::setOpen(bool open)
{
    if (open == m_isOpen)
        return;
    m_isOpen = open;
    Q_EMIT isOpenChanged();
    if (!m_hasAppeared)
        return;
    if (open) {
        m_gate.bind(&m_listing);
        beginTransition();
        if (m_isHeroAnchorReady)
            requestHeroFrame();
    } else {
        m_gate.release();
        m_settleTask.cancel();
        m_settleTask = {};
        setTransitioning(false);
    }
    evaluate();
}

void ChatDeckOverviewViewModel::setZoomingIntoChat(bool zooming)
{
    if (zooming == m_isZoomingIntoChat)
        return;
    m_isZoomingIntoChat = zooming;
    Q_EMIT isZoomingIntoChatChanged();
}

void ChatDeckOverviewViewModel::setHandoffProgress(double progress)
{
    if (progress == m_handoffProgress)
        return;
    m_handoffProgress = progress;
    Q_EMIT handoffProgressChanged();
}

void ChatDeckOverviewViewModel::setUsesLivePortal(bool uses)
{
    if (uses == m_usesLivePortal)
        return;
    m_usesLivePortal = uses;
    Q_EMIT usesLivePortalChanged();
}

void ChatDeckOverviewViewModel::setChatFrame(const QRectF &frame)
{
    if (frame == m_chatFrame)
        return;
    m_chatFrame = frame;
    Q_EMIT chatFrameChanged();
}

void ChatDeckOverviewViewModel::setSelectedSection(Section section)
{
    if (section == m_section)
        return;
    m_section = section;
    Q_EMIT selectedSectionChanged();
    evaluate();
}

void ChatDeckOverviewViewModel::setOfferedSections(const QList<Section> &sections)
{
    if (sections == m_offeredSections)
        return;
    m_offeredSections = sections;
    Q_EMIT offeredSectionsChanged();
}

void ChatDeckOverviewViewModel::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchChanged();
    evaluate();
}

void ChatDeckOverviewViewModel::setSearchActive(bool active)
{
    if (active == m_isSearchActive)
        return;
    m_isSearchActive = active;
    Q_EMIT searchChanged();
}

QString ChatDeckOverviewViewModel::emptyStateText() const
{
    return ChatDeckCardText::emptyStateText(m_isRefreshing, m_searchQuery, m_listing.current().hiddenThreadsNote);
}

std::optional<ChatDeckItem> ChatDeckOverviewViewModel::item(const QString &itemID) const
{
    const ChatDeckItem *found = itemWithID(itemID);
    return found ? std::optional(*found) : std::nullopt;
}

const ChatDeckItem *ChatDeckOverviewViewModel::itemWithID(const QString &itemID) const
{
    for (const ChatDeckItem &item : m_items) {
        if (item.id() == itemID)
            return &item;
    }
    return nullptr;
}

void ChatDeckOverviewViewModel::appear()
{
    m_hasAppeared = true;
    if (m_isOpen)
        m_gate.bind(&m_listing);
    evaluate();
    if (m_stableItemIDs.isEmpty())
        m_stableItemIDs = ChatDeckOrder::computeChatDeckOrder(m_items, m_orderModel);
    if (!m_heroCardID) {
        m_heroCardID = defaultHeroCardID(m_ordered);
        if (!m_heroCardID)
            Q_EMIT heroCardFrameReported(QRectF());
    }
    beginTransition();
    evaluate();
}

void ChatDeckOverviewViewModel::disappear()
{
    m_hasAppeared = false;
    m_gate.release();
    m_settleTask.cancel();
    m_settleTask = {};
    m_heroAnchorTask.cancel();
    m_heroAnchorTask = {};
    m_hasAnchoredHero = false;
}

void ChatDeckOverviewViewModel::evaluate()
{
    if (m_announcedPass.defersEvaluation())
        return;
    const ChatListing &listing = m_listing.current();
    m_items = listing.items();
    m_chatsByID.clear();
    m_chatsByID.reserve(listing.chats.size());
    for (const ListedChat &chat : listing.chats)
        m_chatsByID.insert(chat.item.id(), chat);
    QList<ChatDeckOrderStamp> stamps = ChatDeckOrder::orderStamps(m_items);
    if (m_orderStamps && *m_orderStamps != stamps) {
        m_orderStamps = std::move(stamps);
        refreshOrder(m_items);
    } else if (!m_orderStamps) {
        m_orderStamps = std::move(stamps);
    }
    m_ordered = ChatDeckOrder::orderedChatDeckItems(m_items, m_stableItemIDs);
    const QList<ChatDeckItem> filtered
        = filterChatDeckItems(m_ordered, m_selectedProjectPath, chatSearchTerms(m_searchQuery));
    m_heroID = m_heroCardID ? m_heroCardID : defaultHeroCardID(m_ordered);
    m_focusedID = m_focusedCardID ? m_focusedCardID : m_heroID;
    m_isRefreshing = listing.isRefreshing;

    QList<ChatDeckCardModel::Row> rows;
    rows.reserve(filtered.size());
    QHash<QString, CardFace> faces;
    faces.reserve(filtered.size());
    for (const ChatDeckItem &item : filtered)
        rows.append(cardRow(m_chatsByID.value(item.id()), faces));
    m_faces = std::move(faces);

    // What this pass worked out is stored; now it is announced.
    const AnnouncedPass::Announcing announcing(m_announcedPass);
    m_folderFilters.setRows(ChatDeckRows::folderPills(m_ordered, m_selectedProjectPath));
    m_cards.setRows(std::move(rows));
    Q_EMIT cardsChanged();
    if (m_hasAppeared && (!m_hasAnchoredHero || m_anchoredHeroID != m_heroID))
        runHeroAnchorTask();
}

std::optional<QString> ChatDeckOverviewViewModel::defaultHeroCardID(const QList<ChatDeckItem> &ordered) const
{
    if (m_section != Section::Threads)
        return std::nullopt;
    return ChatDeckRows::shownChatID(ordered, m_listing.current());
}

ChatDeckCardModel::Row ChatDeckOverviewViewModel::cardRow(const ListedChat &chat, QHash<QString, CardFace> &faces)
{
    const ChatDeckItem &item = chat.item;
    auto known = m_faces.find(item.id());
    if (known == m_faces.end() || !known->item.isSameSnapshot(item))
        known = m_faces.insert(item.id(), { item, ChatDeckRows::cardFace(item) });
    faces.insert(item.id(), *known);
    return ChatDeckRows::cardRow(known->row, chat, m_heroID, m_focusedID, m_clock.now());
}

void ChatDeckOverviewViewModel::refreshOrder(const QList<ChatDeckItem> &items)
{
    if (!m_isOpen || m_isTransitioning || m_isZoomingIntoChat)
        return;
    QStringList next = ChatDeckOrder::computeChatDeckOrder(items, m_orderModel);
    if (next != m_stableItemIDs)
        m_stableItemIDs = std::move(next);
}

void ChatDeckOverviewViewModel::beginTransition()
{
    setTransitioning(true);
    m_settleTask.cancel();
    m_settleTask = m_clock.singleShot(settleDelay, this, [this] { settleTransition(); });
}

void ChatDeckOverviewViewModel::settleTransition()
{
    m_settleTask = {};
    setTransitioning(false);
    if (!m_isOpen)
        return;
    QStringList next = ChatDeckOrder::computeChatDeckOrder(m_listing.current().items(), m_orderModel);
    if (next != m_stableItemIDs) {
        m_stableItemIDs = std::move(next);
        evaluate();
    }
}

void ChatDeckOverviewViewModel::runHeroAnchorTask()
{
    m_heroAnchorTask.cancel();
    m_hasAnchoredHero = true;
    m_anchoredHeroID = m_heroID;
    if (!m_heroID) {
        setHeroAnchorReady();
        Q_EMIT heroCardFrameReported(QRectF());
        return;
    }
    Q_EMIT scrollToCardRequested(m_cards.rowOfItem(*m_heroID));
    m_heroAnchorTask = m_clock.singleShot(heroAnchorDelay, this, [this] {
        setHeroAnchorReady();
        requestHeroFrame();
    });
}

void ChatDeckOverviewViewModel::setTransitioning(bool transitioning)
{
    if (transitioning == m_isTransitioning)
        return;
    m_isTransitioning = transitioning;
    Q_EMIT isTransitioningChanged();
}

void ChatDeckOverviewViewModel::setPlateCardRect(const QRectF &rect)
{
    if (rect == m_plateCardRect)
        return;
    m_plateCardRect = rect;
    Q_EMIT plateCardRectChanged();
}

void ChatDeckOverviewViewModel::requestHeroFrame()
{
    ++m_heroFrameRequest;
    // The card answers a request at once, and its answer can reveal the deck, which asks again: that
    // request waits until the answer is done, so the card never re-enters its own answer.
    if (m_isAnnouncingHeroFrameRequest) {
        m_hasHeroFrameRequestPending = true;
        return;
    }
    m_isAnnouncingHeroFrameRequest = true;
    do {
        m_hasHeroFrameRequestPending = false;
        Q_EMIT heroFrameRequestChanged();
    } while (m_hasHeroFrameRequestPending);
    m_isAnnouncingHeroFrameRequest = false;
}

void ChatDeckOverviewViewModel::setHeroAnchorReady()
{
    if (m_isHeroAnchorReady)
        return;
    m_isHeroAnchorReady = true;
    Q_EMIT isHeroAnchorReadyChanged();
}

void ChatDeckOverviewViewModel::heroCardFrameChanged(const QRectF &frame)
{
    if (!m_isHeroAnchorReady)
        return;
    if (!m_isTransitioning && (!m_isOpen || m_isZoomingIntoChat))
        return;
    if (m_isTransitioning)
        setPlateCardRect(frame);
    Q_EMIT heroCardFrameReported(frame);
}

void ChatDeckOverviewViewModel::openCard(const QString &itemID, const QRectF &frame)
{
    const std::optional<ChatDeckItem> opened = item(itemID);
    if (!opened)
        return;
    setTransitioning(false);
    m_focusedCardID = itemID;
    setPlateCardRect(frame);
    setSelectedSection(Section::Threads);
    evaluate();
    Q_EMIT zoomIntoChatRequested(frame, *opened);
}

void ChatDeckOverviewViewModel::archiveCard(const QString &itemID)
{
    const ChatDeckItem *card = itemWithID(itemID);
    const ClaudeThreadSummary *thread = card ? card->thread() : nullptr;
    const ListedChat *listed = m_listing.current().chat(itemID);
    if (thread && !(listed && listed->facts.isWorking))
        m_window.archiveThread(*thread);
}

void ChatDeckOverviewViewModel::prefetchCard(const QString &itemID)
{
    const ChatDeckItem *card = itemWithID(itemID);
    if (const ClaudeThreadSummary *thread = card ? card->thread() : nullptr)
        m_window.prefetchThread(thread->id);
}

void ChatDeckOverviewViewModel::handleEscape()
{
    if (!m_isSearchActive) {
        Q_EMIT dismissRequested();
        return;
    }
    setSearchQuery(QString());
    setSearchActive(false);
}

void ChatDeckOverviewViewModel::toggleSearch()
{
    if (m_isSearchActive) {
        setSearchQuery(QString());
        setSearchActive(false);
    } else {
        setSearchActive(true);
    }
}

void ChatDeckOverviewViewModel::startNewChat()
{
    setSelectedSection(Section::Threads);
    const QList<ClaudeThreadFolder> folders = m_listing.current().folders;
    const bool folderListed = m_selectedProjectPath && std::ranges::any_of(folders, [&](const ClaudeThreadFolder &f) {
        return f.projectPath == *m_selectedProjectPath;
    });
    if (folderListed) {
        m_window.setActiveFolderProjectPath(*m_selectedProjectPath);
        m_window.startNewThread(*m_selectedProjectPath);
    } else {
        m_window.startNewThread(m_listing.current().currentProjectPath);
    }
    Q_EMIT dismissRequested();
}

void ChatDeckOverviewViewModel::addFolder(const QUrl &folder)
{
    if (folder.isLocalFile() && !folder.toLocalFile().isEmpty())
        m_window.addProjectToSidebar(folder.toLocalFile());
}

void ChatDeckOverviewViewModel::openSection(Section section)
{
    setSelectedSection(section);
    Q_EMIT dismissRequested();
}

void ChatDeckOverviewViewModel::selectAllFolders()
{
    if (!m_selectedProjectPath)
        return;
    m_selectedProjectPath.reset();
    Q_EMIT folderSelectionChanged();
    evaluate();
}

void ChatDeckOverviewViewModel::selectFolder(const QString &projectPath)
{
    if (m_selectedProjectPath == projectPath)
        return;
    m_selectedProjectPath = projectPath;
    Q_EMIT folderSelectionChanged();
    evaluate();
}

void ChatDeckOverviewViewModel::dismiss()
{
    Q_EMIT dismissRequested();
}

QString ChatDeckOverviewViewModel::renameInitialTitle(const QString &itemID) const
{
    const ChatDeckItem *card = itemWithID(itemID);
    const ClaudeThreadSummary *thread = card ? card->thread() : nullptr;
    if (!thread)
        return {};
    const std::optional<ClaudeThreadSummary> listed = ChatRename::threadWithID(m_listing.current().folders, thread->id);
    return listed ? ChatRename::initialTitle(*listed) : QString();
}

void ChatDeckOverviewViewModel::renameChat(const QString &itemID, const QString &title)
{
    const ChatDeckItem *card = itemWithID(itemID);
    const ClaudeThreadSummary *thread = card ? card->thread() : nullptr;
    if (!thread)
        return;
    if (const std::optional<ClaudeThreadSummary> listed
        = ChatRename::threadWithID(m_listing.current().folders, thread->id))
        m_window.renameThread(*listed, title);
}
