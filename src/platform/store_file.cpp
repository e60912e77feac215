#include "platform/store_file.h"

#include "platform/private_files.h"
#include "platform/store_file_status.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString userMessage(const StoreFileFailure &failure)
{
    return u"The file %1 could not be saved (%2); its previous version is kept."_s.arg(
        QFileInfo(failure.path).fileName(), failure.reason);
}

// Writes straight to the descriptor, all of each piece or a failure that stays failed: a short
// write (a full disk) is never taken for success.
class StoreFile::Device : public QIODevice
{
public:
    explicit Device(int fd)
        : m_fd(fd)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool failed() const { return m_errno != 0; }
    int failure() const { return m_errno; }
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_errno != 0)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const ssize_t count = ::write(m_fd, data + done, static_cast<size_t>(size - done));
            if (count > 0) {
                done += count;
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else {
                m_errno = count < 0 ? errno : ENOSPC;
                setErrorString(QString::fromLocal8Bit(::strerror(m_errno)));
                return -1;
            }
        }
        m_written += done;
        return done;
    }

private:
    int m_fd;
    int m_errno = 0;
    qint64 m_written = 0;
};

StoreFile::StoreFile(QString path, Reporting reporting)
    : m_path(std::move(path))
    , m_reporting(reporting)
{ }

StoreFile::~StoreFile()
{
    discard();
}

std::expected<void, StoreFileFailure> StoreFile::open()
{
    discard();
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo(folder).isDir() && !PrivateFiles::makeFolder(folder))
        return fail(u"cannot make the folder"_s);
    // mkostemp makes the file 0600 and never reuses an existing name. The temporary is named after
    // the file, unless that makes a name longer than a file system takes.
    const QByteArray target = QFile::encodeName(m_path);
    const qsizetype nameBytes = target.size() - target.lastIndexOf('/') - 1;
    QByteArray name = nameBytes + 7 <= NAME_MAX ? target + ".XXXXXX" : QFile::encodeName(folder) + "/.save-XXXXXX";
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return fail(QString::fromLocal8Bit(::strerror(errno)));
    m_temporaryPath = QFile::decodeName(name);
    m_device = std::make_unique<Device>(m_fd);
    return {};
}

QIODevice &StoreFile::device()
{
    Q_ASSERT(m_device);
    return *m_device;
}

std::expected<void, StoreFileFailure> StoreFile::commit()
{
    if (!m_device)
        return fail(u"not open"_s);
    if (m_device->failed())
        return fail(QString::fromLocal8Bit(::strerror(m_device->failure())));
    struct stat status {
    };
    if (::fstat(m_fd, &status) != 0)
        return fail(QString::fromLocal8Bit(::strerror(errno)));
    if (status.st_size != m_device->written())
        return fail(u"the file holds %1 of %2 bytes"_s.arg(status.st_size).arg(m_device->written()));
    if (m_syncs && ::fsync(m_fd) != 0)
        return fail(QString::fromLocal8Bit(::strerror(errno)));
    m_device.reset();
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return fail(QString::fromLocal8Bit(::strerror(errno)));
    const QByteArray target = QFile::encodeName(m_path);
    if (::rename(QFile::encodeName(m_temporaryPath).constData(), target.constData()) != 0)
        return fail(QString::fromLocal8Bit(::strerror(errno)));
    m_temporaryPath.clear();
    // The rename itself reaches the disk with the folder.
    const int folder = m_syncs
        ? ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
        : -1;
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    if (m_reporting == Reporting::Status)
        StoreFileStatus::instance().noteSaved(m_path);
    return {};
}

std::expected<void, StoreFileFailure> StoreFile::write(const QString &path, QByteArrayView bytes, Reporting reporting)
{
    return save(path, bytes, reporting, true);
}

std::expected<void, StoreFileFailure> StoreFile::writeScratch(const QString &path, QByteArrayView bytes)
{
    return save(path, bytes, Reporting::Status, false);
}

std::expected<void, StoreFileFailure> StoreFile::save(
    const QString &path, QByteArrayView bytes, Reporting reporting, bool syncs)
{
    StoreFile file(path, reporting);
    file.m_syncs = syncs;
    if (auto opened = file.open(); !opened)
        return opened;
    file.device().write(bytes.data(), bytes.size());
    return file.commit();
}

std::expected<void, StoreFileFailure> StoreFile::fail(const QString &reason)
{
    discard();
    const StoreFileFailure failure{ m_path, reason };
    if (m_reporting == Reporting::Status)
        StoreFileStatus::instance().noteFailed(failure);
    return std::unexpected(failure);
}

void StoreFile::discard()
{
    m_device.reset();
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporaryPath.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(m_temporaryPath, QString())).constData());
}
