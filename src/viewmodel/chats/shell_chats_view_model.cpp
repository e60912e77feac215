#include "viewmodel/chats/shell_chats_view_model.h"

#include "viewmodel/chats/chat_deck_filters.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"
#include "viewmodel/chats/chat_rename.h"
#include "viewmodel/chats/notch_bar_view_model.h"
#include "viewmodel/chats/notch_panel_view_model.h"
#include "viewmodel/chats/window_chats.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/status/status_view_model.h"
#include "viewmodel/threads/sidebar_view_model.h"
#include "viewmodel/window/app_view_model.h"

namespace {

using Section = ChatDeckOverviewViewModel::Section;

Section sectionOf(int section)
{
    return section >= 0 && section <= int(Section::Settings) ? Section(section) : Section::Threads;
}

} // namespace

ShellChatsViewModel::ShellChatsViewModel(AppViewModel &viewModel, QObject *parent)
    : QObject(parent)
    , m_clock(viewModel.clock())
    , m_window(std::make_unique<WindowChats>(viewModel.chatDeckInputs()))
    , m_notchBar(std::make_unique<NotchBarViewModel>(*m_window, m_window->listing(), *m_window, m_clock))
{
    // Everything the window's chats list is read from what one of these announces.
    connect(viewModel.status(), &StatusViewModel::revisionChanged, m_window.get(), &WindowChats::refresh);
    connect(viewModel.requests(), &RequestsViewModel::changed, m_window.get(), &WindowChats::refresh);
    connect(viewModel.session(), &SessionViewModel::isRefreshingChanged, m_window.get(), &WindowChats::refresh);
    connect(viewModel.sidebar(), &SidebarViewModel::hiddenThreadsNoteChanged, m_window.get(), &WindowChats::refresh);
    connect(&viewModel.conversationFeature(), &Conversation::threadMessagesPrefetched, m_window.get(),
        &WindowChats::refresh);
    m_notchBar->setSelectedSection(sectionOf(m_section));
    m_notchBar->setSidebarDocked(m_isSidebarDocked);
    m_notchBar->setAvailableHeight(m_chatContentFrame.height());
    m_notchBar->setOffersSettings(offersSettings());
    connect(m_notchBar.get(), &NotchBarViewModel::selectedSectionChanged, this, [this] {
        if (int(m_notchBar->selectedSection()) != m_section)
            Q_EMIT sectionChosen(int(m_notchBar->selectedSection()));
    });
    connect(m_notchBar.get(), &NotchBarViewModel::closeDeckRequested, this, &ShellChatsViewModel::closeDeck);
    connect(m_notchBar.get(), &NotchBarViewModel::toggleSidebarRequested, this,
        &ShellChatsViewModel::toggleDockedRequested);
    connect(m_notchBar.get(), &NotchBarViewModel::toggleSettingsRequested, this,
        &ShellChatsViewModel::toggleSettingsRequested);
    connect(
        m_notchBar.get(), &NotchBarViewModel::contextMenuRequested, this, &ShellChatsViewModel::contextMenuRequested);
}

// The deck's view goes first (its destruction tells the controller), then the controllers, then
// the window they read.
ShellChatsViewModel::~ShellChatsViewModel()
{
    m_openFallbackTask.cancel();
    m_unmountTask.cancel();
    for (const QPointer<QObject> &retiring : std::as_const(m_retiring))
        delete retiring.data();
    m_deck.reset();
    m_dockedPanel.reset();
    m_notchBar.reset();
    m_window.reset();
}

void ShellChatsViewModel::setSelectedSection(int section)
{
    if (section == m_section)
        return;
    m_section = section;
    m_notchBar->setSelectedSection(sectionOf(section));
    if (m_deck)
        m_deck->setSelectedSection(sectionOf(section));
    updateDockedPanelInputs();
    Q_EMIT selectedSectionChanged();
}

void ShellChatsViewModel::setSectionsWithViews(const QList<int> &sections)
{
    if (sections == m_sectionsWithViews)
        return;
    m_sectionsWithViews = sections;
    m_notchBar->setOffersSettings(offersSettings());
    updateDockedPanelInputs();
    updateDeckInputs();
    Q_EMIT selectedSectionChanged();
}

bool ShellChatsViewModel::offersSettings() const
{
    return m_sectionsWithViews.contains(int(Section::Settings));
}

void ShellChatsViewModel::setSidebarDocked(bool docked)
{
    if (docked == m_isSidebarDocked)
        return;
    m_isSidebarDocked = docked;
    m_notchBar->setSidebarDocked(docked);
    // Each docking shows a panel whose own state starts fresh.
    if (docked)
        makeDockedPanel();
    else if (!docked && m_dockedPanel) {
        // The view goes first; the controller after it, once the view has said goodbye.
        retire(m_dockedPanel.release());
        Q_EMIT dockedPanelChanged();
    }
    Q_EMIT isSidebarDockedChanged();
}

void ShellChatsViewModel::setDockedPanelWidth(double width)
{
    if (width == m_dockedPanelWidth)
        return;
    m_dockedPanelWidth = width;
    updateDockedPanelInputs();
    Q_EMIT layoutChanged();
}

void ShellChatsViewModel::setChatContentFrame(const QRectF &frame)
{
    if (frame == m_chatContentFrame)
        return;
    m_chatContentFrame = frame;
    m_notchBar->setAvailableHeight(frame.height());
    updateDockedPanelInputs();
    updateDeckInputs();
    Q_EMIT layoutChanged();
    Q_EMIT deckStateChanged();
}

void ShellChatsViewModel::setReducesMotion(bool reduces)
{
    if (reduces == m_reducesMotion)
        return;
    m_reducesMotion = reduces;
    Q_EMIT layoutChanged();
}

void ShellChatsViewModel::makeDockedPanel()
{
    m_dockedPanel = std::make_unique<NotchPanelViewModel>(*m_window, m_window->listing(), m_clock);
    NotchPanelViewModel *panel = m_dockedPanel.get();
    panel->setDocked(true);
    updateDockedPanelInputs();
    // What the docked panel asks of its host is what the pill's own panel asks of the pill.
    connect(panel, &NotchPanelViewModel::itemSelected, this,
        [this](const ChatDeckItem &item) { m_notchBar->openChat(item); });
    connect(panel, &NotchPanelViewModel::newChatRequested, this, [this] { m_notchBar->startNewChat(); });
    connect(panel, &NotchPanelViewModel::toggleDockedRequested, this, &ShellChatsViewModel::toggleDockedRequested);
    connect(panel, &NotchPanelViewModel::toggleSettingsRequested, this, &ShellChatsViewModel::toggleSettingsRequested);
    connect(panel, &NotchPanelViewModel::contextMenuRequested, this, &ShellChatsViewModel::contextMenuRequested);
    Q_EMIT dockedPanelChanged();
}

void ShellChatsViewModel::updateDockedPanelInputs()
{
    if (!m_dockedPanel)
        return;
    m_dockedPanel->setPanelWidth(m_dockedPanelWidth);
    m_dockedPanel->setAvailableHeight(m_chatContentFrame.height());
    m_dockedPanel->setSettingsActive(sectionOf(m_section) == Section::Settings);
    m_dockedPanel->setOffersSettings(offersSettings());
}

void ShellChatsViewModel::updateDeckInputs()
{
    m_notchBar->setDeckOpen(m_isDeckOpen);
    if (!m_deck)
        return;
    m_deck->setSelectedSection(sectionOf(m_section));
    QList<Section> offered;
    for (const int section : m_sectionsWithViews)
        offered.append(sectionOf(section));
    m_deck->setOfferedSections(offered);
    m_deck->setChatFrame(deckChatFrame());
    m_deck->setZoomingIntoChat(m_isDeckZoomingIntoChat);
    m_deck->setHandoffProgress(m_handoffProgress);
    m_deck->setOpen(m_isDeckOpen);
}

QRectF ShellChatsViewModel::deckChatFrame() const
{
    if (m_isDeckMounted && m_deckSourceFrame.width() > 1 && m_deckSourceFrame.height() > 1)
        return m_deckSourceFrame;
    return m_chatContentFrame;
}

// The deck.

void ShellChatsViewModel::openDeck()
{
    if (m_isDeckOpen)
        return;
    if (m_isDeckMounted && m_isDeckZoomingIntoChat)
        return; // a close into a chat goes on
    m_unmountTask.cancel();
    if (m_isDeckMounted) {
        m_isAnchorFrozen = false;
        revealDeck();
        return;
    }
    m_anchorModel.setRect(std::nullopt);
    m_deckSourceFrame = m_chatContentFrame;
    m_handoffProgress = 0;
    m_isAnchorFrozen = false;
    m_isDeckZoomingIntoChat = false;
    Q_EMIT focusTakenForDeck();

    m_deck = std::make_unique<ChatDeckOverviewViewModel>(*m_window, m_window->listing(), m_orderModel, m_clock);
    ChatDeckOverviewViewModel *deck = m_deck.get();
    connect(deck, &ChatDeckOverviewViewModel::heroCardFrameReported, this, &ShellChatsViewModel::handleHeroCardFrame);
    connect(deck, &ChatDeckOverviewViewModel::zoomIntoChatRequested, this, &ShellChatsViewModel::zoomIntoDeckItem);
    connect(deck, &ChatDeckOverviewViewModel::dismissRequested, this, &ShellChatsViewModel::closeDeck);
    connect(deck, &ChatDeckOverviewViewModel::selectedSectionChanged, this, [this] {
        if (m_deck && int(m_deck->selectedSection()) != m_section)
            Q_EMIT sectionChosen(int(m_deck->selectedSection()));
    });
    m_isDeckMounted = true;
    updateDeckInputs();
    Q_EMIT deckChanged();
    Q_EMIT deckStateChanged();
    Q_EMIT isDeckMountedChanged();

    m_openFallbackTask.cancel();
    m_openFallbackTask = m_clock.singleShot(openFallbackDelay, this, [this] {
        if (m_isDeckMounted && !m_isDeckOpen)
            revealDeck();
    });
}

void ShellChatsViewModel::revealDeck()
{
    m_isDeckZoomingIntoChat = false;
    m_isDeckOpen = true;
    updateDeckInputs();
    Q_EMIT deckStateChanged();
}

void ShellChatsViewModel::handleHeroCardFrame(const QRectF &frame)
{
    if (!m_isDeckMounted || m_isAnchorFrozen)
        return;
    m_anchorModel.setRect(frame.isEmpty() ? std::nullopt : std::optional(frame));
    if (!m_isDeckOpen) {
        m_openFallbackTask.cancel();
        revealDeck();
    }
}

void ShellChatsViewModel::zoomIntoDeckItem(const QRectF &frame, const ChatDeckItem &item)
{
    const ChatListing &listing = m_window->listing().current();
    const ListedChat *listed = listing.chat(item.id());
    const bool isCurrent = listed ? ChatDeckFilters::isCurrentChat(*listed, listing.selection)
                                  : ChatDeckFilters::isSelectedChatDeckSource(item.source(), listing.selection);
    m_handoffProgress = 0;
    if (isCurrent) {
        dismissDeck(frame, true, true);
        return;
    }
    dismissDeck(frame, false, true);
    // The focus kept at the mount belonged to the chat that was shown: it is not given back.
    m_clock.singleShot(selectPickedChatDelay, this, [this, source = item.source()] {
        ChatDeckFilters::selectChatDeckSource(source, m_window->listing().current().selection, *m_window);
        Q_EMIT focusForgotten();
    });
}

void ShellChatsViewModel::dismissDeck(const std::optional<QRectF> &anchor, bool restoresFocus, bool zoomsIntoChat)
{
    if (!m_isDeckMounted)
        return;
    m_openFallbackTask.cancel();
    m_isAnchorFrozen = true;
    m_isDeckZoomingIntoChat = zoomsIntoChat;
    if (anchor && !anchor->isEmpty())
        m_anchorModel.setRect(*anchor);
    m_isDeckOpen = false;
    updateDeckInputs();
    Q_EMIT deckStateChanged();
    if (restoresFocus)
        Q_EMIT focusRestoreRequested();
    startUnmountTask(zoomsIntoChat);
}

void ShellChatsViewModel::startUnmountTask(bool zoomsIntoChat)
{
    m_unmountTask.cancel();
    Clock &clock = m_clock;
    if (!zoomsIntoChat || m_reducesMotion) {
        releasePresentation(false);
        m_unmountTask = clock.singleShot(closeUnmountDelay, this, [this] {
            if (unmountContinues())
                finishDeckUnmount();
        });
        return;
    }
    m_unmountTask = clock.singleShot(releaseDelay, this, [this, &clock] {
        if (!unmountContinues())
            return;
        releasePresentation(true);
        m_unmountTask = clock.singleShot(handoffDelay, this, [this, &clock] {
            if (!unmountContinues())
                return;
            // The view eases the hand-off in over 0.16 s.
            m_handoffProgress = 1;
            updateDeckInputs();
            Q_EMIT deckStateChanged();
            m_unmountTask = clock.singleShot(handoffUnmountDelay, this, [this] {
                if (unmountContinues())
                    finishDeckUnmount();
            });
        });
    });
}

void ShellChatsViewModel::releasePresentation(bool presenting)
{
    ++m_releaseToken;
    m_releasePresenting = presenting;
    Q_EMIT deckStateChanged();
}

void ShellChatsViewModel::finishDeckUnmount()
{
    m_isDeckMounted = false;
    m_isAnchorFrozen = false;
    m_isDeckZoomingIntoChat = false;
    m_deckSourceFrame = QRectF();
    m_handoffProgress = 0;
    updateDeckInputs();
    Q_EMIT deckStateChanged();
    Q_EMIT isDeckMountedChanged();
    // The view goes with the mount; its controller after it, once the view has said goodbye.
    if (m_deck) {
        retire(m_deck.release());
        Q_EMIT deckChanged();
    }
}

void ShellChatsViewModel::retire(QObject *controller)
{
    m_retiring.removeAll(nullptr);
    m_retiring.append(controller);
    controller->deleteLater();
}

// Context menus.

QString ShellChatsViewModel::renameInitialTitle(const QString &threadID) const
{
    const std::optional<ClaudeThreadSummary> listed
        = ChatRename::threadWithID(m_window->listing().current().folders, threadID);
    return listed ? ChatRename::initialTitle(*listed) : QString();
}

void ShellChatsViewModel::renameThread(const QString &threadID, const QString &title)
{
    if (const std::optional<ClaudeThreadSummary> listed
        = ChatRename::threadWithID(m_window->listing().current().folders, threadID))
        m_window->renameThread(*listed, title);
}
