#include "ui/timeline/agent_model_names.h"

#include <array>

namespace AgentModelNames {

namespace {

struct ModelPattern {
    QStringView dashed;
    QStringView dotted; // empty when the row has one pattern
    QStringView name;
};

// Tested top to bottom against the lower-cased id with "_" made "-"; the first row that occurs
// anywhere in it names the model.
constexpr std::array patterns{
    ModelPattern{ u"fable-5-2", u"fable-5.2", u"Fable 5.2" },
    ModelPattern{ u"fable-5-1", u"fable-5.1", u"Fable 5.1" },
    ModelPattern{ u"fable-5", {}, u"Fable 5" },
    ModelPattern{ u"opus-5-5", u"opus-5.5", u"Opus 5.5" },
    ModelPattern{ u"opus-5", {}, u"Opus 5" },
    ModelPattern{ u"opus-4-8", u"opus-4.8", u"Opus 4.8" },
    ModelPattern{ u"opus-4-7", u"opus-4.7", u"Opus 4.7" },
    ModelPattern{ u"opus-4-6", u"opus-4.6", u"Opus 4.6" },
    ModelPattern{ u"opus-4-5", u"opus-4.5", u"Opus 4.5" },
    ModelPattern{ u"opus-4-1", u"opus-4.1", u"Opus 4.1" },
    ModelPattern{ u"opus-4", {}, u"Opus 4" },
    ModelPattern{ u"sonnet-5", {}, u"Sonnet 5" },
    ModelPattern{ u"sonnet-4-6", u"sonnet-4.6", u"Sonnet 4.6" },
    ModelPattern{ u"sonnet-4-5", u"sonnet-4.5", u"Sonnet 4.5" },
    ModelPattern{ u"sonnet-4", {}, u"Sonnet 4" },
    ModelPattern{ u"haiku-5-5", u"haiku-5.5", u"Haiku 5.5" },
    ModelPattern{ u"haiku-4-5", u"haiku-4.5", u"Haiku 4.5" },
    ModelPattern{ u"haiku-3-5", u"haiku-3.5", u"Haiku 3.5" },
};

} // namespace

std::optional<QString> modelDisplayName(const std::optional<QString> &model)
{
    if (!model)
        return std::nullopt;
    const QString id = model->toLower().replace(u'_', u'-');
    for (const ModelPattern &pattern : patterns) {
        if (id.contains(pattern.dashed) || (!pattern.dotted.isEmpty() && id.contains(pattern.dotted)))
            return pattern.name.toString();
    }
    return model;
}

} // namespace AgentModelNames
