#pragma once

#include "model/attachment_item.h"
#include "model/composer_text.h"
#include "model/skill_library_item.h"
#include "viewmodel/base/published.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the user is composing in one window: the text with its inline skill tokens (one U+FFFC
// each, the n-th standing for the n-th selected skill id), the attached files (copies in the
// attachment store, in the order they were added) and the skill picker. Only the text follows
// the composing context (as drafts); attachments and skills stay when the conversation changes.
// Written by ComposerController only; not persisted.
struct ComposerInputState {
    Published<QString> text;
    Published<QList<AttachmentItem>> attachments;
    Published<QStringList> selectedSkillIDs;
    Published<bool> isSkillPickerActive{ false };
    // The typed query's span that a picked skill replaces, and the query; absent together.
    Published<std::optional<ComposerText::Range>> skillSearchRange;
    Published<std::optional<QString>> skillSearchQuery;

    // The skills the composer offers, and whether they were loaded once.
    Published<QList<SkillLibraryItem>> installedComposerSkills;
    bool hasLoadedComposerSkills = false;
    // Why the composer's last send or attachment was refused, in full, shown at the composer;
    // empty once the text changes, the conversation changes or a send is taken.
    Published<QString> refusal;
    // True while the view model itself writes the text, so it does not count as typing.
    bool isProgrammaticComposerTextUpdate = false;
};
