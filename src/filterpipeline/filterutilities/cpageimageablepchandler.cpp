// The imageable area from the page size and the printer's margins.
#include "filterpipeline/filterutilities/cpageimageablepchandler.h"

#include "datamodel/attributes/datamodelids.h"
#include "environment/impersonationwrappers.h"
#include "filterpipeline/filterutilities/ixpsfilterdevicecapabilities.h"
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{

// Feature numbers of the core library's vocabulary.
constexpr std::int32_t kFeatureMarginsOverride = DataModelIds::FEAT_VDRV_BOOKLET;
constexpr std::int32_t kFeatureMarginsOverrideValue = DataModelIds::FEAT_VDRV_BOOKLET_MARGINS;
constexpr std::int32_t kFeatureMargins = DataModelIds::FEAT_VDRV_MARGINS;
constexpr std::int32_t kValueMarginsNone = DataModelIds::VAL_VDRV_MARGINS_NONE;

constexpr DWORD kDmPaperLength = 0x4;
constexpr DWORD kDmPaperWidth = 0x8;
/// The media type that tells the handler the query comes from a filter.
constexpr DWORD kQueryMarker = 0xBAADF00D;
constexpr std::size_t kQueryDevmodeSize = 256;

}  // namespace

std::vector<BYTE> CPageImageablePCHandler::MakeQueryDevmode(
    const PrintSchema::PageMediaSize::PageMediaSizeData& oSize)
{
    std::vector<BYTE> vbDevmode(kQueryDevmodeSize, 0);
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(vbDevmode.data());
    poDevmode->dmSize = static_cast<WORD>(kQueryDevmodeSize);
    poDevmode->dmFields = kDmPaperLength | kDmPaperWidth;
    poDevmode->dmPaperWidth = static_cast<std::int16_t>(oSize.iWidth / 100);
    poDevmode->dmPaperLength = static_cast<std::int16_t>(oSize.iHeight / 100);
    poDevmode->dmMediaType = kQueryMarker;
    return vbDevmode;
}

HRESULT CPageImageablePCHandler::GetData(
    const char16_t* pszPrinterName, void* pvUserToken,
    const PrintSchema::PageMediaSize::PageMediaSizeData* poSize,
    PrintSchema::PageImageableSize::PageImageableData* poArea)
{
    if (poSize == nullptr || poArea == nullptr || m_poTicket == nullptr)
        return E_POINTER;
    const PrintSchema::PageOrientation::EOrientationOption eOrientation =
        m_poTicket->GetOrientation();
    XpsFilterPageMargins oMargins;
    HRESULT hr = S_OK;

    const bool bOverride = m_poTicket->GetBooleanValueFromAttributeBytes(
        AttributeBytesFeatureId(kFeatureMarginsOverride));
    const std::int32_t iMargins = m_poTicket->GetOptionValueFromAttributeBytes(
        AttributeBytesFeatureId(bOverride ? kFeatureMarginsOverrideValue : kFeatureMargins));
    if (iMargins != kValueMarginsNone)
    {
        // The ticket's own DEVMODE is copied, not marked: the marker belongs
        // to the query and must not reach a DEVMODE written back later.
        const ByteBuffer& oTicketDevmode = m_poTicket->GetDevmodeBytes();
        std::vector<BYTE> vbDevmode;
        if (!oTicketDevmode.empty() && oTicketDevmode.size() >= sizeof(DEVMODEW))
        {
            vbDevmode.assign(oTicketDevmode.begin(), oTicketDevmode.end());
            reinterpret_cast<DEVMODEW*>(vbDevmode.data())->dmMediaType = kQueryMarker;
        }
        else
        {
            vbDevmode = MakeQueryDevmode(*poSize);
        }
        const CVString sPrinterName(pszPrinterName != nullptr ? pszPrinterName : u"");
        if (m_poAnswers == nullptr ||
            !m_poAnswers->FindPageMargins(sPrinterName, vbDevmode, oMargins))
        {
            int iAnswer = -1;
            IXpsFilterDeviceCapabilities* poHandler = IXpsFilterDeviceCapabilities::Get();
            {
                SetThreadTokenWrapper oImpersonation(static_cast<HANDLE>(pvUserToken));
                if (poHandler != nullptr)
                    iAnswer = poHandler->DeviceCapabilities(
                        pszPrinterName, kDeviceCapabilityPageMargins, &oMargins, sizeof(oMargins),
                        vbDevmode.data(), vbDevmode.size());
            }
            hr = iAnswer == static_cast<int>(sizeof(oMargins)) ? S_OK : E_FAIL;
            if (SUCCEEDED(hr) && m_poAnswers != nullptr)
                m_poAnswers->KeepPageMargins(sPrinterName, vbDevmode, oMargins);
        }
    }

    const std::int32_t iW = poSize->iWidth;
    const std::int32_t iH = poSize->iHeight;
    const bool bLandscape = eOrientation == PrintSchema::PageOrientation::Landscape ||
                            eOrientation == PrintSchema::PageOrientation::ReverseLandscape;
    poArea->iImageableSizeWidth = bLandscape ? iH : iW;
    poArea->iImageableSizeHeight = bLandscape ? iW : iH;
    switch (eOrientation)
    {
        case PrintSchema::PageOrientation::ReversePortrait:
            poArea->iOriginWidth = oMargins.iRight;
            poArea->iOriginHeight = oMargins.iBottom;
            break;
        case PrintSchema::PageOrientation::Landscape:
            poArea->iOriginWidth = oMargins.iBottom;
            poArea->iOriginHeight = oMargins.iLeft;
            break;
        case PrintSchema::PageOrientation::ReverseLandscape:
            poArea->iOriginWidth = oMargins.iTop;
            poArea->iOriginHeight = oMargins.iRight;
            break;
        default:  // Portrait and any other value
            poArea->iOriginWidth = oMargins.iLeft;
            poArea->iOriginHeight = oMargins.iTop;
            break;
    }
    if (bLandscape)
    {
        poArea->iExtentWidth = iH - oMargins.iBottom - oMargins.iTop;
        poArea->iExtentHeight = iW - oMargins.iRight - oMargins.iLeft;
    }
    else
    {
        poArea->iExtentWidth = iW - oMargins.iRight - oMargins.iLeft;
        poArea->iExtentHeight = iH - oMargins.iBottom - oMargins.iTop;
    }
    return hr;
}

HRESULT CPageImageablePCHandler::GetData(
    const char16_t* pszPrinterName, void* pvUserToken,
    const PrintSchema::OutputPaperSize::OutputPaperSizeData* poSize,
    PrintSchema::PageImageableSize::PageImageableData* poArea)
{
    if (poSize == nullptr)
        return E_POINTER;
    PrintSchema::PageMediaSize::PageMediaSizeData oSize;
    oSize.iWidth = poSize->iWidth;
    oSize.iHeight = poSize->iHeight;
    return GetData(pszPrinterName, pvUserToken, &oSize, poArea);
}
