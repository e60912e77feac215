#pragma once

#include <QHash>
#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// A declared user-defaults key, one struct per kind of value: the key and what it reads as when
// nothing usable is stored.
struct BoolPreference {
    QLatin1StringView key;
    bool fallback;
};
// A number within minimum...maximum. A stored value that is not a finite number reads as the
// fallback; one outside the range is clamped into it, or reads as the fallback when
// `outsideReadsAsFallback`. A written value is clamped the same way (or not written).
struct NumberPreference {
    QLatin1StringView key;
    double fallback;
    double minimum = std::numeric_limits<double>::lowest();
    double maximum = std::numeric_limits<double>::max();
    bool outsideReadsAsFallback = false;
};
// A whole number, absent when nothing of its kind is stored (the reader decides the default).
struct IntegerPreference {
    QLatin1StringView key;
};
// A text; the fallback when nothing is stored.
struct TextPreference {
    QLatin1StringView key;
    QLatin1StringView fallback = {};
};
// A dictionary of texts and a list of texts, read entry by entry (UserDefaults::textMap, textList).
struct TextMapPreference {
    QLatin1StringView key;
};
struct TextListPreference {
    QLatin1StringView key;
};
// Data its store encodes itself (JSON); absent when nothing is stored.
struct DataPreference {
    QLatin1StringView key;
};
// A text for each name: the key is the prefix followed by the name. Absent when nothing is stored.
struct TextPreferenceFamily {
    QLatin1StringView prefix;
};

// The user's preferences: every user-defaults key the process reads or writes is declared here
// once, with its kind, its default and its range, and read and written only through this object
// (SourceChecks.UserDefaults fails on a key spelled or the settings used elsewhere). One for the
// process. A write of the value already stored changes nothing; any other write stores it and
// `changed` then tells every window of the process at once, after the value was stored. Changes
// made by other processes are not seen. The values may be read on any thread (each read opens the
// settings afresh); the object and its signals live on the GUI thread.
//
// The stores below the view model (the account store, the per-thread model settings, the
// computer-use consent, the CLI update dismissals, the start-up migration) each write their own keys,
// declared below, through this object: the check names each one's writer.
class Preferences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool chatMarkdownEnabled READ chatMarkdownEnabled NOTIFY chatMarkdownEnabledChanged)
    Q_PROPERTY(bool chatShowImages READ chatShowImages NOTIFY chatShowImagesChanged)
public:
    static Preferences &instance();

    // The settings screen.
    static constexpr BoolPreference usageHoverPreview{ QLatin1StringView("tarnwick.settings.usageHoverPreview"), true };
    static constexpr BoolPreference gauntletLoop{ QLatin1StringView("tarnwick.settings.gauntletLoop"), false };
    // "moreOpaque" lays an extra, more opaque sheet behind large surfaces; "standard" and any other
    // value do not.
    static constexpr TextPreference glassAmount{ QLatin1StringView("tarnwick.settings.mainChatGlassAmount") };
    // The new-chat backdrop's intensity by name (NewChatWarp); classic when unknown.
    static constexpr TextPreference warpIntensity{ QLatin1StringView("tarnwick.newChat.warpIntensity") };
    static constexpr BoolPreference soundEnabled{ QLatin1StringView("tarnwick.sound.enabled"), true };
    static constexpr NumberPreference soundVolume{ QLatin1StringView("tarnwick.sound.volume"), 0.7, 0.0, 1.0 };
    // The ambient bed under the new-chat stage.
    static constexpr BoolPreference spaceFieldBed{ QLatin1StringView("tarnwick.sound.spaceFieldBed"), false };
    static constexpr BoolPreference notificationsEnabled{ QLatin1StringView("tarnwick.notifications.enabled"), true };
    // The user's consent to computer use (ComputerUseBridge reads it when a run starts).
    static constexpr BoolPreference computerUseEnabled{ QLatin1StringView("tarnwick.computerUse.enabled"), false };
    static constexpr TextPreference kimiConsoleAddress{ QLatin1StringView("tarnwick.kimiConsoleURL") };
    static constexpr TextPreference skillsLearnMoreAddress{ QLatin1StringView("tarnwick.skills.learnMoreURL") };
    // The update feed's address (none: no update check).
    static constexpr TextPreference appUpdateFeedAddress{ QLatin1StringView("SUFeedURL") };

    // Chat content: markdown drawn at all, and image syntax kept (off turns images into
    // "[Image: name]" placeholders); the transcript page instead of the native list.
    static constexpr BoolPreference chatMarkdown{ QLatin1StringView("tarnwick.settings.chat.markdownEnabled"), true };
    static constexpr BoolPreference chatImages{ QLatin1StringView("tarnwick.settings.chat.showImages"), true };
    static constexpr BoolPreference webTranscriptEnabled{
        QLatin1StringView("tarnwick.settings.chat.webTranscriptEnabled"), true
    };

    // The window's shell: the docked chat sidebar and its width (ShellGeometry clamps it where it
    // is used), the recent-chats cards' compact form, the composer's remembered height on the
    // new-chat stage (80...420).
    static constexpr BoolPreference chatSidebarDocked{ QLatin1StringView("tarnwick.chatSidebar.isDocked"), false };
    static constexpr NumberPreference chatSidebarWidth{ QLatin1StringView("tarnwick.chatSidebar.width"), 400 };
    static constexpr BoolPreference compactCards{ QLatin1StringView("tarnwick.sidebar.compactCards"), false };
    static constexpr NumberPreference composerInsetHeight{ QLatin1StringView("composerInsetHeightMemo"), 148, 80, 420,
        true };

    // The composer's choices (the Settings feature keeps them in its state and stores each change).
    static constexpr TextPreference selectedModelID{ QLatin1StringView("tarnwick.selectedModelID") };
    static constexpr TextPreference selectedEffort{ QLatin1StringView("tarnwick.selectedEffort") };
    static constexpr TextPreference permissionMode{ QLatin1StringView("tarnwick.permissionMode") };
    static constexpr BoolPreference kimiReasoning{ QLatin1StringView("tarnwick.kimi.reasoningEnabled"), true };
    static constexpr BoolPreference kimiModalReasoning{ QLatin1StringView("tarnwick.kimiModal.reasoningEnabled"),
        true };
    static constexpr BoolPreference steerQueueing{ QLatin1StringView("tarnwick.steerQueueingEnabled"), true };
    static constexpr BoolPreference automaticThreadTitles{ QLatin1StringView("tarnwick.automaticThreadTitlesEnabled"),
        true };
    static constexpr IntegerPreference threadMaxAgeDays{ QLatin1StringView("tarnwick.threadVisibility.maxAgeDays") };
    static constexpr IntegerPreference threadMaxPrimaryThreads{ QLatin1StringView(
        "tarnwick.threadVisibility.maxPrimaryThreads") };
    // The model picker's favourites and recents, model ids joined with "," (ModelPickerLists).
    static constexpr TextPreference modelPickerFavorites{ QLatin1StringView("tarnwick.modelPicker.favorites") };
    static constexpr TextPreference modelPickerRecents{ QLatin1StringView("tarnwick.modelPicker.recents") };

    // The project chosen for new chats, for the next start.
    static constexpr TextPreference lastActiveProjectPath{ QLatin1StringView("lastActiveProjectPath") };

    // The sidebar's customizations.
    static constexpr TextMapPreference folderTitleOverrides{ QLatin1StringView("tarnwick.folderTitleOverrides") };
    static constexpr TextMapPreference threadTitleOverrides{ QLatin1StringView("tarnwick.threadTitleOverrides") };
    static constexpr TextListPreference hiddenFolderProjectPaths{ QLatin1StringView(
        "tarnwick.hiddenFolderProjectPaths") };
    static constexpr TextListPreference userAddedFolderProjectPaths{ QLatin1StringView(
        "tarnwick.userAddedFolderProjectPaths") };
    static constexpr TextListPreference folderOrder{ QLatin1StringView("tarnwick.folderOrder") };

    // The addresses the services below the view model reach, each its default when blank (tests
    // point them at their mock servers): the Claude usage endpoint, the hosted Kimi route's host,
    // the Kimi Modal route's endpoint, the npm registry the CLI update check asks, and the hosts
    // the skills catalogs and their files come from.
    static constexpr TextPreference claudeUsageBaseAddress{ QLatin1StringView("tarnwick.claudeUsageBaseAddress") };
    static constexpr TextPreference kimiBaseHost{ QLatin1StringView("tarnwick.kimiBaseHost") };
    static constexpr TextPreference kimiModalEndpointAddress{ QLatin1StringView("tarnwick.kimiModal.endpointBaseURL") };
    static constexpr TextPreference cliToolsRegistryAddress{ QLatin1StringView(
        "tarnwick.cliTools.registryBaseAddress") };
    static constexpr TextPreference skillsGitHubAPIAddress{ QLatin1StringView("tarnwick.skills.githubAPIBaseURL") };
    static constexpr TextPreference skillsGitHubRawAddress{ QLatin1StringView("tarnwick.skills.githubRawBaseURL") };
    static constexpr TextPreference skillsGitHubWebAddress{ QLatin1StringView("tarnwick.skills.githubWebBaseURL") };
    // The picture the computer-use skill's card shows (a local file).
    static constexpr TextPreference computerUseIconPath{ QLatin1StringView("tarnwick.skills.computerUseIconPath") };

    // The stores' own keys. The accounts beside the default one and each provider's active account
    // (ProviderAccountStore, JSON), and whether a usage limit switches the account.
    static constexpr DataPreference extraAccounts{ QLatin1StringView("tarnwick.accounts.extra") };
    static constexpr DataPreference activeAccounts{ QLatin1StringView("tarnwick.accounts.active") };
    static constexpr BoolPreference accountAutoSwitch{ QLatin1StringView("tarnwick.accounts.autoSwitch"), true };
    // The model and effort of each thread (ThreadModelSettingsStore, JSON).
    static constexpr DataPreference threadModelSettings{ QLatin1StringView("tarnwick.threadModelSettings") };
    // The user's consent to turning the accessibility bus on (ComputerUseBridge records it, the
    // computer-use helper reads it).
    static constexpr BoolPreference computerUseAccessConsent{ QLatin1StringView("tarnwick.computerUse.accessConsent"),
        false };
    // The CLI update the user dismissed, by the tool's name (CLIToolUpdateService).
    static constexpr TextPreferenceFamily dismissedCLIToolUpdates{ QLatin1StringView(
        "CLIToolUpdate.dismissedVersion.") };
    // Set once the settings of the application's earlier name were merged (StartupMigrations).
    static constexpr BoolPreference legacyDefaultsMerged{ QLatin1StringView("corvane.migrations.legacyDefaultsMerged"),
        false };

    // The two chat preferences every message reads, kept here (read once, then on each change).
    bool chatMarkdownEnabled() const { return m_chatMarkdownEnabled; }
    bool chatShowImages() const { return m_chatShowImages; }

    // Whether anything is stored under the key (of any kind).
    template <typename Preference> bool isStored(const Preference &preference) const
    {
        return isStoredKey(preference.key);
    }
    // Copies what is stored under the key, which could not be read (in whole or in part), aside
    // (UserDefaults::keepAside), so that the next write loses nothing; the key it went to.
    template <typename Preference> std::optional<QString> keepAside(const Preference &preference)
    {
        return keepAsideKey(preference.key);
    }

    bool value(const BoolPreference &preference) const;
    double value(const NumberPreference &preference) const;
    std::optional<int> value(const IntegerPreference &preference) const;
    QString value(const TextPreference &preference) const;
    QHash<QString, QString> value(const TextMapPreference &preference) const;
    QStringList value(const TextListPreference &preference) const;
    std::optional<QByteArray> value(const DataPreference &preference) const;
    std::optional<QString> value(const TextPreferenceFamily &family, const QString &name) const;

    void set(const BoolPreference &preference, bool value);
    // Clamped into the range; a value that is not finite, or lies outside a range that reads as
    // the fallback, is not written.
    void set(const NumberPreference &preference, double value);
    void set(const IntegerPreference &preference, int value);
    void set(const TextPreference &preference, const QString &value);
    void set(const TextMapPreference &preference, const QHash<QString, QString> &value);
    void set(const TextListPreference &preference, const QStringList &value);
    void set(const DataPreference &preference, const QByteArray &value);
    void set(const TextPreferenceFamily &family, const QString &name, const QString &value);

    // Calls `react()` in `context`'s thread after each change of the preference.
    template <typename Preference, typename Functor>
    QMetaObject::Connection observe(const Preference &preference, const QObject *context, Functor react)
    {
        return connect(this, &Preferences::changed, context, [key = preference.key, react](const QString &changed) {
            if (changed == key)
                react();
        });
    }

Q_SIGNALS:
    // The key just stored, in this process.
    void changed(const QString &key);
    void chatMarkdownEnabledChanged();
    void chatShowImagesChanged();

private:
    Preferences();
    bool isStoredKey(QLatin1StringView key) const;
    std::optional<QString> keepAsideKey(QLatin1StringView key);
    void follow(const QString &key);

    bool m_chatMarkdownEnabled = true;
    bool m_chatShowImages = true;
};
