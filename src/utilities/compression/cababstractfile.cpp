// CabAbstractFile: the open-instance list shared by the pseudo-files.
#include "utilities/compression/cababstractfile.h"

// Keeps the list of open instances and the error text for the pseudo-files, while derived classes
// do the real opening and closing. OpenCabFile adds to the list, CloseCabFile removes from it, and
// lookups walk it by handle.
CabAbstractFile::CabAbstractFile(const CVString& sFullName) : m_sFullName(sFullName) {}

CabAbstractFile::~CabAbstractFile() = default;

std::int64_t CabAbstractFile::OpenCabFile(int iFlags, int iMode, int& iError)
{
    const std::unique_ptr<CabAbstractOpenFileInstance> poInstance =
        DoOpenCabFile(iFlags, iMode, iError);
    if (!poInstance)
        return -1;
    const std::int64_t llHandle = poInstance->GetHandle();
    // A clone is listed because `poInstance` is destroyed on return. Skipping listed handles keeps
    // each handle in the list once.
    if (llHandle != -1 && !HasOpenInstance(llHandle))
        m_vpoOpenInstances.push_back(poInstance->Clone());
    return llHandle;
}

int CabAbstractFile::CloseCabFile(std::int64_t llHandle, int& iError)
{
    // The instance is still listed while the derived class closes it, and is removed afterwards
    // even if closing failed.
    const int iResult = DoCloseCabFile(llHandle, iError);
    for (auto it = m_vpoOpenInstances.begin(); it != m_vpoOpenInstances.end(); ++it)
    {
        if ((*it)->GetHandle() == llHandle)
        {
            m_vpoOpenInstances.erase(it);
            // Needed because erase invalidates `it`; one match is enough, as handles are listed
            // once.
            break;
        }
    }
    return iResult;
}

CabAbstractOpenFileInstance* CabAbstractFile::FindOpenInstance(std::int64_t llHandle) const
{
    for (const auto& poInstance : m_vpoOpenInstances)
    {
        if (poInstance->GetHandle() == llHandle)
            return poInstance.get();
    }
    return nullptr;
}

std::vector<std::int64_t> CabAbstractFile::GetOpenHandles() const
{
    std::vector<std::int64_t> vllHandles;
    vllHandles.reserve(m_vpoOpenInstances.size());
    for (const auto& poInstance : m_vpoOpenInstances)
        vllHandles.push_back(poInstance->GetHandle());
    return vllHandles;
}

void CabAbstractFile::AppendErrorText(const CVString& sLine)
{
    if (m_psSharedErrorText != nullptr)
        *m_psSharedErrorText += sLine;
    else
        m_sErrorText += sLine;
}
