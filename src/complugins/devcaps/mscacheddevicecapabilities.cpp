/*
 * Gives paper, resolution and bin lists by passing each request to a handler that the object owns.
 * The constructor fixes the handler's kind and notes whether the printer's caches must go first. A
 * list call empties the caller's vector, lets DeleteCachesOnce act on that note, then has the
 * handler fill the vector.
 */
#include "complugins/devcaps/mscacheddevicecapabilities.h"

#include "complugins/devcaps/msdevicecapabilities.h"

MsCachedDeviceCapabilities::MsCachedDeviceCapabilities(VDevmode* poDevmode, DWORD dwKind)
    : m_poOwned(std::make_unique<MSDeviceCapabilities>()),
      m_poHandler(m_poOwned.get()),
      m_poDevmode(poDevmode)
{
    m_poHandler->SetObjectKind(dwKind);
    // The caches of a printer can only be deleted once a printer is bound:
    // the first list does it.
    m_fDeletePending = dwKind == 3 || dwKind == 10500 || dwKind == 10501;
}

void MsCachedDeviceCapabilities::DeleteCachesOnce(HANDLE hPrinter)
{
    if (!m_fDeletePending)
        return;
    // Cleared before the attempt, so a failed deletion is not tried again by the next list.
    m_fDeletePending = false;
    try
    {
        // Binds the printer before the deletion and passes the handler's current mode back in.
        m_poHandler->Initialize(hPrinter, nullptr, false, false, m_poHandler->GetMode(), 0, false);
        m_poHandler->DeleteAllCaches();
    }
    catch (const std::exception&)
    {
        // An invalid handle: the list that follows fails the same way.
    }
}

// Defined here because the unique_ptr needs the complete handler type to delete it.
MsCachedDeviceCapabilities::~MsCachedDeviceCapabilities() = default;

void MsCachedDeviceCapabilities::GetPaperList(std::vector<DevCapsPaperEntry>& voOut,
                                              HANDLE hPrinter)
{
    voOut.clear();
    DeleteCachesOnce(hPrinter);
    m_poHandler->GetPaperDatabaseCachedDeviceCapabilitiesVector(hPrinter, m_poDevmode, voOut);
}

void MsCachedDeviceCapabilities::GetResolutionList(std::vector<DevCapsResolutionEntry>& voOut,
                                                   HANDLE hPrinter)
{
    voOut.clear();
    DeleteCachesOnce(hPrinter);
    m_poHandler->GetResolutionEnumsCachedDeviceCapabilitiesVector(hPrinter, m_poDevmode, voOut);
}

void MsCachedDeviceCapabilities::GetBinList(std::vector<_tag_InputBinRec>& voOut, HANDLE hPrinter)
{
    voOut.clear();
    DeleteCachesOnce(hPrinter);
    m_poHandler->GetInputBinDataCachedDeviceCapabilitiesVector(hPrinter, m_poDevmode, voOut);
}
