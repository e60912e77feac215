#pragma once

#include <QString>

#include <optional>

// Where the transcript page loads an image from, and message text with its images turned into
// placeholders when images are off. Reads the home and current folders only; any thread.
namespace PageImageSource {

// What the page loads for an image source: http, https and data URLs and other schemes as written;
// a file URL or a local path ("~" expanded, relative paths under the current folder, dot segments
// resolved) as a "cv-file://local/<path>" URL, which the page's own scheme handler serves. Nothing
// for a blank source.
std::optional<QString> resolvedImageSource(const QString &source);

// With images off, every markdown image "![alt](source)" becomes "[Image: <file name>]" (markdown
// text, not escaped); with images on, or without "![", the text as it is.
QString hideImagesIfDisabled(const QString &text, bool showImages);

} // namespace PageImageSource
