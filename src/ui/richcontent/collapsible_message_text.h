#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The collapsible message's rules for QML (ChatMarkdownViewRules).
class CollapsibleMessageText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE bool collapses(const QString &markdown, int collapseThresholdCharacters) const;
    Q_INVOKABLE bool usesLightweightPreview(const QString &markdown, int lightweightThresholdCharacters) const;
    Q_INVOKABLE QString previewText(
        const QString &markdown, int collapseThresholdCharacters, int previewCharacterLimit) const;
    Q_INVOKABLE QString previewMarkdown(
        const QString &markdown, int collapseThresholdCharacters, int previewCharacterLimit) const;
};
