#pragma once

#include "model/ai_provider.h"
#include "model/chat_message.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The images a chat shows, as the cards of the chat lists find them in its messages: attached files
// and image references in the texts (image tags, markdown images, "## label: /path" lines), as
// absolute paths of image files. Nothing is opened. Pure; any thread.
namespace ChatPreviewImages {

// For each message in order: its attachment paths, then the image references of its text (of a run
// message, its record's final summary), each resolved against the project folder (relative paths
// need one) and kept when it names an image file; each path once, first place kept.
QStringList extractMessageImagePaths(const QList<ChatMessage> &messages, const QString &projectPath);

// The references found in a text, in order of position.
QStringList imageReferenceCandidates(const QString &text);

// A reference as the absolute, standardised path of an image file; none for a web or data address,
// a relative path without a project, or a file that is not an image by its name.
std::optional<QString> normalizedImagePath(const QString &reference, const QString &projectPath);

// The list without repeats; the first occurrence keeps its place.
QStringList uniquedPreservingOrder(const QStringList &texts);

} // namespace ChatPreviewImages

// The provider a message was answered by, for provider badges: a run's record names it; otherwise
// its model label tells (ModelNames::providerOfLabel); none without either.
std::optional<AIProvider> providerForMessage(const ChatMessage &message);
