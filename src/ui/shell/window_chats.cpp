#include "ui/shell/window_chats.h"

#include "ui/deck/chat_deck_filters.h"
#include "ui/deck/chat_deck_overview_view_model.h"
#include "ui/deck/chat_rename.h"
#include "ui/notch/notch_bar_view_model.h"
#include "ui/notch/notch_panel_view_model.h"
#include "ui/shell/view_model_chat_window.h"
#include "viewmodel/window/app_view_model.h"

namespace {

using Section = ChatDeckOverviewViewModel::Section;

Section sectionOf(int section)
{
    return section >= 0 && section <= int(Section::Settings) ? Section(section) : Section::Threads;
}

} // namespace

WindowChats::WindowChats(QObject *parent)
    : QObject(parent)
{ }

// The deck's view goes first (its destruction tells the controller), then the controllers, then
// the window they read.
WindowChats::~WindowChats()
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

void WindowChats::setViewModel(AppViewModel *viewModel)
{
    if (viewModel == m_viewModel || m_viewModel)
        return; // one view model for the object's life
    m_viewModel = viewModel;
    if (!viewModel)
        return;
    m_window = std::make_unique<ViewModelChatWindow>(*viewModel);
    m_notchBar = std::make_unique<NotchBarViewModel>(*m_window, viewModel->clock());
    m_notchBar->setSelectedSection(sectionOf(m_section));
    m_notchBar->setSidebarDocked(m_isSidebarDocked);
    m_notchBar->setAvailableHeight(m_chatContentFrame.height());
    m_notchBar->setOffersSettings(offersSettings());
    connect(m_notchBar.get(), &NotchBarViewModel::selectedSectionChanged, this, [this] {
        if (int(m_notchBar->selectedSection()) != m_section)
            Q_EMIT sectionChosen(int(m_notchBar->selectedSection()));
    });
    connect(m_notchBar.get(), &NotchBarViewModel::closeDeckRequested, this, &WindowChats::closeDeck);
    connect(m_notchBar.get(), &NotchBarViewModel::toggleSidebarRequested, this, &WindowChats::toggleDockedRequested);
    connect(m_notchBar.get(), &NotchBarViewModel::toggleSettingsRequested, this, &WindowChats::toggleSettingsRequested);
    connect(m_notchBar.get(), &NotchBarViewModel::contextMenuRequested, this, &WindowChats::contextMenuRequested);
    if (m_isSidebarDocked)
        makeDockedPanel();
    Q_EMIT controllersChanged();
}

void WindowChats::setSelectedSection(int section)
{
    if (section == m_section)
        return;
    m_section = section;
    if (m_notchBar)
        m_notchBar->setSelectedSection(sectionOf(section));
    if (m_deck)
        m_deck->setSelectedSection(sectionOf(section));
    updateDockedPanelInputs();
    Q_EMIT selectedSectionChanged();
}

void WindowChats::setSectionsWithViews(const QList<int> &sections)
{
    if (sections == m_sectionsWithViews)
        return;
    m_sectionsWithViews = sections;
    if (m_notchBar)
        m_notchBar->setOffersSettings(offersSettings());
    updateDockedPanelInputs();
    updateDeckInputs();
    Q_EMIT selectedSectionChanged();
}

bool WindowChats::offersSettings() const
{
    return m_sectionsWithViews.contains(int(Section::Settings));
}

void WindowChats::setSidebarDocked(bool docked)
{
    if (docked == m_isSidebarDocked)
        return;
    m_isSidebarDocked = docked;
    if (m_notchBar)
        m_notchBar->setSidebarDocked(docked);
    // Each docking shows a panel whose own state starts fresh.
    if (docked && m_window)
        makeDockedPanel();
    else if (!docked && m_dockedPanel) {
        // The view goes first; the controller after it, once the view has said goodbye.
        retire(m_dockedPanel.release());
        Q_EMIT dockedPanelChanged();
    }
    Q_EMIT isSidebarDockedChanged();
}

void WindowChats::setDockedPanelWidth(double width)
{
    if (width == m_dockedPanelWidth)
        return;
    m_dockedPanelWidth = width;
    updateDockedPanelInputs();
    Q_EMIT layoutChanged();
}

void WindowChats::setChatContentFrame(const QRectF &frame)
{
    if (frame == m_chatContentFrame)
        return;
    m_chatContentFrame = frame;
    if (m_notchBar)
        m_notchBar->setAvailableHeight(frame.height());
    updateDockedPanelInputs();
    updateDeckInputs();
    Q_EMIT layoutChanged();
    Q_EMIT deckStateChanged();
}

void WindowChats::setReducesMotion(bool reduces)
{
    if (reduces == m_reducesMotion)
        return;
    m_reducesMotion = reduces;
    Q_EMIT layoutChanged();
}

void WindowChats::makeDockedPanel()
{
    m_dockedPanel = std::make_unique<NotchPanelViewModel>(*m_window, m_viewModel->clock());
    NotchPanelViewModel *panel = m_dockedPanel.get();
    panel->setDocked(true);
    updateDockedPanelInputs();
    // What the docked panel asks of its host is what the pill's own panel asks of the pill.
    connect(panel, &NotchPanelViewModel::itemSelected, this,
        [this](const ChatDeckItem &item) { m_notchBar->openChat(item); });
    connect(panel, &NotchPanelViewModel::newChatRequested, this, [this] { m_notchBar->startNewChat(); });
    connect(panel, &NotchPanelViewModel::toggleDockedRequested, this, &WindowChats::toggleDockedRequested);
    connect(panel, &NotchPanelViewModel::toggleSettingsRequested, this, &WindowChats::toggleSettingsRequested);
    connect(panel, &NotchPanelViewModel::contextMenuRequested, this, &WindowChats::contextMenuRequested);
    Q_EMIT dockedPanelChanged();
}

void WindowChats::updateDockedPanelInputs()
{
    if (!m_dockedPanel)
        return;
    m_dockedPanel->setPanelWidth(m_dockedPanelWidth);
    m_dockedPanel->setAvailableHeight(m_chatContentFrame.height());
    m_dockedPanel->setSettingsActive(sectionOf(m_section) == Section::Settings);
    m_dockedPanel->setOffersSettings(offersSettings());
}

void WindowChats::updateDeckInputs()
{
    if (m_notchBar)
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

QRectF WindowChats::deckChatFrame() const
{
    if (m_isDeckMounted && m_deckSourceFrame.width() > 1 && m_deckSourceFrame.height() > 1)
        return m_deckSourceFrame;
    return m_chatContentFrame;
}

// The deck.

void WindowChats::openDeck()
{
    if (m_isDeckOpen || !m_window)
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

    m_deck = std::make_unique<ChatDeckOverviewViewModel>(*m_window, m_orderModel, m_viewModel->clock());
    ChatDeckOverviewViewModel *deck = m_deck.get();
    connect(deck, &ChatDeckOverviewViewModel::heroCardFrameReported, this, &WindowChats::handleHeroCardFrame);
    connect(deck, &ChatDeckOverviewViewModel::zoomIntoChatRequested, this, &WindowChats::zoomIntoDeckItem);
    connect(deck, &ChatDeckOverviewViewModel::dismissRequested, this, &WindowChats::closeDeck);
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
    m_openFallbackTask = m_viewModel->clock().singleShot(openFallbackDelay, this, [this] {
        if (m_isDeckMounted && !m_isDeckOpen)
            revealDeck();
    });
}

void WindowChats::revealDeck()
{
    m_isDeckZoomingIntoChat = false;
    m_isDeckOpen = true;
    updateDeckInputs();
    Q_EMIT deckStateChanged();
}

void WindowChats::handleHeroCardFrame(const QRectF &frame)
{
    if (!m_isDeckMounted || m_isAnchorFrozen)
        return;
    m_anchorModel.setRect(frame.isEmpty() ? std::nullopt : std::optional(frame));
    if (!m_isDeckOpen) {
        m_openFallbackTask.cancel();
        revealDeck();
    }
}

void WindowChats::zoomIntoDeckItem(const QRectF &frame, const ChatDeckItem &item)
{
    if (!m_window)
        return;
    const bool isCurrent = ChatDeckFilters::isCurrentChatDeckSource(item.source(), *m_window);
    m_handoffProgress = 0;
    if (isCurrent) {
        dismissDeck(frame, true, true);
        return;
    }
    dismissDeck(frame, false, true);
    // The focus kept at the mount belonged to the chat that was shown: it is not given back.
    m_viewModel->clock().singleShot(selectPickedChatDelay, this, [this, source = item.source()] {
        if (m_window)
            ChatDeckFilters::selectChatDeckSource(source, *m_window);
        Q_EMIT focusForgotten();
    });
}

void WindowChats::dismissDeck(const std::optional<QRectF> &anchor, bool restoresFocus, bool zoomsIntoChat)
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

void WindowChats::startUnmountTask(bool zoomsIntoChat)
{
    m_unmountTask.cancel();
    Clock &clock = m_viewModel->clock();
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

void WindowChats::releasePresentation(bool presenting)
{
    ++m_releaseToken;
    m_releasePresenting = presenting;
    Q_EMIT deckStateChanged();
}

void WindowChats::finishDeckUnmount()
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

void WindowChats::retire(QObject *controller)
{
    m_retiring.removeAll(nullptr);
    m_retiring.append(controller);
    controller->deleteLater();
}

// Context menus.

QString WindowChats::renameInitialTitle(const QString &threadID) const
{
    if (!m_window)
        return {};
    const std::optional<ClaudeThreadSummary> listed = ChatRename::threadWithID(m_window->folders(), threadID);
    return listed ? ChatRename::initialTitle(*listed) : QString();
}

void WindowChats::renameThread(const QString &threadID, const QString &title)
{
    if (!m_window)
        return;
    if (const std::optional<ClaudeThreadSummary> listed = ChatRename::threadWithID(m_window->folders(), threadID))
        m_window->renameThread(*listed, title);
}
