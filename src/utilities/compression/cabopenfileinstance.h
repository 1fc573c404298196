// CabOpenFileInstance: an open instance of a file on disk.
#pragma once

#include "platform/files/file.h"
#include "utilities/compression/cababstractopenfileinstance.h"

#include <cstdint>
#include <memory>

/// An opening of a CabFile: its handle and the open platform file, which the
/// instance's clones share.
class CabOpenFileInstance final : public CabAbstractOpenFileInstance
{
public:
    CabOpenFileInstance(std::int64_t llHandle, std::shared_ptr<platform::File> poFile)
        : CabAbstractOpenFileInstance(llHandle), m_poFile(std::move(poFile))
    {
    }

    std::unique_ptr<CabAbstractOpenFileInstance> Clone() const override
    {
        return std::make_unique<CabOpenFileInstance>(GetHandle(), m_poFile);
    }
    bool IsEqual(const CabAbstractOpenFileInstance& oOther) const override
    {
        const auto* poOther = dynamic_cast<const CabOpenFileInstance*>(&oOther);
        return poOther != nullptr && poOther->GetHandle() == GetHandle();
    }

    /// The open file; null for an instance whose file is not open.
    platform::File* GetFile() const { return m_poFile.get(); }

private:
    std::shared_ptr<platform::File> m_poFile;
};
