#pragma once

#include "platform/clock.h"
#include "viewmodel/chats/announced_pass.h"
#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/chat_deck_refresh_gate.h"
#include "viewmodel/chats/chat_preview_image_tint.h"
#include "viewmodel/chats/notch_filter_pill_model.h"
#include "viewmodel/chats/notch_panel_card_model.h"
#include "viewmodel/chats/notch_panel_order.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class ChatListingFeed;
class NotchChatWindow;
struct ChatDeckSelection;

// The recent-chats panel: every chat of a window as a card, unseen finished runs first, under filter
// pills (all, a status, a folder: never two at once) and a search, with an empty state, the chat the
// window shows to scroll to, and, floating, the height its list takes. Its host (the notch pill, or
// the shell's docked sidebar) sets the inputs and acts on the outputs; the view calls the handlers.
//
// Its cards derive from the window's listing, taken again when its refresh gate passes (at most once
// per 350 ms, while shown) and whenever its own state or an input changes; its operations go to the
// window. Cards change by id, so a run's new state updates its one card. GUI thread; timers on the given clock.
class NotchPanelViewModel : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool isDocked READ isDocked WRITE setDocked NOTIFY inputsChanged)
    Q_PROPERTY(double panelWidth READ panelWidth WRITE setPanelWidth NOTIFY inputsChanged)
    Q_PROPERTY(double availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY inputsChanged)
    Q_PROPERTY(bool isSettingsActive READ isSettingsActive WRITE setSettingsActive NOTIFY inputsChanged)
    // The window has a settings screen: only then does the footer offer its toggle.
    Q_PROPERTY(bool offersSettings READ offersSettings WRITE setOffersSettings NOTIFY inputsChanged)
    Q_PROPERTY(double cardSpacing READ cardSpacing CONSTANT)
    Q_PROPERTY(double listInset READ listInset CONSTANT)

    Q_PROPERTY(bool compactCards READ compactCards NOTIFY compactCardsChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchChanged)
    Q_PROPERTY(bool isSearchActive READ isSearchActive WRITE setSearchActive NOTIFY searchChanged)
    Q_PROPERTY(QString selectedPillID READ selectedPillID NOTIFY filtersChanged)
    Q_PROPERTY(bool hasSettled READ hasSettled NOTIFY hasSettledChanged)
    Q_PROPERTY(NotchPanelCardModel *cards READ cards CONSTANT)
    Q_PROPERTY(NotchFilterPillModel *pills READ pills CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY listChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY listChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(double listHeight READ listHeight NOTIFY listChanged)
    Q_PROPERTY(QString scrollTargetID READ scrollTargetID NOTIFY scrollTargetChanged)

public:
    static constexpr double defaultPanelWidth = 400;

    NotchPanelViewModel(
        NotchChatWindow &window, const ChatListingFeed &listing, Clock &clock, QObject *parent = nullptr);
    ~NotchPanelViewModel() override;

    bool isDocked() const { return m_isDocked; }
    void setDocked(bool docked);
    double panelWidth() const { return m_panelWidth; }
    void setPanelWidth(double width);
    double availableHeight() const { return m_availableHeight; }
    void setAvailableHeight(double height);
    bool isSettingsActive() const { return m_isSettingsActive; }
    void setSettingsActive(bool active);
    bool offersSettings() const { return m_offersSettings; }
    void setOffersSettings(bool offers);
    double cardSpacing() const { return 8; }
    double listInset() const { return 10; }

    bool compactCards() const { return m_compactCards; }
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    bool isSearchActive() const { return m_isSearchActive; }
    // The panel closing the search keeps its text; closeSearch() clears it.
    void setSearchActive(bool active);
    const std::optional<QString> &selectedProjectPath() const { return m_selectedProjectPath; }
    const std::optional<ChatDeckStatus> &selectedStatus() const { return m_selectedStatus; }
    QString selectedPillID() const;
    bool hasSettled() const { return m_hasSettled; }
    NotchPanelCardModel *cards() { return &m_cards; }
    NotchFilterPillModel *pills() { return &m_pills; }
    bool isEmpty() const { return m_cards.rowCount() == 0; }
    QString emptySymbol() const { return m_emptyState.symbol; }
    QString emptyText() const { return m_emptyState.text; }
    // The floating list's height; the docked list takes what the sidebar leaves.
    double listHeight() const { return m_listHeight; }
    // The first shown card of the chat the window shows; empty for none.
    QString scrollTargetID() const { return m_scrollTargetID.value_or(QString()); }
    const QList<ChatDeckStatus> &availableStatuses() const { return m_availableStatuses; }
    // The item of a card among those of the latest pass.
    std::optional<ChatDeckItem> item(const QString &itemID) const;
    const ChatDeckRefreshGate &refreshGate() const { return m_gate; }

    // The view appears (follows the window and plays the cards' entrance) and disappears.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

    // Toolbar.
    Q_INVOKABLE void choosePill(const QString &pillID);
    void selectStatus(ChatDeckStatus status);
    void selectProject(const std::optional<QString> &projectPath);
    Q_INVOKABLE void openSearch();
    // Clears the query, then closes the search.
    Q_INVOKABLE void closeSearch();
    Q_INVOKABLE void requestNewChat();
    // Footer.
    Q_INVOKABLE void toggleCompact();
    Q_INVOKABLE void requestToggleDocked();
    Q_INVOKABLE void requestToggleSettings();
    // Cards.
    Q_INVOKABLE void selectCard(const QString &itemID);
    Q_INVOKABLE void prefetchCard(const QString &itemID);
    // A card was made or its chat has new activity: its latest images are looked up again.
    Q_INVOKABLE void refreshCardImages(const QString &itemID);
    // A thumbnail of the card loaded (with its tint, or none) or failed (none).
    Q_INVOKABLE void recordImageTint(const QString &itemID, const QString &path, const QVariant &tint);
    void recordImageTint(const QString &itemID, const QString &path, const std::optional<ChatPreviewImageTint> &tint);
    // A right click on a card: a thread's card asks its host for the chat's context menu.
    Q_INVOKABLE void requestContextMenu(const QString &itemID);
    // The pointer entered or left the panel.
    Q_INVOKABLE void reportHover(bool inside);

Q_SIGNALS:
    // To the host.
    void itemSelected(const ChatDeckItem &item);
    void newChatRequested();
    void hoverChanged(bool inside);
    void toggleDockedRequested();
    void toggleSettingsRequested();
    void contextMenuRequested(const QString &threadID);

    void inputsChanged();
    void compactCardsChanged();
    void searchChanged();
    void filtersChanged();
    void hasSettledChanged();
    void listChanged();
    void scrollTargetChanged();

private:
    void evaluate();
    // What a card shows of its item alone (its title, its measured height), worked out once per
    // snapshot of the item, panel width and size.
    // Also what changes with its status (its accessible label) or the minute (its age), kept until
    // those change. Faces live from pass to pass; a face no pass showed is dropped.
    struct CardFace {
        ChatDeckItem item;
        double panelWidth = 0;
        bool isCompact = false;
        NotchPanelCardModel::Row row;
        int labelStatus = -1;
        qint64 ageMinutes = -1;
        quint64 pass = 0;
    };
    // What the window shows, read once per pass: a card is current when its chat is selected or
    // its render id is the one the conversation pane shows.
    // The card's row, from its face when it still stands.
    NotchPanelCardModel::Row cardRow(const NotchPanelOrder::Entry &entry, const ChatDeckSelection &shown);
    void setHasSettled(bool settled);
    void followCompactSetting();

    NotchChatWindow &m_window;
    const ChatListingFeed &m_listing;
    Clock &m_clock;
    ChatDeckRefreshGate m_gate;
    AnnouncedPass m_announcedPass;
    NotchPanelCardModel m_cards;
    NotchFilterPillModel m_pills;

    bool m_isDocked = false;
    double m_panelWidth = defaultPanelWidth;
    double m_availableHeight = 0;
    bool m_isSettingsActive = false;
    bool m_offersSettings = false;
    bool m_compactCards = false;
    QString m_searchQuery;
    bool m_isSearchActive = false;
    std::optional<QString> m_selectedProjectPath;
    std::optional<ChatDeckStatus> m_selectedStatus;
    bool m_hasSettled = false;
    TimerHandle m_settleTask;

    // Of the latest pass.
    QList<ChatDeckItem> m_shown;
    QHash<QString, ChatDeckItem> m_itemsByID;
    QList<ChatDeckStatus> m_availableStatuses;
    QStringList m_folderIDs;
    NotchPanelOrder::EmptyState m_emptyState;
    double m_listHeight = 0;
    std::optional<QString> m_scrollTargetID;
    QHash<QString, CardFace> m_faces;
    quint64 m_pass = 0;
    // Tints the cards' thumbnails reported, by item id and path.
    QHash<QString, QHash<QString, ChatPreviewImageTint>> m_imageTints;
    // The activity each card's images were last looked up for.
    QHash<QString, QDateTime> m_imageLookups;
};
