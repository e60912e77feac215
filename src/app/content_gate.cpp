#include "app/content_gate.h"

#include "ui/skills/skills_library_platform.h"
#include "viewmodel/window/app_view_model.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

ContentGate::Screen screenFor(SessionViewModel::AuthState state)
{
    switch (state) {
    case SessionViewModel::AuthState::Checking:
        return ContentGate::Screen::StartupStage;
    case SessionViewModel::AuthState::Unauthenticated:
        return ContentGate::Screen::SignedOutGate;
    case SessionViewModel::AuthState::BinaryMissing:
        return ContentGate::Screen::CliMissingGate;
    case SessionViewModel::AuthState::Authenticated:
        return ContentGate::Screen::Shell;
    }
    return ContentGate::Screen::StartupStage;
}

} // namespace

ContentGate::ContentGate(QObject *parent)
    : QObject(parent)
    , m_bloomEpoch(Clock::system().now())
{
    // The stage is on screen from the first frame, so the hand-off starts out set.
    m_stageHandoff = m_bloomEpoch;
}

void ContentGate::setViewModel(AppViewModel *viewModel)
{
    // One view model for the window's life: the parts of a shown shell are made over it.
    if (m_viewModel || !viewModel)
        return;
    m_viewModel = viewModel;
    // The window's one-shots wait for the shell's first frame (see followAuthState).
    m_viewModel->holdOneShotsUntilShellDrawn();
    connect(m_viewModel->session(), &SessionViewModel::authStateChanged, this, &ContentGate::followAuthState);
    connect(m_viewModel->session(), &SessionViewModel::authMessageChanged, this, &ContentGate::gateDetailChanged);
    connect(this, &ContentGate::gateDetailChanged, this, &ContentGate::feedGateNote);
    connect(m_viewModel->session(), &SessionViewModel::authStatusNoteChanged, this, &ContentGate::feedGateNote);
    Q_EMIT viewModelChanged();
    followAuthState();
    Q_EMIT gateDetailChanged();
}

Clock &ContentGate::clock() const
{
    return m_viewModel ? m_viewModel->clock() : Clock::system();
}

void ContentGate::followAuthState()
{
    const Screen screen = m_viewModel ? screenFor(m_viewModel->session()->authState()) : Screen::StartupStage;
    if (screen == m_screen)
        return;
    const bool stageWasShown = m_screen == Screen::StartupStage;
    // The shell's parts are there before the shell is made, and go after the shell has gone.
    const bool gateShown = screen == Screen::SignedOutGate || screen == Screen::CliMissingGate;
    if (screen == Screen::Shell)
        setShellShown(true);
    if (gateShown)
        setGateShown(true);
    m_screen = screen;
    Q_EMIT screenChanged();
    if (screen != Screen::Shell)
        setShellShown(false);
    if (!gateShown)
        setGateShown(false);
    if (screen == Screen::Shell)
        releaseOneShotsWithTheNextFrame();

    const bool stageIsShown = m_screen == Screen::StartupStage;
    if (stageIsShown) {
        setStageHandoff(m_bloomEpoch);
    } else if (stageWasShown && m_stageHandoff) {
        // Each departure of the stage clears whatever hand-off is in force when its delay ends,
        // also one that a later return of the stage set again.
        clock().singleShot(handoffHoldTime, this, [this] { setStageHandoff(std::nullopt); });
    }
}

void ContentGate::releaseOneShotsWithTheNextFrame()
{
    // The window draws on its render thread: the frame is heard on the GUI thread, once. The gate is
    // a child of its window (or of an item in it).
    auto *window = qobject_cast<QQuickWindow *>(parent());
    if (auto *item = qobject_cast<QQuickItem *>(parent()); !window && item)
        window = item->window();
    if (!window) {
        m_viewModel->markShellDrawn();
        return;
    }
    auto drawn = std::make_shared<QMetaObject::Connection>();
    *drawn = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, drawn] {
            disconnect(*drawn);
            if (m_viewModel)
                m_viewModel->markShellDrawn();
        },
        Qt::QueuedConnection);
}

void ContentGate::setStageHandoff(std::optional<QDateTime> handoff)
{
    if (m_stageHandoff == handoff)
        return;
    m_stageHandoff = std::move(handoff);
    Q_EMIT stageHandoffChanged();
}

void ContentGate::setGateShown(bool shown)
{
    if (shown == bool(m_kimiKey))
        return;
    if (shown) {
        m_kimiKey = new LoginGateKimiKey(this);
        m_note = new LoginGateNote(this);
        feedGateNote();
    } else {
        // The gate's views that left are deleted later: what they read goes after them.
        m_kimiKey->deleteLater();
        m_note->deleteLater();
        m_kimiKey = nullptr;
        m_note = nullptr;
    }
    Q_EMIT gatePartsChanged();
}

void ContentGate::feedGateNote()
{
    if (m_note && m_viewModel)
        m_note->setInputs(m_viewModel->session()->authStatusNote(), gateDetail());
}

void ContentGate::setShellShown(bool shown)
{
    if (shown == bool(m_parts))
        return;
    if (shown) {
        m_parts = new WindowParts(*m_viewModel, SkillsLibraryDesktop::platform(), m_stageHandoff, this);
        m_fileDrop = new WindowFileDropModel(m_viewModel->clock(), this);
        m_fileDrop->setObjectName(u"windowFileDropModel"_s);
    } else {
        // The views of the shell that left are deleted later: the parts they read go after them.
        if (m_fileDrop)
            m_fileDrop->deleteLater();
        m_parts->deleteLater();
        m_parts = nullptr;
        m_fileDrop = nullptr;
    }
    Q_EMIT partsChanged();
}

QVariant ContentGate::stageHandoff() const
{
    return m_stageHandoff ? QVariant(*m_stageHandoff) : QVariant();
}

QString ContentGate::stageTitle() const
{
    return m_screen == Screen::StartupStage ? u"Signing in to Claude"_s : QString();
}

QString ContentGate::stageDetail() const
{
    return m_screen == Screen::StartupStage ? u"Verifying your credentials"_s : QString();
}

QString ContentGate::gateTitle() const
{
    switch (m_screen) {
    case Screen::SignedOutGate:
        return u"Welcome to Corvane"_s;
    case Screen::CliMissingGate:
        return u"Claude CLI Not Found"_s;
    default:
        return QString();
    }
}

QString ContentGate::gateSubtitle() const
{
    switch (m_screen) {
    case Screen::SignedOutGate:
        return u"Connect Claude Code or Kimi Code"_s;
    case Screen::CliMissingGate:
        return u"Install Claude Code CLI first"_s;
    default:
        return QString();
    }
}

QString ContentGate::gateDetail() const
{
    return m_viewModel ? m_viewModel->session()->authMessage() : QString();
}
