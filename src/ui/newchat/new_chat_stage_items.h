#pragma once

#include "ui/newchat/new_chat_stage.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QVector4D>
#include <QtQml/qqmlregistration.h>

#include <optional>

// NewChatStageLayout for QML: set the pane's size and the composer inset, read the metrics.
class NewChatStageMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double paneWidth READ paneWidth WRITE setPaneWidth NOTIFY changed)
    Q_PROPERTY(double paneHeight READ paneHeight WRITE setPaneHeight NOTIFY changed)
    Q_PROPERTY(double composerInsetHeight READ composerInsetHeight WRITE setComposerInsetHeight NOTIFY changed)
    Q_PROPERTY(double stageTop READ stageTop NOTIFY changed)
    Q_PROPERTY(double stageHeight READ stageHeight NOTIFY changed)
    Q_PROPERTY(bool isCompact READ isCompact NOTIFY changed)
    Q_PROPERTY(bool isLarge READ isLarge NOTIFY changed)
    Q_PROPERTY(double heroMaximumWidth READ heroMaximumWidth NOTIFY changed)
    Q_PROPERTY(double heroHorizontalPadding READ heroHorizontalPadding NOTIFY changed)
    Q_PROPERTY(double heroTopPadding READ heroTopPadding NOTIFY changed)
    Q_PROPERTY(double titleFontSize READ titleFontSize NOTIFY changed)
    Q_PROPERTY(double titleTracking READ titleTracking NOTIFY changed)
    Q_PROPERTY(double footerSpacing READ footerSpacing NOTIFY changed)
    Q_PROPERTY(double selectorMaximumWidth READ selectorMaximumWidth NOTIFY changed)
    Q_PROPERTY(double bloomCenterY READ bloomCenterY NOTIFY changed)
    // The start-up stage's status footer: 380 wide on a large stage, 280 on a compact one, else 340.
    Q_PROPERTY(double statusFooterWidth READ statusFooterWidth NOTIFY changed)

public:
    using QObject::QObject;

    double paneWidth() const { return m_width; }
    void setPaneWidth(double value);
    double paneHeight() const { return m_height; }
    void setPaneHeight(double value);
    double composerInsetHeight() const { return m_composerInset; }
    void setComposerInsetHeight(double value);

    double stageTop() const { return layout().stageTop; }
    double stageHeight() const { return layout().stageHeight; }
    bool isCompact() const { return layout().isCompact; }
    bool isLarge() const { return layout().isLarge; }
    double heroMaximumWidth() const { return layout().heroMaximumWidth(); }
    double heroHorizontalPadding() const { return layout().heroHorizontalPadding(); }
    double heroTopPadding() const { return layout().heroTopPadding(); }
    double titleFontSize() const { return layout().titleFontSize(); }
    double titleTracking() const { return layout().titleTracking(); }
    double footerSpacing() const { return layout().footerSpacing(); }
    double selectorMaximumWidth() const { return layout().selectorMaximumWidth(); }
    double bloomCenterY() const { return layout().bloomCenterY(); }
    double statusFooterWidth() const;

Q_SIGNALS:
    void changed();

private:
    NewChatStageLayout layout() const { return NewChatStageLayout::make(m_width, m_height, m_composerInset); }
    double m_width = 0;
    double m_height = 0;
    double m_composerInset = ComposerInsetMemo::fallback;
};

// The remembered composer height for QML, read when asked.
class ComposerInset : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE double remembered() const { return ComposerInsetMemo::remembered(); }
};

// The clock of the bloom backdrop: the stage time, the warp and the seismic charge of each frame,
// and the intensity the settings chose. Frames come 30 a second while idle and 60 while resolving,
// none while paused (reduced motion, or a window that is not shown). The stage clock stands still
// while paused and resumes where it stopped.
class BloomClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime epoch READ epoch WRITE setEpoch NOTIFY epochChanged)
    Q_PROPERTY(bool isResolving READ isResolving WRITE setResolving NOTIFY resolvingChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY frameChanged)
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY frameChanged)
    Q_PROPERTY(double stageTime READ stageTime NOTIFY frameChanged)
    Q_PROPERTY(double warpPhase READ warpPhase NOTIFY frameChanged)
    Q_PROPERTY(double warpJump READ warpJump NOTIFY frameChanged)
    Q_PROPERTY(double genie READ genie NOTIFY frameChanged)
    Q_PROPERTY(double charge READ charge NOTIFY frameChanged)
    // A vector4d: star density, brightness, streak length, depth layers.
    Q_PROPERTY(QVariant intensityVector READ intensityVariant NOTIFY intensityChanged)
    Q_PROPERTY(double intensityScalar READ intensityScalar NOTIFY intensityChanged)

public:
    explicit BloomClock(QObject *parent = nullptr);

    QDateTime epoch() const { return m_epoch; }
    void setEpoch(const QDateTime &epoch);
    bool isResolving() const { return m_resolving; }
    void setResolving(bool value);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool value);
    bool hidden() const { return m_hidden; }
    void setHidden(bool value);

    // The stage time at a wall time: 7.5 under reduced motion; otherwise the time since the epoch
    // less the pauses, never below 0.
    double stageTimeAt(const QDateTime &now) const;
    double stageTime() const { return m_stageTime; }
    double warpPhase() const { return m_drive.phase(m_stageTime); }
    double warpJump() const { return m_drive.jump(m_stageTime); }
    double genie() const { return charge(m_stageTime).genie; }
    double charge() const { return charge(m_stageTime).charge; }
    QVector4D intensityVector() const { return NewChatWarp::intensityVector(m_intensity); }
    QVariant intensityVariant() const { return QVariant::fromValue(intensityVector()); }
    double intensityScalar() const { return NewChatWarp::intensityScalar(m_intensity); }

Q_SIGNALS:
    void epochChanged();
    void resolvingChanged();
    void frameChanged();
    void intensityChanged();

private:
    SeismicCharge charge(double t) const;
    bool paused() const { return m_reduceMotion || m_hidden; }
    void updatePause();
    void followIntensity();
    void tick();

    QTimer m_timer;
    QDateTime m_epoch;
    bool m_resolving = false;
    bool m_reduceMotion = false;
    bool m_hidden = false;
    std::optional<QDateTime> m_pausedAt;
    double m_accumulatedPause = 0;
    NewChatWarpDrive m_drive;
    std::optional<double> m_genieStart;
    NewChatWarpIntensity m_intensity = NewChatWarpIntensity::Classic;
    double m_stageTime = 0;
};
