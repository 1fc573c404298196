// The job's description for the device: the job and watermark descriptions,
// the packed fax data file, the job identification line and its measured
// layout, and the smart-card identity.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/lanfax/lanfaxjobrecords.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/verticalfeatures/cacverticalfeature.h"
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "datamodel/attributes/valueid.h"
#include "environment/printdriver.h"
#include "environment/printjob.h"
#include "environment/user.h"
#include "filterpipeline/filterutilities/saxhandler.h"
#include "platform/clock/localeformats.h"
#include "platform/core/eventcounters.h"
#include "platform/gdi/gdi.h"
#include "platform/printsystem/printsystem.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace
{

using namespace documentevents;

// This number is used twice: as the parameter id under which the text is stored and as the
// IniDataType value inside that text. BuildJobDescription keeps the two equal.
constexpr int kParamFaxWatermark = 38;
/// The cover sheet's watermark drawn blended, when the job says nothing.
constexpr std::uint32_t kFaxDrawBlended = 7172;
constexpr int kParamJobDescription = 39;
constexpr int kParamIdentificationText = 42;
constexpr int kParamIdentificationMetrics = 43;
constexpr int kParamFaxData = 44;

constexpr int kJobType = 36;
// Compared with the job type option in BuildJobDescription. Only a match adds the fax description,
// the packed data file and the cover sheet's watermark.
constexpr int kJobTypeFax = 7894;
/// The job's fax collection and its members.
constexpr int kFaxCollection = 332;
constexpr int kCoverSheet = 334;
constexpr int kCoverSheetOn = 8211;
constexpr int kRecipientInfo = 335;
constexpr int kRecipientsCustom = 8362;
constexpr int kSenderInfo = 336;
constexpr int kSenderHidden = 8371;
constexpr int kCoverSheetCollection = 363;
constexpr int kCoverSheetText = 364;
constexpr int kCoverSheetName = 366;
constexpr int kCoverSheetOrganisation = 367;
constexpr int kCoverSheetVoiceNumber = 368;
constexpr int kCoverSheetFaxNumber = 369;
constexpr int kCoverSheetEmail = 370;
constexpr int kCoverSheetWidth = 375;
constexpr int kCoverSheetLength = 376;
// Stands in for an option when the job has no fax collection. It differs from kCoverSheetOn,
// kSenderHidden and kRecipientsCustom, so it selects none of the special cases that
// FaxJobDescription tests for.
constexpr int kUnspecified = 5001;
constexpr int kJobIdentification = 931;
constexpr int kIdFirstPage = 10185;
constexpr int kIdAllPages = 10186;
constexpr int kResolution = 8;
/// The largest fax data file that is sent.
constexpr DWORD kMaxFaxDataBytes = 0xA00000;
/// Driver capabilities (PDL mask) of the identification line: advance widths
/// for each character, and the Helvetica face.
constexpr std::uint64_t kAdvanceWidths = 0x40;
// Tested as a separate bit, so a mask of 0x240 asks for both the advance widths and this face.
constexpr std::uint64_t kHelvetica = 0x200;

/// The horizontal and vertical resolution of a resolution value.
void ResolutionOf(int iValue, int& riX, int& riY)
{
    // The two axes are kept apart because they can differ: 5025 is 1200 by 600 and 5029 is 400 by
    // 200.
    static const struct
    {
        int iValue;
        int iX;
        int iY;
    } s_aResolutions[] = {
        {5020, 200, 200},   {5021, 300, 300},  {5022, 400, 400},   {5023, 600, 600},
        {5024, 600, 600},   {5025, 1200, 600}, {5026, 1200, 1200}, {5027, 1800, 1800},
        {5028, 2400, 2400}, {5029, 400, 200},
    };
    // Set before the search so that both results are written even for a value the table does not
    // hold. An unknown value therefore counts as 600 by 600.
    riX = riY = 600;
    for (const auto& o : s_aResolutions)
        if (o.iValue == iValue)
        {
            riX = o.iX;
            riY = o.iY;
        }
}

// Writes one tagged number, for instance <Scale>50</Scale> for the tag Scale and the value 50.
// Nothing is escaped here: the value can only be digits and a sign, and the tags are the callers'
// own literals. Text values must go through AppendText instead.
void AppendInt(CVString& rs, const char16_t* pszTag, int iValue)
{
    rs += CVString(u"<") + pszTag + u">" + CVString::FromUtf8(std::to_string(iValue)) + u"</" +
          pszTag + u">";
}

/// The value escaped, so that no text of the user's (a watermark's text or
/// font) can end its tag or add one; the filters read the entities back.
void AppendText(CVString& rs, const char16_t* pszTag, const CVString& sValue)
{
    // Escaping works in place through the pointer, so it is done on a copy and the caller's string
    // stays as it was.
    CVString sEscaped = sValue;
    CSaxHandler::EscapeEntity(&sEscaped);
    rs += CVString(u"<") + pszTag + u">" + sEscaped + u"</" + pszTag + u">";
}

/// The watermark's values of its index in its ini file, tagged.
void AppendWatermarkValues(CVString& rs, int iIndex, const CVString& sIni)
{
    // The raw value is kept in iType because the branches below still test for -1, while the sent
    // text shows 0 in its place.
    int iType = vWmGetIntFromIni(CVString(u"Watermark Type"), iIndex, sIni);
    AppendInt(rs, u"Type", iType == -1 ? 0 : iType);
    // A density outside 1 to 100 is sent as the default of 100.
    const int iDensity = vWmGetIntFromIni(CVString(u"Density"), iIndex, sIni);
    AppendInt(rs, u"Density", iDensity >= 1 && iDensity <= 100 ? iDensity : 100);
    AppendInt(rs, u"XOffset", vWmGetIntFromIni(CVString(u"XOffset"), iIndex, sIni));
    AppendInt(rs, u"YOffset", vWmGetIntFromIni(CVString(u"YOffset"), iIndex, sIni));
    AppendInt(rs, u"Version", vWmGetIntFromIni(CVString(u"Version"), iIndex, sIni));
    // A type of -1 takes this branch with 0, which matches the 0 sent as its Type. Type 2 takes
    // the image branch, and any other type sends just the values written so far.
    if (iType == 0 || iType == 1 || iType == -1)
    {
        // For type 1 the text tag carries the number of the time stamp format, not words: format 3
        // gives <VlkWmText>3</VlkWmText>. The other types of this branch send the stored text.
        const CVString sText = iType == 1 ? CVString::FromUtf8(std::to_string(vWmGetIntFromIni(
                                                CVString(u"TimeStampFormat"), iIndex, sIni)))
                                          : vWmGetStrFromIni(CVString(u"Text"), iIndex, sIni);
        AppendText(rs, u"VlkWmText", sText);
        // Pairs the tag that is sent with the key that is read. They differ for FontEsc, which is
        // read from FontEscapement, so a new entry needs both names checked. The table's order is
        // the order of the tags in the text.
        static const struct
        {
            const char16_t* pszTag;
            const char16_t* pszKey;
        } s_aFont[] = {
            {u"Red", u"Red"},
            {u"Blue", u"Blue"},
            {u"Green", u"Green"},
            {u"FontHeight", u"FontHeight"},
            {u"FontEsc", u"FontEscapement"},
            {u"FontWeight", u"FontWeight"},
            {u"FontItalic", u"FontItalic"},
            {u"FontUnderline", u"FontUnderline"},
            {u"FontStrikeOut", u"FontStrikeOut"},
            {u"FontCharSet", u"FontCharSet"},
        };
        for (const auto& o : s_aFont)
            AppendInt(rs, o.pszTag, vWmGetIntFromIni(CVString(o.pszKey), iIndex, sIni));
        AppendText(rs, u"FontFace", vWmGetStrFromIni(CVString(u"FontFaceName"), iIndex, sIni));
    }
    else if (iType == 2)
    {
        AppendInt(rs, u"Scale", vWmGetIntFromIni(CVString(u"Scale"), iIndex, sIni));
        AppendText(rs, u"ImageFile", vWmGetStrFromIni(CVString(u"BmpFile"), iIndex, sIni));
    }
}

/// The LAN fax job's paper, sender and recipients as the job's fax
/// collection holds them: the cover sheet's size when the cover sheet is on
/// (0 otherwise), the sender-information option and, unless the sender is
/// hidden, the sender's texts of the cover sheet, then the
/// recipient-information option and, for custom recipients, their text.
CVString FaxJobDescription(const VDevmode& roDevmode)
{
    // The cover sheet's collection is nested in the fax collection, so it is looked up only after
    // that one was found. Either may be missing. The lambdas below then supply fallbacks, so the
    // text can be built for a job with no fax data. Such a job gives sizes of 0, SenderInfo 5001,
    // five empty sender texts and RecipientInfo 5001.
    AttributeBytesIndexedList oFax;
    AttributeBytesIndexedList oCover;
    const bool fFax = roDevmode.GetCollectionFromAttributeBytes(AttrId(kFaxCollection), oFax);
    const bool fCover = fFax && oFax.GetCollection(AttrId(kCoverSheetCollection), oCover);
    const auto Option = [&](int iFeature)
    { return fFax ? static_cast<int>(oFax.GetOptionValue(AttrId(iFeature))) : kUnspecified; };
    const auto Text = [&](int iFeature)
    { return fCover ? oCover.GetStringValue(AttrId(iFeature)) : CVString(); };
    // Needs the cover sheet's collection as well as the option, because the width and length are
    // read from that collection.
    const bool fSized = fCover && Option(kCoverSheet) == kCoverSheetOn;
    CVString s;
    AppendInt(s, u"PaperSizeX", fSized ? oCover.GetIntegerValue(AttrId(kCoverSheetWidth)) : 0);
    AppendInt(s, u"PaperSizeY", fSized ? oCover.GetIntegerValue(AttrId(kCoverSheetLength)) : 0);
    const int iSender = Option(kSenderInfo);
    AppendInt(s, u"SenderInfo", iSender);
    // For a hidden sender the five tags are left out altogether. A sender that is shown but has no
    // cover sheet data gets the tags with empty text.
    if (iSender != kSenderHidden)
    {
        AppendText(s, u"Name", Text(kCoverSheetName));
        AppendText(s, u"Email", Text(kCoverSheetEmail));
        AppendText(s, u"Organization", Text(kCoverSheetOrganisation));
        AppendText(s, u"FaxNumber", Text(kCoverSheetFaxNumber));
        AppendText(s, u"VoiceNumber", Text(kCoverSheetVoiceNumber));
    }
    const int iRecipients = Option(kRecipientInfo);
    AppendInt(s, u"RecipientInfo", iRecipients);
    if (iRecipients == kRecipientsCustom)
        AppendText(s, u"CustomRecipientText", Text(kCoverSheetText));
    return s;
}

/// The submission time of the job in local time: the user's short date, two
/// blanks and the user's short time.
CVString SubmissionText(const SYSTEMTIME& st)
{
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    std::tm oUtc{};
    oUtc.tm_year = st.wYear - 1900;
    oUtc.tm_mon = st.wMonth - 1;
    oUtc.tm_mday = st.wDay;
    oUtc.tm_hour = st.wHour;
    oUtc.tm_min = st.wMinute;
    oUtc.tm_sec = st.wSecond;
    // The submitted time is in UTC, and timegm reads the fields as such. mktime would take them
    // for local time, and the conversion below would then shift nothing.
    const std::time_t t = timegm(&oUtc);
    std::tm oLocal{};
    localtime_r(&t, &oLocal);
    // The user's short date and short time.
    const platform::UserTimeTexts oTexts = platform::FormatUserTime(oLocal);
    return CVString::FromUtf8(oTexts.sShortDate + "  " + oTexts.sShortTime);
}

}  // namespace

// Fills roClientData with up to four parameters, each set on its own. A fax job gets its
// description, its data file when that can be packed, and the cover sheet's watermark. Any job,
// fax or not, gets the job's watermark unless that is set to none.
void VelkorUI::BuildJobDescription(ClientJobDataVerticalFeature& roClientData,
                                   WorkflowObjectWithReusableDataModel& roHolder,
                                   VDevmode& roDevmode, const CVString& sPrinterName)
{
    const bool fFax =
        static_cast<int>(roDevmode.GetOptionValueFromAttributeBytes(AttrId(kJobType))) ==
        kJobTypeFax;
    if (fFax)
    {
        roClientData.SetParameter(kParamJobDescription, FaxJobDescription(roDevmode));
        // The result is ignored on purpose of the flow here: a data file that cannot be read
        // leaves that parameter out, and the description and watermarks are still sent.
        AddFaxDataFile(roClientData, roHolder, sPrinterName);
    }
    // The job's watermark, unless the job's watermark setting is off.
    auto* poWatermark = dynamic_cast<WatermarkVerticalFeature*>(
        roHolder.GetDataSource(DataSourceProviderWithDataSources::DS_WATERMARK));
    // Without a watermark data source the index becomes the none id. The block below is then
    // skipped, which is why it can use poWatermark without another null check.
    const int iIndex = poWatermark != nullptr
                           ? WatermarkVerticalFeature::GetWatermarkIdFromDevmode(roDevmode)
                           : WatermarkVerticalFeature::s_iNoneId;
    if (iIndex != WatermarkVerticalFeature::s_iNoneId)
    {
        platform::PassHop("VelkorUI::BuildJobDescription");
        CVString sText;
        AppendInt(sText, u"IniDataType", ClientJobParameter::kJobWatermark);
        // An index that is not the none id but is not above 0 either has no values read from the
        // ini file, and the parameter then holds IniDataType alone.
        if (iIndex > 0)
            AppendWatermarkValues(sText, iIndex, poWatermark->GetWatermarkIniPath());
        roClientData.SetParameter(ClientJobParameter::kJobWatermark, sText);
    }
    // The fax job's watermark: the cover sheet's, by the draw mode and
    // index the fax feature read from the job (none without its record).
    if (fFax)
    {
        auto* poFax = dynamic_cast<LanFaxVerticalFeature*>(
            roHolder.GetDataSource(DataSourceProviderWithDataSources::DS_LAN_FAX));
        // These defaults stay when there is no fax feature or no cover sheet record. A draw mode
        // of 0 in the record also keeps the default, since 0 is taken as not set.
        std::uint32_t uiDrawMode = kFaxDrawBlended;
        int iFaxIndex = 0;
        if (poFax != nullptr && poFax->HasCoverSheetRecord())
        {
            const lanfax::CoverSheetRecord& ab = poFax->GetCoverSheetRecord();
            if (const std::uint32_t ui = lanfax::GetUint32(ab, lanfax::coversheet::kDrawMode))
                uiDrawMode = ui;
            iFaxIndex = static_cast<int>(lanfax::GetUint32(ab, lanfax::coversheet::kWatermarkId));
        }
        CVString sText;
        AppendInt(sText, u"IniDataType", kParamFaxWatermark);
        AppendInt(sText, u"DrawMode", static_cast<int>(uiDrawMode));
        // An index above 0 can only have come from the record, so poFax is not null here. With
        // index 0 the parameter is still sent, holding just IniDataType and DrawMode.
        if (iFaxIndex > 0)
            AppendWatermarkValues(sText, iFaxIndex, poFax->GetFaxWatermarkIniPath());
        roClientData.SetParameter(kParamFaxWatermark, sText);
    }
}

// Reads the printer's fax data file, compresses it into a cabinet and stores it as base64 text.
// Storing is the last step, so a failed read or compression returns false with the parameter not
// set.
bool VelkorUI::AddFaxDataFile(ClientJobDataVerticalFeature& roClientData,
                              WorkflowObjectWithReusableDataModel& roHolder,
                              const CVString& sPrinterName)
{
    try
    {
        auto* poFax = dynamic_cast<LanFaxVerticalFeature*>(
            roHolder.GetDataSource(DataSourceProviderWithDataSources::DS_LAN_FAX));
        // A local feature takes over when the holder has none, since only its path building is
        // needed. It is declared outside the if so that it outlives every use of poFax.
        LanFaxVerticalFeature oOwn;
        if (poFax == nullptr)
            poFax = &oOwn;
        // Must come before GetFaxDataFilePath, which gives the path that this call works out from
        // the printer's name.
        poFax->BuildFaxDataFilePath(sPrinterName);
        SimpleFile oFile(poFax->GetFaxDataFilePath(), kCharacterEncodingAsStored);
        ByteBuffer oData;
        // The limit of 0xA00000 is 10,485,760 bytes, or 10 MiB, and applies to the data before
        // compression.
        oFile.ReadTheFile(oData, kMaxFaxDataBytes);
        const auto poPacked = CabCompressedBuffer::CreateWithUncompressedData(oData, -1);
        roClientData.SetBase64Parameter(kParamFaxData, poPacked->GetCompressedBufferState());
        return true;
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

// Measures the identification line on a device context of its own and sends the text with its
// metrics. Returns true also when there is nothing to send: no usable job devmode, identification
// not asked for, or no job information. False means that the context could not be made or that a
// measurement failed, and then neither parameter is sent.
bool VelkorUI::SendJobIdentificationMetrics(HANDLE hPrinter, HANDLE hdc,
                                            WorkflowObjectWithReusableDataModel&, DWORD dwJobId,
                                            HRESULT)
{
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    ByteBuffer oJobDevmode;
    oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oJobDevmode);
    VDevmode oDevmode;
    if (oJobDevmode.empty() ||
        !oDevmode.AttachToDevmode(reinterpret_cast<DEVMODEW*>(oJobDevmode.data()),
                                  static_cast<DWORD>(oJobDevmode.size()), true))
        return true;
    const int iIdentification =
        static_cast<int>(oDevmode.GetOptionValueFromAttributeBytes(AttrId(kJobIdentification)));
    if (iIdentification != kIdFirstPage && iIdentification != kIdAllPages)
        return true;

    PrintJob oJob;
    const auto* poJob =
        reinterpret_cast<const platform::JOB_INFO_2W*>(oJob.GetJobInfo(hPrinter, dwJobId, 2));
    if (poJob == nullptr)
        return true;
    CVString sUser;
    User::GetCurrentUserName(sUser);
    // Joins user, submission time and document name with a comma and a blank. A job without a
    // document name gives an empty last part, so the line then ends after the second comma and
    // blank.
    const CVString sText = sUser + u", " + SubmissionText(poJob->Submitted) + u", " +
                           CVString(poJob->pDocument != nullptr ? poJob->pDocument : u"");
    const std::u16string sText16(sText.GetView());
    const std::uint64_t ullPdl = PrintDriver().GetDriverCapability(hPrinter, kPdlMask);

    const CVString sPrinterName = PrinterNameOf(hPrinter);
    const std::u16string sPrinter16(sPrinterName.GetView());
    // Created from the job's own devmode, so the text is measured with that job's settings. The
    // font is also selected here rather than into the caller's hdc, which stays unchanged.
    HDC hdcMeasure =
        platform::CreateDCW(nullptr, sPrinter16.c_str(), nullptr, oDevmode.GetPublicDevmode());
    if (hdcMeasure == nullptr)
        return false;
    LOGFONTW oFont{};
    // Nine points in device pixels, where adding 36, half of 72, rounds to the nearest. At 300
    // dpi, 2700 + 36 = 2736, and 2736 / 72 gives 38. The negative sign makes GDI match the
    // character height rather than the cell height.
    oFont.lfHeight = -((9 * platform::GetDeviceCaps(hdcMeasure, platform::LOGPIXELSY) + 36) / 72);
    const std::u16string sFace = (ullPdl & kHelvetica) != 0 ? u"Helvetica" : u"Arial";
    // copy writes no terminating null. The zeroed oFont supplies it, as both names are far shorter
    // than the field.
    sFace.copy(oFont.lfFaceName, sFace.size());
    HGDIOBJ hFont = platform::CreateFontIndirectW(&oFont);
    HGDIOBJ hOld = hFont != nullptr ? platform::SelectObject(hdcMeasure, hFont) : nullptr;
    SIZE oExtent{};
    TEXTMETRICW oMetrics{};
    // The tests run in order, so nothing is measured when the font could not be made. A failure is
    // only noted here, because the font and the context must still be released below.
    bool fMeasured = hFont != nullptr &&
                     platform::GetTextExtentPoint32W(hdcMeasure, sText16.c_str(),
                                                     static_cast<int>(sText16.size()), &oExtent) &&
                     platform::GetTextMetricsW(hdcMeasure, &oMetrics);
    int iResolutionX = 600;
    int iResolutionY = 600;
    ResolutionOf(static_cast<int>(oDevmode.GetOptionValueFromAttributeBytes(AttrId(kResolution))),
                 iResolutionX, iResolutionY);
    // The order is fixed: width, height, descent, then the horizontal and vertical resolution.
    // Character widths, when the driver asks for them, follow from the sixth value on, so a text
    // of 30 units gives 35 values.
    std::vector<std::int32_t> viMetrics = {oExtent.cx, oExtent.cy, oMetrics.tmDescent, iResolutionX,
                                           iResolutionY};
    if (fMeasured && (ullPdl & kAdvanceWidths) != 0)
        for (char16_t ch : sText16)
        {
            // Each UTF-16 unit is measured alone, which gives one width for each unit of the text.
            // One failure discards the whole result, since a shorter list would no longer line up
            // with the text.
            SIZE oChar{};
            if (!platform::GetTextExtentPoint32W(hdcMeasure, &ch, 1, &oChar))
            {
                fMeasured = false;
                break;
            }
            viMetrics.push_back(oChar.cx);
        }
    if (hFont != nullptr)
    {
        // The old font goes back first, because a GDI font should not be deleted while it is
        // selected into a context.
        platform::SelectObject(hdcMeasure, hOld);
        platform::DeleteObject(hFont);
    }
    platform::DeleteDC(hdcMeasure);
    // Tested only after the font and the context are released, so the failing path leaks neither.
    if (!fMeasured)
        return false;

    ByteBuffer oBytes;
    for (std::int32_t i : viMetrics)
        oBytes.append(ByteBuffer::createFromIntValue(i));
    // Text and metrics are set on the same object and committed together, after every measurement
    // has succeeded, so the metrics sent belong to the text sent.
    ClientJobDataVerticalFeature oClientData(hPrinter, static_cast<HDC>(hdc), dwJobId);
    oClientData.SetParameter(kParamIdentificationText, sText);
    oClientData.SetBase64Parameter(kParamIdentificationMetrics, oBytes);
    oClientData.CommitAdditions();
    return true;
}

// Passes on what the smart-card feature finds and returns whether it found an identity. The trace
// setting is looked up only after a find, and rsIdentity itself is not logged.
bool VelkorUI::GetSmartCardIdentity(CVString& rsIdentity, CVString& rsFqdn)
{
    const bool fFound = CACVerticalFeature::GetSmartCardIdentity(rsIdentity, rsFqdn);
    // The card's domain is traced (when the smart-card trace is on), never
    // written to the console.
    if (fFound && Logger::IsLoggingEnabledW(CVString(u"SmartCard")))
        Logger(CVString(u"SmartCard.log"), CVString(u"SmartCard"), false)
            .LogMessage(CVString(u"FQDN= ") + rsFqdn);
    return fFound;
}
