/*
 * Works out the page layout of a print job, answers queries for imageable-area margins and keeps
 * the custom-size margins in line with the driver's page language. For a job, the printer's
 * capability bits and the attribute bytes are condensed into a LayoutInfo, which then either fills
 * a job attribute record or is written into the DEVMODE and its private core. A margins query
 * looks the paper up in a table parsed from the product's margins file and falls back on the
 * device's own settings. As data source and observer, the object keeps the pointers given to
 * IntegrateSourceData and UpdateCurrentSettings: notifications are ignored until the second has
 * run, and the custom-size margin is 0 until the first has.
 */
#include "complugins/layout/layoutfeaturemanager.h"

#include "complugins/msdevmode/msdevmodebase.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/devicesettingsmanager.h"
#include "environment/driverloadedcontext.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesreader.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/utf8ini.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;
using namespace DataModelIds;

namespace
{

// The feature and value constants below are plain ints, so that they can serve as case labels and
// be compared with casts of either enum; this turns one back into the enum type a call or
// comparison needs.
template <typename E>
constexpr E As(int i)
{
    return static_cast<E>(i);
}

// Features read from the private DEVMODE and published.
constexpr int kFeatCopies = FEAT_COPIES;
constexpr int kFeatCopiesSelection = FEAT_VDRV_COPIES_SELECTION;
constexpr int kFeatJobType = FEAT_VDRV_JOB_TYPE;
constexpr int kFeatMediaCol = FEAT_MEDIA_COL;
constexpr int kFeatMediaSizeOption = FEAT_VDRV_MEDIA_SIZE_OPTION;
constexpr int kFeatPageLayout = FEAT_VDRV_PAGE_LAYOUT;
constexpr int kFeatBooklet = FEAT_VDRV_BOOKLET;
constexpr int kFeatPageLayoutOutlines = FEAT_VDRV_PAGE_LAYOUT_OUTLINES;
constexpr int kFeatFitForceToPage = FEAT_VDRV_FIT_FORCE_TO_PAGE;
constexpr int kFeatDriverPdl = FEAT_VDRV_DRIVER_PDL;
constexpr int kFeatControllerFamily = FEAT_VDRV_PRINTER_CONTROLLER_FAMILY;
constexpr int kFeatMargins = FEAT_VDRV_MARGINS;
constexpr int kFeatHonorOutputSize = FEAT_VDRV_HONOR_OUTPUT_SIZE;
constexpr int kFeatMarginLeft = FEAT_VDRV_DEV_CUSTOM_SIZE_MARGIN_LEFT;
constexpr int kFeatMarginRight = FEAT_VDRV_DEV_CUSTOM_SIZE_MARGIN_RIGHT;
constexpr int kFeatMarginTop = FEAT_VDRV_DEV_CUSTOM_SIZE_MARGIN_TOP;
constexpr int kFeatMarginBottom = FEAT_VDRV_DEV_CUSTOM_SIZE_MARGIN_BOTTOM;

constexpr int kFeatBookletImageOrder = FEAT_VDRV_BOOKLET_IMAGE_ORDER;
constexpr int kFeatBookletMargins = FEAT_VDRV_BOOKLET_MARGINS;

constexpr int kValOneUp = VAL_1_UP;
constexpr int kValOutlinesOff = VAL_VDRV_PAGE_LAYOUT_OUTLINES_OFF;
constexpr int kValLeftHandFold = VAL_LEFT_HAND_FOLD;
constexpr int kValRightHandFold = VAL_RIGHT_HAND_FOLD;
constexpr int kValMarginsStandard = VAL_VDRV_MARGINS_STANDARD;
constexpr int kValMarginsNone = VAL_VDRV_MARGINS_NONE;
constexpr int kValMarginsConsistentPagination = VAL_VDRV_MARGINS_VLK_PS_CONSISTENT_PAGINATION;
constexpr int kValPendrix = VAL_VDRV_PENDRIX;
constexpr int kValOutlinesOn = VAL_VDRV_PAGE_LAYOUT_OUTLINES_ON;
constexpr int kValAutoScale = VAL_AUTO_SCALE;
constexpr int kValManualScale = VAL_MANUAL_SCALE;
constexpr int kValFax = VAL_VDRV_JOB_TYPE_FAX;
constexpr int kValHonorLastOutputSize = VAL_HONOR_LAST_OUTPUT_SIZE_TRUE;
constexpr int kValMixedSizes = VAL_MIXED_SIZES;
constexpr int kValPdlPs = VAL_PDL_PS;
constexpr int kValPdlXps = VAL_PDL_XPS;
constexpr int kValPdlPdf = VAL_PDL_PDF;
constexpr int kValQuorin = VAL_VDRV_QUORIN;

constexpr int kValOverrideCopies = VAL_OVERRIDE_APPLICATION_COPIES;
constexpr int kValPrinterDefaultCopies = VAL_PRINTER_DEFAULT_COPIES;
constexpr int kValShortEdge = VAL_TWO_SIDED_SHORT_EDGE;
constexpr int kValBookletOff = 5110;
constexpr int kValBookletOn = 5111;
constexpr int kValCollated = VAL_COLLATED;
constexpr int kValPortability = VAL_MS_PORTABILITY;
constexpr int kValAdvancedOn = VAL_VDRV_MS_ADV_PRINTING_FEAT_MS_ON;

// Bit of dmFields that says dmCollate holds a value; while it is clear, FillJobAttributes ignores
// dmCollate.
constexpr DWORD kDmCollate = 0x8000;
/// Paper number of JIS B5, which takes the larger of two B5 margins.
constexpr int kPaperJisB5 = 34;
// Shared by every conversion to whole units here, so that table sizes and paper sizes are rounded
// alike before they are compared.
constexpr double kRounding = 0.499999;

using featurepath::Path;

AttributeBytesFeatureId Attr(int iFeature)
{
    return AttributeBytesFeatureId(iFeature);
}

/// Points to thousandths of a millimetre, rounded to nearest.
std::int32_t PointsToMicrons(double dPoints)
{
    return Number(Dimension(dPoints, Dimension::UNITS_POINTS)
                      .GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS))
        .GetIntValue(kRounding);
}

/// A margin of the file: one point added, then the whole part of the
/// single-precision value, in thousandths of a millimetre.
std::int32_t MarginToMicrons(double dPoints)
{
    // The point is added before the fraction is dropped: 12.5 becomes 13.5, then 13 points, which
    // is 4586 thousandths of a millimetre. Truncation goes towards zero, so an input just above -2
    // still gives 0, while -2 gives a negative margin that ParseMarginsLine rejects.
    const float fMargin = static_cast<float>(dPoints + 1.0);
    return PointsToMicrons(std::trunc(static_cast<double>(fMargin)));
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

/// A token as a number with "." as the decimal mark; false unless the whole
/// token is one.
bool ParseNumber(std::u16string_view sToken, double& dValue)
{
    std::string sNarrow;
    for (char16_t c : sToken)
    {
        // Checked before the narrowing cast, which would otherwise cut a wide character down to
        // some unrelated byte that might pass for a digit.
        if (c > 0x7F)
            return false;
        sNarrow.push_back(static_cast<char>(c));
    }
    const char* pszBegin = sNarrow.data();
    const char* pszEnd = pszBegin + sNarrow.size();
    // std::from_chars takes a minus sign but no leading plus, so the plus is stepped over by hand.
    if (pszBegin != pszEnd && *pszBegin == '+')
        ++pszBegin;
    // std::from_chars ignores the locale, so the decimal mark stays "." whatever the user's
    // regional settings are. An empty token comes back as an error.
    const auto oResult = std::from_chars(pszBegin, pszEnd, dValue);
    // The end pointer must reach the end of the token, so "12pt" fails. The finite check is needed
    // because from_chars also accepts "inf" and "nan".
    return oResult.ec == std::errc() && oResult.ptr == pszEnd && std::isfinite(dValue);
}

// Ranks the records that match a B5 sheet by their total margin rather than by a single side.
std::int32_t MarginSum(const PaperMarginsRecord& o)
{
    return o.iLeft + o.iTop + o.iRight + o.iBottom;
}

}  // namespace

LayoutFeatureManager::LayoutFeatureManager() = default;
LayoutFeatureManager::~LayoutFeatureManager() = default;

// Decides whether this object emulates layout. With fEmulate set the printer is not asked and the
// capability fields of m_oInfo keep their values; otherwise they are loaded from the printer and
// decide the answer.
void LayoutFeatureManager::Initialize(HANDLE hPrinter, bool fEmulate, ProductData* poProductData)
{
    m_poProductData = poProductData;
    if (fEmulate)
        m_fEmulateLayout = true;
    else
    {
        PrintDriver oDriver;
        m_oInfo.ullCapability = oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullPdlMask);
        m_oInfo.ullLowBits =
            oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullDriverTypeMask);
        // Both conditions must hold: no bit of the no-layout mask is set, and the driver's own
        // N-up bit is.
        m_fEmulateLayout = (m_oInfo.ullCapability & s_ullNoLayoutMask) == 0 &&
                           (m_oInfo.ullCapability & s_ullDriverNupBit) != 0;
    }
    m_fInitialized = true;
}

// ---------------------------------------------------------------------------
// Layout of a job

void LayoutFeatureManager::LoadLayoutInfoFromAttributeBytes(LayoutInfo& oInfo, HANDLE hPrinter,
                                                            const AttributeBytesReader& oReader,
                                                            ProductData* poProductData)
{
    // The three capability fields have to be filled before FillLayoutInfo runs, since it reads
    // them to choose between the booklet and collation cases and never sets them itself.
    PrintDriver oDriver;
    oInfo.ullCapability = oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullPdlMask);
    oInfo.ullLowBits = oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullDriverTypeMask);
    oInfo.fDriverCollates =
        (oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullInboxMask) & 0x4000) != 0;
    // Without product data the model is taken not to need driver collation.
    const bool fModelCollation =
        poProductData != nullptr && poProductData->IsModelRequireDriverCollation();
    FillLayoutInfo(oInfo, oReader, fModelCollation);
}

// Turns the attribute bytes into layout decisions without touching the printer. The capability
// fields of oInfo are input; the other fields assigned here are overwritten, so one LayoutInfo can
// be reused from job to job.
void LayoutFeatureManager::FillLayoutInfo(LayoutInfo& oInfo, const AttributeBytesReader& oReader,
                                          bool fModelNeedsDriverCollation)
{
    const bool fBooklet = oReader.GetBooleanValueFromAttributeBytes(Attr(kFeatBooklet));
    const tagValueEnum ePages = oReader.GetOptionValueFromAttributeBytes(Attr(kFeatPageLayout));
    const tagValueEnum eJobType = oReader.GetOptionValueFromAttributeBytes(Attr(kFeatJobType));
    const tagValueEnum eFit = oReader.GetOptionValueFromAttributeBytes(Attr(kFeatFitForceToPage));
    const tagValueEnum eHonor =
        oReader.GetOptionValueFromAttributeBytes(Attr(kFeatHonorOutputSize));
    // Stays unspecified when the attribute bytes hold no media collection, which later counts as
    // no size given.
    tagValueEnum eSize = DataModelIds::VAL_UNSPECIFIED;
    AttributeBytesIndexedList oMedia;
    if (oReader.GetCollectionFromAttributeBytes(Attr(kFeatMediaCol), oMedia))
    {
        // Adapter that lets the typed getters of AttributeBytesReader work on the nested media
        // collection. It holds only a reference, so it must not outlive oMedia; the one instance
        // is a temporary used within a single expression.
        class ListReader final : public AttributeBytesReader
        {
        public:
            explicit ListReader(AttributeBytesIndexedList& oList) : m_oList(oList) {}
            const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override
            {
                return m_oList;
            }
            AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override
            {
                return m_oList;
            }
            void Dump() const override {}

        private:
            AttributeBytesIndexedList& m_oList;
        };
        eSize = ListReader(oMedia).GetOptionValueFromAttributeBytes(Attr(kFeatMediaSizeOption));
    }
    // Mixed sizes name no single sheet to fit to, so they count the same as no size at all.
    const bool fSizeGiven =
        eSize != DataModelIds::VAL_UNSPECIFIED && eSize != As<tagValueEnum>(kValMixedSizes);
    oInfo.eMargins = oReader.GetOptionValueFromAttributeBytes(Attr(kFeatMargins));
    oInfo.eCopiesSelection = oReader.GetOptionValueFromAttributeBytes(Attr(kFeatCopiesSelection));
    oInfo.ePageLayoutOutlines =
        oReader.GetOptionValueFromAttributeBytes(Attr(kFeatPageLayoutOutlines));
    oInfo.iCopies = oReader.GetIntegerValueFromAttributeBytes(Attr(kFeatCopies));

    oInfo.fBooklet = fBooklet;
    // Everything below only switches flags on, so they all start cleared here.
    oInfo.fBookletByDriver = false;
    oInfo.fManualDuplexBooklet = false;
    oInfo.fDeviceCollationNeeded = false;
    oInfo.fScaling = false;
    oInfo.fFitToSize = false;
    oInfo.ePagesPerSheet = As<tagValueEnum>(kValOneUp);

    const bool fDriverNup = (oInfo.ullCapability & s_ullDriverNupBit) != 0;
    const bool fLowBit0 = (oInfo.ullLowBits & 1) != 0;
    if (fBooklet)
    {
        // A booklet ends in one of three ways. With the N-up bit set and no collation by the
        // driver it becomes a manual duplex booklet; failing that, the driver makes it unless the
        // no-booklet bit is set; with that bit set neither flag is raised and only fBooklet
        // records the request.
        if (fDriverNup && !oInfo.fDriverCollates)
            oInfo.fManualDuplexBooklet = true;
        else if ((oInfo.ullCapability & s_ullNoDriverBookletBit) == 0)
        {
            oInfo.fBookletByDriver = true;
            oInfo.fDeviceCollationNeeded = true;
        }
    }
    // A booklet fixes its own two pages a side, so a pages-per-sheet choice stored beside it is
    // ignored and the value stays at one-up.
    if (ePages != DataModelIds::VAL_UNSPECIFIED && !fBooklet)
    {
        oInfo.ePagesPerSheet = ePages;
        if (fLowBit0 && ePages != As<tagValueEnum>(kValOneUp))
            oInfo.fDeviceCollationNeeded = true;
    }
    const bool fFax = eJobType == As<tagValueEnum>(kValFax);
    // Scaling by the driver depends on low bit 0 and is never used for a fax job. It brings device
    // collation with it, just as N-up does under the same bit.
    if (fLowBit0 && !fFax &&
        (eFit == As<tagValueEnum>(kValAutoScale) || eFit == As<tagValueEnum>(kValManualScale)))
    {
        oInfo.fScaling = true;
        oInfo.fDeviceCollationNeeded = true;
    }
    // A model that needs driver collation gets the flag for every job except a booklet on a driver
    // with the N-up bit, which is left as the booklet branch above decided.
    if (fModelNeedsDriverCollation && (!fBooklet || !fDriverNup))
        oInfo.fDeviceCollationNeeded = true;
    // Unlike fScaling this does not depend on low bit 0. Automatic scaling is enough by itself;
    // honouring the last output size counts only with a definite media size, and manual scaling
    // never sets it.
    if (!fFax && (eFit == As<tagValueEnum>(kValAutoScale) ||
                  (eHonor == As<tagValueEnum>(kValHonorLastOutputSize) && fSizeGiven)))
        oInfo.fFitToSize = true;
}

// Translates the layout into the page, border and copy fields of the record. dwJobCopies is input,
// and dwDuplexFlags is only added to, so the caller must have set both beforehand. Level 0 or a
// null record fails with nothing written.
HRESULT LayoutFeatureManager::FillJobAttributes(const LayoutInfo& oInfo, DWORD dwLevel,
                                                JobAttributeRecord* poRecord,
                                                DWORD dwCollatesAnswer, const DEVMODEW* poDevmode)
{
    if (poRecord == nullptr || dwLevel == 0)
        return E_FAIL;
    DWORD dwJobPages = 1;
    DWORD dwDriverPages = 1;
    DWORD dwJobOrder = 0;
    // A booklet made by the driver is reported as two job pages a side with page order 2, while
    // the driver's own count stays 1.
    if (oInfo.fBookletByDriver)
    {
        dwJobPages = 2;
        dwJobOrder = 2;
    }
    else
    {
        // Option values not listed, one-up and unspecified among them, count as one page a side.
        switch (static_cast<int>(oInfo.ePagesPerSheet))
        {
            case 7241:
                dwJobPages = 2;
                break;
            case 7242:
                dwJobPages = 4;
                break;
            case 7243:
                dwJobPages = 6;
                break;
            case 7244:
                dwJobPages = 9;
                break;
            case 7245:
                dwJobPages = 16;
                break;
            default:
                dwJobPages = 1;
                break;
        }
        // The driver's count follows the job's only if the driver does N-up itself. Value 7242
        // gives 4 and 4 with the bit set, but 4 job pages and 1 driver page without it.
        dwDriverPages = (oInfo.ullCapability & s_ullDriverNupBit) != 0 ? dwJobPages : 1;
    }
    poRecord->dwJobPagesPerSide = dwJobPages;
    poRecord->dwDriverPagesPerSide = dwDriverPages;
    poRecord->dwJobPageOrderFlags = dwJobOrder;
    poRecord->dwDriverPageOrderFlags = 0;
    const bool fOutlines = oInfo.ePageLayoutOutlines == As<tagValueEnum>(kValOutlinesOn);
    // The flag is 0 for a driver booklet, or for more than one page a side with outlines on, and 1
    // in every other case. Outlines chosen for a one-up job therefore have no effect.
    poRecord->dwNupBorderFlags = (oInfo.fBookletByDriver || (dwJobPages > 1 && fOutlines)) ? 0 : 1;
    // With an answer of 1 the driver takes on all the job's copies, and from level 4 up a duplex
    // flag is added to those already there. Otherwise the driver reports a single copy when the
    // DEVMODE asks for collation, and the full count when it does not or when there is no DEVMODE.
    if (dwCollatesAnswer == 1)
    {
        poRecord->dwDriverCopies = poRecord->dwJobCopies;
        if (dwLevel >= 4)
            poRecord->dwDuplexFlags |= 2;
    }
    else if (poDevmode != nullptr && (poDevmode->dmFields & kDmCollate) != 0 &&
             poDevmode->dmCollate == 1)
        poRecord->dwDriverCopies = 1;
    else
        poRecord->dwDriverCopies = poRecord->dwJobCopies;
    return S_OK;
}

// Loads the layout and fills the record in one call. The arguments are checked before loading, so
// a failing call neither queries the printer nor changes oInfo.
HRESULT LayoutFeatureManager::GetLayoutJobAttributeValue(
    LayoutInfo& oInfo, HANDLE hPrinter, DWORD dwLevel, JobAttributeRecord* poRecord,
    const AttributeBytesReader& oReader, DWORD dwCollatesAnswer, const DEVMODEW* poDevmode,
    ProductData* poProductData)
{
    if (poRecord == nullptr || dwLevel == 0)
        return E_FAIL;
    LoadLayoutInfoFromAttributeBytes(oInfo, hPrinter, oReader, poProductData);
    return FillJobAttributes(oInfo, dwLevel, poRecord, dwCollatesAnswer, poDevmode);
}

// Writes a loaded layout back into the DEVMODE. The public part changes only when dwCollatesAnswer
// is 1; the private part is handled separately after it, so either pointer may be null without
// holding up the other.
void LayoutFeatureManager::AdjustLayout(const LayoutInfo& oInfo, DEVMODEW* poDevmode,
                                        MsDevmodeBase* poCore, DWORD dwCollatesAnswer,
                                        bool fApplicationProcess, bool fPhotoWizard)
{
    if (poDevmode != nullptr && dwCollatesAnswer == 1)
    {
        switch (static_cast<int>(oInfo.eCopiesSelection))
        {
            case kValOverrideCopies:
                // The test uses the copies from the attribute bytes, as these override the
                // application's. Outside an application process dmCopies is then brought down to
                // 1, whatever the count was.
                if (oInfo.iCopies == 1 && poDevmode->dmCollate == 0)
                    poDevmode->dmCollate = 1;
                if (!fApplicationProcess)
                    poDevmode->dmCopies = 1;
                break;
            case kValPrinterDefaultCopies:
                if (!fApplicationProcess)
                    poDevmode->dmCopies = 1;
                break;
            default:  // the application's copies, or none chosen
                // Here the application's own count matters: a single uncollated copy is marked
                // collated, and dmCopies is left as it is in any process.
                if (poDevmode->dmCopies == 1 && poDevmode->dmCollate == 0)
                    poDevmode->dmCollate = 1;
                break;
        }
    }
    // Any bit of the no-layout mask keeps the private settings untouched. The changes to dmCollate
    // and dmCopies above have been made by then and stay.
    if ((oInfo.ullCapability & s_ullNoLayoutMask) != 0 || poCore == nullptr)
        return;
    using namespace MsFeatureKey;
    // Features the private core does not offer are skipped silently, so the calls below need no
    // check of their own.
    const auto Set = [poCore](DWORD dwKey, int iValue)
    {
        if (poCore->IsMsFeatureAvailable(dwKey))
            poCore->SetMsFeatureValue(dwKey, static_cast<DWORD>(iValue), true);
    };
    Set(kNup, oInfo.ePagesPerSheet);
    // Booklet and advanced-printing settings are written only where advanced printing is offered;
    // the N-up value above does not depend on it.
    const bool fAdvanced = poCore->IsMsFeatureAvailable(kAdvancedPrinting);
    if (fAdvanced)
    {
        if (oInfo.fBookletByDriver)
        {
            Set(kSides, kValShortEdge);
            Set(kBooklet, kValBookletOn);
            Set(kCollation, kValCollated);
        }
        else
            Set(kBooklet, kValBookletOff);
    }
    // A manual duplex booklet has gone through the branch above that turns the booklet feature
    // off, yet its sheets still need collation and short-edge duplex, so both are set here. A
    // driver booklet comes this way too if the driver does N-up and collates.
    if (oInfo.fManualDuplexBooklet ||
        (oInfo.fBookletByDriver && (oInfo.ullCapability & s_ullDriverNupBit) != 0 &&
         oInfo.fDriverCollates))
    {
        Set(kPsOutputFormat, kValPortability);
        Set(kCollation, kValCollated);
        Set(kSides, kValShortEdge);
    }
    if (fAdvanced && (oInfo.fDeviceCollationNeeded || fPhotoWizard))
        Set(kAdvancedPrinting, kValAdvancedOn);
    // From Windows Vista on the saved-duplex byte of the private area is set
    // to 0; the private block defines no such byte and nothing reads one, so
    // nothing is written here.
}

// Loads the layout, then applies it. Whether this is an application or splwow64 process is found
// out here and passed on, which leaves AdjustLayout free of any process lookup.
void LayoutFeatureManager::AdjustJobLayoutAttributes(LayoutInfo& oInfo, HANDLE hPrinter,
                                                     const AttributeBytesReader& oReader,
                                                     DEVMODEW* poDevmode, MsDevmodeBase* poCore,
                                                     DWORD dwCollatesAnswer,
                                                     ProductData* poProductData, bool fPhotoWizard)
{
    LoadLayoutInfoFromAttributeBytes(oInfo, hPrinter, oReader, poProductData);
    AdjustLayout(oInfo, poDevmode, poCore, dwCollatesAnswer,
                 DriverLoadedContext().IsApplicationOrSplWow64Context(), fPhotoWizard);
}

// ---------------------------------------------------------------------------
// Imageable-area margins

bool LayoutFeatureManager::ParseMarginsLine(std::u16string_view sLine, PaperMarginsRecord& oRecord)
{
    // Every "x" and "=" is a separator, as white space is.
    std::vector<std::u16string_view> vsTokens;
    // Splits the line into views on sLine without copying. A run of separators counts as one, so
    // "612x792 = 12 12 600 780" yields six tokens; tokens after the sixth are ignored.
    std::size_t i = 0;
    while (i < sLine.size())
    {
        auto fSeparator = [](char16_t c) { return IsSpace(c) || c == u'x' || c == u'='; };
        while (i < sLine.size() && fSeparator(sLine[i]))
            ++i;
        const std::size_t iStart = i;
        while (i < sLine.size() && !fSeparator(sLine[i]))
            ++i;
        if (i > iStart)
            vsTokens.push_back(sLine.substr(iStart, i - iStart));
    }
    if (vsTokens.size() < 6)
        return false;
    // The order is width, length, left, bottom, right edge, top edge, in points from the lower
    // left corner of the sheet.
    double ad[6];
    for (int j = 0; j < 6; ++j)
        if (!ParseNumber(vsTokens[static_cast<std::size_t>(j)], ad[j]))
            return false;
    if (ad[0] <= 0 || ad[1] <= 0)
        return false;
    PaperMarginsRecord o{};
    o.iWidth = PointsToMicrons(ad[0]);
    o.iLength = PointsToMicrons(ad[1]);
    // Left and bottom are distances already, while right and top are edge positions to be taken
    // from the sheet size. For 612 x 792 with 12 12 600 780, each side comes to 12 points, then 13
    // after MarginToMicrons, so 4586.
    o.iLeft = MarginToMicrons(ad[2]);
    o.iTop = MarginToMicrons(ad[1] - ad[5]);
    o.iRight = MarginToMicrons(ad[0] - ad[4]);
    o.iBottom = MarginToMicrons(ad[3]);
    if (o.iLeft < 0 || o.iTop < 0 || o.iRight < 0 || o.iBottom < 0)
        return false;
    // Summed in 64 bits so that two large margins cannot overflow. Margins that exactly meet are
    // still accepted.
    if (static_cast<std::int64_t>(o.iLeft) + o.iRight > o.iWidth ||
        static_cast<std::int64_t>(o.iTop) + o.iBottom > o.iLength)
        return false;
    // Assigned only once every check has passed, so a rejected line leaves the caller's record as
    // it was.
    oRecord = o;
    return true;
}

// Walks a block of lines that each end in a null character. An empty line ends the block, lines
// that do not parse are dropped, and the rest keep their file order, which matters because the
// lookup usually takes the first match.
std::vector<PaperMarginsRecord> LayoutFeatureManager::ParseMarginsSection(
    std::u16string_view sSection)
{
    std::vector<PaperMarginsRecord> vo;
    std::size_t i = 0;
    while (i < sSection.size() && sSection[i] != u'\0')
    {
        // The last line may lack its null; it then runs to the end of the block, and the step past
        // iEnd ends the loop.
        std::size_t iEnd = sSection.find(u'\0', i);
        if (iEnd == std::u16string_view::npos)
            iEnd = sSection.size();
        PaperMarginsRecord o{};
        if (ParseMarginsLine(sSection.substr(i, iEnd - i), o))
            vo.push_back(o);
        i = iEnd + 1;
    }
    return vo;
}

// Reads the file afresh on every call. Missing product data or a missing path gives an empty
// table, which sends the lookup to the device's margins.
std::vector<PaperMarginsRecord> LayoutFeatureManager::ReadMarginsTable(ProductData* poProductData)
{
    if (poProductData == nullptr)
        return {};
    CVString sPath;
    if (!poProductData->GetPath(ProductData::InfoMargPath, sPath) || sPath.IsEmpty())
        return {};
    std::u16string sBuffer(s_cbMarginsSection / sizeof(WCHAR), u'\0');
    const unsigned int cb = UTF8Ini().GetPrivateProfileSectionW(
        s_pszMarginsSection, sBuffer.data(), s_cbMarginsSection, sPath.GetString());
    // The result is taken as a count of bytes, hence the division, and is limited to the buffer so
    // that the view cannot run past it.
    const std::size_t cch = std::min<std::size_t>(cb / sizeof(WCHAR), sBuffer.size());
    return ParseMarginsSection(std::u16string_view(sBuffer.data(), cch));
}

// Rounds both lengths to whole millimetres and then allows a difference of one. 210000 and 211400
// match as 210 and 211; 210000 and 211600 do not, as 210 and 212. This absorbs the difference
// between sizes kept in points and sizes kept in tenths of a millimetre.
bool LayoutFeatureManager::IsSameMillimetres(std::int32_t iA, std::int32_t iB)
{
    const Dimension oA(static_cast<double>(iA), Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    const Dimension oB(static_cast<double>(iB), Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    const int iMmA = oA.GetValue(Dimension::UNITS_MILLIMETERS).GetIntValue(kRounding);
    const int iMmB = oB.GetValue(Dimension::UNITS_MILLIMETERS).GetIntValue(kRounding);
    return std::abs(static_cast<std::int64_t>(iMmA) - iMmB) <= 1;
}

// Only elements 2 and 3 of aiPaper, width and length, are read. The result is in the order left,
// top, right, bottom, in thousandths of a millimetre, and is always assigned: from the table, from
// the device, or as zeros.
void LayoutFeatureManager::GetImageableAreaMarginsFromTable(
    const std::vector<PaperMarginsRecord>& voTable, HANDLE hPrinter, int iMsPaperId,
    const std::array<std::int32_t, 4>& aiPaper, std::array<std::int32_t, 4>& aiMargins)
{
    const std::int32_t iWidth = aiPaper[2];
    const std::int32_t iLength = aiPaper[3];
    // 499 x 709 points is about 176 x 250 mm, so with the tolerance this covers sheets of 175 to
    // 177 by 249 to 251 mm.
    const bool fB5 = IsSameMillimetres(iWidth, PointsToMicrons(499)) &&
                     IsSameMillimetres(iLength, PointsToMicrons(709));
    const PaperMarginsRecord* poFound = nullptr;
    for (const PaperMarginsRecord& o : voTable)
    {
        if (!IsSameMillimetres(o.iWidth, iWidth) || !IsSameMillimetres(o.iLength, iLength))
            continue;
        if (poFound == nullptr)
        {
            // For other sizes the first match is final. A B5 sheet goes on through the table,
            // since several records may match it and the paper number decides between them.
            poFound = &o;
            if (!fB5)
                break;
            continue;
        }
        // The comparisons are strict, so of two records with equal totals the earlier one stays.
        if (iMsPaperId == kPaperJisB5 ? MarginSum(o) > MarginSum(*poFound)
                                      : MarginSum(o) < MarginSum(*poFound))
            poFound = &o;
    }
    if (poFound != nullptr)
    {
        aiMargins = {poFound->iLeft, poFound->iTop, poFound->iRight, poFound->iBottom};
        return;
    }
    // No record: the device's custom-size margins, hundredths of a point.
    aiMargins = {0, 0, 0, 0};
    // Without a usable handle there is no device to ask, and the zeros just assigned are the
    // answer.
    if (hPrinter == nullptr || hPrinter == INVALID_HANDLE_VALUE)
        return;
    try
    {
        Printer oPrinter(hPrinter);
        DeviceSettingsManager oSettings(oPrinter);
        // Must stay in the order left, top, right, bottom, because the index also selects the
        // element of aiMargins.
        const int aiFeatures[4] = {kFeatMarginLeft, kFeatMarginTop, kFeatMarginRight,
                                   kFeatMarginBottom};
        for (std::size_t j = 0; j < 4; ++j)
        {
            const std::int32_t iHundredths =
                oSettings.GetIntegerValueFromAttributeBytes(Attr(aiFeatures[j]));
            // For example, 1152 hundredths are 11.52 points, which is 4064 thousandths of a
            // millimetre.
            aiMargins[j] = Number(Dimension(static_cast<double>(iHundredths),
                                            Dimension::UNITS_HUNDREDTHS_OF_POINTS)
                                      .GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS))
                               .GetIntValue(kRounding);
        }
    }
    catch (const VelkorException& oException)
    {
        VelkorException::DisplayExceptionMessage(
            false, true, &oException, CVString(u"" __FILE__), __LINE__,
            CVString(u"GetImageableAreaMarginsFromTable"), nullptr, nullptr, CVString(),
            CVString(u"the device custom-size margins were not read"));
        // The exception may come after some sides have been read; clearing all four avoids a mix
        // of real margins and zeros.
        aiMargins = {0, 0, 0, 0};
    }
}

void LayoutFeatureManager::GetImageableAreaMarginsForPaper(
    ProductData* poProductData, HANDLE hPrinter, int iMsPaperId,
    const std::array<std::int32_t, 4>& aiPaper, std::array<std::int32_t, 4>& aiMargins)
{
    GetImageableAreaMarginsFromTable(ReadMarginsTable(poProductData), hPrinter, iMsPaperId, aiPaper,
                                     aiMargins);
}

// Follows the usual two-call pattern: a call without an output buffer only learns the size, and a
// second one fetches the data. The buffer must hold 16 bytes, the four 32-bit margins; the size is
// reported even when the call then fails for want of a DEVMODE.
HRESULT LayoutFeatureManager::AnswerMarginsQuery(ProductData* poProductData, HANDLE hPrinter,
                                                 const DEVMODEW* poDevmode, void* pvOutput,
                                                 DWORD* pdwNeeded)
{
    if (pdwNeeded != nullptr)
        *pdwNeeded = 16;
    if (pvOutput == nullptr)
        return S_OK;
    if (poDevmode == nullptr)
        return E_FAIL;
    // The DEVMODE gives paper sizes in tenths of a millimetre, so 2100 becomes 210000 thousandths.
    // The first two elements are fillers that the lookup does not read.
    const std::array<std::int32_t, 4> aiPaper = {0, 0, poDevmode->dmPaperWidth * 100,
                                                 poDevmode->dmPaperLength * 100};
    std::array<std::int32_t, 4> aiMargins{};
    GetImageableAreaMarginsForPaper(poProductData, hPrinter, poDevmode->dmPaperSize, aiPaper,
                                    aiMargins);
    std::memcpy(pvOutput, aiMargins.data(), 16);
    return S_OK;
}

// ---------------------------------------------------------------------------
// Data source and observer

std::int32_t LayoutFeatureManager::CustomSizeMargin(tagValueEnum ePdl, tagValueEnum eFamily)
{
    // Page languages other than these three get no custom-size margin.
    const int iPdl = static_cast<int>(ePdl);
    if (iPdl != kValPdlPs && iPdl != kValPdlXps && iPdl != kValPdlPdf)
        return 0;
    // In hundredths of a point: 15 points for the one family and 11.52 for all others.
    return static_cast<int>(eFamily) == kValQuorin ? 1500 : 1152;
}

// Takes the page language and controller family from the standard default settings, not from the
// current ones. Returns 0 until IntegrateSourceData has supplied the integrator.
std::int32_t LayoutFeatureManager::CurrentCustomSizeMargin() const
{
    if (m_poIntegrator == nullptr)
        return 0;
    Settings& oDefaults = m_poIntegrator->GetAdvancedDefaultSettingsInterface().GetSettings(
        DEFAULT_SETTINGS_STANDARD);
    ValueId oPdl;
    ValueId oFamily;
    oDefaults.GetOptionValue(Path(kFeatDriverPdl), oPdl);
    oDefaults.GetOptionValue(Path(kFeatControllerFamily), oFamily);
    return CustomSizeMargin(oPdl.GetValueEnum(), oFamily.GetValueEnum());
}

// Gives all four sides the same margin and skips those the device does not support.
void LayoutFeatureManager::SetCustomSizeMargins(FeatureServices& oServices, std::int32_t iMargin)
{
    // Only margins that differ are written: each write is a change this
    // observer is told of again.
    for (int iFeature : {kFeatMarginLeft, kFeatMarginRight, kFeatMarginTop, kFeatMarginBottom})
    {
        if (!oServices.IsFeatureSupported(Path(iFeature), true))
            continue;
        const std::unique_ptr<IntegerFeatureRef> poFeature =
            oServices.GetIntegerFeature(Path(iFeature));
        int iCurrent = 0;
        // A margin whose value cannot be read is written as well, since it cannot be known to
        // match.
        if (!poFeature->GetValue(iCurrent, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT) ||
            iCurrent != iMargin)
            poFeature->SetValue(iMargin);
    }
}

void LayoutFeatureManager::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), Path(kFeatDriverPdl),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void LayoutFeatureManager::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Kept beyond this call, because CurrentCustomSizeMargin goes through it on later
    // notifications; the object must therefore stay alive as long as notifications can arrive.
    m_poIntegrator = &oInterfaces;
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    constexpr int kFeatFitTo = FEAT_VDRV_SCALING_FIT_TO;
    constexpr int kFeatGutterCreep = FEAT_VDRV_BOOKLET_GUTTER_CREEP_X;
    constexpr int kFeatGutterDimension = FEAT_VDRV_BOOKLET_GUTTER_DIMENSION_X;
    oCaps.AddIntegerRangeCapability(Path(kFeatFitTo), 1, 999);
    oCaps.AddIntegerRangeCapability(Path(kFeatGutterCreep), 0, 353);
    oCaps.AddIntegerRangeCapability(Path(kFeatGutterDimension), 0, 76200);
    Settings& oDefaults =
        oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
    // Each default has to lie within the range added for its feature above, so a change to one of
    // these ranges means checking the value here too.
    oDefaults.SetIntegerValue(Path(kFeatGutterCreep), 0);
    oDefaults.SetIntegerValue(Path(kFeatGutterDimension), 8467);
    oDefaults.SetIntegerValue(Path(kFeatFitTo), 100);
    // The image orders of a booklet, and the margins modes; the pagination
    // that keeps PostScript pages consistent only for a PostScript driver.
    oCaps.AddOptionsCapability(
        Path(kFeatBookletImageOrder),
        {ValueId(As<tagValueEnum>(kValLeftHandFold)), ValueId(As<tagValueEnum>(kValRightHandFold))},
        false);
    ValueId oPdl;
    ValueId oFamily;
    // Read here because both values steer what follows: the page language decides whether there
    // are two margins modes or three, and the family whether further defaults are set.
    oDefaults.GetOptionValue(Path(kFeatDriverPdl), oPdl);
    oDefaults.GetOptionValue(Path(kFeatControllerFamily), oFamily);
    std::vector<ValueId> voMargins = {ValueId(As<tagValueEnum>(kValMarginsStandard)),
                                      ValueId(As<tagValueEnum>(kValMarginsNone))};
    if (oPdl.GetValueEnum() == As<tagValueEnum>(kValPdlPs))
        voMargins.emplace_back(As<tagValueEnum>(kValMarginsConsistentPagination));
    oCaps.AddOptionsCapability(Path(kFeatMargins), voMargins, false);
    if (oFamily.GetValueEnum() == As<tagValueEnum>(kValPendrix))
    {
        // This family prints standard margins, one page a side, no outlines
        // and no booklet unless asked.
        oDefaults.SetOptionValue(Path(kFeatMargins),
                                 ValueId(As<tagValueEnum>(kValMarginsStandard)));
        oDefaults.SetOptionValue(Path(kFeatPageLayoutOutlines),
                                 ValueId(As<tagValueEnum>(kValOutlinesOff)));
        oDefaults.SetOptionValue(Path(kFeatPageLayout), ValueId(As<tagValueEnum>(kValOneUp)));
        oDefaults.SetOptionValue(Path(kFeatBookletMargins),
                                 ValueId(As<tagValueEnum>(kValMarginsStandard)));
        oDefaults.SetBooleanValue(Path(kFeatBooklet), false);
    }
}

// Of the four margins only the left one is observed; a change to it makes ProcessNotification
// bring all four back to the computed value.
void LayoutFeatureManager::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
    const SettingsInstanceId oCurrent(SETTINGS_CURRENT);
    oInterfaces.RegisterObserver(*this, oCurrent, Path(kFeatDriverPdl), oChanged,
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
    oInterfaces.RegisterObserver(*this, oCurrent, Path(kFeatMarginLeft), oChanged,
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

// Stores the address only, so the services must remain valid while notifications come in. Until
// this has been called, ProcessNotification returns at once.
void LayoutFeatureManager::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

// Acts on bundles only and ignores any other kind of notification. SetCustomSizeMargins can cause
// further notifications while this is still running, so nested calls have to be turned away.
void LayoutFeatureManager::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr || m_poFeatureServices == nullptr || m_fSettingMargins)
        return;
    // The margins written here come back as changes: they are not followed.
    m_fSettingMargins = true;
    // Clears the flag on every way out, an exception included. If it stayed set, all later
    // notifications would be ignored.
    struct Clear
    {
        bool& f;
        ~Clear() { f = false; }
    } oClear{m_fSettingMargins};
    // Worked out once for the whole bundle, so every entry in it is handled with the same margin.
    const std::int32_t iMargin = CurrentCustomSizeMargin();
    NotificationBundleIterator oIterator = poBundle->GetIterator();
    while (oIterator.MoreNotifications())
    {
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&oIterator.GetNext());
        // An entry that is not a feature change resets the four margins and, where m_poServices is
        // set, also hands the value on as the default margins, as a Dimension in hundredths of a
        // point.
        if (poChange == nullptr)
        {
            SetCustomSizeMargins(*m_poFeatureServices, iMargin);
            if (m_poServices != nullptr)
            {
                const Dimension oMargin(static_cast<double>(iMargin),
                                        Dimension::UNITS_HUNDREDTHS_OF_POINTS);
                m_poServices->SetDefaultMargins(oMargin, oMargin, oMargin, oMargin);
            }
            continue;
        }
        // The settings instance is checked as well as the feature, so a change to the left margin
        // in another settings instance does not lead to a write.
        if (poChange->GetSettingsInstanceId().GetSettingsEnum() == SETTINGS_CURRENT &&
            static_cast<int>(poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum()) ==
                kFeatMarginLeft)
            SetCustomSizeMargins(*m_poFeatureServices, iMargin);
    }
}
