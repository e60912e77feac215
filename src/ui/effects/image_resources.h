#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The application's own images: its icon and the icons of the composer's plus panel (the GitHub
// mark also serves the git panel). Views take them from here, never by a bare file name.
class ImageResources : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl appIcon READ appIcon CONSTANT)
    Q_PROPERTY(QUrl composerPhotosFilesIcon READ composerPhotosFilesIcon CONSTANT)
    Q_PROPERTY(QUrl composerSkillsIcon READ composerSkillsIcon CONSTANT)
    Q_PROPERTY(QUrl composerPlanModeIcon READ composerPlanModeIcon CONSTANT)
    Q_PROPERTY(QUrl composerPermissionsIcon READ composerPermissionsIcon CONSTANT)
    Q_PROPERTY(QUrl composerGitHubIcon READ composerGitHubIcon CONSTANT)
    Q_PROPERTY(QUrl composerHistoryIcon READ composerHistoryIcon CONSTANT)
    Q_PROPERTY(QUrl composerUsageIcon READ composerUsageIcon CONSTANT)
    Q_PROPERTY(QUrl approvalAskMark READ approvalAskMark CONSTANT)
    Q_PROPERTY(QUrl composerTerminalIcon READ composerTerminalIcon CONSTANT)
    Q_PROPERTY(QUrl composerDiffIcon READ composerDiffIcon CONSTANT)

public:
    using QObject::QObject;

    // The image of the given resource name ("ComposerDiffIcon", ...).
    static QUrl named(const QString &name);

    static QUrl appIcon() { return named(QStringLiteral("CorvaneAppIcon")); }
    static QUrl composerPhotosFilesIcon() { return named(QStringLiteral("ComposerPhotosFilesIcon")); }
    static QUrl composerSkillsIcon() { return named(QStringLiteral("ComposerSkillsIcon")); }
    static QUrl composerPlanModeIcon() { return named(QStringLiteral("ComposerPlanModeIcon")); }
    static QUrl composerPermissionsIcon() { return named(QStringLiteral("ComposerPermissionsIcon")); }
    static QUrl composerGitHubIcon() { return named(QStringLiteral("ComposerGitHubIcon")); }
    static QUrl composerHistoryIcon() { return named(QStringLiteral("ComposerHistoryIcon")); }
    // A gauge: the usage row's icon while neither provider has a ring to show.
    static QUrl composerUsageIcon() { return named(QStringLiteral("ComposerUsageIcon")); }
    // A raised hand in white, drawn as a mark in the row's colour (no font need hold the glyph).
    static QUrl approvalAskMark() { return named(QStringLiteral("ApprovalAskMark")); }
    static QUrl composerTerminalIcon() { return named(QStringLiteral("ComposerTerminalIcon")); }
    static QUrl composerDiffIcon() { return named(QStringLiteral("ComposerDiffIcon")); }
};
