#include "viewmodel/base/face_values.h"

using namespace Qt::StringLiterals;

namespace FaceValues {

QVariantList modelEntries(const QList<ClaudeModelOption> &models)
{
    QVariantList entries;
    entries.reserve(models.size());
    for (const ClaudeModelOption &model : models) {
        QStringList efforts;
        for (const ClaudeEffort effort : model.supportedEfforts)
            efforts.append(rawValue(effort));
        entries.append(QVariantMap{
            { u"id"_s, model.id },
            { u"label"_s, model.label },
            { u"detail"_s, model.detail },
            { u"isRecommended"_s, model.isRecommended },
            { u"supportedEfforts"_s, efforts },
            { u"contextLimitTokens"_s, model.contextLimitTokens },
        });
    }
    return entries;
}

} // namespace FaceValues
