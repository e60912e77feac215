#pragma once

#include "platform/clock.h"
#include "viewmodel/chats/chat_deck_anchor_model.h"
#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/chat_deck_order.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"
#include "viewmodel/chats/notch_bar_view_model.h"
#include "viewmodel/chats/notch_panel_view_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <chrono>
#include <memory>
#include <optional>

class AppViewModel;
class WindowChats;

// The window's chats in its shell: the notch pill at the top centre, the recent-chats panel docked
// as the sidebar, and the chat deck over the whole window with its zoom into and out of the chat.
// One per signed-in window, a part of its WindowParts, over the window's view model (listed and
// operated through its chats, WindowChats) for its whole life.
//
// The shell binds its inputs (the section, docking, widths, the chat content's frame) and acts on
// the requests (a section chosen, dock toggled, settings toggled, focus taken and given back). The
// deck is mounted closed and opens when its hero card reports a frame or after 140 ms; a close
// unmounts it 220 ms later, a close that zooms into a card releases the chat's presentation after
// 170 ms, hands over 60 ms later and unmounts 190 ms after that; the picked chat is selected 48 ms
// into the zoom. GUI thread; timers on the view model's clock.
class ShellChatsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(NotchBarViewModel *notchBar READ notchBar CONSTANT)
    Q_PROPERTY(NotchPanelViewModel *dockedPanel READ dockedPanel NOTIFY dockedPanelChanged)
    Q_PROPERTY(ChatDeckOverviewViewModel *deck READ deck NOTIFY deckChanged)
    Q_PROPERTY(ChatDeckAnchorModel *anchorModel READ anchorModel CONSTANT)

    // Inputs.
    Q_PROPERTY(int selectedSection READ selectedSection WRITE setSelectedSection NOTIFY selectedSectionChanged)
    // The sections the window has a screen for: the deck and the panels offer a way only to those
    // (a gear shows once there is a settings screen, and opens it through toggleSettingsRequested).
    Q_PROPERTY(
        QList<int> sectionsWithViews READ sectionsWithViews WRITE setSectionsWithViews NOTIFY selectedSectionChanged)
    Q_PROPERTY(bool isSidebarDocked READ isSidebarDocked WRITE setSidebarDocked NOTIFY isSidebarDockedChanged)
    Q_PROPERTY(double dockedPanelWidth READ dockedPanelWidth WRITE setDockedPanelWidth NOTIFY layoutChanged)
    Q_PROPERTY(QRectF chatContentFrame READ chatContentFrame WRITE setChatContentFrame NOTIFY layoutChanged)
    Q_PROPERTY(bool reducesMotion READ reducesMotion WRITE setReducesMotion NOTIFY layoutChanged)

    // The deck's presentation.
    Q_PROPERTY(bool isDeckMounted READ isDeckMounted NOTIFY isDeckMountedChanged)
    Q_PROPERTY(bool isDeckOpen READ isDeckOpen NOTIFY deckStateChanged)
    Q_PROPERTY(bool isDeckZoomingIntoChat READ isDeckZoomingIntoChat NOTIFY deckStateChanged)
    Q_PROPERTY(double deckHandoffProgress READ deckHandoffProgress NOTIFY deckStateChanged)
    Q_PROPERTY(QRectF deckChatFrame READ deckChatFrame NOTIFY deckStateChanged)
    Q_PROPERTY(int presentationReleaseToken READ presentationReleaseToken NOTIFY deckStateChanged)
    Q_PROPERTY(bool isPresentationReleasePresenting READ isPresentationReleasePresenting NOTIFY deckStateChanged)

public:
    static constexpr std::chrono::milliseconds openFallbackDelay{ 140 };
    static constexpr std::chrono::milliseconds selectPickedChatDelay{ 48 };
    static constexpr std::chrono::milliseconds closeUnmountDelay{ 220 };
    static constexpr std::chrono::milliseconds releaseDelay{ 170 };
    static constexpr std::chrono::milliseconds handoffDelay{ 60 };
    static constexpr std::chrono::milliseconds handoffUnmountDelay{ 190 };

    explicit ShellChatsViewModel(AppViewModel &viewModel, QObject *parent = nullptr);
    ~ShellChatsViewModel() override;

    NotchBarViewModel *notchBar() const { return m_notchBar.get(); }
    NotchPanelViewModel *dockedPanel() const { return m_dockedPanel.get(); }
    ChatDeckOverviewViewModel *deck() const { return m_deck.get(); }
    ChatDeckAnchorModel *anchorModel() { return &m_anchorModel; }
    const ChatDeckOrderModel &orderModel() const { return m_orderModel; }

    int selectedSection() const { return m_section; }
    void setSelectedSection(int section);
    QList<int> sectionsWithViews() const { return m_sectionsWithViews; }
    void setSectionsWithViews(const QList<int> &sections);
    bool isSidebarDocked() const { return m_isSidebarDocked; }
    void setSidebarDocked(bool docked);
    double dockedPanelWidth() const { return m_dockedPanelWidth; }
    void setDockedPanelWidth(double width);
    QRectF chatContentFrame() const { return m_chatContentFrame; }
    void setChatContentFrame(const QRectF &frame);
    bool reducesMotion() const { return m_reducesMotion; }
    void setReducesMotion(bool reduces);

    bool isDeckMounted() const { return m_isDeckMounted; }
    bool isDeckOpen() const { return m_isDeckOpen; }
    bool isDeckZoomingIntoChat() const { return m_isDeckZoomingIntoChat; }
    double deckHandoffProgress() const { return m_handoffProgress; }
    // The frame the chat keeps while the deck is up: the one taken at the mount.
    QRectF deckChatFrame() const;
    int presentationReleaseToken() const { return m_releaseToken; }
    bool isPresentationReleasePresenting() const { return m_releasePresenting; }

    // Mounts the deck closed (or reveals one still closing without a zoom).
    Q_INVOKABLE void openDeck();
    // Closes the deck back into the chat that was shown and gives the focus back.
    Q_INVOKABLE void closeDeck() { dismissDeck(std::nullopt, true, false); }
    void dismissDeck(const std::optional<QRectF> &anchor, bool restoresFocus, bool zoomsIntoChat);
    void handleHeroCardFrame(const QRectF &frame);
    void zoomIntoDeckItem(const QRectF &frame, const ChatDeckItem &item);

    // A thread's context menu (from the pill or a panel card): its rename.
    Q_INVOKABLE QString renameInitialTitle(const QString &threadID) const;
    Q_INVOKABLE void renameThread(const QString &threadID, const QString &title);

Q_SIGNALS:
    // To the shell.
    void sectionChosen(int section);
    void toggleDockedRequested();
    void toggleSettingsRequested();
    void contextMenuRequested(const QString &threadID);
    // The deck mounts: keystrokes must no longer reach the item that has the focus (keep it).
    void focusTakenForDeck();
    // Give the focus back to the item kept at the mount; or forget that item.
    void focusRestoreRequested();
    void focusForgotten();

    void dockedPanelChanged();
    void deckChanged();
    void selectedSectionChanged();
    void isSidebarDockedChanged();
    void layoutChanged();
    void deckStateChanged();
    void isDeckMountedChanged();

private:
    void makeDockedPanel();
    bool offersSettings() const;
    void updateDockedPanelInputs();
    void updateDeckInputs();
    void revealDeck();
    void finishDeckUnmount();
    void startUnmountTask(bool zoomsIntoChat);
    void releasePresentation(bool presenting);
    bool unmountContinues() const { return !m_isDeckOpen; }
    // Deletes a controller whose view is going, after the view (and before the window it reads).
    void retire(QObject *controller);

    Clock &m_clock;
    std::unique_ptr<WindowChats> m_window;
    std::unique_ptr<NotchBarViewModel> m_notchBar;
    std::unique_ptr<NotchPanelViewModel> m_dockedPanel;
    std::unique_ptr<ChatDeckOverviewViewModel> m_deck;
    ChatDeckAnchorModel m_anchorModel;
    ChatDeckOrderModel m_orderModel;

    QList<int> m_sectionsWithViews;
    int m_section = 0;
    bool m_isSidebarDocked = false;
    double m_dockedPanelWidth = 400;
    QRectF m_chatContentFrame;
    bool m_reducesMotion = false;

    bool m_isDeckMounted = false;
    bool m_isDeckOpen = false;
    bool m_isDeckZoomingIntoChat = false;
    bool m_isAnchorFrozen = false;
    double m_handoffProgress = 0;
    QRectF m_deckSourceFrame;
    int m_releaseToken = 0;
    bool m_releasePresenting = false;
    TimerHandle m_openFallbackTask;
    TimerHandle m_unmountTask;
    QList<QPointer<QObject>> m_retiring;
};
