#include "model/git_diff_line.h"

#include "model/model_hash.h"

using namespace Qt::StringLiterals;

QJsonObject GitDiffLine::Kind::toJson() const
{
    QJsonObject json{ { "type"_L1, rawValue(m_type) } };
    if (m_type == KindType::OmittedContext)
        json.insert("count"_L1, m_payload);
    else if (m_type == KindType::Truncated)
        json.insert("remaining"_L1, m_payload);
    return json;
}

Decoded<GitDiffLine::Kind> GitDiffLine::Kind::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    Kind kind;
    switch (in.requiredEnum<KindType>("type"_L1)) {
    case KindType::Context:
        kind = context();
        break;
    case KindType::Addition:
        kind = addition();
        break;
    case KindType::Deletion:
        kind = deletion();
        break;
    case KindType::OmittedContext:
        kind = omittedContext(in.requiredInteger("count"_L1));
        break;
    case KindType::Truncated:
        kind = truncated(in.requiredInteger("remaining"_L1));
        break;
    }
    return in.result(kind);
}

QJsonObject GitDiffLine::toJson() const
{
    QJsonObject json{ { "id"_L1, id }, { "kind"_L1, kind.toJson() }, { "text"_L1, text } };
    JsonEncoding::insertOptional(json, "oldLineNumber"_L1, oldLineNumber);
    JsonEncoding::insertOptional(json, "newLineNumber"_L1, newLineNumber);
    JsonEncoding::insertOptional(json, "actionPatchID"_L1, actionPatchID);
    return json;
}

Decoded<GitDiffLine> GitDiffLine::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    GitDiffLine line;
    line.id = in.requiredString("id"_L1);
    line.kind = in.requiredRecord("kind"_L1, &Kind::fromJson);
    line.oldLineNumber = in.optionalInteger("oldLineNumber"_L1);
    line.newLineNumber = in.optionalInteger("newLineNumber"_L1);
    line.text = in.requiredString("text"_L1);
    line.actionPatchID = in.optionalString("actionPatchID"_L1);
    return in.result(std::move(line));
}

size_t qHash(const GitDiffLine::Kind &kind, size_t seed)
{
    return ModelHash::fields(seed, kind.type(), kind.count(), kind.remaining());
}

size_t qHash(const GitDiffLine &line, size_t seed)
{
    return ModelHash::fields(
        seed, line.id, line.kind, line.oldLineNumber, line.newLineNumber, line.text, line.actionPatchID);
}
