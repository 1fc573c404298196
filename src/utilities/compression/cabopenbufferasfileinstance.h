// CabOpenBufferAsFileInstance: an open instance of a byte buffer seen as a file.
#pragma once

#include "utilities/compression/cababstractopenfileinstance.h"

#include <cstdint>
#include <memory>

/// An opening of a CabBufferAsFile: its handle, from the process-wide counter
/// of buffer handles, and its position.
class CabOpenBufferAsFileInstance final : public CabAbstractOpenFileInstance
{
public:
    CabOpenBufferAsFileInstance(std::int64_t llHandle, std::int32_t lPosition)
        : CabAbstractOpenFileInstance(llHandle), m_lPosition(lPosition)
    {
    }

    /// The same handle at position 0.
    std::unique_ptr<CabAbstractOpenFileInstance> Clone() const override
    {
        return std::make_unique<CabOpenBufferAsFileInstance>(GetHandle(), 0);
    }
    bool IsEqual(const CabAbstractOpenFileInstance& oOther) const override
    {
        const auto* poOther = dynamic_cast<const CabOpenBufferAsFileInstance*>(&oOther);
        return poOther != nullptr && poOther->GetHandle() == GetHandle() &&
               poOther->m_lPosition == m_lPosition;
    }

    std::int32_t GetPosition() const { return m_lPosition; }
    void SetPosition(std::int32_t lPosition) { m_lPosition = lPosition; }

private:
    std::int32_t m_lPosition;
};
