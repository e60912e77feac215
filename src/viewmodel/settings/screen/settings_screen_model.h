#pragma once

#include "viewmodel/computeruse/computer_use_diagnostics.h"

#include <QObject>
#include <QString>
#include <QVariantList>

// The settings screen's stored preferences and texts. Each preference is read from and written
// through the view model's Preferences, where the features that use it read it too, so a change
// reaches them at once; a change made elsewhere (another window) shows here at once. Also the
// screen's own transient state: the Kimi key being typed and the last connection message, and the
// computer-use card's diagnostics. The window's parts make one afresh each time the screen is shown
// and hand it to the screen. GUI thread.
class SettingsScreenModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool usageHoverPreview READ usageHoverPreview WRITE setUsageHoverPreview NOTIFY storedChanged)
    Q_PROPERTY(bool gauntletLoop READ gauntletLoop WRITE setGauntletLoop NOTIFY storedChanged)
    Q_PROPERTY(bool moreOpaqueGlass READ moreOpaqueGlass WRITE setMoreOpaqueGlass NOTIFY storedChanged)
    Q_PROPERTY(QString warpIntensity READ warpIntensity WRITE setWarpIntensity NOTIFY storedChanged)
    Q_PROPERTY(QString starfieldDetail READ starfieldDetail NOTIFY storedChanged)
    Q_PROPERTY(bool soundEnabled READ soundEnabled WRITE setSoundEnabled NOTIFY storedChanged)
    Q_PROPERTY(double soundVolume READ soundVolume WRITE setSoundVolume NOTIFY storedChanged)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY storedChanged)
    Q_PROPERTY(bool spaceFieldBed READ spaceFieldBed WRITE setSpaceFieldBed NOTIFY storedChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY storedChanged)
    Q_PROPERTY(bool computerUseEnabled READ computerUseEnabled WRITE setComputerUseEnabled NOTIFY storedChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString systemVersion READ systemVersion CONSTANT)
    Q_PROPERTY(bool hasNotificationSettings READ hasNotificationSettings CONSTANT)
    Q_PROPERTY(QString kimiKeyDraft READ kimiKeyDraft WRITE setKimiKeyDraft NOTIFY kimiChanged)
    Q_PROPERTY(bool canConnectKimi READ canConnectKimi NOTIFY kimiChanged)
    Q_PROPERTY(QString kimiConnectionMessage READ kimiConnectionMessage NOTIFY kimiChanged)
    Q_PROPERTY(QString kimiConsoleAddress READ kimiConsoleAddress CONSTANT)
    Q_PROPERTY(ComputerUseDiagnostics *diagnostics READ diagnostics CONSTANT)

public:
    explicit SettingsScreenModel(QObject *parent = nullptr);

    bool usageHoverPreview() const;
    void setUsageHoverPreview(bool on);
    bool gauntletLoop() const;
    void setGauntletLoop(bool on);
    bool moreOpaqueGlass() const;
    void setMoreOpaqueGlass(bool on);
    QString warpIntensity() const;
    void setWarpIntensity(const QString &intensity);
    QString starfieldDetail() const;
    bool soundEnabled() const;
    void setSoundEnabled(bool on);
    double soundVolume() const;
    void setSoundVolume(double volume);
    QString volumeText() const;
    bool spaceFieldBed() const;
    void setSpaceFieldBed(bool on);
    bool notificationsEnabled() const;
    void setNotificationsEnabled(bool on);

    // The user's consent to computer use (off until turned on here).
    bool computerUseEnabled() const;
    void setComputerUseEnabled(bool on);

    QString appVersion() const;
    QString systemVersion() const;

    // The menus of the sidebar's limits: a list of { value, text } for the current value.
    Q_INVOKABLE QVariantList ageOptions(int currentDays) const;
    Q_INVOKABLE QVariantList countOptions(int currentCount) const;
    Q_INVOKABLE QString ageText(int days) const;
    Q_INVOKABLE QString countText(int count) const;

    // The desktop's own notification settings, where a known settings program is installed.
    bool hasNotificationSettings() const;
    Q_INVOKABLE bool openNotificationSettings();

    QString kimiKeyDraft() const { return m_kimiKeyDraft; }
    void setKimiKeyDraft(const QString &draft);
    bool canConnectKimi() const;
    QString kimiConnectionMessage() const { return m_kimiConnectionMessage; }
    // The answer to a Connect: an error stays in the message line with the key kept; success
    // empties the field and says so.
    Q_INVOKABLE void finishKimiConnect(const QString &error);
    Q_INVOKABLE void noteKimiDisconnected();
    QString kimiConsoleAddress() const;
    Q_INVOKABLE bool openKimiConsole() const;

    // The helper tests of the computer-use card, for as long as the screen is shown.
    ComputerUseDiagnostics *diagnostics() { return &m_diagnostics; }

Q_SIGNALS:
    void storedChanged();
    void kimiChanged();

private:
    QString m_kimiKeyDraft;
    QString m_kimiConnectionMessage;
    ComputerUseDiagnostics m_diagnostics;
};
