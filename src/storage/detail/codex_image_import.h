#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <simdjson.h>

// The images a Codex rollout carries, as local files a message can show: images a tool produced
// and images the user attached. Images embedded as data URLs are written once into the attachment
// store, under Attachments/Codex/<thread>/<item>/<position>/ in the data folder, and found there
// again on the next reading; file URLs name local files, which are only referred to, never written
// or removed, and any other address (a web address) is kept as the text it is. Nothing fails: an
// image that cannot be stored is logged under [CorvaneAttachment] and left out.
namespace CodexCLIService {

// A decoded image is refused above this size.
inline constexpr qint64 maxImportedImageBytes = 32 * 1024 * 1024;

// The list without empty strings and repeats, the first occurrence of each kept in order.
QStringList uniqueNonEmptyPaths(const QStringList &paths);

// The paths and addresses of the images in a tool output payload's "output" (objects whose
// "image_url" is a string or has a string "url", found in nested lists and in "content", "output"
// and "result" members, each container before what it holds). The payload is read in place from
// the parsed line, so a data URL is decoded from the line's own bytes.
QStringList importGeneratedImages(
    const simdjson::dom::element &payload, const QString &sessionID, const QString &itemKey);

// The paths and addresses of a user message's attachments: its "input_image" items (paired in order
// with the image paths the prompt names, whose names the stored files take; an item that cannot be
// read or stored gives its paired path), then the further image paths the prompt names, then the
// other file paths it names.
QStringList importEmbeddedImages(
    const QJsonObject &payload, const QString &promptText, const QString &sessionID, const QString &itemKey);

// The file paths a prompt names: path attributes of <image> tags and "## label: /path" heading
// lines, in text order, "~" expanded and file URLs read as paths.
QStringList extractCodexFilePaths(const QString &text);

// A name made safe as one folder or file name of the store: only ASCII letters, digits, ".", "_"
// and "-"; never empty, "." or ".."; at most about 100 characters. A name that had to change (or
// is only dots) carries a hash of the original, so different names stay different folders.
QString safeStoreComponent(const QString &name, const QString &fallback);

struct ImageDataURL {
    QByteArrayView base64Payload; // inside the URL's text
    QString fileExtension; // from the media type: "png", "jpg", "svg", ...
    bool operator==(const ImageDataURL &) const = default;
};
// The payload and extension of a base64 image data URL; absent for anything else.
std::optional<ImageDataURL> decodeImageDataURL(QByteArrayView url);

} // namespace CodexCLIService
