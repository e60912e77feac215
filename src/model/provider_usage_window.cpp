#include "model/provider_usage_window.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString ProviderUsageWindow::percentLeftText() const
{
    const auto percent = qint64(std::round(remainingFraction * 100.0));
    return (isEstimated ? u"\u2248"_s : QString()) + QString::number(percent) + u'%';
}
