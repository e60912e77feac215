#include "ui/conversation/conversation_pane_item.h"

#include "ui/effects/motion_preferences.h"

#include <QtQml/qqmlextensionplugin.h>

// The page's modules come with the pane that hosts it.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_WebTranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TimelinePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_RichContentPlugin)

using namespace Qt::StringLiterals;

ConversationPaneItem::ConversationPaneItem(QQuickItem *parent)
    : QQuickItem(parent)
{ }

void ConversationPaneItem::setViewModel(AppViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    delete m_projectSelector;
    delete m_parts;
    m_viewModel = viewModel;
    if (m_viewModel) {
        m_parts = new ConversationPaneParts(*m_viewModel, this);
        m_projectSelector = new NewChatProjectSelectorModel(this);
        m_projectSelector->setObjectName(u"newChatProjectSelector"_s);
        m_projectSelector->setClock(&m_viewModel->clock());
        joinViews();
    }
    Q_EMIT viewModelChanged();
}

void ConversationPaneItem::setFirstMessageCapturer(NewChatBubbleCapturer *capturer)
{
    if (capturer == m_capturer)
        return;
    m_capturer = capturer;
    Q_EMIT firstMessageCapturerChanged();
}

void ConversationPaneItem::joinViews()
{
    // The stage's selector shows what the feed works out; its choices go to the feed. Both are
    // children of the pane, so the connections go with them.
    NewChatStageFeed *feed = m_parts->stageFeed();
    NewChatProjectSelectorModel *selector = m_projectSelector;
    const auto feedSelector = [feed, selector] { selector->setInput(feed->input()); };
    feedSelector();
    connect(feed, &NewChatStageFeed::inputChanged, selector, feedSelector);
    connect(selector, &NewChatProjectSelectorModel::projectSelected, feed, &NewChatStageFeed::selectProject);
    connect(selector, &NewChatProjectSelectorModel::projectFolderChosen, feed, &NewChatStageFeed::addChosenFolder);

    // The hand-off follows the desktop's reduced-motion wish, and its capture requests go to the
    // transcript's catcher; without one the answer is that nothing was caught.
    NewChatHandoff *handoff = m_parts->handoff();
    MotionPreferences &motion = MotionPreferences::instance();
    handoff->setReduceMotion(motion.reduceMotion());
    connect(&motion, &MotionPreferences::reduceMotionChanged, handoff,
        [handoff, &motion] { handoff->setReduceMotion(motion.reduceMotion()); });
    connect(handoff, &NewChatHandoff::firstMessageCaptureRequested, handoff,
        [this, handoff](int request, const QString &messageID, int maximumParticleCount) {
            if (!m_capturer) {
                handoff->answerFirstMessageCapture(request, nullptr);
                return;
            }
            m_capturer->capture(messageID, maximumParticleCount,
                [guarded = QPointer(handoff), request](NewChatCoalescencePointer caught) {
                    if (guarded)
                        guarded->answerFirstMessageCapture(request, std::move(caught));
                });
        });
}
