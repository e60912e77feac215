#pragma once

#include <QByteArrayView>
#include <QString>

#include <expected>
#include <memory>

class QIODevice;

// Why a store file could not be saved; the file keeps its previous content.
struct StoreFileFailure {
    QString path;
    QString reason; // the system's words ("No space left on device")

    bool operator==(const StoreFileFailure &) const = default;
};

// "The file <name> could not be saved (<reason>); its previous version is kept."
QString userMessage(const StoreFileFailure &failure);

// One save of a file the application keeps (its stores, attachment copies, drops): the new content
// goes to a temporary file beside the target, every write is checked (no buffer can swallow a
// failure), the temporary is synced to the disk and only then renamed over the target, and the
// folder is synced after. Until commit() succeeds the target keeps its old content; a save that
// fails removes its temporary. Files are private to the user (0600) whatever the umask, their
// folder is made 0700 when it is missing.
//
// Each outcome is reported to StoreFileStatus, which tells of a failing file once, unless the
// caller tells of it in its own words (Reporting::Caller).
class StoreFile
{
public:
    enum class Reporting { Status, Caller };

    explicit StoreFile(QString path, Reporting reporting = Reporting::Status);
    // Removes the temporary of a save that was not committed.
    ~StoreFile();
    StoreFile(const StoreFile &) = delete;
    StoreFile &operator=(const StoreFile &) = delete;

    // Makes the folder when missing and the temporary file.
    std::expected<void, StoreFileFailure> open();
    // The temporary, open for writing and unbuffered. Valid after a successful open().
    QIODevice &device();
    // Checks that every write succeeded, syncs, and replaces the target.
    std::expected<void, StoreFileFailure> commit();

    // The whole save of `bytes` at once.
    static std::expected<void, StoreFileFailure> write(
        const QString &path, QByteArrayView bytes, Reporting reporting = Reporting::Status);
    // The same for a scratch file that another process reads while this one runs and that is
    // removed after: checked, private and complete once in place, but not synced to the disk (a
    // crash leaves nothing worth keeping, and a sync on a busy disk holds up the reader's start).
    static std::expected<void, StoreFileFailure> writeScratch(const QString &path, QByteArrayView bytes);

    const QString &path() const { return m_path; }

private:
    static std::expected<void, StoreFileFailure> save(
        const QString &path, QByteArrayView bytes, Reporting reporting, bool syncs);
    std::expected<void, StoreFileFailure> fail(const QString &reason);
    void discard();

    class Device;
    QString m_path;
    Reporting m_reporting;
    QString m_temporaryPath;
    bool m_syncs = true;
    int m_fd = -1;
    std::unique_ptr<Device> m_device;
};
