#pragma once

#include "usage/claude_usage_entry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The usage records of one log file in line order, kept compactly: times and counts inline, each
// distinct model and project path once in a table, the message and request ids as bytes in one
// buffer. A long history holds hundreds of thousands of records.
class ClaudeUsageFile
{
public:
    struct Record {
        qint64 timestampNs = 0;
        qint64 inputTokens = 0;
        qint64 outputTokens = 0;
        qint64 cacheCreationTokens = 0;
        qint64 cacheReadTokens = 0;
        qint32 model = -1; // index into the texts; -1 when absent
        qint32 projectPath = -1;
        qint32 messageIdOffset = -1; // into the id bytes; -1 when absent
        qint32 messageIdLength = 0;
        qint32 requestIdOffset = -1;
        quint32 requestIdLength : 31 = 0;
        quint32 isSidechain : 1 = 0; // kept in the length's spare bit: a history holds many records

        // The sum of the four counts, at most the 64-bit maximum.
        qint64 totalTokens() const;
    };

    const std::vector<Record> &records() const { return m_records; }
    qsizetype size() const { return qsizetype(m_records.size()); }
    ClaudeUsageEntry entry(qsizetype index) const;

    // The text at a table index; absent for -1.
    std::optional<QString> text(qint32 index) const;
    qsizetype textCount() const { return m_texts.size(); }
    // The UTF-8 bytes of an id; absent for an absent id.
    std::optional<std::string_view> messageId(const Record &record) const;
    std::optional<std::string_view> requestId(const Record &record) const;

    void append(const ClaudeUsageEntry &entry);
    // Appends a record whose texts are already in the table (see addText) and whose ids are given
    // as UTF-8 bytes.
    void append(Record record, std::optional<std::string_view> messageId, std::optional<std::string_view> requestId);
    // Adds a text to the table and returns its index (texts are not looked up: the caller keeps
    // each once).
    qint32 addText(const QString &text);

    // Appends the records of another file (as read from a later part of the same log), its texts
    // taken into this file's table once each.
    void appendFrom(const ClaudeUsageFile &later);

    // The file as bytes, and back: absent when the bytes are not such a file (cut, of another
    // build's record layout, or naming texts or ids they do not hold).
    void encode(QByteArray &out) const;
    static std::optional<ClaudeUsageFile> decode(QByteArrayView &in);

    // Bytes held, for budgets and benchmarks.
    qsizetype byteSize() const;

private:
    std::optional<std::string_view> idBytes(qint32 offset, qint32 length) const;
    qint32 addId(std::optional<std::string_view> id, qint32 *length);

    std::vector<Record> m_records;
    QList<QString> m_texts;
    QByteArray m_ids;
};

// Usage records merged from many log files: sorted by time, earliest first, each answer counted once
// at its final size. The records stay in the files they were
// read from, which are shared with the reader's cache, so a merge costs 16 bytes per record. The
// distinct models and project paths are kept once for all files, so that a pass over the entries
// groups by them by index, without a text per entry.
class ClaudeUsageEntries
{
public:
    using Record = ClaudeUsageFile::Record;

    ClaudeUsageEntries() = default;
    // The entries as given, in the given order (neither sorted nor de-duplicated).
    static ClaudeUsageEntries fromList(const QList<ClaudeUsageEntry> &entries);
    // The records of the files merged: sorted by time (equal times in file, then line order), each
    // answer once.
    //
    // The CLI writes one line per content block of an answer, all with its message id and request id;
    // some of its versions wrote them while the answer streamed, so the earlier lines carry a part of
    // the output count. Of the records that share both ids the one with the most tokens (the sum of
    // the four counts; of equal ones the later) is kept. A side question's transcript
    // (isSidechain) may replay its parent's answers under new request ids: a sidechain record whose
    // message id a record of a main conversation also names is dropped, whatever its request id.
    // A record without a message id is always kept, and one without a request id unless it is such
    // a replay.
    static ClaudeUsageEntries merge(std::vector<std::shared_ptr<const ClaudeUsageFile>> files);

    qsizetype size() const { return m_data ? qsizetype(m_data->refs.size()) : 0; }
    bool isEmpty() const { return size() == 0; }

    // Time and counts of the index-th entry, without building its texts.
    const Record &record(qsizetype index) const;
    std::optional<QString> model(qsizetype index) const;
    std::optional<QString> projectPath(qsizetype index) const;

    // The distinct models and project paths of all entries, each once, in no particular order.
    const QList<QString> &models() const;
    const QList<QString> &projectPaths() const;
    // The index of the index-th entry's model (project path) in models() (projectPaths()); -1 for
    // none.
    qint32 modelIndex(qsizetype index) const { return m_data->refs[size_t(index)].model; }
    qint32 projectPathIndex(qsizetype index) const { return m_data->refs[size_t(index)].projectPath; }
    // The whole entry, texts included.
    ClaudeUsageEntry at(qsizetype index) const;
    QList<ClaudeUsageEntry> toList() const;

private:
    struct Ref {
        quint32 file = 0;
        quint32 record = 0;
        qint32 model = -1; // into Data::models
        qint32 projectPath = -1; // into Data::projectPaths
    };
    struct Data {
        std::vector<std::shared_ptr<const ClaudeUsageFile>> files;
        std::vector<Ref> refs;
        QList<QString> models;
        QList<QString> projectPaths;
        // Sets the refs' model and project path indices.
        void indexTexts();
    };
    const ClaudeUsageFile &fileOf(qsizetype index) const;

    std::shared_ptr<const Data> m_data;
};
