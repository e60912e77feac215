#include "viewmodel/composer/composer_input_view_model.h"

#include "messages/chat_attachment_image_cache.h"
#include "model/path_text.h"
#include "model/uuid_text.h"
#include "viewmodel/composer/composer_controller.h"

ComposerInputViewModel::ComposerInputViewModel(const ComposerController &composer, QObject *parent)
    : QObject(parent)
    , m_state(composer.state())
    , m_attachments(new ComposerAttachmentModel(this))
{
    const ComposerInputState &input = m_state;
    input.text.addListener([this] { Q_EMIT textChanged(); });
    input.selectedSkillIDs.addListener([this] { Q_EMIT selectedSkillIDsChanged(); });
    input.isSkillPickerActive.addListener([this] { Q_EMIT isSkillPickerActiveChanged(); });
    input.skillSearchQuery.addListener([this] { Q_EMIT skillSearchChanged(); });
    input.attachments.addListener([this] { updateAttachments(); });
}

QString ComposerInputViewModel::text() const
{
    return m_state.text.get();
}

QStringList ComposerInputViewModel::selectedSkillIDs() const
{
    return m_state.selectedSkillIDs.get();
}

bool ComposerInputViewModel::isSkillPickerActive() const
{
    return m_state.isSkillPickerActive.get();
}

QString ComposerInputViewModel::skillSearchQuery() const
{
    return m_state.skillSearchQuery.get().value_or(QString());
}

bool ComposerInputViewModel::hasSkillSearchQuery() const
{
    return m_state.skillSearchQuery.get().has_value();
}

void ComposerInputViewModel::updateAttachments()
{
    QList<ComposerAttachmentRow> rows;
    for (const AttachmentItem &item : m_state.attachments.get()) {
        const QString path = item.url.toLocalFile();
        rows.append(ComposerAttachmentRow{ UuidText::text(item.id), path, PathText::lastPathComponent(path), item.url,
            ChatAttachmentImageCache::isImageFilePath(path), 0 });
    }
    m_attachments->setRows(std::move(rows));
}
