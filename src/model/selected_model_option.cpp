#include "model/selected_model_option.h"

#include <algorithm>

const ClaudeModelOption &selectedModelOption(const QList<ClaudeModelOption> &available, const QString &selectedModelID)
{
    const auto found = std::ranges::find(available, selectedModelID, &ClaudeModelOption::id);
    if (found != available.end())
        return *found;
    return available.isEmpty() ? defaultModelOption() : available.first();
}
