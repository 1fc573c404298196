// The printer's context-based restrictions as the data model uses them: one
// instance per usable item of "context-based-restrictions", plus the
// instances that the driver's own saved-job types need.
#pragma once

#include "datamodel/cbrs/cbrinstance.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

class FeatureIdWithContext;
class Settings;

/// An ordered list of shared instances; copying a list shares them. Used on
/// one thread at a time.
class QDENGINE_API CbrList final
{
public:
    /// The list of the CBR settings below `oRoot` (the empty path for the
    /// store's root).
    static std::shared_ptr<CbrList> Build(const Settings& oSettings,
                                          const FeatureIdWithContext& oRoot, std::int32_t iDelta,
                                          const ValueId& oApplication, const std::tm& tmLocal);

    std::size_t GetSize() const { return m_vpoInstances.size(); }
    bool IsEmpty() const { return m_vpoInstances.empty(); }
    /// Throws `ExceptionIndexOutOfBounds` at or past the end.
    const SharedPtr<CbrInstance>& GetCbrInstance(std::uint32_t uIndex) const;
    /// Appends a copy of the instance.
    void Add(const CbrInstance& oInstance);
    /// Appends the instance itself.
    void AddShared(const SharedPtr<CbrInstance>& poInstance);

private:
    void ApplySaveJobRule();

    std::vector<SharedPtr<CbrInstance>> m_vpoInstances;
};
