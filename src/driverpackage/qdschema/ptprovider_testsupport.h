// The stand-in core driver's DEVMODEs and small helpers around the provider's
// task-memory answers, shared by the provider's tests.
#pragma once

#include "driverpackage/qdschema/velkorptprovider.h"
#include "platform/com/commemory.h"
#include "platform/modules/moduleloader.h"
#include "qdcoredrv/corehelper.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <cstring>
#include <string>
#include <vector>

namespace ptprovidertest
{

/// The personalities of the stand-in core driver and a model of each.
struct Personality
{
    const char* pszName;
    const char16_t* pszModule;
    DWORD dwModel;
};
inline constexpr Personality kaPersonalities[] = {
    {"unidrv", u"unidrvui.dll", 0x40 | 0x800},
    {"pscript", u"ps5ui.dll", 0x200 | 0x800},
};

/// The personality's default DEVMODE with the plug-in's block written: empty,
/// or holding one entry 2 (the application name) with its CRC when asked.
inline std::vector<BYTE> DefaultDevmode(const Personality& o, bool fWithEntry = false)
{
    const HMODULE hModule = platform::LoadLibrary(o.pszModule);
    if (hModule == nullptr)
        return {};
    auto fnWrite = reinterpret_cast<PFN_QdCoreDriverWriteDefaultDevmode>(
        platform::GetProcAddress(hModule, kQdCoreDriverWriteDefaultDevmode));
    std::vector<BYTE> vb;
    if (fnWrite != nullptr)
    {
        vb.resize(fnWrite(o.dwModel, nullptr, 0));
        fnWrite(o.dwModel, vb.data(), static_cast<DWORD>(vb.size()));
        BYTE* pbBlock = vb.data() + vb.size() - PrivateDevmodeBlock::kBlockSize;
        PrivateDevmodeBlock::WriteEmptyBlock(pbBlock);
        if (fWithEntry)
        {
            namespace B = PrivateDevmodeBlock;
            const char16_t szName[] = u"wordpad.exe";
            const std::uint16_t cbName = sizeof szName - sizeof(char16_t);
            const B::Entry oEntry{B::kApplicationName, reinterpret_cast<const BYTE*>(szName),
                                  cbName};
            B::WriteEntries(pbBlock, {&oEntry, 1});
        }
    }
    platform::FreeLibrary(hModule);
    return vb;
}

inline const DEVMODEW* AsDevmode(const std::vector<BYTE>& vb)
{
    return reinterpret_cast<const DEVMODEW*>(vb.data());
}

/// Takes over a task-memory answer.
inline std::string TakeText(BYTE* pb, DWORD cb)
{
    std::string s(reinterpret_cast<const char*>(pb), cb);
    platform::CoTaskMemFree(pb);
    return s;
}

inline std::vector<BYTE> TakeDevmode(DEVMODEW* po, ULONG cb)
{
    const auto* pb = reinterpret_cast<const BYTE*>(po);
    std::vector<BYTE> vb(pb, pb + cb);
    platform::CoTaskMemFree(po);
    return vb;
}

/// A new provider, released when the holder goes.
class ProviderHolder
{
public:
    ProviderHolder()
        : m_po(static_cast<VelkorPtProvider*>(
              static_cast<IPrintOemPrintTicketProvider*>(CreateVelkorPtProvider(nullptr))))
    {
    }
    ~ProviderHolder() { m_po->Release(); }
    ProviderHolder(const ProviderHolder&) = delete;
    ProviderHolder& operator=(const ProviderHolder&) = delete;
    VelkorPtProvider* operator->() const { return m_po; }

    /// The DEVMODE's ticket (written into `sTicket`); empty on failure.
    std::string ToTicket(const std::vector<BYTE>& vbDevmode, const std::string& sTicket = {},
                         HRESULT* phr = nullptr) const
    {
        BYTE* pb = nullptr;
        DWORD cb = 0;
        const HRESULT hr = m_po->ConvertDevModeToPrintTicket(
            static_cast<ULONG>(vbDevmode.size()), AsDevmode(vbDevmode),
            reinterpret_cast<const BYTE*>(sTicket.data()), static_cast<DWORD>(sTicket.size()), &pb,
            &cb);
        if (phr != nullptr)
            *phr = hr;
        return hr == S_OK ? TakeText(pb, cb) : std::string();
    }
    /// The ticket's DEVMODE over the base; empty on failure.
    std::vector<BYTE> ToDevmode(const std::string& sTicket, const std::vector<BYTE>& vbBase,
                                HRESULT* phr) const
    {
        DEVMODEW* po = nullptr;
        ULONG cb = 0;
        *phr = m_po->ConvertPrintTicketToDevMode(
            reinterpret_cast<const BYTE*>(sTicket.data()), static_cast<DWORD>(sTicket.size()),
            static_cast<ULONG>(vbBase.size()), AsDevmode(vbBase), &cb, &po);
        return SUCCEEDED(*phr) ? TakeDevmode(po, cb) : std::vector<BYTE>();
    }

private:
    VelkorPtProvider* m_po;
};

}  // namespace ptprovidertest
