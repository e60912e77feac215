#pragma once

#include "viewmodel/composer/composer_attachment_model.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ComposerController;
struct ComposerInputState;

// The window's composer input as the composer views see it (vm.composerInput): the text with its
// skill tokens, the attachments, the selected skill ids and the skill picker. Typing notifies this
// object and the composer's face only, never the other faces of the window. Read-only: every
// change goes through vm.composer.
class ComposerInputViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    // Each skill token is one U+FFFC in the text.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(ComposerAttachmentModel *attachments READ attachments CONSTANT)
    Q_PROPERTY(QStringList selectedSkillIDs READ selectedSkillIDs NOTIFY selectedSkillIDsChanged)
    Q_PROPERTY(bool isSkillPickerActive READ isSkillPickerActive NOTIFY isSkillPickerActiveChanged)
    // The typed skill query; empty also when none is typed (see hasSkillSearchQuery).
    Q_PROPERTY(QString skillSearchQuery READ skillSearchQuery NOTIFY skillSearchChanged)
    Q_PROPERTY(bool hasSkillSearchQuery READ hasSkillSearchQuery NOTIFY skillSearchChanged)

public:
    ComposerInputViewModel(const ComposerController &composer, QObject *parent);

    QString text() const;
    ComposerAttachmentModel *attachments() const { return m_attachments; }
    QStringList selectedSkillIDs() const;
    bool isSkillPickerActive() const;
    QString skillSearchQuery() const;
    bool hasSkillSearchQuery() const;

Q_SIGNALS:
    void textChanged();
    void selectedSkillIDsChanged();
    void isSkillPickerActiveChanged();
    void skillSearchChanged();

private:
    void updateAttachments();

    const ComposerInputState &m_state;
    ComposerAttachmentModel *m_attachments = nullptr;
};
