#pragma once

// The usage summary's records as QML value types: the views take a providerUsageSummary and read
// its rings and windows.

#include "model/provider_usage_summary.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

struct ProviderUsageSummaryForeign {
    Q_GADGET
    QML_FOREIGN(ProviderUsageSummary)
    QML_VALUE_TYPE(providerUsageSummary)
};

struct ProviderUsageRingForeign {
    Q_GADGET
    QML_FOREIGN(ProviderUsageRing)
    QML_VALUE_TYPE(providerUsageRing)
};

struct ProviderUsageWindowForeign {
    Q_GADGET
    QML_FOREIGN(ProviderUsageWindow)
    QML_VALUE_TYPE(providerUsageWindow)
};
