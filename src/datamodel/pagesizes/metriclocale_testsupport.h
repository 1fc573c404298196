// Test support of the page sizes: a metric user for a scope.
#pragma once

#include "environment/operatingsystem.h"

namespace pagesizetest
{

/// Makes the user a metric one (a German user's country, which stands for
/// the whole locale) for a scope, whatever the environment says.
class MetricLocale
{
public:
    MetricLocale() { OperatingSystem::OverrideUserCountryCode(49); }
    MetricLocale(const MetricLocale&) = delete;
    MetricLocale& operator=(const MetricLocale&) = delete;
    ~MetricLocale() { OperatingSystem::OverrideUserCountryCode(-1); }
};

}  // namespace pagesizetest
