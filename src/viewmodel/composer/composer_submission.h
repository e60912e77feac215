#pragma once

#include "model/attachment_item.h"
#include "model/skill_library_item.h"

#include <QList>
#include <QString>

// What the composer holds when the user presses Send.
struct ComposerSubmission {
    QString text; // with the inline skill tokens' placeholder characters
    QList<AttachmentItem> attachments;
    QList<SkillLibraryItem> selectedSkills; // in token order
};
