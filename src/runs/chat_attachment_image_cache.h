#pragma once

#include <QFuture>
#include <QImage>
#include <QString>

#include <optional>

// Decoded attachment images, kept in memory for the whole process: the downscaled previews that
// cards and thread previews show. Decoding runs on background threads, at most two at a time, and
// concurrent requests for one image share one decode. Safe from any thread.
namespace ChatAttachmentImageCache {

// Whether a path names an image: by its extension, as the system's MIME database types it, or, for
// an extension the database does not know, one of the common image extensions.
bool isImageFilePath(const QString &path);

// The key of an image request: kind ("preview" or "full"), the path as given, the pixel size
// rounded up ("0" without one), and the file's size and modification time ("0" and "0.0" when
// they cannot be read), joined by "|". A rewritten file gets new keys.
QString attachmentImageCacheKey(const QString &path, const QString &kind, std::optional<double> pixelSize);

inline constexpr QLatin1StringView previewKind{ "preview" };

// The preview held under a key, if any.
std::optional<QImage> preview(const QString &key);
bool holdsPreview(const QString &key);

// Decodes the preview of a path (longer side at most the pixel size, never asked below 320) and
// keeps it under the key the caller made for that path and size, unless one is held already. The
// returned future finishes once the preview is held or the decode failed (nothing is kept then).
QFuture<void> prefetchPreview(const QString &key, const QString &path, double maxPixelSize);

} // namespace ChatAttachmentImageCache
