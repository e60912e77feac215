#include "model/json_file_format.h"

#include <QJsonDocument>

namespace JsonFileFormat {

QByteArray serialize(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted, so the indented document is already in key order.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace JsonFileFormat
