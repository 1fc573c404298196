// The installed printer queries of the filters' media rules, and the default
// ones that ask the print system.
#include "filterpipeline/filterutilities/ixpsfilterdevicequeries.h"

#include "filterpipeline/filterutilities/pagemediasizeptpchelper.h"
#include "platform/printsystem/documentproperties.h"

#include <atomic>

namespace
{

std::atomic<IXpsFilterDeviceQueries*> g_poQueries{nullptr};

constexpr WORD kMinExtent = 4;
constexpr WORD kMaxExtent = 5;

constexpr DWORD Packed(int iX, int iY)
{
    return static_cast<DWORD>(static_cast<std::uint16_t>(iX)) |
           static_cast<DWORD>(static_cast<std::uint16_t>(iY)) << 16;
}

/// The papers of the forms list (65525) and the extents of the print
/// system's DeviceCapabilities.
class PrintSystemDeviceQueries final : public IXpsFilterDeviceQueries
{
public:
    std::vector<XpsFilterPaperInfo> GetPaperInfoForAnXpsFilter(
        const CVString& sPrinterName) override
    {
        std::vector<XpsFilterPaperInfo> vo;
        for (const _tag_FormsInfoRec& oForm :
             PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(sPrinterName))
        {
            XpsFilterPaperInfo oPaper;
            oPaper.iWidth = static_cast<std::int32_t>(oForm.dwWidth);
            oPaper.iHeight = static_cast<std::int32_t>(oForm.dwHeight);
            oPaper.iValue = static_cast<std::int32_t>(oForm.dwValue);
            oPaper.iKind = static_cast<std::int32_t>(oForm.dwKind);
            vo.push_back(oPaper);
        }
        return vo;
    }
    /// A printer that cannot answer an extent gives the extents of a filter
    /// without a printer: A3 at most, A6's short side at least.
    DWORD DeviceCapabilities(const CVString& sPrinterName, WORD wCapability) override
    {
        const LONG l = platform::DeviceCapabilities(sPrinterName.GetString(), wCapability, nullptr,
                                                    0, nullptr, 0);
        if (l >= 0)
            return static_cast<DWORD>(l);
        if (wCapability == kMaxExtent)
            return Packed(2970, 2970);
        if (wCapability == kMinExtent)
            return Packed(1400, 1400);
        return 0xFFFFFFFF;
    }
};

}  // namespace

IXpsFilterDeviceQueries* IXpsFilterDeviceQueries::Get()
{
    static PrintSystemDeviceQueries s_oDefault;
    IXpsFilterDeviceQueries* po = g_poQueries.load();
    return po != nullptr ? po : &s_oDefault;
}

void IXpsFilterDeviceQueries::Set(IXpsFilterDeviceQueries* poQueries)
{
    g_poQueries.store(poQueries);
}
