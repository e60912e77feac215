#include "viewmodel/chats/notch_panel_view_model.h"

#include "model/display_text.h"
#include "model/raw_enum.h"
#include "platform/preferences.h"
#include "viewmodel/chats/chat_deck_card_text.h"
#include "viewmodel/chats/chat_deck_filters.h"
#include "viewmodel/chats/chat_listing.h"
#include "viewmodel/chats/notch_card_metrics.h"
#include "viewmodel/chats/notch_chat_window.h"
#include "viewmodel/chats/notch_overlay_controls.h"

using namespace Qt::StringLiterals;
using namespace ChatDeckFilters;

NotchPanelViewModel::NotchPanelViewModel(
    NotchChatWindow &window, const ChatListingFeed &listing, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_listing(listing)
    , m_clock(clock)
    , m_gate(clock)
    , m_announcedPass(clock, *this, [this] { evaluate(); })
    , m_compactCards(Preferences::instance().value(Preferences::compactCards))
{
    connect(&m_gate, &ChatDeckRefreshGate::revisionChanged, this, &NotchPanelViewModel::evaluate);
    Preferences::instance().observe(Preferences::compactCards, this, [this] { followCompactSetting(); });
    evaluate();
}

NotchPanelViewModel::~NotchPanelViewModel()
{
    m_settleTask.cancel();
}

void NotchPanelViewModel::setDocked(bool docked)
{
    if (docked == m_isDocked)
        return;
    m_isDocked = docked;
    Q_EMIT inputsChanged();
    evaluate();
}

void NotchPanelViewModel::setPanelWidth(double width)
{
    if (width == m_panelWidth)
        return;
    m_panelWidth = width;
    Q_EMIT inputsChanged();
    evaluate();
}

void NotchPanelViewModel::setAvailableHeight(double height)
{
    if (height == m_availableHeight)
        return;
    m_availableHeight = height;
    Q_EMIT inputsChanged();
    evaluate();
}

void NotchPanelViewModel::setOffersSettings(bool offers)
{
    if (offers == m_offersSettings)
        return;
    m_offersSettings = offers;
    Q_EMIT inputsChanged();
}

void NotchPanelViewModel::setSettingsActive(bool active)
{
    if (active == m_isSettingsActive)
        return;
    m_isSettingsActive = active;
    Q_EMIT inputsChanged();
}

void NotchPanelViewModel::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchChanged();
    evaluate();
}

void NotchPanelViewModel::setSearchActive(bool active)
{
    if (active == m_isSearchActive)
        return;
    m_isSearchActive = active;
    Q_EMIT searchChanged();
}

QString NotchPanelViewModel::selectedPillID() const
{
    if (m_selectedStatus)
        return NotchOverlayControls::statusPillID(*m_selectedStatus);
    if (m_selectedProjectPath)
        return *m_selectedProjectPath;
    return NotchOverlayControls::allPillID.toString();
}

std::optional<ChatDeckItem> NotchPanelViewModel::item(const QString &itemID) const
{
    const auto found = m_itemsByID.constFind(itemID);
    return found == m_itemsByID.cend() ? std::nullopt : std::optional(*found);
}

void NotchPanelViewModel::appear()
{
    m_gate.bind(&m_listing);
    m_settleTask.cancel();
    m_settleTask = m_clock.singleShot(std::chrono::milliseconds(0), this, [this] {
        m_settleTask = {};
        setHasSettled(true);
    });
    evaluate();
}

void NotchPanelViewModel::disappear()
{
    m_gate.release();
    m_settleTask.cancel();
    m_settleTask = {};
    setHasSettled(false);
}

void NotchPanelViewModel::choosePill(const QString &pillID)
{
    for (const ChatDeckStatus status : { ChatDeckStatus::Working, ChatDeckStatus::Completed }) {
        if (pillID == NotchOverlayControls::statusPillID(status))
            return selectStatus(status);
    }
    for (const NotchFilterPillModel::Row &pill : m_pills.rows()) {
        if (pill.id == pillID && pill.id != NotchOverlayControls::allPillID)
            return selectProject(pillID);
    }
    selectProject(std::nullopt);
}

void NotchPanelViewModel::selectStatus(ChatDeckStatus status)
{
    if (m_selectedStatus == status && !m_selectedProjectPath)
        return;
    m_selectedProjectPath.reset();
    m_selectedStatus = status;
    Q_EMIT filtersChanged();
    evaluate();
}

void NotchPanelViewModel::selectProject(const std::optional<QString> &projectPath)
{
    if (m_selectedProjectPath == projectPath && !m_selectedStatus)
        return;
    m_selectedProjectPath = projectPath;
    m_selectedStatus.reset();
    Q_EMIT filtersChanged();
    evaluate();
}

void NotchPanelViewModel::openSearch()
{
    setSearchActive(true);
}

void NotchPanelViewModel::closeSearch()
{
    setSearchQuery(QString());
    setSearchActive(false);
}

void NotchPanelViewModel::requestNewChat()
{
    Q_EMIT newChatRequested();
}

void NotchPanelViewModel::toggleCompact()
{
    m_compactCards = !m_compactCards;
    Q_EMIT compactCardsChanged();
    Preferences::instance().set(Preferences::compactCards, m_compactCards);
    evaluate();
}

void NotchPanelViewModel::followCompactSetting()
{
    const bool stored = Preferences::instance().value(Preferences::compactCards);
    if (stored == m_compactCards)
        return;
    m_compactCards = stored;
    Q_EMIT compactCardsChanged();
    evaluate();
}

void NotchPanelViewModel::requestToggleDocked()
{
    Q_EMIT toggleDockedRequested();
}

void NotchPanelViewModel::requestToggleSettings()
{
    Q_EMIT toggleSettingsRequested();
}

void NotchPanelViewModel::selectCard(const QString &itemID)
{
    if (const std::optional<ChatDeckItem> chosen = item(itemID))
        Q_EMIT itemSelected(*chosen);
}

void NotchPanelViewModel::prefetchCard(const QString &itemID)
{
    const std::optional<ChatDeckItem> card = item(itemID);
    if (const ClaudeThreadSummary *thread = card ? card->thread() : nullptr)
        m_window.prefetchThread(thread->id);
}

void NotchPanelViewModel::refreshCardImages(const QString &itemID)
{
    const std::optional<ChatDeckItem> card = item(itemID);
    const ClaudeThreadSummary *thread = card ? card->thread() : nullptr;
    if (!thread)
        return;
    const auto known = m_imageLookups.constFind(itemID);
    if (known != m_imageLookups.cend() && *known == card->lastMessageAt())
        return;
    m_imageLookups.insert(itemID, card->lastMessageAt());
    m_window.loadThreadPreviewImages(thread->id);
}

void NotchPanelViewModel::recordImageTint(const QString &itemID, const QString &path, const QVariant &tint)
{
    const QVariantList channels = tint.toList();
    if (channels.size() != 3)
        return recordImageTint(itemID, path, std::optional<ChatPreviewImageTint>());
    recordImageTint(itemID, path,
        std::optional(ChatPreviewImageTint{ channels[0].toDouble(), channels[1].toDouble(), channels[2].toDouble() }));
}

void NotchPanelViewModel::recordImageTint(
    const QString &itemID, const QString &path, const std::optional<ChatPreviewImageTint> &tint)
{
    QHash<QString, ChatPreviewImageTint> &tints = m_imageTints[itemID];
    const auto known = tints.constFind(path);
    if (tint ? known != tints.cend() && *known == *tint : known == tints.cend())
        return;
    if (tint)
        tints.insert(path, *tint);
    else
        tints.remove(path);
    evaluate();
}

void NotchPanelViewModel::requestContextMenu(const QString &itemID)
{
    const std::optional<ChatDeckItem> card = item(itemID);
    if (const ClaudeThreadSummary *thread = card ? card->thread() : nullptr)
        Q_EMIT contextMenuRequested(thread->id);
}

void NotchPanelViewModel::reportHover(bool inside)
{
    Q_EMIT hoverChanged(inside);
}

void NotchPanelViewModel::setHasSettled(bool settled)
{
    if (settled == m_hasSettled)
        return;
    m_hasSettled = settled;
    Q_EMIT hasSettledChanged();
}

void NotchPanelViewModel::evaluate()
{
    if (m_announcedPass.defersEvaluation())
        return;
    const ChatListing &listing = m_listing.current();
    const QList<NotchPanelOrder::Entry> entries = NotchPanelOrder::entries(listing);
    m_itemsByID.clear();
    m_itemsByID.reserve(entries.size());
    QList<ChatDeckItem> sorted;
    sorted.reserve(entries.size());
    for (const NotchPanelOrder::Entry &entry : entries) {
        m_itemsByID.insert(entry.item.id(), entry.item);
        sorted.append(entry.item);
    }
    const QList<ChatDeckStatus> statuses = NotchPanelOrder::availableStatuses(entries);
    const QList<ChatDeckFolderFilter> folders = chatDeckFolderFilters(sorted);
    QStringList folderIDs;
    folderIDs.reserve(folders.size());
    for (const ChatDeckFolderFilter &folder : folders)
        folderIDs.append(folder.id);

    // Filters whose choice went away fall back to none (a change, not the first pass).
    bool filtersFellBack = false;
    if (statuses != m_availableStatuses) {
        m_availableStatuses = statuses;
        if (const auto kept = NotchPanelOrder::keptStatus(m_selectedStatus, statuses); kept != m_selectedStatus) {
            m_selectedStatus = kept;
            filtersFellBack = true;
        }
    }
    if (folderIDs != m_folderIDs) {
        m_folderIDs = folderIDs;
        if (const auto kept = NotchPanelOrder::keptProjectPath(m_selectedProjectPath, folderIDs);
            kept != m_selectedProjectPath) {
            m_selectedProjectPath = kept;
            filtersFellBack = true;
        }
    }

    const QStringList terms = chatSearchTerms(m_searchQuery);
    const QList<ChatDeckItem> matching = filterChatDeckItems(sorted, m_selectedProjectPath, terms);

    QList<NotchPanelCardModel::Row> rows;
    rows.reserve(matching.size());
    ++m_pass;
    QList<double> heights;
    heights.reserve(matching.size());
    std::optional<QString> scrollTarget;
    m_shown.clear();
    // The matching chats keep the entries' order: walk both together.
    qsizetype next = 0;
    for (const NotchPanelOrder::Entry &entry : entries) {
        if (next == matching.size())
            break;
        if (!matching.at(next).isSameSnapshot(entry.item))
            continue;
        const ChatDeckItem &item = matching.at(next++);
        if (m_selectedStatus && entry.status != *m_selectedStatus)
            continue;
        NotchPanelCardModel::Row row = cardRow(entry, listing.selection);
        if (!scrollTarget && row.isCurrent)
            scrollTarget = row.id;
        heights.append(row.cardHeight);
        rows.append(std::move(row));
        m_shown.append(item);
    }
    if (m_faces.size() > rows.size())
        m_faces.removeIf([this](const auto &face) { return face.value().pass != m_pass; });

    m_emptyState = NotchPanelOrder::emptyState(!entries.isEmpty(), !terms.isEmpty(), listing.hiddenThreadsNote);
    m_listHeight = NotchPanelOrder::listHeight(heights, listInset(), cardSpacing(), m_availableHeight);

    const bool scrollTargetMoved = scrollTarget != m_scrollTargetID;
    m_scrollTargetID = scrollTarget;

    // What this pass worked out is stored; now it is announced.
    const AnnouncedPass::Announcing announcing(m_announcedPass);
    m_cards.setRows(std::move(rows));
    m_pills.setRows(NotchOverlayControls::pills(statuses, folders, m_selectedStatus, m_selectedProjectPath));
    if (filtersFellBack)
        Q_EMIT filtersChanged();
    Q_EMIT listChanged();
    if (scrollTargetMoved)
        Q_EMIT scrollTargetChanged();
}

NotchPanelCardModel::Row NotchPanelViewModel::cardRow(
    const NotchPanelOrder::Entry &entry, const ChatDeckSelection &shown)
{
    const ChatDeckItem &item = entry.item;
    CardFace &face = m_faces[item.id()];
    if (!face.item.isSameSnapshot(item) || face.panelWidth != m_panelWidth || face.isCompact != m_compactCards) {
        NotchPanelCardModel::Row row;
        row.id = item.id();
        row.title = ChatDeckCardText::displayTitle(item.title());
        row.folderTitle = item.folderTitle();
        row.isThread = item.thread() != nullptr;
        row.imagePaths = item.latestImagePaths();
        row.showsPeek = !m_compactCards && !item.latestImagePaths().isEmpty();
        row.cardHeight = NotchCardMetrics::frameHeight(
            row.title, !item.latestImagePaths().isEmpty(), m_compactCards, m_panelWidth);
        row.accessibleValue = NotchCardMetrics::accessibleValue(item.latestImagePaths().size());
        row.toolTip = u"Open "_s + row.title;
        row.lastMessageAt = item.lastMessageAt().toMSecsSinceEpoch();
        face = { item, m_panelWidth, m_compactCards, std::move(row) };
    }
    face.pass = m_pass;
    if (face.labelStatus != int(entry.status)) {
        face.labelStatus = int(entry.status);
        face.row.status = int(entry.status);
        face.row.accessibleLabel = ChatDeckCardText::accessibleLabel(face.row.title, item.folderTitle(), entry.status);
    }
    // The age reads in whole minutes at least, so it is worked out again only when those change.
    const QDateTime now = m_clock.now();
    const qint64 minutes = std::max<qint64>(0, item.lastMessageAt().secsTo(now)) / 60;
    if (face.ageMinutes != minutes) {
        face.ageMinutes = minutes;
        face.row.age = DisplayText::compactRelativeAge(item.lastMessageAt(), now);
    }
    NotchPanelCardModel::Row row = face.row;
    if (entry.status == ChatDeckStatus::Working)
        row.energyTint = rawValue(entry.facts.runTint.value_or(ReasoningEnergyTint::Blue));
    row.isCurrent = ChatDeckFilters::isCurrentChat(item.source(), entry.facts, shown);
    if (const auto tints = m_imageTints.constFind(item.id()); tints != m_imageTints.cend()) {
        if (const std::optional<QColor> glow = ChatPreviewImageTint::glowColor(
                NotchCardMetrics::glowTint(item.latestImagePaths(), *tints), false, false))
            row.glowColor = *glow;
    }
    return row;
}
