// The cover-sheet watermark: the choices from the user's fax watermark file,
// the type of the chosen one, its preview and, at print time, its printer
// language fragments for the cover sheet's context.
#include "complugins/halftone/pclhalftone.h"
#include "complugins/lanfax/lanfaxpaths_internal.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/watermark/watermarkprinttime.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/featureservices.h"
#include "renderingutilities/watermark/watermarkdrawing.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <algorithm>
#include <exception>
#include <vector>

using namespace DataModelIds;
using namespace lanfax;

namespace
{

constexpr int kTextNoWatermark = 1044;
constexpr int kTextNewWatermark = 1910;
constexpr int kNoWatermarkId = 0;
constexpr int kNewWatermarkId = 65537;
constexpr std::size_t kNameChars = 1024;
constexpr int kDrawBackground = 7170;
constexpr int kDrawBlended = 7172;
constexpr std::uint64_t kCapPostScript = 0x200;
constexpr std::uint64_t kCapPcl5 = 0x80;
constexpr std::uint64_t kCapPclXl = 0x40;
constexpr int kGraphicsRaster = 5230;
constexpr int kFamilyQuorin = 8430;

FeatureIdWithContext WatermarkPath()
{
    return P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetWatermark});
}

/// The name of watermark `iId` in the file and the id after it.
CVString FindWatermark(const CVString& sFile, int iId, int& iNext)
{
    std::vector<WCHAR> vch(kNameChars, 0);
    iNext = -2;
    if (sFile.IsEmpty() || vWmFindWatermark(sFile.GetString(), iId, vch.data(),
                                            static_cast<DWORD>(vch.size()), &iNext) == 0)
        return CVString();
    vch.back() = 0;
    return CVString(vch.data());
}

}  // namespace

int LanFaxVerticalFeature::WatermarkIdOfChoice(const ValueId& oValue)
{
    if (oValue.GetValueEnum() == V(kValueUnspecified))
        return 0;
    const CVString sName = oValue.GetValueName();
    if (sName.IsEmpty() || sName.GetLength() > 6)
        return 0;
    int iId = 0;
    for (char16_t c : sName.GetView())
    {
        if (c < u'0' || c > u'9')
            return 0;
        iId = iId * 10 + (c - u'0');
    }
    return iId;
}

ValueId LanFaxVerticalFeature::MakeCoverSheetWatermarkValueId(int iId, const CVString& sDisplay)
{
    if (iId == kNoWatermarkId && m_oNoWatermark.GetValueEnum() != V(kValueUnspecified))
        return m_oNoWatermark;
    if (iId == kNewWatermarkId && m_oNewWatermark.GetValueEnum() != V(kValueUnspecified))
        return m_oNewWatermark;
    ICapabilitiesIntegrator* poCaps = Capabilities();
    if (poCaps == nullptr)
        return ValueId(V(kValueUnspecified));
    return poCaps->GetValueIdForStringValue(FeatureId(F(kFeatCoverSheetWatermark)),
                                            CVString::Format(u"%d", iId), sDisplay);
}

ValueId LanFaxVerticalFeature::BuildCoverSheetWatermarkList(bool fSingle, bool fFromFile, int iId)
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    if (poCaps == nullptr)
        return m_oNoWatermark;
    poCaps->AddListOfFeaturesSupportingUserDefinedValuesCapability(
        P({kFeatFax, kFeatCoverSheetCol}), FeatureId(F(kFeatCoverSheetWatermark)), true);
    std::vector<ValueId> vo;
    if (fFromFile)
        vo.reserve(32);
    if (!fSingle)
    {
        // The choices are named by the store's ids; their texts are only shown.
        m_oNoWatermark = MakeCoverSheetWatermarkValueId(
            kNoWatermarkId, TextResourceLoader::LoadStringW(kTextNoWatermark));
        m_oNewWatermark = MakeCoverSheetWatermarkValueId(
            kNewWatermarkId, TextResourceLoader::LoadStringW(kTextNewWatermark));
        vo.push_back(m_oNoWatermark);
        vo.push_back(m_oNewWatermark);
    }
    ValueId oResult = m_oNoWatermark;
    if (fFromFile)
    {
        const CVString sFile = GetFaxWatermarkIniPath();
        int iLook = fSingle ? iId : 0;
        // A file names each id once; the walk ends at the last one (or when
        // an id repeats, which a damaged file could make).
        std::vector<int> viSeen;
        while (true)
        {
            int iNext = -2;
            const CVString sName = FindWatermark(sFile, iLook, iNext);
            if (!sName.IsEmpty() && iLook > 0 && iLook != kNewWatermarkId)
            {
                const ValueId oValue = MakeCoverSheetWatermarkValueId(iLook, sName);
                vo.push_back(oValue);
                if (iLook == iId)
                    oResult = oValue;
            }
            if (fSingle || iNext <= 0)
                break;
            viSeen.push_back(iLook);
            if (std::find(viSeen.begin(), viSeen.end(), iNext) != viSeen.end())
                break;
            iLook = iNext;
        }
    }
    poCaps->AddOptionsCapability(WatermarkPath(), vo, fSingle);
    return oResult;
}

bool LanFaxVerticalFeature::CoverSheetWatermarkExists(int iId)
{
    if (iId == kNoWatermarkId || iId == kNewWatermarkId)
        return true;
    if (iId < 1)
        return false;
    int iNext = -2;
    return !FindWatermark(GetFaxWatermarkIniPath(), iId, iNext).IsEmpty();
}

void LanFaxVerticalFeature::SetCoverSheetWatermarkType(ListOfFeaturesRef& oRoot,
                                                       const ValueId& oValue)
{
    int iType = 7200;
    const int iId = WatermarkIdOfChoice(oValue);
    if (iId > 0)
    {
        const CVString sFile = GetFaxWatermarkIniPath();
        switch (vWmGetType(sFile.IsEmpty() ? nullptr : sFile.GetString(), iId))
        {
            case 1:
                iType = 7201;
                break;
            case 2:
                iType = 7202;
                break;
            default:
                break;
        }
    }
    oRoot.GetOptionFeature(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetType}))
        .SetValue(ValueId(V(iType)));
}

ValueId LanFaxVerticalFeature::GetSelectedCoverSheetWatermark() const
{
    if (!IsSupported(WatermarkPath()))
        return ValueId(V(kValueUnspecified));
    return m_poFeatureServices->GetOptionFeature(WatermarkPath())->GetValue();
}

void LanFaxVerticalFeature::SelectCoverSheetWatermark(const ValueId& oValue)
{
    if (IsSupported(WatermarkPath()))
        m_poFeatureServices->GetOptionFeature(WatermarkPath())->SetValue(oValue, true, false);
}

int LanFaxVerticalFeature::GetPreviewDrawFlags() const
{
    const FeatureIdWithContext oPath = P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetDrawMode});
    int iMode = kValueUnspecified;
    if (IsSupported(oPath))
        iMode = static_cast<int>(
            m_poFeatureServices->GetOptionFeature(oPath)->GetValue().GetValueEnum());
    if (iMode == kDrawBackground)
        return 0x4831;
    if (iMode == kDrawBlended)
        return 0x4823;
    return 0x4821;
}

DWORD LanFaxVerticalFeature::CoverSheetPrintFlags(int iDrawMode, std::uint64_t ullCapability,
                                                  int iGraphicsMode, int iFamily)
{
    DWORD dw = 0x4820;
    if (iDrawMode == kDrawBackground)
        dw = 0x4830;
    else if (iDrawMode == kDrawBlended)
        dw = 0x4822;
    bool fLanguage = false;
    if ((ullCapability & kCapPostScript) != 0)
    {
        dw |= 0x4;
        fLanguage = true;
    }
    else if ((ullCapability & kCapPcl5) != 0 && iGraphicsMode == kGraphicsRaster)
    {
        dw |= 0x8;
        fLanguage = true;
    }
    if (fLanguage && iFamily == kFamilyQuorin)
        dw |= 0x8000;
    return dw;
}

void LanFaxVerticalFeature::OnCoverSheetWatermarkChanged()
{
    if (m_poFeatureServices == nullptr)
        return;
    FeatureServices& oServices = *m_poFeatureServices;
    if (IsSupported(P({kFeatFax})) && oServices.GetFeature(P({kFeatFax}))->IsSpecified())
    {
        const ValueId oChosen = GetSelectedCoverSheetWatermark();
        const int iId = WatermarkIdOfChoice(oChosen);
        if (oChosen.GetValueEnum() != V(kValueUnspecified) && CoverSheetWatermarkExists(iId))
        {
            if (std::unique_ptr<ListOfFeaturesRef> poRoot = oServices.GetFeatures())
                SetCoverSheetWatermarkType(*poRoot, oChosen);
        }
        else
        {
            // Back to "none" without hearing of the change made here.
            const SettingsInstanceId oCurrent(SETTINGS_CURRENT);
            const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
            oServices.UnregisterObserver(*this, oCurrent, WatermarkPath(), oChanged,
                                         OBSERVER_PRIORITY_FEATURE_SYNC);
            SelectCoverSheetWatermark(m_oNoWatermark);
            if (std::unique_ptr<ListOfFeaturesRef> poRoot = oServices.GetFeatures())
                SetCoverSheetWatermarkType(*poRoot, m_oNoWatermark);
            oServices.RegisterObserver(*this, oCurrent, WatermarkPath(), oChanged,
                                       OBSERVER_PRIORITY_FEATURE_DEFAULT);
        }
    }
    oServices.ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(21188))));
}

void LanFaxVerticalFeature::DrawCoverSheetWatermarkPreview(const LanFaxPreviewRequest* poRequest)
{
    if (poRequest == nullptr || poRequest->hdc == nullptr)
        return;
    int iPaper = kValueUnspecified;
    const FeatureIdWithContext oMedia = P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetMediaSize});
    if (IsSupported(oMedia))
    {
        const auto oRef = m_poFeatureServices->GetOptionFeature(oMedia);
        iPaper = static_cast<int>(oRef->GetValue().GetValueEnum());
        if (iPaper == kValueUnspecified)
            iPaper = static_cast<int>(oRef->GetDefaultValue().GetValueEnum());
    }
    const SIZE oPaper = iPaper == kValueLetter ? SIZE{2159, 2794} : SIZE{2100, 2970};
    const ValueId oChosen = GetSelectedCoverSheetWatermark();
    const int iId =
        oChosen.GetValueEnum() == V(kValueUnspecified) ? -1 : WatermarkIdOfChoice(oChosen);
    const CVString sFile = GetFaxWatermarkIniPath();
    vWmDrawPreview(poRequest->hdc, m_hPrinter, poRequest->oRect, oPaper, nullptr, iId,
                   static_cast<DWORD>(GetPreviewDrawFlags()),
                   sFile.IsEmpty() ? nullptr : sFile.GetString());
}

PDLMACRO* LanFaxVerticalFeature::CreateWatermark(HDC hdc, DEVMODEW* poDevmode, void*)
{
    try
    {
        if (hdc == nullptr || poDevmode == nullptr || !m_fCoverSheetRead)
            return nullptr;
        const int iId = static_cast<int>(GetUint32(m_abCoverSheet, coversheet::kWatermarkId));
        if (iId < 1 || (m_ullDriverCapability & (kCapPostScript | kCapPcl5 | kCapPclXl)) == 0)
            return nullptr;
        const int iDrawMode = static_cast<int>(GetUint32(m_abCoverSheet, coversheet::kDrawMode));
        const DWORD dwFlags = CoverSheetPrintFlags(iDrawMode, m_ullDriverCapability,
                                                   m_iGraphicsMode, m_oFacts.iControllerFamily);
        const DWORD cbDevmode = static_cast<DWORD>(poDevmode->dmSize) + poDevmode->dmDriverExtra;
        VDevmode oView(poDevmode, cbDevmode, true);
        ByteBuffer oThresholds;
        ByteBuffer oTones;
        SIZE oHalftone{0, 0};
        WorkflowObject oWorkflow;
        const bool fBound = m_hPrinter != nullptr && oWorkflow.BindToPrinter(m_hPrinter);
        if (fBound && (m_ullDriverCapability & kCapPcl5) != 0)
            if (ProductData* poProduct = oWorkflow.GetProductDataObj())
                PclHalftone().WriteHalftoneData(oThresholds, m_hPrinter, *poProduct, oView,
                                                ReadCoreHalftoneSettings(m_hPrinter, oView),
                                                oHalftone, oTones);
        const CVString sFile = GetFaxWatermarkIniPath();
        return Gen5vGenerateWmPDL(hdc, poDevmode, m_sPrinterName.GetString(),
                                  sFile.IsEmpty() ? nullptr : sFile.GetString(), iId, 100, dwFlags,
                                  static_cast<DWORD>(m_ullDriverCapability & 0xFFFFFFFF), oHalftone,
                                  oThresholds, oTones,
                                  fBound ? oWorkflow.GetProductDataObj() : nullptr, 1);
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, &o, CVString(u"lanfaxcoversheetwatermark"), __LINE__,
            CVString(u"LanFaxVerticalFeature::CreateWatermark"), nullptr, m_hOwner, CVString(),
            CVString());
        return nullptr;
    }
}
