#pragma once

#include "model/logging_category.h"
#include "platform/clock.h"
#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"
#include "viewmodel/chats/chat_listing.h"
#include "viewmodel/chats/notch_floating_chat_model.h"
#include "viewmodel/chats/notch_panel_view_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class ChatPreviewMessages;
class NotchChatWindow;
class NotchChatPreviewViewModel;

// One line when a floating circle opens its chat, under [NotchChat].
CORVANE_DECLARE_LOGGING_CATEGORY(lcNotchChat)

// The notch pill at the top centre of a window: what the window shows, the chats that need
// attention as circles beside it (each with a hover preview), and the recent-chats panel it opens
// under itself on hover or click. The shell sets its inputs (the section, whether the deck is open
// or the sidebar docked, the chat area's height) and acts on its requests (close the deck, dock,
// settings); the views call the handlers.
//
// It follows every listing the window publishes; its operations go to the window, and its previews
// read their chats' messages from `previewSource`. The panel opens 0.12 s after the pointer came to rest on
// the pill and closes 0.26 s after the pointer left both pill and panel, whichever of the two
// reports first (a quick move from the pill into the panel reports the panel's entry before the
// pill's exit); a circle's preview closes 0.26 s after the pointer left circle and preview. A click
// on the pill opens the panel, also when hover opened it a moment before the click: only a panel the
// user has already seen open (clicked open, or open before the pointer came to the pill) closes on
// a click. Each opening makes a fresh panel. GUI thread; timers on the given clock.
class NotchBarViewModel : public QObject
{
    Q_OBJECT

    Q_PROPERTY(Section selectedSection READ selectedSection WRITE setSelectedSection NOTIFY selectedSectionChanged)
    Q_PROPERTY(bool isDeckOpen READ isDeckOpen WRITE setDeckOpen NOTIFY isDeckOpenChanged)
    Q_PROPERTY(bool isSidebarDocked READ isSidebarDocked WRITE setSidebarDocked NOTIFY isSidebarDockedChanged)
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY availableHeightChanged)

    Q_PROPERTY(bool isPointerInside READ isPointerInside NOTIFY pillStateChanged)
    Q_PROPERTY(bool isCollapsedBarPressed READ isCollapsedBarPressed NOTIFY pillStateChanged)
    Q_PROPERTY(bool isOverlayOpen READ isOverlayOpen NOTIFY pillStateChanged)
    Q_PROPERTY(bool suppressesHoverUntilExit READ suppressesHoverUntilExit NOTIFY pillStateChanged)
    Q_PROPERTY(bool showsOverlay READ showsOverlay NOTIFY pillStateChanged)
    Q_PROPERTY(NotchPanelViewModel *overlayPanel READ overlayPanel NOTIFY overlayPanelChanged)

    Q_PROPERTY(QString pillTitle READ pillTitle NOTIFY barChanged)
    Q_PROPERTY(QString pillGlassID READ pillGlassID NOTIFY barChanged)
    Q_PROPERTY(QString pillHint READ pillHint NOTIFY barChanged)
    Q_PROPERTY(QString pillToolTip READ pillToolTip NOTIFY barChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY barChanged)
    Q_PROPERTY(QString runTint READ runTint NOTIFY barChanged)
    Q_PROPERTY(double runIntensity READ runIntensity NOTIFY barChanged)
    Q_PROPERTY(bool hasContextMenu READ hasContextMenu NOTIFY barChanged)
    Q_PROPERTY(bool showsChevron READ showsChevron NOTIFY barChanged)
    Q_PROPERTY(QString chevronSymbol READ chevronSymbol NOTIFY barChanged)
    Q_PROPERTY(bool chevronPointsUp READ chevronPointsUp NOTIFY barChanged)
    Q_PROPERTY(double rowWidth READ rowWidth NOTIFY barChanged)
    Q_PROPERTY(NotchFloatingChatModel *floatingChats READ floatingChats CONSTANT)
    Q_PROPERTY(double floatingChatDiameter READ floatingChatDiameter CONSTANT)
    Q_PROPERTY(double floatingChatSpacing READ floatingChatSpacing CONSTANT)
    Q_PROPERTY(double pillHeight READ pillHeight CONSTANT)

public:
    using Section = ChatDeckOverviewViewModel::Section;

    static constexpr std::chrono::milliseconds hoverIntentDelay{ 120 };
    static constexpr std::chrono::milliseconds overlayDismissDelay{ 260 };
    static constexpr std::chrono::milliseconds previewDismissDelay{ 260 };
    static constexpr double overlayPanelWidth = 400;

    NotchBarViewModel(NotchChatWindow &window, const ChatListingFeed &listing, const ChatPreviewMessages &previewSource,
        Clock &clock, QObject *parent = nullptr);
    ~NotchBarViewModel() override;

    Section selectedSection() const { return m_section; }
    void setSelectedSection(Section section);
    bool isDeckOpen() const { return m_isDeckOpen; }
    void setDeckOpen(bool open);
    bool isSidebarDocked() const { return m_isSidebarDocked; }
    void setSidebarDocked(bool docked);
    double availableHeight() const { return m_availableHeight; }
    void setAvailableHeight(double height);
    // The window has a settings screen: its panels offer the settings toggle.
    void setOffersSettings(bool offers);

    bool isPointerInside() const { return m_isPointerInside; }
    bool isCollapsedBarPressed() const { return m_isCollapsedBarPressed; }
    bool isOverlayOpen() const { return m_isOverlayOpen; }
    bool suppressesHoverUntilExit() const { return m_suppressesHoverUntilExit; }
    // The panel is shown under the pill: open, and the deck is not.
    bool showsOverlay() const { return m_isOverlayOpen && !m_isDeckOpen; }
    // The panel of the latest opening (kept while it fades out); null before the first.
    NotchPanelViewModel *overlayPanel() const { return m_panel; }
    bool hasHoverIntentTask() const { return m_hoverIntentTask.isActive(); }
    bool hasOverlayDismissTask() const { return m_overlayDismissTask.isActive(); }

    QString pillTitle() const { return m_pillTitle; }
    QString pillGlassID() const { return m_pillGlassID; }
    QString pillHint() const;
    // The hint and the pill's double click (NotchPill::toolTip): its tool tip and description.
    QString pillToolTip() const;
    // The pill's name for assistive technology: "<title>. <hint>".
    QString accessibleLabel() const;
    // "blue" or "purple" while the shown chat's run works (and the deck is closed), else empty.
    QString runTint() const { return m_runTint; }
    double runIntensity() const { return m_runIntensity; }
    bool hasContextMenu() const { return m_contextMenuThreadID.has_value(); }
    const std::optional<QString> &contextMenuThreadID() const { return m_contextMenuThreadID; }
    bool showsChevron() const { return m_isDeckOpen || !m_isSidebarDocked; }
    QString chevronSymbol() const;
    bool chevronPointsUp() const { return m_isOverlayOpen && !m_isDeckOpen; }
    double rowWidth() const;
    NotchFloatingChatModel *floatingChats() { return &m_floatingModel; }
    double floatingChatDiameter() const { return 38; }
    double floatingChatSpacing() const { return 8; }
    double pillHeight() const { return 38; }
    const QList<ListedChat> &floatingItems() const { return m_floating; }
    // The preview of a circle's chat while it is made; null otherwise.
    NotchChatPreviewViewModel *preview(const QString &chatID) const;

    // The pill.
    Q_INVOKABLE void pointerHoverChanged(bool inside);
    Q_INVOKABLE void click();
    Q_INVOKABLE void pressChanged(bool pressed);
    // Escape while the panel is open.
    Q_INVOKABLE void escapePressed();
    // A right click on the pill: the selected thread's context menu, when one is offered.
    Q_INVOKABLE void rightClick();
    // The view goes away: pending delays are dropped.
    Q_INVOKABLE void disappear();

    // The circles, by chat id.
    Q_INVOKABLE void circleHoverChanged(const QString &chatID, bool inside);
    Q_INVOKABLE void previewHoverChanged(const QString &chatID, bool inside);
    Q_INVOKABLE void activateCircle(const QString &chatID);
    Q_INVOKABLE void dismissCircle(const QString &chatID);

    // What the panel asks of its host, floating or docked, and the window's new-chat shortcut: open
    // a chat, start a new one in the current project (both show the threads section first).
    void openChat(const ChatDeckItem &item);
    Q_INVOKABLE void startNewChat();

Q_SIGNALS:
    // To the shell.
    void closeDeckRequested();
    void toggleSidebarRequested();
    void toggleSettingsRequested();
    void contextMenuRequested(const QString &threadID);

    void selectedSectionChanged();
    void isDeckOpenChanged();
    void isSidebarDockedChanged();
    void availableHeightChanged();
    void pillStateChanged();
    void overlayPanelChanged();
    void barChanged();

private:
    struct CircleState {
        bool isHovering = false;
        bool isPointerInPreview = false;
        bool showsPreview = false;
        double previewHeight = 184;
        TimerHandle dismissTask;
        QPointer<NotchChatPreviewViewModel> preview;
    };

    void refresh();
    void refreshCircles();
    void openOverlay();
    void closeOverlay();
    void scheduleOverlayDismiss();
    void cancelHoverIntent();
    void cancelOverlayDismiss();
    void setOverlayOpen(bool open);
    void setPointerInside(bool inside);
    void setSuppressesHover(bool suppresses);
    void makePanel();
    void panelHoverChanged(bool inside);
    void showPreview(const QString &chatID);
    void schedulePreviewDismiss(const QString &chatID);
    void prefetch(const ChatDeckItem &item);
    const ListedChat *floatingChat(const QString &chatID) const;

    NotchChatWindow &m_window;
    const ChatListingFeed &m_listing;
    const ChatPreviewMessages &m_previewSource;
    Clock &m_clock;

    Section m_section = Section::Threads;
    bool m_isDeckOpen = false;
    bool m_isSidebarDocked = false;
    double m_availableHeight = 0;
    bool m_offersSettings = false;

    bool m_isPointerInside = false;
    bool m_isCollapsedBarPressed = false;
    bool m_suppressesHoverUntilExit = false;
    bool m_isOverlayOpen = false;
    bool m_isPointerInPanel = false;
    // The panel was opened by hover during the pointer's current stay on the pill, and not clicked
    // since: the click that follows asks for the panel the user may not have seen open yet.
    bool m_openedByHoverIntent = false;
    TimerHandle m_hoverIntentTask;
    TimerHandle m_overlayDismissTask;
    QPointer<NotchPanelViewModel> m_panel; // a child; the one before goes once it is replaced

    QString m_pillTitle;
    QString m_pillGlassID;
    QString m_runTint;
    double m_runIntensity = 1.8;
    std::optional<QString> m_contextMenuThreadID;
    QList<ListedChat> m_floating;
    QHash<QString, CircleState> m_circles;
    NotchFloatingChatModel m_floatingModel;
};
