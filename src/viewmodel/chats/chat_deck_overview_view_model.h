#pragma once

#include "platform/clock.h"
#include "viewmodel/chats/announced_pass.h"
#include "viewmodel/chats/chat_deck_card_model.h"
#include "viewmodel/chats/chat_deck_folder_filter_model.h"
#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/chat_deck_order.h"
#include "viewmodel/chats/chat_deck_refresh_gate.h"
#include "viewmodel/chats/chat_listing.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <optional>

class ChatDeckWindow;
class ChatListingFeed;

// The chat deck's overview: every chat of a window as a card, in a stable order, filtered by folder
// and search text, with the card of the shown conversation as the hero (the anchor of the zoom).
// The shell sets its inputs (open, zooming, hand-off progress, chat frame, section) and listens to
// its outputs (the hero card's frame, a card to zoom into, dismiss); the view calls the handlers.
//
// Its cards derive from the window's listing (ChatDeckRows), taken again at most once per 350 ms
// while open (ChatDeckRefreshGate) and whenever its own state changes; its operations go to the
// window. The order settles 0.48 s after the deck starts to open; the hero card reports
// its frame 16 ms after the grid was scrolled to it. GUI thread; timers on the given clock.
class ChatDeckOverviewViewModel : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool isZoomingIntoChat READ isZoomingIntoChat WRITE setZoomingIntoChat NOTIFY isZoomingIntoChatChanged)
    Q_PROPERTY(double handoffProgress READ handoffProgress WRITE setHandoffProgress NOTIFY handoffProgressChanged)
    Q_PROPERTY(bool usesLivePortal READ usesLivePortal WRITE setUsesLivePortal NOTIFY usesLivePortalChanged)
    Q_PROPERTY(QRectF chatFrame READ chatFrame WRITE setChatFrame NOTIFY chatFrameChanged)
    Q_PROPERTY(Section selectedSection READ selectedSection WRITE setSelectedSection NOTIFY selectedSectionChanged)
    // The destinations the window has a screen for: the deck offers a jump only to those (the host
    // says; none until it does).
    Q_PROPERTY(bool offersUsage READ offersUsage NOTIFY offeredSectionsChanged)
    Q_PROPERTY(bool offersSettings READ offersSettings NOTIFY offeredSectionsChanged)

    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchChanged)
    Q_PROPERTY(bool isSearchActive READ isSearchActive WRITE setSearchActive NOTIFY searchChanged)
    Q_PROPERTY(bool isAllFoldersSelected READ isAllFoldersSelected NOTIFY folderSelectionChanged)
    Q_PROPERTY(bool isTransitioning READ isTransitioning NOTIFY isTransitioningChanged)
    Q_PROPERTY(QString heroID READ heroID NOTIFY cardsChanged)
    Q_PROPERTY(QString focusedID READ focusedID NOTIFY cardsChanged)
    Q_PROPERTY(QRectF plateCardRect READ plateCardRect NOTIFY plateCardRectChanged)
    Q_PROPERTY(int heroFrameRequest READ heroFrameRequest NOTIFY heroFrameRequestChanged)
    Q_PROPERTY(bool isHeroAnchorReady READ isHeroAnchorReady NOTIFY isHeroAnchorReadyChanged)
    Q_PROPERTY(ChatDeckCardModel *cards READ cards CONSTANT)
    Q_PROPERTY(ChatDeckFolderFilterModel *folderFilters READ folderFilters CONSTANT)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY cardsChanged)
    Q_PROPERTY(QString emptyStateText READ emptyStateText NOTIFY cardsChanged)

public:
    // The shell's destinations.
    enum class Section { Threads, Skills, Usage, Settings };
    Q_ENUM(Section)

    static constexpr std::chrono::milliseconds settleDelay{ 480 };
    static constexpr std::chrono::milliseconds heroAnchorDelay{ 16 };

    ChatDeckOverviewViewModel(ChatDeckWindow &window, const ChatListingFeed &listing, ChatDeckOrderModel &orderModel,
        Clock &clock, QObject *parent = nullptr);
    ~ChatDeckOverviewViewModel() override;

    bool isOpen() const { return m_isOpen; }
    void setOpen(bool open);
    bool isZoomingIntoChat() const { return m_isZoomingIntoChat; }
    void setZoomingIntoChat(bool zooming);
    double handoffProgress() const { return m_handoffProgress; }
    void setHandoffProgress(double progress);
    bool usesLivePortal() const { return m_usesLivePortal; }
    void setUsesLivePortal(bool uses);
    QRectF chatFrame() const { return m_chatFrame; }
    void setChatFrame(const QRectF &frame);
    Section selectedSection() const { return m_section; }
    void setSelectedSection(Section section);
    void setOfferedSections(const QList<Section> &sections);
    bool offersUsage() const { return m_offeredSections.contains(Section::Usage); }
    bool offersSettings() const { return m_offeredSections.contains(Section::Settings); }

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    bool isSearchActive() const { return m_isSearchActive; }
    void setSearchActive(bool active);
    bool isAllFoldersSelected() const { return !m_selectedProjectPath; }
    const std::optional<QString> &selectedProjectPath() const { return m_selectedProjectPath; }
    bool isTransitioning() const { return m_isTransitioning; }
    QString heroID() const { return m_heroID.value_or(QString()); }
    QString focusedID() const { return m_focusedID.value_or(QString()); }
    QRectF plateCardRect() const { return m_plateCardRect; }
    int heroFrameRequest() const { return m_heroFrameRequest; }
    bool isHeroAnchorReady() const { return m_isHeroAnchorReady; }
    ChatDeckCardModel *cards() { return &m_cards; }
    ChatDeckFolderFilterModel *folderFilters() { return &m_folderFilters; }
    bool isRefreshing() const { return m_isRefreshing; }
    QString emptyStateText() const;

    const QStringList &stableItemIDs() const { return m_stableItemIDs; }
    const ChatDeckRefreshGate &refreshGate() const { return m_gate; }
    bool hasSettleTask() const { return m_settleTask.isActive(); }
    // The card of an item id among those of the latest evaluation.
    std::optional<ChatDeckItem> item(const QString &itemID) const;

    // The view appears and disappears.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

    // Handlers of the view.
    Q_INVOKABLE void heroCardFrameChanged(const QRectF &frame);
    Q_INVOKABLE void openCard(const QString &itemID, const QRectF &frame);
    Q_INVOKABLE void archiveCard(const QString &itemID);
    Q_INVOKABLE void prefetchCard(const QString &itemID);
    // Escape: closes an open search first, then dismisses the deck.
    Q_INVOKABLE void handleEscape();
    // The magnifier: a second press clears the query and closes the search.
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void startNewChat();
    // A folder the user chose to add; anything but a local folder's address adds nothing.
    Q_INVOKABLE void addFolder(const QUrl &folder);
    Q_INVOKABLE void openSection(ChatDeckOverviewViewModel::Section section);
    Q_INVOKABLE void selectAllFolders();
    Q_INVOKABLE void selectFolder(const QString &projectPath);
    // A click beside the cards.
    Q_INVOKABLE void dismiss();
    // The rename dialog of a thread's card: the title it starts with (empty for a chat that is not
    // a listed thread), and the title chosen.
    Q_INVOKABLE QString renameInitialTitle(const QString &itemID) const;
    Q_INVOKABLE void renameChat(const QString &itemID, const QString &title);

Q_SIGNALS:
    // To the shell: the hero card's frame in the shell's space (an empty rectangle for none).
    void heroCardFrameReported(const QRectF &frame);
    // To the shell: the user opened the card whose last frame is given.
    void zoomIntoChatRequested(const QRectF &frame, const ChatDeckItem &item);
    // To the shell: close the deck.
    void dismissRequested();
    // To the view: centre the grid on the row of the hero card.
    void scrollToCardRequested(int row);

    void isOpenChanged();
    void isZoomingIntoChatChanged();
    void handoffProgressChanged();
    void usesLivePortalChanged();
    void chatFrameChanged();
    void selectedSectionChanged();
    void offeredSectionsChanged();
    void searchChanged();
    void folderSelectionChanged();
    void isTransitioningChanged();
    void cardsChanged();
    void plateCardRectChanged();
    void heroFrameRequestChanged();
    void isHeroAnchorReadyChanged();

private:
    void evaluate();
    std::optional<QString> defaultHeroCardID(const QList<ChatDeckItem> &ordered) const;
    // What a card shows of its item alone, worked out once per snapshot of the item.
    struct CardFace {
        ChatDeckItem item;
        ChatDeckCardModel::Row row; // the fields that depend on the item only
    };
    ChatDeckCardModel::Row cardRow(const ListedChat &chat, QHash<QString, CardFace> &faces);
    void refreshOrder(const QList<ChatDeckItem> &items);
    void beginTransition();
    void settleTransition();
    void runHeroAnchorTask();
    void setTransitioning(bool transitioning);
    void setPlateCardRect(const QRectF &rect);
    void requestHeroFrame();
    void setHeroAnchorReady();
    const ChatDeckItem *itemWithID(const QString &itemID) const;

    ChatDeckWindow &m_window;
    const ChatListingFeed &m_listing;
    ChatDeckOrderModel &m_orderModel;
    Clock &m_clock;
    ChatDeckRefreshGate m_gate;
    AnnouncedPass m_announcedPass;
    ChatDeckCardModel m_cards;
    ChatDeckFolderFilterModel m_folderFilters;

    bool m_isOpen = false;
    bool m_isZoomingIntoChat = false;
    double m_handoffProgress = 0;
    bool m_usesLivePortal = false;
    QRectF m_chatFrame;
    Section m_section = Section::Threads;
    QList<Section> m_offeredSections;

    bool m_hasAppeared = false;
    std::optional<QString> m_selectedProjectPath;
    QString m_searchQuery;
    bool m_isSearchActive = false;
    QStringList m_stableItemIDs;
    std::optional<QString> m_heroCardID;
    std::optional<QString> m_focusedCardID;
    QRectF m_plateCardRect;
    bool m_isHeroAnchorReady = false;
    int m_heroFrameRequest = 0;
    // A request made while the card answers the previous one is announced once that answer is done.
    bool m_isAnnouncingHeroFrameRequest = false;
    bool m_hasHeroFrameRequestPending = false;
    bool m_isTransitioning = true;
    TimerHandle m_settleTask;
    TimerHandle m_heroAnchorTask;

    // Of the latest evaluation.
    QList<ChatDeckItem> m_items; // the listing's order
    QHash<QString, ListedChat> m_chatsByID;
    QList<ChatDeckItem> m_ordered;
    std::optional<QList<ChatDeckOrderStamp>> m_orderStamps;
    std::optional<QString> m_heroID;
    std::optional<QString> m_focusedID;
    QHash<QString, CardFace> m_faces; // by item id, of the cards shown
    // The hero the anchor task last ran for (none is a hero id of its own).
    bool m_hasAnchoredHero = false;
    std::optional<QString> m_anchoredHeroID;
    bool m_isRefreshing = false;
};
