// Fuzz target of the LAN fax cover sheet's printed file at print time
// (LanFaxVerticalFeature::BuildCoverSheetPages): the renderer's file of the
// cover sheet, from which the plug-in cuts the page it sends. The first byte
// chooses the page description language (PostScript, PCL 5 or PCL XL) and
// whether the page goes behind the watermark or over it; the rest is the
// file. Whatever the file holds, a cut page is one run of the file's bytes
// (PostScript's closing "showpage" after it), and a refused file leaves no
// page.
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr std::uint64_t kCapabilities[] = {0x200, 0x80, 0x40};
constexpr int kDrawBackground = 7170;
constexpr int kDrawForeground = 7172;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("coversheet");
    static const std::u16string s_sFile = qdfuzz::MachineFile(u"C:\\CoverSheetFuzz", u"VLF.tmp");
    if (nSize == 0)
        return 0;
    const std::uint8_t bChoice = pbData[0];
    const std::uint64_t ullCapability = kCapabilities[(bChoice & 0x7F) % 3];
    qdfuzz::WriteMachineFile(s_sFile, pbData + 1, nSize - 1);

    LanFaxVerticalFeature oFax;
    oFax.SetDriverCapability(ullCapability);
    const HRESULT hr = oFax.BuildCoverSheetPages(
        nullptr, CVString(s_sFile), (bChoice & 0x80) != 0 ? kDrawForeground : kDrawBackground);
    std::string sPage(oFax.GetCoverSheetData().begin(), oFax.GetCoverSheetData().end());
    if (hr != S_OK)
    {
        qdfuzz::Check(sPage.empty());
        return 0;
    }
    if (ullCapability == 0x200)
    {
        const std::string_view sShowPage = "showpage\r";
        qdfuzz::Check(sPage.ends_with(sShowPage));
        sPage.resize(sPage.size() - sShowPage.size());
    }
    const std::string_view sFile(reinterpret_cast<const char*>(pbData + 1), nSize - 1);
    qdfuzz::Check(sFile.find(sPage) != std::string_view::npos);
    return 0;
}
