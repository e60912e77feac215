#pragma once

#include "model/claude_effort.h"
#include "model/claude_thread_summary.h"
#include "ui/newchat/new_chat_project_picker_model.h"
#include "viewmodel/newchat/new_chat_project_selector_input.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Clock;
class ProjectFolderChooser;
class QWindow;

// The project selector of the new-chat stage: the capsule naming the folder the new chat runs in,
// which opens the project picker or, with no folders yet, the folder chooser. It owns no data: the
// window feeds it (setInput) and hears the outcome (projectSelected, projectFolderChosen). Each
// choice, added folder, first appearance and tint change plays the ripple once (rippleSequence, a
// counter that wraps from 255 to 0). GUI thread only.
class NewChatProjectSelectorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasFolders READ hasFolders NOTIFY inputChanged)
    Q_PROPERTY(QString projectTitle READ projectTitle NOTIFY inputChanged)
    // Empty when there is none.
    Q_PROPERTY(QString selectedProjectPath READ selectedProjectPathText NOTIFY inputChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY inputChanged)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY inputChanged)
    Q_PROPERTY(QString accessibilityHint READ accessibilityHint NOTIFY inputChanged)
    // "blue" or "purple".
    Q_PROPERTY(QString tint READ tint NOTIFY inputChanged)
    // "gauntlet", "purple" or "blue": the halo's colour pair.
    Q_PROPERTY(QString haloPalette READ haloPalette NOTIFY inputChanged)
    Q_PROPERTY(bool haloIsMaximumTier READ haloIsMaximumTier NOTIFY inputChanged)
    Q_PROPERTY(double haloLineWidth READ haloLineWidth NOTIFY inputChanged)
    Q_PROPERTY(int rippleSequence READ rippleSequence NOTIFY rippleSequenceChanged)
    Q_PROPERTY(bool showsPicker READ showsPicker WRITE setShowsPicker NOTIFY showsPickerChanged)
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)
    Q_PROPERTY(bool isFocused READ isFocused WRITE setFocused NOTIFY isFocusedChanged)
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY windowActiveChanged)
    // Hovered, focused or open: the label and the halo brighten.
    Q_PROPERTY(bool isEngaged READ isEngaged NOTIFY engagedChanged)
    Q_PROPERTY(bool isBrowsing READ isBrowsing NOTIFY isBrowsingChanged)
    Q_PROPERTY(NewChatProjectPickerModel *picker READ picker CONSTANT)

public:
    explicit NewChatProjectSelectorModel(QObject *parent = nullptr);

    void setInput(const NewChatProjectSelectorInput &input);
    const NewChatProjectSelectorInput &input() const { return m_input; }
    // The clock the picker's ages are told with; the system's unless a test gives one.
    void setClock(Clock *clock);

    bool hasFolders() const { return !m_input.folders.isEmpty(); }
    QString projectTitle() const;
    std::optional<QString> selectedProjectPath() const;
    QString selectedProjectPathText() const { return selectedProjectPath().value_or(QString()); }
    QString iconName() const;
    QString toolTip() const;
    QString accessibilityHint() const;
    ReasoningEnergyTint reasoningTint() const;
    QString tint() const { return rawValue(reasoningTint()); }
    QString haloPalette() const;
    bool haloIsMaximumTier() const;
    double haloLineWidth() const;
    int rippleSequence() const { return m_rippleSequence; }
    bool showsPicker() const { return m_showsPicker; }
    void setShowsPicker(bool value);
    bool isHovering() const { return m_isHovering; }
    bool isFocused() const { return m_isFocused; }
    void setFocused(bool value);
    bool windowActive() const { return m_windowActive; }
    void setWindowActive(bool value);
    bool isEngaged() const { return m_isHovering || m_isFocused || m_showsPicker; }
    bool isBrowsing() const { return m_isBrowsing; }
    NewChatProjectPickerModel *picker() const { return m_picker; }

    // The capsule was clicked: with folders the picker opens or closes; without, the chooser asks
    // for a folder (over `window`) and the ripple plays when it closes.
    Q_INVOKABLE void activate(QObject *window, ProjectFolderChooser *chooser);
    // The picker's add row: the picker closes and the chooser asks for a folder.
    Q_INVOKABLE void addProject(QObject *window, ProjectFolderChooser *chooser);
    // The pointer entered (true) or left (false) the capsule.
    Q_INVOKABLE void setPointerInside(bool inside);
    // The selector was shown.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE bool reduceMotion() const;
    // Where the picker opens (NewChatProjectPicker::placement): above the capsule or below it, and
    // the height its list of folders may take there, below `topEdge`.
    Q_INVOKABLE static bool pickerOpensUpward(double capsuleTop, double capsuleBottom, double windowHeight,
        double chromeHeight, double listHeight, double topEdge);
    Q_INVOKABLE static double pickerListHeight(double capsuleTop, double capsuleBottom, double windowHeight,
        double chromeHeight, double listHeight, double topEdge);

Q_SIGNALS:
    // The user chose a listed folder for the new chat.
    void projectSelected(const ClaudeThreadFolder &folder);
    // The user chose a folder in the chooser: the window adds it and makes it the new chat's.
    void projectFolderChosen(const QString &folderPath);
    void inputChanged();
    void rippleSequenceChanged();
    void showsPickerChanged();
    void isHoveringChanged();
    void isFocusedChanged();
    void windowActiveChanged();
    void engagedChanged();
    void isBrowsingChanged();

private:
    void select(const ClaudeThreadFolder &folder);
    void browse(QObject *window, ProjectFolderChooser *chooser);
    void playRipple();
    void setHovering(bool value);
    void presentPicker(bool fresh);
    template <typename F> void changingEngagement(F change);

    NewChatProjectSelectorInput m_input;
    NewChatProjectPickerModel *m_picker;
    Clock *m_clock;
    quint8 m_rippleSequence = 0;
    bool m_showsPicker = false;
    bool m_isHovering = false;
    bool m_isFocused = false;
    bool m_windowActive = true;
    bool m_isBrowsing = false;
};
