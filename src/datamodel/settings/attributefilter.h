// AttributeFilter: the narrow view of an attribute filter that the settings
// store uses: which settings take part in an import, a copy or a walk.
#pragma once

#include "platform/exports.h"

#include <cstdint>
#include <memory>
#include <vector>

class FeatureId;
class SettingIdWithContext;

/// Chooses the settings of one channel. Made by an `IAttributeFilterCreator`
/// and owned by whoever asked for it. The mode is set by the settings store
/// before an import (1 keeps unspecified values out, 3 takes everything).
class QDENGINE_API AttributeFilter
{
public:
    virtual ~AttributeFilter() = default;

    /// Whether the setting at `oPath` takes part; `fFlag` is the caller's
    /// hint that the path is being imported rather than exported.
    virtual bool IsIncluded(const SettingIdWithContext& oPath, bool fFlag) const = 0;

    std::int32_t GetMode() const { return m_iMode; }
    void SetMode(std::int32_t iMode) { m_iMode = iMode; }
    /// Every feature passes without asking (a filter of all features with
    /// nothing excluded); importers may then skip the per-feature test.
    bool PassesEverything() const { return m_fPassesEverything; }
    void SetPassesEverything(bool f) { m_fPassesEverything = f; }

protected:
    AttributeFilter() = default;

private:
    std::int32_t m_iMode = 0;
    bool m_fPassesEverything = false;
};

/// The filter of channel 221: the features it leaves out are set by the caller.
class QDENGINE_API CustomAttributeFilter : public AttributeFilter
{
public:
    /// Leaves `voExcluded` out of imports.
    virtual void SetImportSettings(const std::vector<FeatureId>& voExcluded,
                                   std::uint32_t uFlags) = 0;
    /// Leaves `voExcluded` out of exports.
    virtual void SetExportSettings(const std::vector<FeatureId>& voExcluded,
                                   std::uint32_t uFlags) = 0;
};
