#include "ui/newchat/new_chat_project_selector_model.h"

#include "platform/clock.h"
#include "ui/effects/motion_preferences.h"
#include "ui/newchat/new_chat_project_picker.h"
#include "ui/newchat/project_folder_chooser.h"

#include <QWindow>

using namespace Qt::StringLiterals;

NewChatProjectSelectorModel::NewChatProjectSelectorModel(QObject *parent)
    : QObject(parent)
    , m_picker(new NewChatProjectPickerModel(this))
    , m_clock(&Clock::system())
{
    connect(m_picker, &NewChatProjectPickerModel::folderChosen, this, &NewChatProjectSelectorModel::select);
}

void NewChatProjectSelectorModel::setInput(const NewChatProjectSelectorInput &input)
{
    if (input == m_input)
        return;
    const ReasoningEnergyTint tintBefore = reasoningTint();
    m_input = input;
    if (m_showsPicker)
        presentPicker(false);
    Q_EMIT inputChanged();
    if (reasoningTint() != tintBefore && !reduceMotion())
        playRipple();
}

void NewChatProjectSelectorModel::setClock(Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

QString NewChatProjectSelectorModel::projectTitle() const
{
    if (m_input.folders.isEmpty())
        return tr("Add Project");
    if (!m_input.newChatProjectTitle)
        return tr("Select Project");
    return NewChatProjectPicker::displayTitle(*m_input.newChatProjectTitle);
}

std::optional<QString> NewChatProjectSelectorModel::selectedProjectPath() const
{
    return m_input.selectedThreadProjectPath ? m_input.selectedThreadProjectPath : m_input.activeFolderProjectPath;
}

QString NewChatProjectSelectorModel::iconName() const
{
    return m_input.folders.isEmpty() ? u"folder.badge.plus"_s : u"folder.fill"_s;
}

QString NewChatProjectSelectorModel::toolTip() const
{
    if (m_input.folders.isEmpty())
        return tr("Add a project folder to start this chat in");
    return tr("Choose project — %1 (%2)").arg(projectTitle(), selectedProjectPath().value_or(tr("No path")));
}

QString NewChatProjectSelectorModel::accessibilityHint() const
{
    return tr("Opens the project picker for this new chat, most recent first, including adding a folder. "
              "Current path: %1")
        .arg(selectedProjectPath().value_or(tr("none")));
}

ReasoningEnergyTint NewChatProjectSelectorModel::reasoningTint() const
{
    return m_input.reasoningHaloIsMaximumTier.value_or(false) ? ReasoningEnergyTint::Purple : ReasoningEnergyTint::Blue;
}

QString NewChatProjectSelectorModel::haloPalette() const
{
    if (m_input.isGauntletMode)
        return u"gauntlet"_s;
    return tint();
}

bool NewChatProjectSelectorModel::haloIsMaximumTier() const
{
    return m_input.isGauntletMode || m_input.reasoningHaloIsMaximumTier.value_or(false);
}

double NewChatProjectSelectorModel::haloLineWidth() const
{
    return m_input.reasoningHaloIsMaximumTier ? m_input.reasoningHaloIntensity : 1.0;
}

template <typename F> void NewChatProjectSelectorModel::changingEngagement(F change)
{
    const bool before = isEngaged();
    change();
    if (isEngaged() != before)
        Q_EMIT engagedChanged();
}

void NewChatProjectSelectorModel::setShowsPicker(bool value)
{
    if (value == m_showsPicker)
        return;
    if (value)
        presentPicker(true);
    changingEngagement([&] { m_showsPicker = value; });
    Q_EMIT showsPickerChanged();
}

void NewChatProjectSelectorModel::setFocused(bool value)
{
    if (value == m_isFocused)
        return;
    changingEngagement([&] { m_isFocused = value; });
    Q_EMIT isFocusedChanged();
}

void NewChatProjectSelectorModel::setWindowActive(bool value)
{
    if (value == m_windowActive)
        return;
    m_windowActive = value;
    Q_EMIT windowActiveChanged();
    if (!value)
        setHovering(false);
}

void NewChatProjectSelectorModel::setHovering(bool value)
{
    if (value == m_isHovering)
        return;
    changingEngagement([&] { m_isHovering = value; });
    Q_EMIT isHoveringChanged();
}

void NewChatProjectSelectorModel::setPointerInside(bool inside)
{
    setHovering(inside && m_windowActive);
}

void NewChatProjectSelectorModel::appeared()
{
    if (!reduceMotion())
        playRipple();
}

bool NewChatProjectSelectorModel::reduceMotion() const
{
    return MotionPreferences::instance().reduceMotion();
}

void NewChatProjectSelectorModel::activate(QObject *window, ProjectFolderChooser *chooser)
{
    if (hasFolders())
        setShowsPicker(!m_showsPicker);
    else
        browse(window, chooser);
}

void NewChatProjectSelectorModel::addProject(QObject *window, ProjectFolderChooser *chooser)
{
    setShowsPicker(false);
    browse(window, chooser);
}

void NewChatProjectSelectorModel::select(const ClaudeThreadFolder &folder)
{
    // The popover closes before the window hears of the choice.
    setShowsPicker(false);
    Q_EMIT projectSelected(folder);
    playRipple();
}

void NewChatProjectSelectorModel::browse(QObject *window, ProjectFolderChooser *chooser)
{
    if (m_isBrowsing)
        return;
    if (!chooser) {
        playRipple();
        return;
    }
    m_isBrowsing = true;
    Q_EMIT isBrowsingChanged();
    chooser->chooseFolder(qobject_cast<QWindow *>(window), [self = QPointer(this)](const std::optional<QString> &path) {
        if (!self)
            return;
        self->m_isBrowsing = false;
        Q_EMIT self->isBrowsingChanged();
        if (path)
            Q_EMIT self->projectFolderChosen(*path);
        // A cancelled chooser changes nothing, and the ripple still plays.
        self->playRipple();
    });
}

void NewChatProjectSelectorModel::playRipple()
{
    ++m_rippleSequence; // 8 bits: 255 wraps to 0
    Q_EMIT rippleSequenceChanged();
}

void NewChatProjectSelectorModel::presentPicker(bool fresh)
{
    if (fresh)
        m_picker->present(m_input.folders, selectedProjectPath(), reasoningTint(), m_clock->now());
    else
        m_picker->update(m_input.folders, selectedProjectPath(), reasoningTint(), m_clock->now());
}

bool NewChatProjectSelectorModel::pickerOpensUpward(double capsuleTop, double capsuleBottom, double windowHeight,
    double chromeHeight, double listHeight, double topEdge)
{
    return NewChatProjectPicker::placement(capsuleTop, capsuleBottom, windowHeight, chromeHeight, listHeight, topEdge)
        .opensUpward;
}

double NewChatProjectSelectorModel::pickerListHeight(double capsuleTop, double capsuleBottom, double windowHeight,
    double chromeHeight, double listHeight, double topEdge)
{
    return NewChatProjectPicker::placement(capsuleTop, capsuleBottom, windowHeight, chromeHeight, listHeight, topEdge)
        .listHeight;
}
