#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

// Turns what a drag brings (a QMimeData) into local files to attach: the files a file manager
// drags, or the image bytes a browser drags, written into a folder of its own under the temporary
// "CorvaneDrops" folder. The window's drop target reaches it through the view model
// (viewmodel/composer/composer_drop.h), on the GUI thread; no state.
namespace DroppedFileStore {

// The image formats taken from a drag, in the order they are tried.
const QStringList &droppedImageMimeTypes();

// Whether a drop of this drag can be received: it names existing local files (folders included:
// they are refused, with a message, at the drop) or carries image data of a known format.
bool canAcceptDrop(const QMimeData *mimeData);

// The local files the drag names that exist, in the drag's order.
QList<QUrl> droppedFileURLs(const QMimeData *mimeData);

// What a drop gave: the files to attach, and one sentence per file that could not be taken
// ("Could not attach <name>").
struct ReceivedDrop {
    QList<QUrl> urls;
    QStringList problems;
    bool operator==(const ReceivedDrop &) const = default;
};

// Receives a drop. Named files come first: the readable regular files among them are taken as
// they are (the attaching copies them into the attachment store); folders and files that cannot
// be read are reported. Without named files, the first known image format is written as a file.
// `now` names an image that the drag gives no name for.
ReceivedDrop receiveDroppedFiles(const QMimeData *mimeData, const QDateTime &now);

// Writes the drag's image data into a new drops folder: PNG, JPEG, GIF, WebP and PDF unchanged,
// other formats converted to PNG; the folder 0700 and the file 0600, its name at most 255 bytes with
// the extension kept. The written file, or none.
QList<QUrl> writeDroppedImage(const QMimeData *mimeData, const QDateTime &now);

// The name (without extension) of a dropped image: the page title a browser gives with the
// image's URL, else the file name the browser suggests, each without its extension and made safe
// like an attachment's name; else "Dropped Image <date> at <time>" in local time.
QString droppedImageBaseName(const QMimeData *mimeData, const QDateTime &now);

// The folder the per-drop folders live in: "CorvaneDrops" in the temporary folder, private to the
// user. Empty when it cannot be made or is not the user's own folder.
QString dropsRoot();
// A new folder for one drop (CorvaneDrops/<UUID>); empty when it cannot be made.
QString dropsDirectory();
// Removes the drop folders last changed more than a day before `now`; the number removed. Blocks
// on the disk: call it off the GUI thread.
int removeStaleDropFolders(const QDateTime &now);

} // namespace DroppedFileStore
