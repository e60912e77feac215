#pragma once

#include "model/ai_provider.h"
#include "model/claude_model_option.h"
#include "model/reasoning_choice.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("viewmodel/composer/model_wheel_picker_state.h")

#include <optional>

class ModelWheelPickerState;

// What the model and effort views are given of the window and what they ask of it. The composer
// makes it (vm.composer.modelSelection), feeds the inputs from the window's models, session and
// composing context and answers the requests; the views never change the selection themselves: a
// pick goes out as a signal and comes back as a new input. It holds the model wheel picker's state
// (wheelPicker), which follows it.
//
// Inputs: the available models (in the window's order; each provider's list is the models whose
// ids belong to it), the selected model and effort, the Kimi reasoning switch, Gauntlet mode, the
// providers that must sign in again, the current thread's provider, and the Kimi K3 Modal route's
// connection and endpoint host. Outputs: modelPicked, effortPicked, reasoningEnabledPicked,
// signInRequested, the Kimi K3 Modal credentials' submit and disconnect, and Gauntlet mode's
// launch request and its on and off (gauntletLaunchRequested, gauntletEnabledPicked). Whether the
// Gauntlet launch control is offered is the user's setting, which this object reads and follows.
class ModelSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composer's (vm.composer.modelSelection)")
    // Entries as maps with "id", "label", "detail", "isRecommended" and "supportedEfforts" (raw
    // effort names); an entry without an id is skipped.
    Q_PROPERTY(QVariantList availableModels READ availableModelEntries WRITE setAvailableModelEntries NOTIFY
            availableModelsChanged)
    Q_PROPERTY(QString selectedModelID READ selectedModelID WRITE setSelectedModelID NOTIFY selectedModelIDChanged)
    // A raw effort name; an unknown one keeps the last known effort.
    Q_PROPERTY(QString selectedEffort READ selectedEffortName WRITE setSelectedEffortName NOTIFY choiceChanged)
    Q_PROPERTY(bool reasoningEnabled READ isReasoningEnabled WRITE setReasoningEnabled NOTIFY choiceChanged)
    Q_PROPERTY(bool gauntletActive READ isGauntletActive WRITE setGauntletActive NOTIFY choiceChanged)
    // Raw provider names ("claude", "kimi", "kimi-modal", "codex").
    Q_PROPERTY(QStringList providersNeedingAuth READ providersNeedingAuthNames WRITE setProvidersNeedingAuthNames NOTIFY
            providersNeedingAuthChanged)
    // Empty when the composing context has no thread.
    Q_PROPERTY(QString currentThreadProvider READ currentThreadProviderName WRITE setCurrentThreadProviderName NOTIFY
            currentThreadProviderChanged)
    Q_PROPERTY(bool kimiModalConnected READ isKimiModalConnected WRITE setKimiModalConnected NOTIFY kimiModalChanged)
    // The host of the hosted endpoint the Kimi K3 Modal bridge forwards to.
    Q_PROPERTY(
        QString kimiModalEndpointHost READ kimiModalEndpointHost WRITE setKimiModalEndpointHost NOTIFY kimiModalChanged)

    Q_PROPERTY(QString selectedModelLabel READ selectedModelLabel NOTIFY choiceChanged)
    Q_PROPERTY(QString selectedProvider READ selectedProviderName NOTIFY choiceChanged)
    Q_PROPERTY(QString effortLabel READ effortLabel NOTIFY choiceChanged)
    Q_PROPERTY(QStringList effortSurfaceLabels READ effortSurfaceLabels NOTIFY choiceChanged)
    Q_PROPERTY(int effortSurfaceIndex READ effortSurfaceIndex NOTIFY choiceChanged)
    Q_PROPERTY(bool effortSurfaceEnabled READ isEffortSurfaceEnabled NOTIFY choiceChanged)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue NOTIFY choiceChanged)
    Q_PROPERTY(bool hasHalo READ hasHalo NOTIFY choiceChanged)
    Q_PROPERTY(bool isMaximumTier READ isMaximumTier NOTIFY choiceChanged)
    Q_PROPERTY(double haloIntensity READ haloIntensity NOTIFY choiceChanged)
    // The user's setting Preferences::gauntletLoop (off when absent): the popover offers the
    // Gauntlet launch control.
    Q_PROPERTY(bool showsGauntletLoop READ showsGauntletLoop NOTIFY showsGauntletLoopChanged)
    // The model wheel picker's focus and commits over this selection.
    Q_PROPERTY(ModelWheelPickerState *wheelPicker READ wheelPicker CONSTANT)
    // Increases each time the selector should ripple: a new model, a new effort, reasoning off,
    // Gauntlet mode turned on or released.
    Q_PROPERTY(int rippleSequence READ rippleSequence NOTIFY rippleSequenceChanged)

public:
    explicit ModelSelection(QObject *parent = nullptr);

    ModelWheelPickerState *wheelPicker() const { return m_wheelPicker; }

    const QList<ClaudeModelOption> &availableModels() const { return m_models; }
    void setAvailableModels(const QList<ClaudeModelOption> &models);
    QVariantList availableModelEntries() const;
    void setAvailableModelEntries(const QVariantList &entries);

    QString selectedModelID() const { return m_selectedModelID; }
    void setSelectedModelID(const QString &modelID);
    ClaudeEffort selectedEffort() const { return m_effort; }
    void setSelectedEffort(ClaudeEffort effort);
    QString selectedEffortName() const;
    void setSelectedEffortName(const QString &name);
    bool isReasoningEnabled() const { return m_reasoningEnabled; }
    void setReasoningEnabled(bool enabled);
    bool isGauntletActive() const { return m_gauntletActive; }
    void setGauntletActive(bool active);
    const QSet<AIProvider> &providersNeedingAuth() const { return m_providersNeedingAuth; }
    void setProvidersNeedingAuth(const QSet<AIProvider> &providers);
    QStringList providersNeedingAuthNames() const;
    void setProvidersNeedingAuthNames(const QStringList &names);
    std::optional<AIProvider> currentThreadProvider() const { return m_currentThreadProvider; }
    void setCurrentThreadProvider(std::optional<AIProvider> provider);
    QString currentThreadProviderName() const;
    void setCurrentThreadProviderName(const QString &name);
    bool isKimiModalConnected() const { return m_kimiModalConnected; }
    void setKimiModalConnected(bool connected);
    QString kimiModalEndpointHost() const { return m_kimiModalEndpointHost; }
    void setKimiModalEndpointHost(const QString &host);

    // The selected model option (the available one with the selected id, else the first available,
    // else the default model) with its effort, switch and mode.
    ReasoningChoice choice() const;
    AIProvider selectedProvider() const;

    QString selectedModelLabel() const { return choice().model.label; }
    QString selectedProviderName() const;
    QString effortLabel() const;
    QStringList effortSurfaceLabels() const;
    int effortSurfaceIndex() const;
    bool isEffortSurfaceEnabled() const;
    QString accessibilityValue() const;
    bool hasHalo() const;
    bool isMaximumTier() const;
    double haloIntensity() const;
    int rippleSequence() const { return m_rippleSequence; }
    bool showsGauntletLoop() const { return m_showsGauntletLoop; }

    // The wheel committed a model: picked and rippled unless it is already the selected one.
    Q_INVOKABLE void commitModel(const QString &modelID);
    // The effort slider chose stop `index`.
    Q_INVOKABLE void selectEffort(int index);
    // The provider must sign in (or be given its key) before its models can be used.
    Q_INVOKABLE void requestSignIn(const QString &provider);
    // The credentials sheet: the token pair as typed, to be stored; the answer comes back through
    // finishKimiModalSave. The values go to the host and nowhere else.
    Q_INVOKABLE void submitKimiModalCredentials(const QString &tokenID, const QString &tokenSecret);
    Q_INVOKABLE void disconnectKimiModal();
    // The host's answer to a submit: empty when the pair is stored, else the sentence to show.
    Q_INVOKABLE void finishKimiModalSave(const QString &error);

    // The Gauntlet launch control was activated with its relic's centre on screen (global
    // coordinates): the host shows the activation from there and, once the user confirms, calls
    // confirmGauntletLaunch. Nothing changes here until then.
    Q_INVOKABLE void launchGauntlet(QPointF screenPoint);
    // The user confirmed the launch: Gauntlet mode on for the composing context, with a ripple.
    Q_INVOKABLE void confirmGauntletLaunch();
    // The showcase's release: Gauntlet mode off for the composing context, with a ripple.
    Q_INVOKABLE void releaseGauntlet();

Q_SIGNALS:
    void availableModelsChanged();
    void selectedModelIDChanged();
    void choiceChanged();
    void providersNeedingAuthChanged();
    void currentThreadProviderChanged();
    void kimiModalChanged();
    void rippleSequenceChanged();
    void showsGauntletLoopChanged();

    void modelPicked(const QString &modelID);
    void effortPicked(const QString &effort);
    void reasoningEnabledPicked(bool enabled);
    void signInRequested(const QString &provider);
    void kimiModalCredentialsSubmitted(const QString &tokenID, const QString &tokenSecret);
    void kimiModalDisconnectRequested();
    void kimiModalSaveFinished(const QString &error);
    void gauntletLaunchRequested(QPointF screenPoint);
    void gauntletEnabledPicked(bool enabled);

private:
    void ripple();
    void readShowsGauntletLoop();

    QList<ClaudeModelOption> m_models;
    QString m_selectedModelID;
    ClaudeEffort m_effort = ClaudeEffort::Medium;
    bool m_reasoningEnabled = false;
    bool m_gauntletActive = false;
    QSet<AIProvider> m_providersNeedingAuth;
    std::optional<AIProvider> m_currentThreadProvider;
    bool m_kimiModalConnected = false;
    QString m_kimiModalEndpointHost;
    ModelWheelPickerState *m_wheelPicker = nullptr;
    int m_rippleSequence = 0;
    bool m_showsGauntletLoop = false;
};
