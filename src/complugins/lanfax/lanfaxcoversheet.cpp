// The fax cover sheet: printed as a one-page job of its own through the
// printer's driver to a file, and the page cut out of that file.
#include "complugins/lanfax/lanfaxjobrecords.h"
#include "complugins/lanfax/lanfaxpaths_internal.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"

using namespace lanfax;

namespace
{

constexpr int kCoverSheetOn = 8211;

}  // namespace

HRESULT LanFaxVerticalFeature::CreateCoverSheet(HDC, DEVMODEW*, ApplicationFeatureServices*, void*)
{
    m_vbCoverSheetData.clear();
    if (!m_fCoverSheetRead || GetUint32(m_abJobSettings, settings::kCoverSheet) !=
                                  static_cast<std::uint32_t>(kCoverSheetOn))
        return static_cast<HRESULT>(0x80004001);
    if (GetUint32(m_abCoverSheet, coversheet::kWidth) == 0 ||
        GetUint32(m_abCoverSheet, coversheet::kLength) == 0)
        return E_FAIL;
    return static_cast<HRESULT>(0x80004001);
}
