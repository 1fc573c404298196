#include "complugins/devcaps/mscacheddevicecapabilities.h"

#include "complugins/devcaps/msdevicecapabilities.h"

MsCachedDeviceCapabilities::MsCachedDeviceCapabilities(VDevmode* poDevmode, DWORD dwKind)
    : m_poOwned(std::make_unique<MSDeviceCapabilities>()),
      m_poHandler(m_poOwned.get()),
      m_poDevmode(poDevmode)
{
    m_poHandler->SetObjectKind(dwKind);
    if (dwKind == 3 || dwKind == 10500 || dwKind == 10501)
        m_poHandler->DeleteAllCaches();
}

MsCachedDeviceCapabilities::~MsCachedDeviceCapabilities() = default;

void MsCachedDeviceCapabilities::GetPaperList(std::vector<DevCapsPaperEntry>& voOut,
                                              HANDLE hPrinter)
{
    voOut.clear();
    m_poHandler->GetPaperDatabaseCachedDeviceCapabilitiesVector(hPrinter, m_poDevmode, voOut);
}

void MsCachedDeviceCapabilities::GetResolutionList(std::vector<DevCapsResolutionEntry>& voOut,
                                                   HANDLE hPrinter)
{
    voOut.clear();
    m_poHandler->GetResolutionEnumsCachedDeviceCapabilitiesVector(hPrinter, m_poDevmode, voOut);
}

void MsCachedDeviceCapabilities::GetBinList(std::vector<_tag_InputBinRec>& voOut, HANDLE hPrinter)
{
    voOut.clear();
    m_poHandler->GetInputBinDataCachedDeviceCapabilitiesVector(hPrinter, m_poDevmode, voOut);
}
