// The print-time watermark: the job's settings read from its DEVMODE, the
// generator's flags, and the fragment handed to the core driver.
#include "complugins/watermark/watermarkprinttime.h"

#include "complugins/halftone/pclhalftone.h"
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/layout/layoutfeaturemanager.h"
#include "complugins/msdevmode/msfeaturemanager.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "complugins/workflow/workflowobject.h"
#include "environment/driverloadedcontext.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/gdi/gdi.h"
#include "platform/printsystem/printsystem.h"
#include "renderingutilities/watermark/watermarkcapture.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace
{

/// A flag set when a job setting has one value.
struct EqualityFlag
{
    // A pointer to member, so that one loop in ComputeWatermarkFlags can test different fields of
    // WatermarkJobSettings against the table.
    int WatermarkJobSettings::*piField;
    int iValue;
    DWORD dwFlag;
};

// The rows are independent and their bits are ORed, so their order does not matter and two values
// may share a bit, as layouts 7241 and 7243 do. ComputeWatermarkFlags reads 0x1000, 0x1000000 and
// 0x2000000 back to derive 0x40000, so changing those bits here means changing the tests there.
constexpr EqualityFlag kEqualityFlags[] = {
    {&WatermarkJobSettings::iFirstPage, 7480, 0x20},
    {&WatermarkJobSettings::iPageLayout, 7241, 0x1000000},
    {&WatermarkJobSettings::iPageLayout, 7243, 0x1000000},
    {&WatermarkJobSettings::iSubsequentRotation, 10240, 0x2000000},
    {&WatermarkJobSettings::iIntelligentRotation, 10238, 0x4000000},
    {&WatermarkJobSettings::iOrientation, 5011, 0x1000},
    {&WatermarkJobSettings::iOrientation, 5012, 0x2000},
    {&WatermarkJobSettings::iControllerFamily, 8430, 0x8000},
    {&WatermarkJobSettings::iControllerFamily, 8431, 0x200000},
    {&WatermarkJobSettings::iMargins, 8010, 0x80000},
    {&WatermarkJobSettings::iHonorOutputSize, 9685, 0x800000},
    {&WatermarkJobSettings::iPageLayout, 7245, 0x100000},
};

// Bits of the driver capability. CreateWatermark draws nothing for a driver that has none of these
// three.
constexpr std::uint64_t kCapPostScript = 0x200;
constexpr std::uint64_t kCapPcl5 = 0x80;
constexpr std::uint64_t kCapPclXl = 0x40;
constexpr DWORD kValidJobSignature = 0x474B5321;
// The value is above INT_MAX, hence the cast: the escape code parameter is a signed int, and a
// reader has to cast back to DWORD to compare it with 0xF4357504.
constexpr int kCaptureEscape = static_cast<int>(0xF4357504u);
constexpr short kUserDefinedPaper = 256;
constexpr short kMonochrome = 1;         ///< dmColor
constexpr int kJobTypeFax = 7894;        ///< vdrv-job-type
constexpr DWORD kCoreHalftoneKind = 33;  ///< core driver setting keys
constexpr DWORD kCoreResolution = 8;

// Ignores case by raising only the first argument, so psz must already be in upper case:
// "iexplore.exe" matches u"IEXPLORE.EXE", while a literal with a lower-case letter would match
// nothing.
bool SameText(const CVString& s, const char16_t* psz)
{
    CVString sUpper = s;
    sUpper.MakeUpper();
    return sUpper == CVString(psz);
}

/// The paper fields of a DEVMODE, put back when the scope ends.
class SavedPaperFields
{
public:
    // Keeps a reference as well as the copies, so the DEVMODE must outlive this object.
    explicit SavedPaperFields(DEVMODEW& oDevmode)
        : m_oDevmode(oDevmode),
          m_dwFields(oDevmode.dmFields),
          m_sPaperSize(oDevmode.dmPaperSize),
          m_sPaperWidth(oDevmode.dmPaperWidth),
          m_sPaperLength(oDevmode.dmPaperLength)
    {
    }
    // Runs on each way out of the scope, early returns and exceptions included, so the caller gets
    // its own paper size back.
    ~SavedPaperFields()
    {
        m_oDevmode.dmFields = m_dwFields;
        m_oDevmode.dmPaperSize = m_sPaperSize;
        m_oDevmode.dmPaperWidth = m_sPaperWidth;
        m_oDevmode.dmPaperLength = m_sPaperLength;
    }
    // A copy would write the saved fields back a second time, at the end of another scope.
    SavedPaperFields(const SavedPaperFields&) = delete;
    SavedPaperFields& operator=(const SavedPaperFields&) = delete;

private:
    DEVMODEW& m_oDevmode;
    DWORD m_dwFields;
    short m_sPaperSize;
    short m_sPaperWidth;
    short m_sPaperLength;
};

// Gives the option as a plain int, which is how WatermarkJobSettings and the flag table hold and
// compare option values.
int OptionOf(VDevmode& oView, int iFeature)
{
    return static_cast<int>(
        oView.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(iFeature)));
}

/// A length in tenths of a millimetre as the DEVMODE holds it; 0 when it is
/// none or does not fit.
short TenthsOfMillimetre(const Dimension& oLength)
{
    const int i = Number(oLength.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS))
                      .GetIntValue(0.499999);
    // The DEVMODE fields are shorts, so 32767 (about 3.28 m) is the longest length that passes;
    // 32768 would turn negative in the cast and gives 0 instead.
    return i > 0 && i <= SHRT_MAX ? static_cast<short>(i) : 0;
}

/// The job's effective media size (vdrv-effective-col / media-col /
/// media-size) as a user-defined paper of the DEVMODE; nothing when the job
/// has no such size.
void ApplyEffectivePaperSize(VDevmode& oView, DEVMODEW& oDevmode)
{
    AttributeBytesIndexedList oEffective;
    AttributeBytesIndexedList oMedia;
    // The media collection is nested in the effective one, so it is looked up only once the outer
    // one has been found.
    if (!oView.GetCollectionFromAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_EFFECTIVE_COL), oEffective) ||
        !oEffective.GetCollection(AttributeBytesFeatureId(DataModelIds::FEAT_MEDIA_COL), oMedia))
        return;
    Dimension oWidth;
    Dimension oLength;
    bool fSpecified = false;
    oMedia.GetPaperSizeValues(AttributeBytesFeatureId(DataModelIds::FEAT_MEDIA_SIZE), oWidth,
                              oLength, &fSpecified);
    const short sWidth = TenthsOfMillimetre(oWidth);
    const short sLength = TenthsOfMillimetre(oLength);
    // Both lengths are checked before the first write, so the DEVMODE is either changed as a whole
    // or left as it was.
    if (!fSpecified || sWidth == 0 || sLength == 0)
        return;
    oDevmode.dmPaperSize = kUserDefinedPaper;
    oDevmode.dmPaperWidth = sWidth;
    oDevmode.dmPaperLength = sLength;
    // The form name and paper size bits are cleared so that the width and length alone describe
    // the paper. With only DM_PAPERSIZE set, dmFields goes from 0x2 to 0xC.
    oDevmode.dmFields =
        (oDevmode.dmFields & ~(DM_FORMNAME | DM_PAPERSIZE)) | DM_PAPERLENGTH | DM_PAPERWIDTH;
}

bool IsRawJob(HANDLE hPrinter, DWORD dwJobId)
{
    DWORD cbNeeded = 0;
    // Asks for the size only: with no buffer the call can but report the bytes it needs. A size of
    // 0 means there is no job to read, and the job counts as not raw.
    platform::GetJob(hPrinter, dwJobId, 1, nullptr, 0, &cbNeeded);
    if (cbNeeded == 0)
        return false;
    std::vector<BYTE> vb(cbNeeded);
    // The job can change or vanish between the two calls, so the second may fail although the
    // first gave a size.
    if (platform::GetJob(hPrinter, dwJobId, 1, vb.data(), cbNeeded, &cbNeeded) != ERROR_SUCCESS)
        return false;
    // poJob points into vb, which has to stay alive and unchanged while the job is read.
    const auto* poJob = reinterpret_cast<const platform::JOB_INFO_1W*>(vb.data());
    return poJob->pDatatype != nullptr && SameText(CVString(poJob->pDatatype), u"RAW");
}

}  // namespace

// Turns the name of the chosen watermark option into a store id. The name must consist of one to
// six decimal digits; 0 stands for no watermark and is the answer for any other name.
int WatermarkVerticalFeature::GetWatermarkIdFromDevmode(VDevmode& oView)
{
    bool fSpecified = false;
    CVString sName = oView.GetNewValueIdFromAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_WATERMARK), &fSpecified);
    if (sName.IsEmpty())
    {
        // Without a new value id the option may still be one of the enumerated values, whose name
        // is then parsed by the same rules. An unspecified option leaves the name empty and ends
        // in 0.
        const auto eValue = oView.GetOptionValueFromAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_WATERMARK));
        if (eValue != DataModelIds::VAL_UNSPECIFIED)
            sName = ValueId(eValue).GetValueName();
    }
    // Six digits keep the id at 999999 or less, so the sum below cannot overflow an int.
    if (sName.IsEmpty() || sName.GetLength() > 6)
        return 0;
    int iId = 0;
    for (char16_t c : sName.GetView())
    {
        // One wrong character rejects the whole name: "12a" gives 0, not 12.
        if (c < u'0' || c > u'9')
            return 0;
        // For "27" the id goes from 0 to 2 and then to 2 * 10 + 7 = 27.
        iId = iId * 10 + (c - u'0');
    }
    return iId;
}

// Reads two settings of the core driver for the halftone of a PCL 5 watermark. A VelkorException
// is absorbed here, so the watermark is still drawn, with default settings.
PclHalftoneCoreSettings ReadCoreHalftoneSettings(HANDLE hPrinter, VDevmode& oView)
{
    PclHalftoneCoreSettings oCore;
    try
    {
        const std::unique_ptr<MsFeatureManager> poCore =
            CreateMsFeatureManager(hPrinter, &oView, nullptr, nullptr);
        oCore.eHalftoneKind = static_cast<DataModelIds::tagValueEnum>(
            poCore->GetMsOptionFeatureValue(kCoreHalftoneKind));
        oCore.eResolution = static_cast<DataModelIds::tagValueEnum>(
            poCore->GetMsOptionFeatureValue(kCoreResolution));
    }
    catch (const VelkorException&)
    {
        // Drops a halftone kind already read when the resolution fails, so the caller gets both
        // settings or neither.
        oCore = PclHalftoneCoreSettings();
    }
    return oCore;
}

// Depends on nothing but its argument. The order of the steps matters, because the later tests
// read bits that the earlier ones set in dw.
DWORD ComputeWatermarkFlags(const WatermarkJobSettings& o)
{
    DWORD dw = 0;
    // Mode 7171 sets no bit, 7172 sets 0x2, and any other value, an unset one included, sets 0x10.
    if (o.iDrawMode == 7172)
        dw |= 0x2;
    else if (o.iDrawMode != 7171)
        dw |= 0x10;
    for (const EqualityFlag& r : kEqualityFlags)
        if (o.*r.piField == r.iValue)
            dw |= r.dwFlag;
    // PostScript takes precedence: a driver with both capabilities gets 0x4 and never 0x8. One
    // with PCL XL alone gets neither.
    if ((o.ullCapability & kCapPostScript) != 0)
        dw |= 0x4;
    else if ((o.ullCapability & kCapPcl5) != 0 && o.iGraphicsMode == 5230)
        dw |= 0x8;
    // The fold side counts only while a layout is active, so 0x10000 never appears without 0x80.
    if (o.fLayoutActive)
        dw |= o.fRightHandFold ? 0x80 | 0x10000 : 0x80;
    // CreateWatermark leaves the layout at 7240 for drivers with the PCL 5 capability, so for
    // their jobs with an attribute list this bit stays clear.
    if (o.iPageLayout != 7240 && o.iPageLayout != 5001)
        dw |= 0x40;
    if ((o.ullCapability & kCapPostScript) != 0 && o.iMirroredImage == 5191)
        dw |= 0x8000000;
    // Together with the two orientation rows of the table this sets exactly one of 0x800, 0x1000
    // and 0x2000.
    if (o.iOrientation != 5011 && o.iOrientation != 5012)
        dw |= 0x800;
    if (o.fRawDataType)
        dw |= 0x100;
    // The application matters only for PostScript with a page layout, so this must follow the
    // steps that set 0x4 and 0x40.
    if ((dw & 0x4) != 0 && (dw & 0x40) != 0)
    {
        if (SameText(o.sApplication, u"IEXPLORE.EXE") || SameText(o.sApplication, u"IEUSER.EXE"))
            dw |= 0x20000;
        else if (SameText(o.sApplication, u"FIREFOX.EXE"))
            dw |= 0x400000;
    }
    const bool fLandscape = (dw & 0x1000) != 0;
    // On a PostScript driver the rotation counts only when the image is mirrored as well; on the
    // others it counts by itself.
    const bool fTurned =
        (dw & 0x1000) != 0 && (dw & 0x2000000) != 0 && ((dw & 0x4) == 0 || (dw & 0x8000000) != 0);
    // Example: orientation 5011 with layout 7241 has the expected orientation 5010, so the two
    // differ and 0x40000 is set. On a PostScript driver with draw mode 7171 and nothing else that
    // sets a bit, the result is 0x1041044.
    const bool fNupAgainstSheet =
        o.iOrientation != o.iExpectedOrientation && (dw & 0x1000000) != 0 && fLandscape;
    // The counterpart for layouts that do not turn the page: 5011 with layout 7245 and no booklet
    // expects 5011 too, and sets 0x40000 by this test.
    const bool fLayoutWithSheet = (dw & 0x40) != 0 && (dw & 0x1000000) == 0 && fLandscape &&
                                  o.iOrientation == o.iExpectedOrientation;
    if (fTurned || fNupAgainstSheet || fLayoutWithSheet)
        dw |= 0x40000;
    return dw;
}

// Works from the DEVMODE stored in the job data, not from the one passed in, which is ignored. In
// the spooler's context, or without a stored DEVMODE, it returns 0 and draws nothing.
HRESULT WatermarkVerticalFeature::ProcessJobWatermark(HANDLE hPrinter, HDC hdc, DEVMODEW*)
{
    if (DriverLoadedContext().IsSpoolerContext())
        return 0;
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    ByteBuffer oDevmode;
    // The block is used as a DEVMODEW below, so one shorter than that structure is refused.
    if (!oJobData.GetJobDataBlock(VirtualizedPDevJobDataMgr::kJobDataBlockItem, oDevmode) ||
        oDevmode.size() < sizeof(DEVMODEW))
        return 0;
    Initialize(hPrinter, m_fConstraintsEnabled);
    return CreateWatermark(hPrinter, hdc, reinterpret_cast<DEVMODEW*>(oDevmode.data()),
                           static_cast<DWORD>(oDevmode.size()));
}

// Returns 0 both when the watermark was handed over and when the job calls for none; E_FAIL means
// that the printer, the workflow or the generator failed, or that a standard exception was caught.
HRESULT WatermarkVerticalFeature::CreateWatermark(HANDLE hPrinter, HDC hdc, DEVMODEW* poDevmode,
                                                  DWORD cbDevmode)
{
    if (hPrinter == nullptr || hdc == nullptr || poDevmode == nullptr)
        return 0;
    // ApplyEffectivePaperSize may replace the paper for the generator, which reads this DEVMODE;
    // the job's own paper returns only when the function ends.
    SavedPaperFields oSaved(*poDevmode);
    try
    {
        VDevmode oView(poDevmode, cbDevmode, true);
        WatermarkJobSettings oJob;
        oJob.iOrientation = OptionOf(oView, 3);
        const int iLayout = OptionOf(oView, 215);
        const bool fBooklet = oView.GetBooleanValueFromAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_BOOKLET));
        oJob.iExpectedOrientation = oJob.iOrientation;
        // These layouts and a booklet turn the page against the sheet: 5010 expects 5011, and any
        // other orientation expects 5010.
        if (iLayout == 7241 || iLayout == 7243 || fBooklet)
            oJob.iExpectedOrientation = oJob.iOrientation == 5010 ? 5011 : 5010;

        VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
        // Starts at 0, so a job without item 12 fails the comparison just as one with a wrong
        // value does.
        DWORD dwSignature = 0;
        oJobData.GetJobDataDword(12, dwSignature);
        if (dwSignature != kValidJobSignature)
            return 0;
        // The reverse of the signature: a missing item 11 leaves the watermark enabled, and only a
        // value other than zero turns it off.
        DWORD dwDisabled = 0;
        if (oJobData.GetJobDataDword(11, dwDisabled) && dwDisabled != 0)
            return 0;

        m_ullDriverCapability = ReadDriverCapability();
        oJob.ullCapability = m_ullDriverCapability;
        if ((m_ullDriverCapability & (kCapPostScript | kCapPcl5 | kCapPclXl)) == 0)
            return 0;

        // With an empty list the id and the application name the object already holds stay in use,
        // and the settings read below keep their defaults.
        const bool fList = !oView.IsAttributeBytesListEmpty();
        if (fList)
        {
            // Overwrites the id held so far, even with 0, so a list that names no watermark
            // suppresses one selected earlier.
            m_iWatermarkId = WatermarkVerticalFeature::GetWatermarkIdFromDevmode(oView);
            if (m_iWatermarkId != 0)
            {
                if (oView.HasAttribute(11))
                {
                    DWORD dwSource = 0;
                    if (oView.GetAttributeDword(11, dwSource))
                        poDevmode->dmDefaultSource = static_cast<short>(dwSource & 0xFFFF);
                }
                // The application that made the DEVMODE, as its private
                // block recorded it.
                CVString sApplication;
                if (oView.GetAttributeString(PrivateDevmodeBlock::kApplicationName, sApplication))
                    m_sApplicationName = sApplication;
                oJob.iControllerFamily = OptionOf(oView, 285);
                oJob.iDrawMode = OptionOf(oView, 156);
                oJob.iFirstPage = OptionOf(oView, 157);
                oJob.fRightHandFold = OptionOf(oView, 51) == 5461;
                // Stays in force for a driver with the PCL 5 capability; the other branch replaces
                // it with the job's layout.
                oJob.iPageLayout = 7240;
                if ((m_ullDriverCapability & kCapPcl5) != 0)
                    oJob.iGraphicsMode = OptionOf(oView, 31);
                else
                {
                    // Where the driver lays the pages out, the watermark is
                    // drawn for the sheet: the effective paper size of the job.
                    // A layout is in force only for several pages a sheet or a
                    // booklet: a 1-up job's page is its sheet, and its watermark
                    // stands where the page puts it.
                    LayoutFeatureManager oLayout;
                    oLayout.Initialize(hPrinter, false, nullptr);
                    const bool fLayoutInForce = (iLayout != 7240 && iLayout != 5001) || fBooklet;
                    // The layout manager is asked only when a layout is in force, and
                    // fLayoutActive needs both.
                    oJob.fLayoutActive = fLayoutInForce && oLayout.IsEmulatingLayout();
                    oJob.iPageLayout = iLayout;
                    if (oJob.fLayoutActive)
                        ApplyEffectivePaperSize(oView, *poDevmode);
                }
                oJob.iMirroredImage = OptionOf(oView, 27);
                oJob.iSubsequentRotation = OptionOf(oView, 950);
                oJob.iIntelligentRotation = OptionOf(oView, 949);
                oJob.iMargins = OptionOf(oView, 311);
                oJob.iHonorOutputSize = OptionOf(oView, 751);
            }
        }
        oJob.sApplication = m_sApplicationName;
        // Catches a list without a usable watermark as well as an empty list on an object that
        // holds no id.
        if (m_iWatermarkId < 1)
            return 0;
        DWORD dwJobId = 0;
        if (oJobData.GetJobDataDword(16, dwJobId) && dwJobId != 0)
            oJob.fRawDataType = IsRawJob(hPrinter, dwJobId);
        m_eDrawMode = static_cast<DataModelIds::tagValueEnum>(oJob.iDrawMode);
        m_eFirstPage = static_cast<DataModelIds::tagValueEnum>(oJob.iFirstPage);
        const DWORD dwFlags = ComputeWatermarkFlags(oJob);

        CVString sPrinter;
        if (!Printer().GetPrinterName(hPrinter, sPrinter))
            return E_FAIL;
        WorkflowObject oWorkflow;
        if (!oWorkflow.BindToPrinter(hPrinter))
            return E_FAIL;
        // Without a list there is no job type to read, and 5001 never equals the fax type, so only
        // dmColor can then call for the halftone.
        const int iJobType = fList ? OptionOf(oView, 36) : 5001;
        // These stay empty, and the size 0 by 0, unless the halftone step fills them; the
        // generator receives them either way.
        ByteBuffer oThresholds;
        ByteBuffer oTones;
        SIZE oHalftone{0, 0};
        // A monochrome or fax PCL 5 job draws its watermark with the job's
        // halftone and tone curve.
        if ((m_ullDriverCapability & kCapPcl5) != 0 &&
            (poDevmode->dmColor == kMonochrome || iJobType == kJobTypeFax))
            if (ProductData* poProduct = oWorkflow.GetProductDataObj())
                PclHalftone().WriteHalftoneData(oThresholds, hPrinter, *poProduct, oView,
                                                ReadCoreHalftoneSettings(hPrinter, oView),
                                                oHalftone, oTones);
        const CVString sStore = GetWatermarkIniPath();
        // The paper in poDevmode may be the effective size by now. The capability is cut to its
        // low 32 bits, which still hold the three language bits tested above.
        PDLMACRO* poMacro = Gen5vGenerateWmPDL(
            hdc, poDevmode, sPrinter.GetString(), sStore.GetString(), m_iWatermarkId, 100, dwFlags,
            static_cast<DWORD>(m_ullDriverCapability & 0xFFFFFFFF), oHalftone, oThresholds, oTones,
            oWorkflow.GetProductDataObj(), fList ? 1 : 0);
        if (poMacro == nullptr)
            return E_FAIL;
        DWORD dwLength = 0;
        // The block begins with its length in a DWORD, and that number is the input size of the
        // escape.
        std::memcpy(&dwLength, poMacro, sizeof dwLength);
        BYTE bOut = 0;
        platform::ExtEscape(hdc, kCaptureEscape, static_cast<int>(dwLength), poMacro, 1, &bOut);
        // The escape reads the block, so it may be released only after that call.
        Gen5vGenerateWmPDLCleanup(poMacro);
        return 0;
    }
    catch (const std::exception& o)
    {
        // Reports the exception and turns it into E_FAIL, so that it does not reach the caller of
        // the print job.
        VelkorException::DisplayExceptionMessage(
            false, false, &o, CVString(u"" __FILE__), __LINE__,
            CVString(u"WatermarkVerticalFeature::CreateWatermark"), nullptr, m_hOwner, CVString(),
            CVString());
        return E_FAIL;
    }
}
