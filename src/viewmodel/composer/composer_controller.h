#pragma once

#include "model/ai_provider.h"
#include "model/composer_button_state.h"
#include "model/composer_text.h"
#include "model/send_message_request.h"
#include "model/skill_library_item.h"
#include "viewmodel/composer/composer_input_state.h"
#include "viewmodel/composer/composer_submission.h"
#include "viewmodel/lookups/conversation_context.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class Threads;
class Conversation;
class Messages;
class RunActivity;
class SoundRequests;
class ThreadMetadata;
class Session;
class ComposingContextController;
class MessageViews;
class QObject;
class Settings;

// What the user composes in the window (ComposerInputState, of which it is the only writer): the
// text and its skill tokens, the skill picker, the attachments, the draft of the composing context,
// and the decision what Enter and the circular button do (send, steer or stop) taken at the moment
// of the key press or click. Attachments are copied into the attachment store on a worker thread
// and appear when their copy is done. GUI thread.
class ComposerController
{
public:
    ComposerController(const Threads &threads, Conversation &conversation, const Messages &messages,
        const RunActivity &activity, SoundRequests &sounds, Session &session, ThreadMetadata &metadata,
        ComposingContextController &contexts, const ConversationContext &context, Settings &settings,
        const MessageViews &views, QObject *window);

    const ComposerInputState &state() const { return m_state; }

    // The text binding of the composer's text view: nothing when the text is unchanged; an edit
    // that leaves no skill query closes the picker; the draft of the context follows.
    void setComposerText(const QString &text);
    // Written by the view model itself: the picker stays as it is and no draft is saved.
    void setComposerTextProgrammatically(const QString &text);
    // A send or attachment of the composer was refused: the reason shows in full at the composer
    // (ComposerInputState::refusal) and on the window's status line.
    void refuse(const QString &reason);
    void clearRefusal();

    // The skill query the text view found at the caret, or none.
    void updateSkillSearch(const std::optional<ComposerText::Range> &range, const std::optional<QString> &query);
    // Closes an open picker; whether it was open.
    bool closeSkillPicker();
    // At most 8 installed, not yet selected skills matching the query (by display name, slug or
    // summary, ignoring case); empty without a query.
    QList<SkillLibraryItem> skillPickerSuggestions() const;
    // Replaces the query's span by a token and selects the skill at the token's place; nothing
    // when the skill is not installed or the span no longer fits the text.
    void applySkillPickerSelection(const SkillLibraryItem &skill);
    // The installed skills of the selected ids, in token order (unknown ids skipped).
    QList<SkillLibraryItem> selectedComposerSkills() const;
    // The ids of the tokens still in the text after an edit.
    void setSelectedComposerSkillIDs(const QStringList &ids);

    // Starts copying the local files among the URLs into the attachment store (folders are
    // passed over); each copy joins the attachments when it is done, a failed one says "Could not
    // attach <name>" in the status line. The number of files accepted for copying.
    int addComposerAttachments(const QList<QUrl> &urls);
    void removeComposerAttachment(const QUuid &id);

    // The first call of a window loads the installed skills the composer offers; later calls do
    // nothing.
    void loadInstalledSkillsOnce();
    // The skills installed for the agents, as the skills library last found them: what the
    // composer's skill picker offers.
    void offerInstalledSkills(const QList<SkillLibraryItem> &skills);
    // Filled by the skills library: reads the installed skills into the composer's offer
    // (ComposerInputState::installedComposerSkills). Until then the composer offers none.
    std::function<void()> reloadInstalledSkills;

    // Text, attachments and skills emptied, the picker closed.
    void clearComposerInput();
    // Attachments already copied into the attachment store go at the end of the list.
    void appendAttachments(const QList<AttachmentItem> &items);
    ComposerSubmission submission() const;
    // After a send took the composer's content: the text is emptied (and the picker closed) only
    // while it still is the submitted text; the sent attachments and skills leave in any case.
    void clearSentComposerInput(
        const std::optional<QString> &submittedText, const QSet<QUuid> &attachmentIDs, const QSet<QString> &skillIDs);

    bool hasActiveRunInCurrentContext() const;
    ComposerButtonState buttonState() const;
    // What the circular button (or Enter) does, decided from the state now.
    ComposerButtonState::Action primaryAction(bool fromEnter) const;
    // What the composer holds as a message to send: its text with the tokens taken out, its
    // attachments and skills; none unless signed in and the text has words. The send cue plays,
    // except for the first message of a new chat. The content stays until the send takes it
    // (clearSentComposerInput).
    std::optional<SendMessageRequest> takeDraftForSend();
    // The run of the conversation on screen to stop: this window's (no owner) or the one of the
    // window that runs the thread; the stop cue plays when there is one.
    std::optional<ConversationContext::PeerRun> takeRunToStop();
    // The text to steer the running run with (tokens removed), emptied from the composer with the
    // steer cue; none when there is neither text nor an attachment.
    std::optional<QString> takeSteerText();

    // The selected thread's provider; none without a selected, listed thread.
    std::optional<AIProvider> currentThreadProvider() const;
    bool isGauntletEnabledForCurrentContext() const;
    // Gauntlet mode of the current composer context (and the keys linked to it); nothing without a
    // current context.
    void setGauntletEnabledForCurrentContext(bool enabled);
    // Gauntlet mode of a composer context key and of every key linked to it: the thread key of a
    // draft whose session is known, or every thread of a hand-off chain of a thread key.
    void setGauntletEnabled(bool enabled, const QString &contextKey);
    QSet<QString> gauntletLinkedContextKeys(const QString &contextKey) const;
    QString placeholderText() const;
    // The display name of the model new messages go to.
    QString selectedModelLabel() const;

private:
    // The text is the draft of the conversation on screen while the user types.
    void saveDraft();
    void assignText(const QString &text, bool programmatic);
    void closePicker();

    ComposerInputState m_state;
    const Threads &m_threads;
    Conversation &m_conversation;
    const Messages &m_messages;
    const RunActivity &m_activity;
    SoundRequests &m_sounds;
    Session &m_session;
    ThreadMetadata &m_metadata;
    ComposingContextController &m_contexts;
    const ConversationContext &m_context;
    Settings &m_settings;
    const MessageViews &m_views;
    QObject *m_window;
};
