// The stand-in core driver's UI modules, loaded by their module names, for
// the tests and benchmarks of the core driver's settings.
#pragma once

#include "complugins/msdevmode/msdevmodebase.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "qdcoredrv/corehelper.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <cstring>
#include <string>
#include <vector>

namespace coredriverstandin
{

/// One personality of the stand-in core driver: "unidrvui.dll" (Unidrv
/// layout) or "ps5ui.dll" (PScript5 layout). The module stays loaded while
/// the object lives.
class CoreDriver
{
public:
    explicit CoreDriver(const char16_t* pszModule) : m_hModule(platform::LoadLibrary(pszModule))
    {
        if (m_hModule == nullptr)
            return;
        m_fnCreate = reinterpret_cast<PFN_QdCoreDriverCreateCoreHelper>(
            platform::GetProcAddress(m_hModule, kQdCoreDriverCreateCoreHelper));
        m_fnWrite = reinterpret_cast<PFN_QdCoreDriverWriteDefaultDevmode>(
            platform::GetProcAddress(m_hModule, kQdCoreDriverWriteDefaultDevmode));
        m_fnPersonality = reinterpret_cast<PFN_QdCoreDriverGetPersonality>(
            platform::GetProcAddress(m_hModule, kQdCoreDriverGetPersonality));
        m_fnCreateSheet = reinterpret_cast<PFN_QdCoreDriverCreateSheet>(
            platform::GetProcAddress(m_hModule, kQdCoreDriverCreateSheet));
        m_fnFreeSheet = reinterpret_cast<PFN_QdCoreDriverFreeSheet>(
            platform::GetProcAddress(m_hModule, kQdCoreDriverFreeSheet));
        m_fnGetBins = reinterpret_cast<PFN_QdCoreDriverGetBins>(
            platform::GetProcAddress(m_hModule, kQdCoreDriverGetBins));
    }
    ~CoreDriver()
    {
        if (m_hModule != nullptr)
            platform::FreeLibrary(m_hModule);
    }
    CoreDriver(const CoreDriver&) = delete;
    CoreDriver& operator=(const CoreDriver&) = delete;

    bool IsLoaded() const
    {
        return m_fnCreate != nullptr && m_fnWrite != nullptr && m_fnPersonality != nullptr &&
               m_fnCreateSheet != nullptr && m_fnFreeSheet != nullptr && m_fnGetBins != nullptr;
    }
    HMODULE GetModule() const { return m_hModule; }
    DWORD GetPersonality() const { return m_fnPersonality(); }
    /// A new helper, released by the caller.
    IPrintCoreHelper* CreateHelper(DWORD dwModel) const { return m_fnCreate(dwModel); }
    /// The default DEVMODE with an empty private block of the plug-in.
    std::vector<BYTE> DefaultDevmode(DWORD dwModel) const
    {
        std::vector<BYTE> vb(m_fnWrite(dwModel, nullptr, 0));
        m_fnWrite(dwModel, vb.data(), static_cast<DWORD>(vb.size()));
        PrivateDevmodeBlock::WriteEmptyBlock(vb.data() + vb.size() -
                                             PrivateDevmodeBlock::kBlockSize);
        return vb;
    }
    /// A new property-sheet item list, freed by FreeSheet.
    QdCoreDriverSheet* CreateSheet(DWORD dwModel) const { return m_fnCreateSheet(dwModel); }
    void FreeSheet(QdCoreDriverSheet* po) const { m_fnFreeSheet(po); }
    std::vector<WORD> Bins() const
    {
        std::vector<WORD> vw(m_fnGetBins(nullptr, 0));
        m_fnGetBins(vw.data(), static_cast<DWORD>(vw.size()));
        return vw;
    }

private:
    HMODULE m_hModule;
    PFN_QdCoreDriverCreateCoreHelper m_fnCreate = nullptr;
    PFN_QdCoreDriverWriteDefaultDevmode m_fnWrite = nullptr;
    PFN_QdCoreDriverGetPersonality m_fnPersonality = nullptr;
    PFN_QdCoreDriverCreateSheet m_fnCreateSheet = nullptr;
    PFN_QdCoreDriverFreeSheet m_fnFreeSheet = nullptr;
    PFN_QdCoreDriverGetBins m_fnGetBins = nullptr;
};

/// A model of the stand-in and the driver bits that a printer of it has.
struct Model
{
    const char* pszName;
    const char16_t* pszModule;
    DWORD dwModel;  ///< PDL bits | colour bits, as the stand-in takes them
    MsDriverBits oBits;
};

inline const std::vector<Model>& Models()
{
    static const std::vector<Model> s_vo = {
        {"PCL 5 colour", u"unidrvui.dll", 0x80 | 0x800, {0x80, 0x800, 1}},
        {"PCL 5 monochrome", u"unidrvui.dll", 0x80 | 0x1000, {0x80, 0x1000, 1}},
        {"PCL XL colour", u"unidrvui.dll", 0x40 | 0x800, {0x40, 0x800, 1}},
        {"PCL XL monochrome", u"unidrvui.dll", 0x40 | 0x1000, {0x40, 0x1000, 1}},
        {"PostScript colour", u"ps5ui.dll", 0x200 | 0x800, {0x200, 0x800, 2}},
        {"PostScript monochrome", u"ps5ui.dll", 0x200 | 0x1000, {0x200, 0x1000, 2}},
    };
    return s_vo;
}

inline DEVMODEW* AsDevmode(std::vector<BYTE>& vb)
{
    return reinterpret_cast<DEVMODEW*>(vb.data());
}

inline DWORD SizeOf(const std::vector<BYTE>& vb)
{
    return static_cast<DWORD>(vb.size());
}

}  // namespace coredriverstandin
