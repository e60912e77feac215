#pragma once

#include "ui/newchat/new_chat_stage.h"
#include "viewmodel/settings/composer_inset_memo.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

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
