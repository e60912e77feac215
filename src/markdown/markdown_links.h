#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Where the links and images of message markdown point. Local paths (absolute, "~/...", or relative
// to the thread's project folder) become file URLs for links, which open outside the page, and
// "cv-file://local/<path>" URLs for images, which the page loads through the application's scheme.
namespace MarkdownLinks {

// The href of a link to `target` as written (not escaped): http, https, file and mailto targets as
// they are; any other scheme "#"; a path becomes its file URL, with the part after the first "#" as
// the fragment; a relative path resolves against the project folder (stays as written without one);
// a fragment or query alone stays as written; an empty target is "#".
QString linkHref(QStringView target, const QString &projectFolder);

// What the page loads for an image source: http, https and data URLs (and other schemes) as they
// are; file URLs and local paths as cv-file URLs of the standardised path; nothing for an empty
// source or a relative path without a project folder.
std::optional<QString> resolvedImageSource(QStringView source, const QString &projectFolder);

// Whether the page can show a resolved image source: a cv-file or data URL. Anything else (the web)
// the page never loads.
bool isPageImageSource(QStringView resolvedSource);

} // namespace MarkdownLinks
