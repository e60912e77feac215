#pragma once

#include "model/composer_button_state.h"
#include "viewmodel/composer/model_selection.h"
#include "viewmodel/composer/skill_suggestion_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ComposerController;
class ProviderSettingsController;
class SteerQueueController;
class Conversation;
class Messages;
class ModelsViewModel;
class RunActivity;
class Session;
class SessionViewModel;
class Settings;
class ThreadMetadata;
class Threads;

// The composer as the views see it (vm.composer): what its placeholder, button and skill list
// show, and every change the user makes to the composer input (vm.composerInput), its steer
// queue and the provider controls beside it. The highlighted skill suggestion is the composer's
// own presentation state and lives here.
// Reads the window's state; a write goes through the property's setter and runs its observers.
class ComposerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(
        QStringList gauntletEnabledContextKeys READ gauntletEnabledContextKeys NOTIFY gauntletEnabledContextKeysChanged)
    // Gauntlet mode is on for the conversation on screen.
    Q_PROPERTY(bool isGauntletEnabled READ isGauntletEnabled NOTIFY contextChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText NOTIFY contextChanged)
    // The display name of the model new messages go to.
    Q_PROPERTY(QString selectedModelLabel READ selectedModelLabel NOTIFY contextChanged)
    // The provider of the selected thread ("claude", "kimi", "kimi-modal", "codex"); empty for a
    // new chat.
    Q_PROPERTY(QString currentThreadProvider READ currentThreadProvider NOTIFY contextChanged)
    // The host of the endpoint the Kimi K3 Modal route forwards to; empty when the setting is unusable.
    Q_PROPERTY(QString kimiModalEndpointHost READ kimiModalEndpointHost NOTIFY contextChanged)
    // The text holds nothing but white space (a skill token counts as content).
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY showsPlaceholderChanged)
    // Why the last send or attachment from the composer was refused, in full; empty otherwise.
    Q_PROPERTY(QString refusalText READ refusalText NOTIFY refusalTextChanged)

    // The circular button: send, steer or stop, taken from the state at the click.
    Q_PROPERTY(bool hasActiveRunInCurrentContext READ hasActiveRunInCurrentContext NOTIFY buttonStateChanged)
    Q_PROPERTY(bool canSubmitComposerText READ canSubmitComposerText NOTIFY buttonStateChanged)
    Q_PROPERTY(bool isComposerButtonDisabled READ isComposerButtonDisabled NOTIFY buttonStateChanged)
    Q_PROPERTY(QString sendButtonTitle READ sendButtonTitle NOTIFY buttonStateChanged)
    Q_PROPERTY(bool showsStopButton READ showsStopButton NOTIFY buttonStateChanged)

    Q_PROPERTY(SkillSuggestionModel *skillSuggestions READ skillSuggestions CONSTANT)
    // A skill query is typed and some skill matches it.
    Q_PROPERTY(bool showsSkillSuggestions READ showsSkillSuggestions NOTIFY skillSuggestionsChanged)
    Q_PROPERTY(int highlightedSuggestionIndex READ highlightedSuggestionIndex NOTIFY highlightChanged)
    // Empty without suggestions.
    Q_PROPERTY(QString highlightedSuggestionID READ highlightedSuggestionID NOTIFY highlightChanged)
    // The skills of the tokens in the text, in token order: [{id, displayName}].
    Q_PROPERTY(QVariantList selectedSkills READ selectedSkills NOTIFY selectedSkillsChanged)

    // The steer queue of the conversation on screen, oldest first: [{id, prompt, createdAt}].
    Q_PROPERTY(
        QVariantList pendingSteerInstructions READ pendingSteerInstructions NOTIFY pendingSteerInstructionsChanged)
    // The model and effort new messages go with, as the model selector and its wheel picker show
    // them; their picks go to the window's models and to the composer's operations.
    Q_PROPERTY(ModelSelection *modelSelection READ modelSelection CONSTANT)
    // The reasoning switch of the selected model's route.
    Q_PROPERTY(bool isSelectedModelReasoningEnabled READ isSelectedModelReasoningEnabled WRITE
            setSelectedModelReasoningEnabled NOTIFY selectedModelReasoningChanged)

public:
    ComposerViewModel(const ThreadMetadata &metadata, const Conversation &conversation, const Threads &threads,
        const Settings &settings, const RunActivity &activity, const Messages &messages, const Session &session,
        QObject *parent);

    // The controllers behind the invokables, set once by the window.
    void attach(ComposerController &composer, SteerQueueController &steerQueue, ProviderSettingsController &providers);
    // The model selection follows the window's models and session (their faces, set once by the
    // window) and the composing context, and its picks change them.
    void connectModelSelection(ModelsViewModel &models, SessionViewModel &session);

    QStringList gauntletEnabledContextKeys() const;
    bool isGauntletEnabled() const;
    QString placeholderText() const;
    QString selectedModelLabel() const;
    QString currentThreadProvider() const;
    QString kimiModalEndpointHost() const;
    bool showsPlaceholder() const;
    QString refusalText() const;
    bool hasActiveRunInCurrentContext() const { return m_hasActiveRun; }
    bool canSubmitComposerText() const { return m_buttonState.canSubmit; }
    bool isComposerButtonDisabled() const { return m_buttonState.isDisabled; }
    QString sendButtonTitle() const { return m_buttonState.title; }
    bool showsStopButton() const { return m_buttonState.showsStopButton; }
    SkillSuggestionModel *skillSuggestions() const { return m_skillSuggestions; }
    ModelSelection *modelSelection() const { return m_modelSelection; }
    bool showsSkillSuggestions() const;
    int highlightedSuggestionIndex() const { return m_highlight; }
    QString highlightedSuggestionID() const;
    QVariantList selectedSkills() const;
    QVariantList pendingSteerInstructions() const;
    bool isSelectedModelReasoningEnabled() const;
    void setSelectedModelReasoningEnabled(bool enabled);

    // Gauntlet mode on or off for the conversation on screen (and the contexts linked to it); the
    // flag is kept in the thread's metadata. Nothing without a composing context.
    Q_INVOKABLE void setGauntletEnabled(bool enabled);

    // The text view's edit: its text (one U+FFFC per skill token), the skill ids of its tokens in
    // text order and its caret, where a skill query may be typed.
    Q_INVOKABLE void editText(const QString &text, const QStringList &tokenIDs, int caret);
    // The caret moved in the text view's text: the skill query at it, if any, searches the skills.
    Q_INVOKABLE void moveCaret(const QString &text, int caret);
    // A key pressed in the text view before the view sees it: whether the composer took it. While
    // the skill list shows, Down and Up move its highlight, Escape closes it and Return takes the
    // highlighted skill; Return and Enter otherwise submit (textSubmitted), with Shift they break
    // the line; Backspace in a blank text closes the skill list.
    Q_INVOKABLE bool handleTextKey(int key, int modifiers);
    // The text view's edits and what it finds at the caret.
    Q_INVOKABLE void setComposerText(const QString &text);
    Q_INVOKABLE void updateSkillSearch(int location, int length, const QString &query);
    Q_INVOKABLE void clearSkillSearch();
    // Escape, and Backspace in an empty text: whether an open skill list was closed.
    Q_INVOKABLE bool closeSkillPicker();
    Q_INVOKABLE void setSelectedComposerSkillIDs(const QStringList &ids);

    // The skill list: a click on a suggestion, and Down (+1) / Up (−1) and Return while it shows;
    // false when there is no list to act on.
    Q_INVOKABLE void selectSuggestion(const QString &skillID);
    Q_INVOKABLE bool moveSuggestionHighlight(int step);
    Q_INVOKABLE bool acceptHighlightedSuggestion();

    // Copies the local files among the URLs into the attachment store; each appears when its
    // copy is done. The number of files accepted.
    Q_INVOKABLE int addComposerAttachments(const QList<QUrl> &urls);
    Q_INVOKABLE void removeComposerAttachment(const QString &attachmentID);

    Q_INVOKABLE void movePendingSteerInstructionToComposer(const QString &instructionID);
    Q_INVOKABLE void removePendingSteerInstruction(const QString &instructionID);
    Q_INVOKABLE void toggleSteerQueueing();

    // The provider controls: a fresh usage refresh (at most every 4 s), the detail text of a
    // provider that must sign in again ("claude", "kimi", "kimi-modal", "codex"), and the Kimi K3
    // Modal credentials (the outcome arrives as kimiModalCredentialsSaved).
    Q_INVOKABLE void refreshUsageIfStale();
    Q_INVOKABLE QString providerAuthDetail(const QString &provider) const;
    // A model of a provider that must sign in was picked: its sign-in challenge shows.
    Q_INVOKABLE void requestProviderSignIn(const QString &provider);
    Q_INVOKABLE void saveKimiModalCredentials(const QString &tokenID, const QString &tokenSecret);
    Q_INVOKABLE void disconnectKimiModal();
    // Removes the Kimi Code key from the keychain.
    Q_INVOKABLE void disconnectKimiCode();
    // Stores the Kimi Code key (the outcome arrives as kimiCodeConnected).
    Q_INVOKABLE void connectKimiCode(const QString &key);

Q_SIGNALS:
    void gauntletEnabledContextKeysChanged();
    void contextChanged();
    void showsPlaceholderChanged();
    void refusalTextChanged();
    void buttonStateChanged();
    void skillSuggestionsChanged();
    void highlightChanged();
    void selectedSkillsChanged();
    void pendingSteerInstructionsChanged();
    void selectedModelReasoningChanged();
    // Enter was pressed in the text view with no suggestion to take: the runs' face sends, steers or
    // stops.
    void textSubmitted();
    // Empty error: the credentials are stored and the route is connected.
    void kimiModalCredentialsSaved(const QString &error);
    // Empty error: the key is stored and Kimi Code is connected.
    void kimiCodeConnected(const QString &error);

private:
    void updateButtonState();
    void updateSuggestions();
    void setHighlight(int highlight);

    const ThreadMetadata &m_metadata;
    ComposerController *m_composer = nullptr;
    SteerQueueController *m_steerQueue = nullptr;
    ProviderSettingsController *m_providers = nullptr;
    SkillSuggestionModel *m_skillSuggestions = nullptr;
    ModelSelection *m_modelSelection = nullptr;
    ComposerButtonState m_buttonState = ComposerButtonState::evaluate({});
    bool m_hasActiveRun = false;
    bool m_showsPlaceholder = true;
    int m_highlight = 0;
};
