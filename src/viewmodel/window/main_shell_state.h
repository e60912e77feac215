#pragma once

#include "platform/clock.h"
#include "viewmodel/window/open_terminal_model.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The window-wide view state of the main window shell: the selected destination, the docked
// sidebar and its grip, the diff panel and its grip, the terminal docks' slots and the toolbar.
// The shell's views bind to it and call its operations; what the view model knows comes in through
// the input properties. Docking and the sidebar width are stored settings, shared by all windows
// (a change in one window shows in every other at once). One per signed-in window, made with its
// parts (WindowParts); the views only bind to it. GUI thread only.
class MainShellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A part of the window's WindowParts")

    // Inputs.
    Q_PROPERTY(QString selectedThreadID READ selectedThreadID WRITE setSelectedThreadID NOTIFY inputsChanged)
    Q_PROPERTY(QString activeComposingContextID READ activeComposingContextID WRITE setActiveComposingContextID NOTIFY
            inputsChanged)
    Q_PROPERTY(QString activeFolderProjectPath READ activeFolderProjectPath WRITE setActiveFolderProjectPath NOTIFY
            inputsChanged)
    // The sidebar's folders (a model with a "projectPath" role): a project that leaves them closes
    // the terminals opened in it.
    Q_PROPERTY(QAbstractItemModel *projectFolders READ projectFolders WRITE setProjectFolders NOTIFY inputsChanged)
    Q_PROPERTY(bool isFullscreen READ isFullscreen WRITE setFullscreen NOTIFY inputsChanged)
    Q_PROPERTY(bool isUpdateAvailable READ isUpdateAvailable WRITE setUpdateAvailable NOTIFY inputsChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion WRITE setLatestVersion NOTIFY inputsChanged)
    // Taken when the shell is made: whether its new-chat stage continues the start-up stage, and the
    // epoch its bloom runs from (the start-up stage's, or the shell's making).
    Q_PROPERTY(bool continuesStartupStage READ continuesStartupStage CONSTANT)
    Q_PROPERTY(QDateTime stageEpoch READ stageEpoch CONSTANT)

    Q_PROPERTY(Section selectedSection READ selectedSection WRITE selectSection NOTIFY selectedSectionChanged)
    // The sections the window has a view for (Threads always; all of them unless told): selecting
    // any other changes nothing, so a row that leads to a section with no view never leaves the
    // window empty.
    Q_PROPERTY(
        QList<int> sectionsWithViews READ sectionsWithViews WRITE setSectionsWithViews NOTIFY selectedSectionChanged)

    Q_PROPERTY(bool isChatSidebarDocked READ isChatSidebarDocked NOTIFY sidebarChanged)
    Q_PROPERTY(bool hasNotchBar READ hasNotchBar CONSTANT)
    Q_PROPERTY(bool showsDockedSidebar READ showsDockedSidebar NOTIFY sidebarChanged)
    Q_PROPERTY(double dockedSidebarWidth READ dockedSidebarWidth NOTIFY sidebarChanged)
    Q_PROPERTY(double dockedSidebarInset READ dockedSidebarInset NOTIFY sidebarChanged)
    Q_PROPERTY(double sidebarTopInset READ sidebarTopInset NOTIFY inputsChanged)
    Q_PROPERTY(double chatSidebarEdgeInset READ chatSidebarEdgeInset CONSTANT)
    Q_PROPERTY(bool isChatSidebarDragging READ isChatSidebarDragging NOTIFY sidebarChanged)
    Q_PROPERTY(bool isHoveringChatSidebarResizer READ isHoveringChatSidebarResizer WRITE setHoveringChatSidebarResizer
            NOTIFY sidebarChanged)

    Q_PROPERTY(bool showsDiffPanel READ showsDiffPanel NOTIFY diffPanelChanged)
    Q_PROPERTY(double diffPanelWidth READ diffPanelWidth NOTIFY diffPanelChanged)
    Q_PROPERTY(
        bool isHoveringDiffResizer READ isHoveringDiffResizer WRITE setHoveringDiffResizer NOTIFY diffPanelChanged)

    Q_PROPERTY(QString terminalContextKey READ terminalContextKey NOTIFY terminalChanged)
    Q_PROPERTY(bool isTerminalAvailable READ isTerminalAvailable NOTIFY terminalChanged)
    Q_PROPERTY(bool isTerminalVisible READ isTerminalVisible NOTIFY terminalChanged)
    // Every open terminal of the window, shown or not: a dock each.
    Q_PROPERTY(OpenTerminalModel *openTerminals READ openTerminals CONSTANT)
    // One height for the docks of every chat context; the dock's resize handle writes it.
    Q_PROPERTY(double terminalPanelHeight READ terminalPanelHeight WRITE setTerminalPanelHeight NOTIFY
            terminalPanelHeightChanged)

    Q_PROPERTY(double workspaceToggleTopInset READ workspaceToggleTopInset CONSTANT)
    // Where the CLI update cards stand in the window's top-trailing corner: their top edge and
    // their distance from the window's trailing edge.
    Q_PROPERTY(double updatePromptsTopInset READ updatePromptsTopInset CONSTANT)
    Q_PROPERTY(double updatePromptsTrailingInset READ updatePromptsTrailingInset NOTIFY updatePromptsPlacementChanged)

    Q_PROPERTY(bool showsToolbar READ showsToolbar NOTIFY inputsChanged)
    Q_PROPERTY(QString updateButtonHelp READ updateButtonHelp NOTIFY inputsChanged)
    Q_PROPERTY(bool showsWindowDragStrip READ showsWindowDragStrip NOTIFY inputsChanged)

public:
    // The destinations of the main window.
    enum class Section { Threads, Skills, Usage, Settings };
    Q_ENUM(Section)

    // With the start-up stage's hand-off in force when the shell is made (its bloom epoch), the
    // new-chat stage continues it; without one, the stage's epoch is the window clock's now.
    explicit MainShellState(
        const Clock &clock, std::optional<QDateTime> stageHandoff = std::nullopt, QObject *parent = nullptr);

    QString selectedThreadID() const { return m_selectedThreadID; }
    void setSelectedThreadID(const QString &value);
    QString activeComposingContextID() const { return m_activeComposingContextID; }
    void setActiveComposingContextID(const QString &value);
    QString activeFolderProjectPath() const { return m_activeFolderProjectPath; }
    void setActiveFolderProjectPath(const QString &value);
    QAbstractItemModel *projectFolders() const { return m_projectFolders; }
    void setProjectFolders(QAbstractItemModel *folders);
    bool isFullscreen() const { return m_isFullscreen; }
    void setFullscreen(bool value);
    bool isUpdateAvailable() const { return m_isUpdateAvailable; }
    void setUpdateAvailable(bool value);
    QString latestVersion() const { return m_latestVersion; }
    void setLatestVersion(const QString &value);
    bool continuesStartupStage() const { return m_continuesStartupStage; }
    QDateTime stageEpoch() const { return m_stageEpoch; }

    Section selectedSection() const { return m_section; }
    Q_INVOKABLE void selectSection(MainShellState::Section section);
    QList<int> sectionsWithViews() const { return m_sectionsWithViews; }
    void setSectionsWithViews(const QList<int> &sections);
    // Settings when elsewhere, back to the threads from settings.
    Q_INVOKABLE void toggleSettings();

    bool isChatSidebarDocked() const;
    // The notch bar shows the list while it is not docked.
    bool hasNotchBar() const { return true; }
    bool showsDockedSidebar() const { return isChatSidebarDocked() || !hasNotchBar(); }
    double dockedSidebarWidth() const;
    double dockedSidebarInset() const;
    double sidebarTopInset() const { return m_isFullscreen ? 10 : 34; }
    double chatSidebarEdgeInset() const;
    bool isChatSidebarDragging() const { return m_chatSidebarDragStartWidth.has_value(); }
    bool isHoveringChatSidebarResizer() const { return m_isHoveringChatSidebarResizer; }
    void setHoveringChatSidebarResizer(bool value);
    Q_INVOKABLE void toggleChatSidebarDocking();
    // A step of a drag of the sidebar grip, by the horizontal translation since the drag began;
    // stores the width at every step.
    Q_INVOKABLE void dragChatSidebarResizer(double translation);
    Q_INVOKABLE void endChatSidebarResizerDrag();

    bool showsDiffPanel() const { return m_showsDiffPanel; }
    double diffPanelWidth() const { return m_diffPanelWidth; }
    bool isHoveringDiffResizer() const { return m_isHoveringDiffResizer; }
    void setHoveringDiffResizer(bool value);
    Q_INVOKABLE void dragDiffPanelResizer(double translation);
    Q_INVOKABLE void endDiffPanelResizerDrag();
    // The chat's toggle: shows local changes rather than one run's, opens or closes the panel.
    Q_INVOKABLE void toggleDiffPanel();
    // Review a run's changes: to the threads, with the panel open.
    Q_INVOKABLE void reviewChanges();

    QString terminalContextKey() const;
    bool isTerminalAvailable() const { return !terminalContextKey().isEmpty(); }
    bool isTerminalVisible() const;
    double terminalPanelHeight() const { return m_terminalPanelHeight; }
    void setTerminalPanelHeight(double height);
    OpenTerminalModel *openTerminals() const { return m_openTerminals; }
    // Opens the chat context's terminal (in the active project), or closes it when it is open.
    Q_INVOKABLE void toggleTerminal();
    // Closes the terminal of the chat context on show.
    Q_INVOKABLE void closeTerminal();
    Q_INVOKABLE void closeAllTerminals();

    double workspaceToggleTopInset() const;
    // The update cards cover no control: they stand below the toolbar's "Update" button, in a band
    // above the main content (which the shell moves down by the cards' height), and left of an open
    // diff panel while the threads are shown.
    double updatePromptsTopInset() const;
    double updatePromptsTrailingInset() const;

    bool showsToolbar() const { return m_isUpdateAvailable; }
    QString updateButtonHelp() const;
    bool showsWindowDragStrip() const { return !m_isFullscreen; }

Q_SIGNALS:
    void inputsChanged();
    void selectedSectionChanged();
    void sidebarChanged();
    void diffPanelChanged();
    void terminalChanged();
    void terminalPanelHeightChanged();
    void updatePromptsPlacementChanged();
    // The diff panel was toggled: its run review context is to be dropped.
    void runDiffReviewContextClearRequested();
    // The diff panel was opened or changes are to be reviewed: the git state is to be refreshed.
    void gitRefreshRequested();

private:
    double storedChatSidebarWidth() const;
    // Reads the folders' projects again; the terminals of a project that left them close.
    void followProjectFolders();

    QString m_selectedThreadID;
    QString m_activeComposingContextID;
    QString m_activeFolderProjectPath;
    bool m_isFullscreen = false;
    bool m_isUpdateAvailable = false;
    QString m_latestVersion;
    bool m_continuesStartupStage = false;
    QDateTime m_stageEpoch;

    Section m_section = Section::Threads;
    QList<int> m_sectionsWithViews{ int(Section::Threads), int(Section::Skills), int(Section::Usage),
        int(Section::Settings) };
    std::optional<double> m_chatSidebarDragStartWidth;
    bool m_isHoveringChatSidebarResizer = false;

    bool m_showsDiffPanel = false;
    double m_diffPanelWidth;
    std::optional<double> m_diffPanelDragStartWidth;
    bool m_isHoveringDiffResizer = false;

    OpenTerminalModel *m_openTerminals;
    QPointer<QAbstractItemModel> m_projectFolders;
    QSet<QString> m_listedProjectPaths;
    double m_terminalPanelHeight;
};
