#pragma once

#include "viewmodel/settings/preferences_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Settings;

// The model and effort choice of the composer (vm.models).
// Reads the window's state; a write goes through the property's setter and runs its observers.
class ModelsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(QVariantList availableModels READ availableModels NOTIFY availableModelsChanged)
    Q_PROPERTY(QString selectedModelID READ selectedModelID WRITE setSelectedModelID NOTIFY selectedModelIDChanged)
    Q_PROPERTY(QString selectedEffort READ selectedEffort WRITE setSelectedEffort NOTIFY selectedEffortChanged)
    Q_PROPERTY(bool isKimiReasoningEnabled READ isKimiReasoningEnabled WRITE setIsKimiReasoningEnabled NOTIFY
            isKimiReasoningEnabledChanged)
    Q_PROPERTY(bool isKimiModalReasoningEnabled READ isKimiModalReasoningEnabled WRITE setIsKimiModalReasoningEnabled
            NOTIFY isKimiModalReasoningEnabledChanged)

public:
    ModelsViewModel(Settings &settings, QObject *parent);

    QVariantList availableModels() const;
    QString selectedModelID() const;
    void setSelectedModelID(const QString &value);
    QString selectedEffort() const;
    void setSelectedEffort(const QString &value);
    bool isKimiReasoningEnabled() const;
    void setIsKimiReasoningEnabled(bool value);
    bool isKimiModalReasoningEnabled() const;
    void setIsKimiModalReasoningEnabled(bool value);

Q_SIGNALS:
    void availableModelsChanged();
    void selectedModelIDChanged();
    void selectedEffortChanged();
    void isKimiReasoningEnabledChanged();
    void isKimiModalReasoningEnabledChanged();

private:
    Settings &m_settings;
    const PreferencesState &m_state;
};
