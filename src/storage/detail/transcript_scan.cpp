#include "storage/detail/transcript_scan.h"

#include <QFileInfo>

namespace TranscriptScan {

std::optional<PaddedText> rawValue(simdjson::ondemand::value value)
{
    simdjson::ondemand::json_type type;
    if (value.type().get(type))
        return std::nullopt;
    std::string_view raw;
    if (type == simdjson::ondemand::json_type::object) {
        simdjson::ondemand::object object;
        if (value.get_object().get(object) || object.raw_json().get(raw))
            return std::nullopt;
    } else if (type == simdjson::ondemand::json_type::array) {
        simdjson::ondemand::array array;
        if (value.get_array().get(array) || array.raw_json().get(raw))
            return std::nullopt;
    } else {
        raw = value.raw_json_token();
    }
    return raw;
}

std::optional<std::string_view> stringValue(simdjson::ondemand::value value)
{
    std::string_view text;
    if (value.get_string().get(text))
        return std::nullopt;
    return text;
}

std::optional<bool> booleanValue(simdjson::ondemand::value value)
{
    if (bool flag; !value.get_bool().get(flag))
        return flag;
    if (double number; !value.get_double().get(number))
        return number != 0.0;
    return std::nullopt;
}

void releaseIdleSharedParsers()
{
    SharedParsers<simdjson::ondemand::parser>::releaseIdle();
    SharedParsers<simdjson::dom::parser>::releaseIdle();
    TranscriptLineReader::releaseIdleLongLineBuffers();
}

simdjson::padded_string padded(QByteArrayView line)
{
    return simdjson::padded_string(line.data(), size_t(line.size()));
}

QString fileStem(const QString &path)
{
    const QString name = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

std::optional<qint64> fileModifiedMsecs(const QString &path)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified.toMSecsSinceEpoch();
}

} // namespace TranscriptScan
