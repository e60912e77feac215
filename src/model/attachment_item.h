#pragma once

#include <QUrl>
#include <QUuid>

#include <memory>

class QImage;

// A file attached in the composer, which creates and owns these; a sent message keeps only the
// paths. Identified by `id`.
struct AttachmentItem {
    QUuid id;
    QUrl url; // file URL of the attached file
    // Filled in once a thumbnail has been rendered. Held by pointer so that the model does not
    // depend on the GUI library; the composer makes it with std::make_shared<QImage>.
    std::shared_ptr<QImage> thumbnail;
};
