// The typed getters of the filter ticket over the Print Schema tickets and
// the driver's settings in their DEVMODE snapshot.
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"

#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/number.h"

namespace
{

// Feature numbers of the core library's vocabulary.
enum FeatureNumber : std::int32_t
{
    kPageRotation = 88,
    kBookletImageOrder = 51,
    kScalingFitTo = 160,
    kAnchorPoint = 161,
    kMediaSize = 164,
    kMediaSizeOption = 168,
    kXDimension = 172,
    kYDimension = 173,
    kMediaCol = 210,
    kPageLayout = 215,
    kBooklet = 216,
    kPageLayoutOutlines = 217,
    kFitForceToPage = 219,
    kMargins = 311,
    kBookletGutterX = 312,
    kBookletCreepX = 313,
    kEffectiveCol = 477,
    kHonorOutputSize = 751,
    kPrintPreview = 963,
    kXpsMirroredImage = 1021,
};

// Value numbers of the core library's vocabulary.
constexpr std::int32_t kUnspecified = 5001;
constexpr std::int32_t kMsOff = 5190;
constexpr std::int32_t kRightHandFold = 5461;
constexpr std::int32_t kRotate0 = 5600;
constexpr std::int32_t kMixedSizes = 6732;
constexpr std::int32_t k1Up = 7240;
constexpr std::int32_t kNoScale = 7261;
constexpr std::int32_t kAnchorSettingTopLeft = 7460;
constexpr std::int32_t kAnchorSettingCenter = 7467;
constexpr std::int32_t kOutlinesOff = 7611;
constexpr std::int32_t kMarginsStandard = 8010;
constexpr std::int32_t kHonorLastOutputSizeTrue = 9685;
constexpr std::int32_t kPrintPreviewOn = 10253;

// Just under one half. The booklet gutter and creep and the output paper lengths are all rounded
// with it, through WholeNumber.
constexpr double kRounding = 0.499999;

// Taking the enum instead of a plain integer lets the compiler reject a value number, such as
// 7240, passed where a feature number belongs.
AttributeBytesFeatureId Feature(FeatureNumber eFeature)
{
    return AttributeBytesFeatureId(eFeature);
}

int WholeNumber(double dValue)
{
    return Number(dValue).GetIntValue(kRounding);
}

}  // namespace

XpsFilterPrintTicket::XpsFilterPrintTicket() = default;

XpsFilterPrintTicket::~XpsFilterPrintTicket() = default;

// Only VelkorComException becomes a status here; an exception of another type still reaches the
// getter's caller.
HRESULT XpsFilterPrintTicket::LookUpOption(const CVString& sFeature, CVString& sOption)
{
    // A ticket that cannot answer (an option name without a prefix) is a
    // failure status, so that a caller with a status pointer sees no
    // exception.
    try
    {
        return XpsFilterGetFeatureOption(sFeature, &sOption, nullptr);
    }
    catch (const VelkorComException& oError)
    {
        // An exception that carries a success code is reported as E_FAIL. Otherwise the getter
        // would take the call as successful and cache an option that was never filled in.
        return FAILED(oError.GetHresult()) ? oError.GetHresult() : E_FAIL;
    }
}

bool XpsFilterPrintTicket::IsStale(int iStamp) const
{
    // Without an initialised generation nothing counts as cached. Stamps are tested for equality,
    // so an answer holds for exactly the generation it was read in, and a new generation expires
    // every getter's answer without touching the stamps.
    return !m_oTicketGeneration.IsInitialized() || iStamp != m_oTicketGeneration.Get();
}

PrintSchema::JobDuplexAllDocumentsContiguously::EDuplexOption XpsFilterPrintTicket::GetDuplex(
    bool* pbFound, HRESULT* phrStatus)
{
    using namespace PrintSchema::JobDuplexAllDocumentsContiguously;
    HRESULT hr = S_OK;
    if (IsStale(m_iDuplexStamp))
    {
        CVString sOption;
        hr = LookUpOption(u"JobDuplexAllDocumentsContiguously", sOption);
        if (SUCCEEDED(hr))
        {
            // The index found here is cast straight to EDuplexOption, so the order of the names
            // must match the enum's values. "TwoSidedShortEdge", for example, is found at index 2
            // and becomes the option with value 2.
            static const char16_t* const s_apszNames[] = {u"OneSided", u"TwoSidedLongEdge",
                                                          u"TwoSidedShortEdge"};
            // Set before the search, so that an unknown name leaves OneSided and not the answer of
            // an earlier generation. That default is then cached like a recognised option.
            m_eDuplex = OneSided;
            for (int i = 0; i < 3; ++i)
            {
                if (sOption.Compare(s_apszNames[i]) == 0)
                {
                    m_eDuplex = static_cast<EDuplexOption>(i);
                    break;
                }
            }
            // Stamped only after a successful look-up, so a failed one is tried again by the next
            // call.
            m_iDuplexStamp = m_oTicketGeneration.Get();
        }
    }
    FinishGetter(hr, pbFound, phrStatus);
    // After a failure the member may still hold the option of an earlier generation, so the
    // default is returned in its place.
    return SUCCEEDED(hr) ? m_eDuplex : OneSided;
}

PrintSchema::PageOrientation::EOrientationOption XpsFilterPrintTicket::GetOrientation(
    bool* pbFound, HRESULT* phrStatus)
{
    using namespace PrintSchema::PageOrientation;
    HRESULT hr = S_OK;
    if (IsStale(m_iOrientationStamp))
    {
        CVString sOption;
        hr = LookUpOption(u"PageOrientation", sOption);
        if (SUCCEEDED(hr))
        {
            // As with duplex, the position is the enum value: Landscape 0, Portrait 1,
            // ReverseLandscape 2, ReversePortrait 3. Adding or reordering names means changing the
            // enum, the table and the loop bound together.
            static const char16_t* const s_apszNames[] = {u"Landscape", u"Portrait",
                                                          u"ReverseLandscape", u"ReversePortrait"};
            // The default has to be named, because it is not the first entry of the table: index 0
            // is Landscape.
            m_eOrientation = Portrait;
            for (int i = 0; i < 4; ++i)
            {
                if (sOption.Compare(s_apszNames[i]) == 0)
                {
                    m_eOrientation = static_cast<EOrientationOption>(i);
                    break;
                }
            }
            m_iOrientationStamp = m_oTicketGeneration.Get();
        }
    }
    FinishGetter(hr, pbFound, phrStatus);
    return SUCCEEDED(hr) ? m_eOrientation : Portrait;
}

// Walks from the honour flag to the effective collection (477), the media collection inside it
// (210) and the media size option inside that (168). If the flag is not 9685 or a collection is
// absent, the result is 5001 and poMediaCol is left untouched.
std::int32_t XpsFilterPrintTicket::HonouredOutputSizeOption(AttributeBytesIndexedList* poMediaCol)
{
    if (static_cast<std::int32_t>(GetOptionValueFromAttributeBytes(Feature(kHonorOutputSize))) !=
        kHonorLastOutputSizeTrue)
        return kUnspecified;
    AttributeBytesIndexedList oEffective;
    AttributeBytesIndexedList oMediaCol;
    if (!GetCollectionFromAttributeBytes(Feature(kEffectiveCol), oEffective) ||
        !oEffective.GetCollection(Feature(kMediaCol), oMediaCol))
        return kUnspecified;
    // The call requires this output, but its content is not used here.
    CVString sNewValue;
    const std::int32_t iOption =
        oMediaCol.GetOptionValueOrNewId(Feature(kMediaSizeOption), sNewValue);
    // The collection is handed over even when the option read from it is 5001, so the caller has
    // to test the returned option before relying on the list.
    if (poMediaCol != nullptr)
        *poMediaCol = oMediaCol;
    return iOption;
}

const PrintSchema::PageScaling::PageScalingData& XpsFilterPrintTicket::GetPageScaling(
    bool* pbFound, HRESULT* phrStatus)
{
    using namespace PrintSchema::PageScaling;
    HRESULT hr = S_OK;
    if (IsStale(m_iPageScalingStamp))
    {
        // Starts from a fresh record so that no field of the previous generation survives.
        m_oPageScaling = PageScalingData();
        // These two values stand when there are no driver settings: 7467 maps to the centre anchor
        // below, and the scale is 100 percent.
        std::int32_t iAnchorSetting = kAnchorSettingCenter;
        std::int32_t iScale = 100;
        if (!HasDriverSettings())
        {
            hr = S_FALSE;
        }
        else
        {
            m_oPageScaling.iFitForceValueId =
                GetOptionValueFromAttributeBytes(Feature(kFitForceToPage));
            iScale = GetIntegerValueFromAttributeBytes(Feature(kScalingFitTo));
            // Every value except 7261 counts as forced, and so does a missing feature, because the
            // value read for it is not 7261 either.
            m_oPageScaling.bFitForced = m_oPageScaling.iFitForceValueId != kNoScale;
            iAnchorSetting = GetOptionValueFromAttributeBytes(Feature(kAnchorPoint));
        }
        // Anchor settings 7460 to 7468 in the order top-left, left,
        // bottom-left, top-right, right, bottom-right, top, centre, bottom.
        static const std::int32_t s_aiAnchors[] = {
            kAnchorTopLeft,     kAnchorLeft, kAnchorBottomLeft, kAnchorTopRight, kAnchorRight,
            kAnchorBottomRight, kAnchorTop,  kAnchorCenter,     kAnchorBottom};
        // The setting becomes a table index by subtracting 7460: 7467 gives 7, the centre. A
        // setting such as 7300 gives -160, fails the range check and falls back to top-left. The
        // table and the bound of 9 must change together.
        const std::int32_t iIndex = iAnchorSetting - kAnchorSettingTopLeft;
        m_oPageScaling.iAnchor = (iIndex >= 0 && iIndex < 9) ? s_aiAnchors[iIndex] : kAnchorTopLeft;
        // S_OK at this point means that driver settings were present; without them bFitForced
        // keeps the record's default.
        if (hr == S_OK)
        {
            const std::int32_t iOutputSize = HonouredOutputSizeOption(nullptr);
            // The honour flag is read a second time because HonouredOutputSizeOption returns 5001
            // both when the flag is off and when it is on but no size is named. Only the second
            // case, or mixed sizes (6732), clears bFitForced; with the flag off, the value derived
            // from the fit setting stands.
            if (static_cast<std::int32_t>(GetOptionValueFromAttributeBytes(
                    Feature(kHonorOutputSize))) == kHonorLastOutputSizeTrue &&
                (iOutputSize == kMixedSizes || iOutputSize == kUnspecified))
                m_oPageScaling.bFitForced = false;
        }
        // The settings hold a single percentage, so width and height always receive the same
        // scale.
        m_oPageScaling.iScaleWidth = iScale;
        m_oPageScaling.iScaleHeight = iScale;
        m_oPageScaling.iScalingKind = 5;
        // Rotation and mirroring are read with or without driver settings; the second argument
        // supplies the value to use when the feature is not there.
        m_oPageScaling.iPageRotationValueId = GetOptionValueFromAttributeBytes(
            Feature(kPageRotation), static_cast<DataModelIds::tagValueEnum>(kRotate0));
        m_oPageScaling.iMirrorValueId = GetOptionValueFromAttributeBytes(
            Feature(kXpsMirroredImage), static_cast<DataModelIds::tagValueEnum>(kMsOff));
        m_iPageScalingStamp = m_oTicketGeneration.Get();
    }
    FinishGetter(hr, pbFound, phrStatus);
    return m_oPageScaling;
}

const PrintSchema::PageMediaSize::PageMediaSizeData& XpsFilterPrintTicket::GetPageMediaSize(
    bool* pbFound, HRESULT* phrStatus)
{
    HRESULT hr = S_OK;
    if (IsStale(m_iPageMediaSizeStamp))
    {
        m_oPageMediaSize = PrintSchema::PageMediaSize::PageMediaSizeData();
        // Without driver settings the size named by the ticket itself is not consulted, so a
        // ticket that names A4 still yields the record's Letter default.
        if (!HasDriverSettings())
        {
            hr = S_FALSE;
        }
        else
        {
            // Each length is read into a local that starts at the default and is stored only after
            // its read succeeded, so a failing read cannot leave a partial value in the record.
            // The height is not asked for once the width has failed.
            int iWidth = m_oPageMediaSize.iWidth;
            hr = XpsFilterGetScoredPropertyValue(u"PageMediaSize", u"MediaSizeWidth", &iWidth);
            if (SUCCEEDED(hr))
            {
                m_oPageMediaSize.iWidth = iWidth;
                int iHeight = m_oPageMediaSize.iHeight;
                hr =
                    XpsFilterGetScoredPropertyValue(u"PageMediaSize", u"MediaSizeHeight", &iHeight);
                if (SUCCEEDED(hr))
                    m_oPageMediaSize.iHeight = iHeight;
            }
        }
        m_iPageMediaSizeStamp = m_oTicketGeneration.Get();
    }
    FinishGetter(hr, pbFound, phrStatus);
    return m_oPageMediaSize;
}

const PrintSchema::Binding::BindingData& XpsFilterPrintTicket::GetBookletBinding(bool* pbFound,
                                                                                 HRESULT* phrStatus)
{
    if (IsStale(m_iBindingStamp))
    {
        m_oBinding = PrintSchema::Binding::BindingData();
        // Tells a booklet setting that is present from one that is missing; the binding kind
        // leaves its default only when the setting is both present and true.
        bool bSpecified = false;
        const bool bBooklet = GetBooleanValueFromAttributeBytes(Feature(kBooklet), &bSpecified);
        // Kind 3 stands for a right-hand fold (5461). Every other image order gives 2.
        if (bSpecified && bBooklet)
            m_oBinding.iBindingKind = static_cast<std::int32_t>(GetOptionValueFromAttributeBytes(
                                          Feature(kBookletImageOrder))) == kRightHandFold
                                          ? 3
                                          : 2;
        if (IsSpecifiedInAttributeBytes(Feature(kBookletGutterX)))
        {
            // The setting is in micrometres and the record in device-independent units, 96 to the
            // inch: 25400 is one inch and becomes 96.
            const Dimension oGutter(
                static_cast<double>(GetIntegerValueFromAttributeBytes(Feature(kBookletGutterX))),
                Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
            m_oBinding.iGutter = WholeNumber(oGutter.GetDoubleValue(Dimension::UNITS_DIUS));
        }
        if (IsSpecifiedInAttributeBytes(Feature(kBookletCreepX)))
        {
            // The creep is stored ten times finer than the gutter: 2540 micrometres are 9.6 units,
            // kept as 96 tenths. Rounding to whole units would lose much of so small a length.
            const Dimension oCreep(
                static_cast<double>(GetIntegerValueFromAttributeBytes(Feature(kBookletCreepX))),
                Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
            m_oBinding.iCreep = WholeNumber(oCreep.GetDoubleValue(Dimension::UNITS_TENTHS_OF_DIUS));
        }
        m_iBindingStamp = m_oTicketGeneration.Get();
    }
    // Missing booklet settings are an ordinary answer here, so this getter always passes S_OK on,
    // unlike those that report S_FALSE without driver settings.
    FinishGetter(S_OK, pbFound, phrStatus);
    return m_oBinding;
}

const PrintSchema::NUp::NUpData& XpsFilterPrintTicket::GetNUp(bool* pbFound, HRESULT* phrStatus)
{
    if (IsStale(m_iNUpStamp))
    {
        m_oNUp = PrintSchema::NUp::NUpData();
        const std::int32_t iLayout = GetOptionValueFromAttributeBytes(
            Feature(kPageLayout), static_cast<DataModelIds::tagValueEnum>(k1Up));
        // 7241 to 7245: 2-up, 4-up, 6-up, 9-up, 16-up.
        static const std::int32_t s_aiPages[] = {2, 4, 6, 9, 16};
        // Counts from the value after 1-up: 7245 gives index 4 and 16 pages. 7240 itself gives -1
        // and, like any value outside the table, one page per sheet.
        const std::int32_t iIndex = iLayout - (k1Up + 1);
        m_oNUp.iPagesPerSheet = (iIndex >= 0 && iIndex < 5) ? s_aiPages[iIndex] : 1;
        m_oNUp.iOutlinesValueId = GetOptionValueFromAttributeBytes(
            Feature(kPageLayoutOutlines), static_cast<DataModelIds::tagValueEnum>(kOutlinesOff));
        m_oNUp.iMarginsValueId = GetOptionValueFromAttributeBytes(
            Feature(kMargins), static_cast<DataModelIds::tagValueEnum>(kMarginsStandard));
        m_iNUpStamp = m_oTicketGeneration.Get();
    }
    FinishGetter(S_OK, pbFound, phrStatus);
    return m_oNUp;
}

const PrintSchema::OutputPaperSize::OutputPaperSizeData& XpsFilterPrintTicket::GetOutputPaperSize(
    bool* pbFound, HRESULT* phrStatus)
{
    HRESULT hr = S_OK;
    if (IsStale(m_iOutputPaperSizeStamp))
    {
        // Letter in micrometres, at 25400 to the inch: 8.5 inches are 215900 and 11 inches are
        // 279400.
        m_oOutputPaperSize.iWidth = 215900;
        m_oOutputPaperSize.iHeight = 279400;
        if (!HasDriverSettings())
        {
            hr = S_FALSE;
        }
        else
        {
            AttributeBytesIndexedList oMediaCol;
            const std::int32_t iOption = HonouredOutputSizeOption(&oMediaCol);
            AttributeBytesIndexedList oSize;
            // The output size is used only if an option is named and the media collection also
            // holds a size list. An option without a size list, as can happen with mixed sizes,
            // falls through to the page media size.
            if (iOption != kUnspecified && oMediaCol.GetCollection(Feature(kMediaSize), oSize))
            {
                const double dWidth =
                    oSize.GetDimensionValue(Feature(kXDimension))
                        .GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
                const double dHeight =
                    oSize.GetDimensionValue(Feature(kYDimension))
                        .GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
                m_oOutputPaperSize.iWidth = WholeNumber(dWidth);
                m_oOutputPaperSize.iHeight = WholeNumber(dHeight);
                m_oOutputPaperSize.iMediaSizeValueId = iOption;
                m_oOutputPaperSize.bFromOutputSizeSetting = true;
            }
            else
            {
                HRESULT hrMedia = S_OK;
                // Passing a status pointer makes a failure come back as a status instead of an
                // exception, so this getter can finish its record and report the failure through
                // its own FinishGetter call.
                const auto& oMedia = GetPageMediaSize(nullptr, &hrMedia);
                m_oOutputPaperSize.iWidth = oMedia.iWidth;
                m_oOutputPaperSize.iHeight = oMedia.iHeight;
                m_oOutputPaperSize.iMediaSizeValueId = kUnspecified;
                m_oOutputPaperSize.bFromOutputSizeSetting = false;
                hr = hrMedia;
            }
        }
        m_iOutputPaperSizeStamp = m_oTicketGeneration.Get();
    }
    FinishGetter(hr, pbFound, phrStatus);
    return m_oOutputPaperSize;
}

PrintSchema::PrintPreview::EPrintPreviewOption XpsFilterPrintTicket::GetPrintPreview(
    bool* pbFound, HRESULT* phrStatus)
{
    using namespace PrintSchema::PrintPreview;
    HRESULT hr = S_OK;
    if (IsStale(m_iPrintPreviewStamp))
    {
        // Preview counts as on when there are no driver settings. Once there are settings, only
        // 10253 means on and any other value means off.
        m_ePrintPreview = PrintPreviewOn;
        if (!HasDriverSettings())
            hr = S_FALSE;
        else
            m_ePrintPreview = static_cast<std::int32_t>(GetOptionValueFromAttributeBytes(
                                  Feature(kPrintPreview))) == kPrintPreviewOn
                                  ? PrintPreviewOn
                                  : PrintPreviewOff;
        m_iPrintPreviewStamp = m_oTicketGeneration.Get();
    }
    FinishGetter(hr, pbFound, phrStatus);
    return m_ePrintPreview;
}
