#pragma once

#include <QFuture>
#include <QImage>
#include <QString>

#include <optional>

// Decoded attachment images, kept in memory for the whole process: the downscaled previews that
// cards and thread previews show (at most 300, 256 MB), and the full images the large preview
// shows (at most 80, 512 MB). Decoding runs on background threads, at most two preview decodes and
// one full decode at a time, and every concurrent request for one key shares one decode. Only
// regular files are read (a FIFO or a device never blocks a decode), images come out upright (their
// EXIF orientation applied), and a decode never holds more than 256 MB nor a full image a side over
// 8192 pixels. A file that cannot be read or decoded gives no image and leaves nothing cached, so a
// later request tries again. Safe from any thread.
namespace ChatAttachmentImageCache {

// Whether a path names an image: by its extension, as the system's MIME database types it, or, for
// an extension the database does not know, one of the common image extensions.
bool isImageFilePath(const QString &path);

// The key of an image request: kind ("preview" or "full"), the path as given, the pixel size
// rounded up ("0" without one), and the file's size and modification time ("0" and "0.0" when
// they cannot be read), joined by "|". A rewritten file gets new keys.
QString attachmentImageCacheKey(const QString &path, const QString &kind, std::optional<double> pixelSize);

inline constexpr QLatin1StringView previewKind{ "preview" };
inline constexpr QLatin1StringView fullKind{ "full" };

// A preview is never asked for with a longer side under this many pixels.
inline constexpr int smallestPreviewSide = 320;
// The longest side of a full image; a larger one is scaled down to it while it decodes.
inline constexpr int largestFullSide = 8192;
// What one decode may allocate, in megabytes.
inline constexpr int decodeAllocationLimitMB = 256;

// The preview held under a key, if any.
std::optional<QImage> preview(const QString &key);
bool holdsPreview(const QString &key);
// The full image held under a key, if any.
std::optional<QImage> fullResolution(const QString &key);

// The preview of a path with its longer side at most the pixel size (never asked below 320): from
// the cache at once when held, else from a shared background decode whose image is then held.
QFuture<std::optional<QImage>> loadAttachmentPreviewImage(const QString &path, double maxPixelSize);

// The image of a path at its stored size (upright, at most 8192 pixels a side), the same way.
QFuture<std::optional<QImage>> loadAttachmentFullResolutionImage(const QString &path);

// Decodes the preview of a path (longer side at most the pixel size, never asked below 320) and
// keeps it under the key the caller made for that path and size, unless one is held already. The
// returned future finishes once the preview is held or the decode failed (nothing is kept then).
QFuture<void> prefetchPreview(const QString &key, const QString &path, double maxPixelSize);

// The synchronous decoders behind the loads, for background work only: a preview scaled while it
// decodes, and the full image.
std::optional<QImage> makeAttachmentThumbnail(const QString &path, double maxPixelSize);
std::optional<QImage> decodeAttachmentFullImage(const QString &path);

// The number of decodes started since the process began, for diagnostics and tests.
qsizetype decodeCount();

} // namespace ChatAttachmentImageCache
