#include "viewmodel/chats/notch_bar_view_model.h"

#include "model/raw_enum.h"
#include "viewmodel/chats/chat_deck_filters.h"
#include "viewmodel/chats/notch_chat_preview_view_model.h"
#include "viewmodel/chats/notch_chat_window.h"
#include "viewmodel/chats/notch_floating_chat.h"
#include "viewmodel/chats/notch_panel_view_model.h"
#include "viewmodel/chats/notch_pill.h"

#include <QLoggingCategory>

CORVANE_LOGGING_CATEGORY(lcNotchChat, "NotchChat", "CORVANE_NOTCH_DEBUG")

using namespace Qt::StringLiterals;

namespace {

constexpr double previewContentBottomPadding = 18;

NotchFloatingChatModel::Badge badgeOf(ChatDeckStatus status, bool isHovering)
{
    switch (status) {
    case ChatDeckStatus::Completed:
        return isHovering ? NotchFloatingChatModel::NoBadge : NotchFloatingChatModel::CompletedBadge;
    case ChatDeckStatus::NeedsApproval:
        return NotchFloatingChatModel::ApprovalBadge;
    case ChatDeckStatus::NeedsResponse:
        return NotchFloatingChatModel::ResponseBadge;
    case ChatDeckStatus::Working:
    case ChatDeckStatus::Interrupted:
    case ChatDeckStatus::Done:
        break;
    }
    return NotchFloatingChatModel::NoBadge;
}

} // namespace

NotchBarViewModel::NotchBarViewModel(NotchChatWindow &window, const ChatListingFeed &listing,
    const ChatPreviewMessages &previewSource, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_listing(listing)
    , m_previewSource(previewSource)
    , m_clock(clock)
{
    connect(&m_listing, &ChatListingFeed::published, this, &NotchBarViewModel::refresh);
    refresh();
}

NotchBarViewModel::~NotchBarViewModel()
{
    disappear();
}

void NotchBarViewModel::setSelectedSection(Section section)
{
    if (section == m_section)
        return;
    m_section = section;
    Q_EMIT selectedSectionChanged();
    if (m_panel)
        m_panel->setSettingsActive(m_section == Section::Settings);
    refresh();
}

void NotchBarViewModel::setDeckOpen(bool open)
{
    if (open == m_isDeckOpen)
        return;
    m_isDeckOpen = open;
    Q_EMIT isDeckOpenChanged();
    if (open)
        closeOverlay();
    else if (m_isPointerInside)
        setSuppressesHover(true); // the pointer resting on the pill after the deck closed opens nothing
    Q_EMIT pillStateChanged();
    refresh();
}

void NotchBarViewModel::setSidebarDocked(bool docked)
{
    if (docked == m_isSidebarDocked)
        return;
    m_isSidebarDocked = docked;
    Q_EMIT isSidebarDockedChanged();
    if (docked)
        closeOverlay();
    refresh();
}

void NotchBarViewModel::setAvailableHeight(double height)
{
    if (height == m_availableHeight)
        return;
    m_availableHeight = height;
    Q_EMIT availableHeightChanged();
    if (m_panel)
        m_panel->setAvailableHeight(height);
}

void NotchBarViewModel::setOffersSettings(bool offers)
{
    m_offersSettings = offers;
    if (m_panel)
        m_panel->setOffersSettings(offers);
}

QString NotchBarViewModel::pillHint() const
{
    return NotchPill::hint(m_isDeckOpen, m_isSidebarDocked, m_isOverlayOpen);
}

QString NotchBarViewModel::pillToolTip() const
{
    return NotchPill::toolTip(m_isDeckOpen, m_isSidebarDocked, m_isOverlayOpen);
}

QString NotchBarViewModel::accessibleLabel() const
{
    return m_pillTitle + u". "_s + pillHint();
}

QString NotchBarViewModel::chevronSymbol() const
{
    return m_isDeckOpen ? u"arrow.up.left.and.arrow.down.right"_s : u"chevron.down"_s;
}

double NotchBarViewModel::rowWidth() const
{
    return NotchPill::rowWidth(m_isDeckOpen ? 0 : m_floating.size(), floatingChatDiameter(), floatingChatSpacing());
}

NotchChatPreviewViewModel *NotchBarViewModel::preview(const QString &chatID) const
{
    const auto circle = m_circles.constFind(chatID);
    return circle == m_circles.cend() ? nullptr : circle->preview.data();
}

void NotchBarViewModel::refresh()
{
    const ChatListing &listing = m_listing.current();
    m_pillTitle = NotchPill::title(listing, m_section);
    m_pillGlassID = NotchPill::glassID(listing, m_section);
    const std::optional<ReasoningEnergyTint> tint = NotchPill::currentRunTint(listing, m_section);
    m_runTint = tint && !m_isDeckOpen ? rawValue(*tint) : QString();
    m_runIntensity = NotchPill::currentRunIntensity(listing);
    m_contextMenuThreadID = NotchPill::contextMenuThreadID(listing, m_section, m_isDeckOpen);
    m_floating = NotchPill::floatingChats(listing, m_section, m_isDeckOpen);
    refreshCircles();
    // The host re-renders the open previews with the window.
    for (const CircleState &circle : std::as_const(m_circles)) {
        if (circle.preview)
            circle.preview->refresh();
    }
    Q_EMIT barChanged();
}

void NotchBarViewModel::refreshCircles()
{
    QHash<QString, CircleState> kept;
    QList<NotchFloatingChatModel::Row> rows;
    rows.reserve(m_floating.size());
    for (const ListedChat &chat : std::as_const(m_floating)) {
        const ChatDeckItem &item = chat.item;
        CircleState circle = m_circles.take(item.id());
        const ChatDeckStatus status = chat.status;
        NotchFloatingChatModel::Row row;
        row.id = item.id();
        row.title = NotchFloatingChatText::displayTitle(item.title());
        row.monogram = NotchFloatingChatText::monogram(item.folderTitle(), row.title);
        row.accessibleLabel = NotchFloatingChatText::accessibleLabel(row.title, status);
        row.status = int(status);
        row.badge = badgeOf(status, circle.isHovering);
        if (status == ChatDeckStatus::Working)
            row.energyTint = rawValue(chat.facts.runTint.value_or(ReasoningEnergyTint::Blue));
        row.isHovering = circle.isHovering;
        row.showsPreview = circle.showsPreview;
        row.showsDismissControl = status == ChatDeckStatus::Completed && circle.isHovering;
        row.previewHeight = circle.previewHeight;
        row.preview = circle.preview;
        rows.append(std::move(row));
        kept.insert(item.id(), std::move(circle));
    }
    // A circle that goes takes its pending preview dismissal and its preview with it.
    for (CircleState &gone : m_circles) {
        gone.dismissTask.cancel();
        if (gone.preview)
            gone.preview->deleteLater();
    }
    m_circles = std::move(kept);
    m_floatingModel.setRows(std::move(rows));
}

// The pill's panel.

void NotchBarViewModel::openOverlay()
{
    cancelOverlayDismiss();
    if (!m_isOverlayOpen) {
        makePanel();
        setOverlayOpen(true);
    }
}

void NotchBarViewModel::closeOverlay()
{
    cancelHoverIntent();
    cancelOverlayDismiss();
    if (!m_isOverlayOpen)
        return;
    setSuppressesHover(m_isPointerInside);
    setOverlayOpen(false);
}

void NotchBarViewModel::scheduleOverlayDismiss()
{
    cancelOverlayDismiss();
    m_overlayDismissTask = m_clock.singleShot(overlayDismissDelay, this, [this] {
        m_overlayDismissTask = {};
        setOverlayOpen(false);
    });
}

void NotchBarViewModel::cancelHoverIntent()
{
    m_hoverIntentTask.cancel();
    m_hoverIntentTask = {};
}

void NotchBarViewModel::cancelOverlayDismiss()
{
    m_overlayDismissTask.cancel();
    m_overlayDismissTask = {};
}

void NotchBarViewModel::setOverlayOpen(bool open)
{
    if (open == m_isOverlayOpen)
        return;
    m_isOverlayOpen = open;
    m_openedByHoverIntent = false;
    if (!open)
        m_isPointerInPanel = false;
    if (m_panel) {
        if (open)
            m_panel->appear();
        else
            m_panel->disappear();
    }
    Q_EMIT pillStateChanged();
    Q_EMIT barChanged();
}

void NotchBarViewModel::setPointerInside(bool inside)
{
    if (inside == m_isPointerInside)
        return;
    m_isPointerInside = inside;
    Q_EMIT pillStateChanged();
}

void NotchBarViewModel::setSuppressesHover(bool suppresses)
{
    if (suppresses == m_suppressesHoverUntilExit)
        return;
    m_suppressesHoverUntilExit = suppresses;
    Q_EMIT pillStateChanged();
}

void NotchBarViewModel::makePanel()
{
    // Each opening starts with an empty search and no filters.
    auto *panel = new NotchPanelViewModel(m_window, m_listing, m_clock, this);
    panel->setPanelWidth(overlayPanelWidth);
    panel->setAvailableHeight(m_availableHeight);
    panel->setSettingsActive(m_section == Section::Settings);
    panel->setOffersSettings(m_offersSettings);
    connect(panel, &NotchPanelViewModel::itemSelected, this, [this](const ChatDeckItem &item) {
        closeOverlay();
        openChat(item);
    });
    connect(panel, &NotchPanelViewModel::newChatRequested, this, [this] {
        closeOverlay();
        startNewChat();
    });
    connect(panel, &NotchPanelViewModel::hoverChanged, this, &NotchBarViewModel::panelHoverChanged);
    connect(panel, &NotchPanelViewModel::toggleDockedRequested, this, [this] {
        closeOverlay();
        Q_EMIT toggleSidebarRequested();
    });
    connect(panel, &NotchPanelViewModel::toggleSettingsRequested, this, [this] {
        closeOverlay();
        Q_EMIT toggleSettingsRequested();
    });
    connect(panel, &NotchPanelViewModel::contextMenuRequested, this, &NotchBarViewModel::contextMenuRequested);
    QPointer<NotchPanelViewModel> previous = m_panel;
    m_panel = panel;
    Q_EMIT overlayPanelChanged();
    if (previous)
        previous->deleteLater();
}

void NotchBarViewModel::panelHoverChanged(bool inside)
{
    m_isPointerInPanel = inside && m_isOverlayOpen;
    if (inside)
        cancelOverlayDismiss();
    else if (m_isOverlayOpen && !m_isPointerInside)
        scheduleOverlayDismiss();
}

void NotchBarViewModel::pointerHoverChanged(bool inside)
{
    setPointerInside(inside);
    cancelHoverIntent();
    if (!inside) {
        setSuppressesHover(false);
        m_openedByHoverIntent = false;
        if (m_isOverlayOpen && !m_isPointerInPanel)
            scheduleOverlayDismiss();
        return;
    }
    cancelOverlayDismiss();
    if (m_isDeckOpen || m_isSidebarDocked || m_isOverlayOpen || m_suppressesHoverUntilExit)
        return;
    m_hoverIntentTask = m_clock.singleShot(hoverIntentDelay, this, [this] {
        if (!m_isPointerInside || m_isDeckOpen || m_isSidebarDocked)
            return;
        m_hoverIntentTask = {};
        if (m_isOverlayOpen)
            return;
        openOverlay();
        m_openedByHoverIntent = true;
    });
}

void NotchBarViewModel::click()
{
    cancelHoverIntent();
    if (m_isDeckOpen) {
        setSuppressesHover(true);
        Q_EMIT closeDeckRequested();
    } else if (m_isOverlayOpen && m_openedByHoverIntent) {
        // Hover opened it as the user went to click: the click keeps it, the next one closes it.
        m_openedByHoverIntent = false;
        cancelOverlayDismiss();
    } else if (m_isOverlayOpen) {
        closeOverlay();
    } else if (!m_isSidebarDocked) {
        setSuppressesHover(false);
        openOverlay();
    }
}

void NotchBarViewModel::pressChanged(bool pressed)
{
    if (pressed == m_isCollapsedBarPressed)
        return;
    m_isCollapsedBarPressed = pressed;
    Q_EMIT pillStateChanged();
}

void NotchBarViewModel::escapePressed()
{
    if (m_isOverlayOpen)
        closeOverlay();
}

void NotchBarViewModel::rightClick()
{
    if (m_contextMenuThreadID)
        Q_EMIT contextMenuRequested(*m_contextMenuThreadID);
}

void NotchBarViewModel::disappear()
{
    cancelHoverIntent();
    cancelOverlayDismiss();
    for (CircleState &circle : m_circles) {
        circle.dismissTask.cancel();
        circle.dismissTask = {};
    }
}

void NotchBarViewModel::openChat(const ChatDeckItem &item)
{
    setSelectedSection(Section::Threads);
    ChatDeckFilters::selectChatDeckSource(item.source(), m_listing.current().selection, m_window);
}

void NotchBarViewModel::startNewChat()
{
    setSelectedSection(Section::Threads);
    m_window.startNewThread(m_listing.current().currentProjectPath);
}

// The circles.

const ListedChat *NotchBarViewModel::floatingChat(const QString &chatID) const
{
    for (const ListedChat &chat : m_floating) {
        if (chat.item.id() == chatID)
            return &chat;
    }
    return nullptr;
}

void NotchBarViewModel::prefetch(const ChatDeckItem &item)
{
    if (const ClaudeThreadSummary *thread = item.thread())
        m_window.prefetchThreadForPreview(thread->id);
}

void NotchBarViewModel::showPreview(const QString &chatID)
{
    const ListedChat *chat = floatingChat(chatID);
    if (!chat)
        return;
    const ChatDeckItem *item = &chat->item;
    CircleState &circle = m_circles[chatID];
    circle.dismissTask.cancel();
    circle.dismissTask = {};
    if (!circle.showsPreview) {
        // A fresh preview each time it opens.
        if (circle.preview)
            circle.preview->deleteLater();
        auto *preview = new NotchChatPreviewViewModel(m_listing, m_previewSource, m_clock, NotchFloatingChat::of(*item),
            NotchFloatingChatText::displayTitle(item->title()), previewContentBottomPadding, this);
        connect(preview, &NotchChatPreviewViewModel::contentExtentChanged, this, [this, chatID](double extent) {
            const auto found = m_circles.find(chatID);
            if (found == m_circles.end())
                return;
            const double height = NotchFloatingChatText::previewHeight(found->previewHeight, extent);
            if (height != found->previewHeight) {
                found->previewHeight = height;
                refreshCircles();
            }
        });
        circle.preview = preview;
        circle.showsPreview = true;
    }
    prefetch(*item);
}

void NotchBarViewModel::schedulePreviewDismiss(const QString &chatID)
{
    const auto found = m_circles.find(chatID);
    if (found == m_circles.end())
        return;
    found->dismissTask.cancel();
    found->dismissTask = m_clock.singleShot(previewDismissDelay, this, [this, chatID] {
        const auto circle = m_circles.find(chatID);
        if (circle == m_circles.end())
            return;
        circle->dismissTask = {};
        circle->showsPreview = false;
        circle->isPointerInPreview = false;
        // A closed preview stops following its chat.
        if (circle->preview)
            circle->preview->deleteLater();
        circle->preview = nullptr;
        refreshCircles();
    });
}

void NotchBarViewModel::circleHoverChanged(const QString &chatID, bool inside)
{
    if (!floatingChat(chatID))
        return;
    CircleState &circle = m_circles[chatID];
    circle.isHovering = inside;
    // Entering the preview may be reported before leaving the circle: the preview stays while the
    // pointer is in either.
    if (inside)
        showPreview(chatID);
    else if (!circle.isPointerInPreview)
        schedulePreviewDismiss(chatID);
    refreshCircles();
}

void NotchBarViewModel::previewHoverChanged(const QString &chatID, bool inside)
{
    const auto circle = m_circles.find(chatID);
    if (circle == m_circles.end())
        return;
    circle->isPointerInPreview = inside;
    if (inside)
        showPreview(chatID);
    else if (!circle->isHovering)
        schedulePreviewDismiss(chatID);
    refreshCircles();
}

void NotchBarViewModel::activateCircle(const QString &chatID)
{
    const ListedChat *found = floatingChat(chatID);
    if (!found)
        return;
    const ChatDeckItem item = found->item;
    qCInfo(lcNotchChat) << "Top chat circle activated";
    CircleState &circle = m_circles[chatID];
    circle.dismissTask.cancel();
    circle.dismissTask = {};
    circle.showsPreview = false;
    circle.isPointerInPreview = false;
    refreshCircles();
    openChat(item);
}

void NotchBarViewModel::dismissCircle(const QString &chatID)
{
    const ListedChat *found = floatingChat(chatID);
    if (!found)
        return;
    const ChatDeckItem item = found->item;
    m_circles[chatID].showsPreview = false;
    m_circles[chatID].isPointerInPreview = false;
    refreshCircles();
    const ClaudeThreadSummary *thread = item.thread();
    const ListedChat *listed = m_listing.current().chat(chatID);
    if (thread && listed && listed->status == ChatDeckStatus::Completed)
        m_window.dismissUnseenCompletion(thread->id);
}
