#pragma once

#include "skills/github_endpoints.h"
#include "skills/skill_roots.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>

class QNetworkAccessManager;
class QObject;

// Copies a skill folder of a GitHub repository into both agents' skill folders, and writes the
// application's own computer-use skill there.
//
// A remote install is code the agents will run, so it goes in two steps: `download` fetches the
// whole folder into memory at one commit and checks it (each file against the blob id the listing
// gives, file count and sizes against caps, every path inside the skill's folder, no links, a
// SKILL.md at the top); the caller shows the user what it got; only then `write` puts it in place,
// each root's copy first assembled in a hidden temporary folder and then moved in whole, never
// over anything that exists.
namespace RemoteSkillInstaller {

enum class ErrorType {
    DestinationAlreadyExists, // detail: the destination folder
    InvalidPath, // detail: a path or slug
    MissingFileURL, // detail: a file entry's path
    MissingSkillMarkdown, // detail: the slug
    NetworkFailure, // detail: the complete message
    LinkRefused, // detail: the link's path
    TooManyFiles, // detail: the folder being listed when the cap was passed
    FileTooLarge, // detail: the file's path
    TotalTooLarge, // detail: empty
    ContentMismatch, // detail: the file's path
    WriteFailed, // detail: the path that could not be written
    UntrustedFileURL, // detail: the file entry's path
};

struct Error {
    ErrorType type = ErrorType::InvalidPath;
    QString detail;

    bool operator==(const Error &) const = default;
    // The sentence shown to the user.
    QString message() const;
};

// What one install may hold at most.
inline constexpr int maxFileCount = 200;
inline constexpr int maxFolderCount = 50;
inline constexpr qint64 maxFileBytes = 2 * 1024 * 1024;
inline constexpr qint64 maxTotalBytes = 8 * 1024 * 1024;

struct DownloadedSkillFile {
    QString relativePath; // below the skill's folder, "/"-separated, every component plain
    QByteArray data;

    bool operator==(const DownloadedSkillFile &) const = default;
};

// A downloaded and checked skill, waiting to be written.
struct PreparedSkill {
    QString repository;
    QString path; // trimmed
    QString ref; // the commit it was read at
    QString slug; // trimmed; the name of the folder made in each root
    QList<DownloadedSkillFile> files; // in download order

    bool operator==(const PreparedSkill &) const = default;
};

// Downloads the folder `path` of `repository` at `ref` and checks it; nothing on disk changes.
// Fails at once, before any request, when the path or slug is unusable or the skill's folder
// exists in either root. `done` runs on the GUI thread unless `context` is gone by then (its end
// aborts the download).
void download(QNetworkAccessManager &network, const GitHubEndpoints &endpoints, const SkillRoots &roots,
    const QString &repository, const QString &path, const QString &slug, const QString &ref, QObject *context,
    std::function<void(std::expected<PreparedSkill, Error>)> done);

// Writes a prepared skill into both roots (Codex's first) and returns the folders made. Each copy
// is assembled in a hidden folder of its root and renamed into place only when complete, and never
// over an existing entry; when the second root fails the first copy is taken back, so an install
// lands in both roots or in none. Synchronous: call it off the GUI thread.
std::expected<QStringList, Error> write(const PreparedSkill &skill, const SkillRoots &roots);

// The two files of the computer-use skill: SKILL.md and agents/openai.yaml.
QList<DownloadedSkillFile> localComputerUseSkillFiles();

// Replaces the folder "computer-use" of both roots with the application's computer-use skill
// (the new copy is assembled aside first). Synchronous.
std::expected<void, Error> installLocalComputerUseSkill(const SkillRoots &roots);

// Rewrites the computer-use skill's files in every root that has a "computer-use" folder; creates
// nothing elsewhere and ignores failures. Synchronous.
void refreshLocalComputerUseSkill(const SkillRoots &roots);

// Pieces of the install, each a plain function of its inputs.

// The listing address of a folder at a ref: each path piece percent-encoded, the ref as query.
std::expected<QUrl, Error> contentsURL(
    const GitHubEndpoints &endpoints, const QString &repository, const QString &folderPath, const QString &ref);

// Whether every "/"-separated component of the path is a plain name (not empty, ".", ".." and
// without NUL), so the path stays inside the folder it is appended to.
bool isPlainRelativePath(const QString &path);

// The path below the skill's folder of a listed entry, or InvalidPath when it leaves the folder
// (outside the walk's root, a "..", "." or empty component, a NUL).
std::expected<QString, Error> relativePath(const QString &rootPath, const QString &entryPath, const QString &entryName);

// Git's id of a blob with this content (SHA-1 of "blob <size>\0" and the bytes), in lower-case hex.
QString gitBlobId(const QByteArray &data);

} // namespace RemoteSkillInstaller
