#pragma once

#include "model/json_decoder.h"
#include "model/raw_enum.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One displayed line of a file's diff. Identified by `id`.
struct GitDiffLine {
    // The case of a Kind without its payload; the "type" of the kind's JSON object.
    enum class KindType { Context, Addition, Deletion, OmittedContext, Truncated };

    // What one line is: a plain context, addition or deletion line, or a marker that stands for
    // `count` hidden unchanged lines (omittedContext) or ends a list cut short with `remaining`
    // lines left out (truncated).
    class Kind
    {
    public:
        constexpr Kind() = default;
        static constexpr Kind context() { return Kind(KindType::Context, 0); }
        static constexpr Kind addition() { return Kind(KindType::Addition, 0); }
        static constexpr Kind deletion() { return Kind(KindType::Deletion, 0); }
        static constexpr Kind omittedContext(qint64 count) { return Kind(KindType::OmittedContext, count); }
        static constexpr Kind truncated(qint64 remaining) { return Kind(KindType::Truncated, remaining); }

        constexpr KindType type() const { return m_type; }
        // The payload of omittedContext; 0 for the other cases.
        constexpr qint64 count() const { return m_type == KindType::OmittedContext ? m_payload : 0; }
        // The payload of truncated; 0 for the other cases.
        constexpr qint64 remaining() const { return m_type == KindType::Truncated ? m_payload : 0; }

        constexpr bool operator==(const Kind &) const = default;

        // {"type": ...} with "count" or "remaining" for the two markers.
        QJsonObject toJson() const;
        static Decoded<Kind> fromJson(const QJsonObject &json);

    private:
        constexpr Kind(KindType type, qint64 payload)
            : m_type(type)
            , m_payload(payload)
        { }
        KindType m_type = KindType::Context;
        qint64 m_payload = 0; // always 0 for the plain cases, so that equality can compare it
    };

    QString id; // unique within one file's lines, assigned by the producer
    Kind kind;
    std::optional<qint64> oldLineNumber; // absent for added lines and markers
    std::optional<qint64> newLineNumber; // absent for deleted lines and markers
    QString text; // the content without the diff format's marker character
    std::optional<QString> actionPatchID; // the patch that stages or reverts this line's change

    bool operator==(const GitDiffLine &) const = default;

    // Keys "id", "kind", "text", and the three optional ones only when set.
    QJsonObject toJson() const;
    static Decoded<GitDiffLine> fromJson(const QJsonObject &json);
};

template <> struct RawEnumTraits<GitDiffLine::KindType> {
    static constexpr std::array<std::pair<GitDiffLine::KindType, QStringView>, 5> values{ {
        { GitDiffLine::KindType::Context, u"context" },
        { GitDiffLine::KindType::Addition, u"addition" },
        { GitDiffLine::KindType::Deletion, u"deletion" },
        { GitDiffLine::KindType::OmittedContext, u"omittedContext" },
        { GitDiffLine::KindType::Truncated, u"truncated" },
    } };
};

size_t qHash(const GitDiffLine::Kind &kind, size_t seed = 0);
size_t qHash(const GitDiffLine &line, size_t seed = 0);
