// Print time: whether a job is a fax job, its settings read from the job's
// DEVMODE, and the fax data handed to the renderer through escapes on the
// job's device context.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/lanfax/lanfaxjobrecords.h"
#include "complugins/lanfax/lanfaxpaths_internal.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/msdevmode/msfeaturemanager.h"
#include "complugins/vdevmode/vdevmode.h"
#include "environment/driverloadedcontext.h"
#include "environment/printjob.h"
#include "platform/gdi/gdi.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/utctime.h"

#include <exception>
#include <memory>

using namespace DataModelIds;
using namespace lanfax;

namespace
{

constexpr DWORD kFaxMarker = 0x474B5321;
constexpr std::int32_t kItemNotFax = 11;
constexpr std::int32_t kItemJobId = 16;
constexpr std::int32_t kItemFaxState = 19;
constexpr std::uint64_t kCapLanguages = 0x200 | 0x80 | 0x40;
constexpr std::uint64_t kCapPcl5 = 0x80;
constexpr int kCoverSheetOn = 8211;
constexpr int kRecipientsShown = 8360;
constexpr int kDrawBlended = 7172;
constexpr DWORD kMsGraphicsMode = 31;

DWORD DevmodeSize(const DEVMODEW& o)
{
    return static_cast<DWORD>(o.dmSize) + o.dmDriverExtra;
}

bool IsNotFaxContext(HDC hdc, HANDLE hPrinter)
{
    DWORD dw = 0;
    return VirtualizedPDevJobDataMgr(hdc, hPrinter).GetJobDataDword(kItemNotFax, dw) && dw != 0;
}

std::uint32_t Option(const AttributeBytesIndexedList& o, int iFeature)
{
    return static_cast<std::uint32_t>(o.GetOptionValue(AttributeBytesFeatureId(iFeature)));
}

CVString String(const AttributeBytesIndexedList& o, int iFeature)
{
    return o.GetStringValue(AttributeBytesFeatureId(iFeature));
}

/// Sends one escape; true when the renderer took it.
bool Send(HDC hdc, int iCode, const std::vector<BYTE>& vb)
{
    BYTE bOut = 0;
    return platform::ExtEscape(hdc, iCode, static_cast<int>(vb.size()), vb.data(), 1, &bOut) > 0;
}

/// Pauses the job unless it is paused already, and resumes it when the scope
/// ends if it was paused here.
class JobPause
{
public:
    JobPause(HANDLE hPrinter, DWORD dwJobId) : m_hPrinter(hPrinter), m_dwJobId(dwJobId)
    {
        if (hPrinter == nullptr || dwJobId == 0)
            return;
        PrintJob oJob;
        const auto* poInfo =
            reinterpret_cast<const platform::JOB_INFO_1W*>(oJob.GetJobInfo(hPrinter, dwJobId, 1));
        if (poInfo == nullptr || (poInfo->Status & platform::JOB_STATUS_PAUSED) != 0)
            return;
        m_fPaused = platform::SetJob(hPrinter, dwJobId, 0, nullptr, platform::JOB_CONTROL_PAUSE) ==
                    ERROR_SUCCESS;
    }
    ~JobPause()
    {
        if (m_fPaused)
            platform::SetJob(m_hPrinter, m_dwJobId, 0, nullptr, platform::JOB_CONTROL_RESUME);
    }
    JobPause(const JobPause&) = delete;
    JobPause& operator=(const JobPause&) = delete;

private:
    HANDLE m_hPrinter;
    DWORD m_dwJobId;
    bool m_fPaused = false;
};

}  // namespace

bool LanFaxVerticalFeature::IsFaxJob(HDC hdc, DEVMODEW* poDevmode, bool& fHasRecipients)
{
    try
    {
        if (poDevmode == nullptr || t_fPrintingCoverSheet)
            return false;
        VDevmode oView(poDevmode, DevmodeSize(*poDevmode), true);
        if (oView.IsAttributeBytesListEmpty())
            return false;
        if (IsNotFaxContext(hdc, m_hPrinter))
            return false;
        m_oCurrentJobType =
            ValueId(oView.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kFeatJobType)));
        if (m_oCurrentJobType.GetValueEnum() != V(kValueFax))
            return false;
        fHasRecipients = CheckForRecipients();
        return true;
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(false, false, &o, CVString(u"lanfaxfaxjob"),
                                                 __LINE__,
                                                 CVString(u"LanFaxVerticalFeature::IsFaxJob"),
                                                 nullptr, m_hOwner, CVString(), CVString());
        return false;
    }
}

int LanFaxVerticalFeature::ProcessFaxJob(ApplicationFeatureServices* poServices, HANDLE hPrinter,
                                         HDC hdc, void* pvContext)
{
    try
    {
        if (DriverLoadedContext().IsSpoolerContext())
            return 0;
        ByteBuffer oDevmode;
        if (!VirtualizedPDevJobDataMgr(hdc, hPrinter)
                 .GetJobDataBlock(VirtualizedPDevJobDataMgr::kJobDataBlockItem, oDevmode) ||
            oDevmode.size() < sizeof(DEVMODEW))
            return 0;
        auto* poDevmode = reinterpret_cast<DEVMODEW*>(oDevmode.data());
        if (DevmodeSize(*poDevmode) > oDevmode.size())
            return 0;
        TextResourceLoader::Initialize(hPrinter, false);
        return FaxJob(hdc, poDevmode, poServices, pvContext);
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(false, false, &o, CVString(u"lanfaxfaxjob"),
                                                 __LINE__,
                                                 CVString(u"LanFaxVerticalFeature::ProcessFaxJob"),
                                                 nullptr, m_hOwner, CVString(), CVString());
        return 0;
    }
}

int LanFaxVerticalFeature::FaxJob(HDC hdc, DEVMODEW* poDevmode,
                                  ApplicationFeatureServices* poServices, void* pvContext)
{
    try
    {
        // 1. Only the job the document events marked, never the driver's own.
        if (hdc == nullptr || poDevmode == nullptr || t_fPrintingCoverSheet)
            return 0;
        VirtualizedPDevJobDataMgr oJobData(hdc, m_hPrinter);
        DWORD dwState = 0;
        if (!oJobData.GetJobDataDword(kItemFaxState, dwState) || dwState != kFaxMarker)
            return 0;
        if (IsNotFaxContext(hdc, m_hPrinter))
            return 0;
        // 2. The settings.
        if (!ReadFaxJobSettings(poDevmode, true, pvContext))
            return 0;
        if ((m_ullDriverCapability & kCapLanguages) == 0)
            return 0;
        // 3. The fax data file: with the recipients unless the printer takes
        // them in its job ticket and the cover sheet does not show them.
        const bool fTicket = m_fJobTicketCapability;
        const bool fShowsRecipients =
            GetUint32(m_abJobSettings, settings::kCoverSheet) == kCoverSheetOn &&
            GetUint32(m_abJobSettings, settings::kRecipientInfo) == kRecipientsShown;
        if (!ReadFaxDataFile(!fTicket || fShowsRecipients, true))
            return 0;
        // 4. The fax data.
        bool fCoverSheet = true;
        if (!fTicket)
        {
            std::vector<RecipientNumber> vo;
            for (const FAX_RECIPIENT& r : m_voRecipients)
            {
                RecipientNumber o;
                o.sNumber = GetText(reinterpret_cast<const BYTE*>(r.faxNumber), sizeof r.faxNumber,
                                    0, kRecipientNumberChars);
                o.iMailbox = r.mailboxNumber;
                vo.push_back(o);
            }
            Send(hdc, kEscapeRecipientNumbers, BuildRecipientNumbersEscape(vo));
            Send(hdc, kEscapeJobSettings, BuildJobSettingsEscape(m_abJobSettings));
            bool fEmail = true;
            const std::vector<BYTE> vbEmail = BuildConfirmationEmailEscape(m_sEmail);
            if (!vbEmail.empty())
                fEmail = Send(hdc, kEscapeConfirmationEmail, vbEmail);
            fCoverSheet = m_fRecipientsLoaded && fEmail;
        }
        // 5. The cover sheet, with the job held meanwhile.
        if (fCoverSheet)
        {
            DWORD dwJobId = 0;
            oJobData.GetJobDataDword(kItemJobId, dwJobId);
            const JobPause oPause(m_hPrinter, dwJobId);
            m_vbCoverSheetData.clear();
            if (SUCCEEDED(CreateCoverSheet(hdc, poDevmode, poServices, pvContext)) &&
                !m_vbCoverSheetData.empty())
                Send(hdc, kEscapeCoverSheet, m_vbCoverSheetData);
        }
        // 6. The fax data file is kept or deleted by the preferences.
        if (!fTicket)
            SaveOrDiscardFaxData();
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, &o, CVString(u"lanfaxfaxjob"), __LINE__,
            CVString(u"LanFaxVerticalFeature::FaxJob"), nullptr, m_hOwner, CVString(), CVString());
    }
    catch (...)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, nullptr, CVString(u"lanfaxfaxjob"), __LINE__,
            CVString(u"LanFaxVerticalFeature::FaxJob"), nullptr, m_hOwner, CVString(), CVString());
    }
    return 0;
}

void LanFaxVerticalFeature::AbortJob(DEVMODEW* poDevmode, void* pvContext)
{
    try
    {
        if (!m_fSettingsRead)
            ReadFaxJobSettings(poDevmode, false, pvContext);
        if (m_fSettingsRead)
            SaveOrDiscardFaxData();
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(false, false, &o, CVString(u"lanfaxfaxjob"),
                                                 __LINE__,
                                                 CVString(u"LanFaxVerticalFeature::AbortJob"),
                                                 nullptr, m_hOwner, CVString(), CVString());
    }
}

bool LanFaxVerticalFeature::ReadFaxJobSettings(DEVMODEW* poDevmode, bool fFull, void*)
{
    m_fSettingsRead = false;
    if (poDevmode == nullptr)
        return false;
    VDevmode oView(poDevmode, DevmodeSize(*poDevmode), true);
    if (oView.IsAttributeBytesListEmpty() ||
        oView.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kFeatJobType)) !=
            V(kValueFax))
        return false;
    m_fJobTicketCapability = m_oFacts.fCapabilityVersion;
    if ((m_ullDriverCapability & kCapPcl5) != 0)
    {
        try
        {
            const std::unique_ptr<MsFeatureManager> poCore =
                CreateMsFeatureManager(m_hPrinter, &oView, nullptr, nullptr);
            m_iGraphicsMode = static_cast<int>(poCore->GetMsOptionFeatureValue(kMsGraphicsMode));
        }
        catch (const VelkorException&)
        {
            m_iGraphicsMode = kValueUnspecified;
        }
    }
    m_abJobSettings.fill(0);
    AttributeBytesIndexedList oFax;
    const bool fFax =
        fFull && oView.GetCollectionFromAttributeBytes(AttributeBytesFeatureId(kFeatFax), oFax);
    if (fFax)
    {
        PutUint32(m_abJobSettings, settings::kCoverSheet, Option(oFax, kFeatCoverSheet));
        PutUint32(m_abJobSettings, settings::kRecipientInfo, Option(oFax, kFeatRecipientInfo));
        PutUint32(m_abJobSettings, settings::kSenderInfo, Option(oFax, kFeatSenderInfo));
        PutUint32(m_abJobSettings, settings::kConfirmationSheet, Option(oFax, 337));
        PutUint32(m_abJobSettings, settings::kOutputQuality, Option(oFax, 348));
        PutUint32(m_abJobSettings, settings::kSendSpeed, Option(oFax, 347));
        PutText(m_abJobSettings, settings::kPrefix, settings::kPrefixChars,
                FaxPrefixForFamily(String(oFax, 345), m_oFacts.iControllerFamily).GetView());
        AttributeBytesIndexedList oSender;
        if (oFax.GetCollection(AttributeBytesFeatureId(FEAT_SENDER_COL), oSender))
        {
            // The charge number is stored as bytes of the ANSI code page.
            ByteBuffer oCharge;
            oSender.GetDataBlobValue(AttributeBytesFeatureId(FEAT_CHARGE_NUMBER), oCharge);
            std::size_t n = 0;
            while (n < oCharge.size() && oCharge[n] != 0)
                ++n;
            const CVString sCharge(reinterpret_cast<const char*>(oCharge.data()),
                                   static_cast<int>(n));
            PutText(m_abJobSettings, settings::kChargeNumber, settings::kChargeNumberChars,
                    sCharge.GetView());
            if (oSender.GetAttributeBytesPtr(AttributeBytesFeatureId(FEAT_JOB_HOLD_UNTIL_TIME)) !=
                nullptr)
            {
                m_abJobSettings[settings::kHasSendTime] = 1;
                UtcTime oTime =
                    oSender.GetDateTimeValue(AttributeBytesFeatureId(FEAT_JOB_HOLD_UNTIL_TIME));
                oTime.EnsureTimeIsWithinOneDayAfterCurrentTime();
                const std::tm tmLocal = oTime.GetTimeInCurrentTimeZone();
                SYSTEMTIME st{};
                st.wYear = static_cast<WORD>(tmLocal.tm_year + 1900);
                st.wMonth = static_cast<WORD>(tmLocal.tm_mon + 1);
                st.wDay = static_cast<WORD>(tmLocal.tm_mday);
                st.wHour = static_cast<WORD>(tmLocal.tm_hour);
                st.wMinute = static_cast<WORD>(tmLocal.tm_min);
                PutText(m_abJobSettings, settings::kSendTime, settings::kSendTimeChars,
                        FormatSendTime(st, m_oFacts.iControllerFamily).GetView());
            }
        }
    }
    bool fRecipients = false;
    bool fNote = false;
    bool fEmail = false;
    ReadPreferenceFlags(fRecipients, fNote, fEmail);
    m_fCoverSheetRead = false;
    m_abCoverSheet.fill(0);
    AttributeBytesIndexedList oCover;
    if (fFax && Option(oFax, kFeatCoverSheet) == kCoverSheetOn &&
        oFax.GetCollection(AttributeBytesFeatureId(kFeatCoverSheetCol), oCover))
    {
        const auto Text = [&](std::size_t iOffset, std::size_t cChars, int iFeature)
        { PutText(m_abCoverSheet, iOffset, cChars, String(oCover, iFeature).GetView()); };
        Text(coversheet::kName, coversheet::kNameChars, 366);
        Text(coversheet::kFaxNumber, coversheet::kFaxNumberChars, 369);
        Text(coversheet::kOrganisation, coversheet::kOrganisationChars, 367);
        Text(coversheet::kVoiceNumber, coversheet::kVoiceNumberChars, 368);
        Text(coversheet::kEmail, coversheet::kEmailChars, 370);
        Text(coversheet::kRecipientText, coversheet::kRecipientTextChars, 364);
        bool fChoice = false;
        CVString sChoice =
            oCover.GetNewOptionValueId(AttributeBytesFeatureId(kFeatCoverSheetWatermark), &fChoice);
        if (sChoice.IsEmpty())
        {
            const auto eValue =
                oCover.GetOptionValue(AttributeBytesFeatureId(kFeatCoverSheetWatermark));
            if (eValue != V(kValueUnspecified))
                sChoice = ValueId(eValue).GetValueName();
        }
        PutText(m_abCoverSheet, coversheet::kWatermarkChoice, coversheet::kWatermarkChoiceChars,
                sChoice.GetView());
        int iId = 0;
        for (char16_t c : sChoice.GetView())
        {
            if (c < u'0' || c > u'9' || iId > 99999)
            {
                iId = 0;
                break;
            }
            iId = iId * 10 + (c - u'0');
        }
        PutUint32(m_abCoverSheet, coversheet::kWatermarkId, static_cast<std::uint32_t>(iId));
        const std::uint32_t uiMode = Option(oCover, kFeatCoverSheetDrawMode);
        PutUint32(m_abCoverSheet, coversheet::kDrawMode,
                  uiMode == static_cast<std::uint32_t>(kValueUnspecified)
                      ? static_cast<std::uint32_t>(kDrawBlended)
                      : uiMode);
        PutUint32(m_abCoverSheet, coversheet::kWidth,
                  static_cast<std::uint32_t>(
                      oCover.GetIntegerValue(AttributeBytesFeatureId(kFeatCoverSheetMediaX))));
        PutUint32(m_abCoverSheet, coversheet::kLength,
                  static_cast<std::uint32_t>(
                      oCover.GetIntegerValue(AttributeBytesFeatureId(kFeatCoverSheetMediaY))));
        m_sCoverSheetNote = String(oCover, kFeatCoverSheetNotes);
        m_fCoverSheetRead = true;
    }
    m_fSettingsRead = true;
    return true;
}
