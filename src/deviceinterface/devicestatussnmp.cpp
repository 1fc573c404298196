// The SNMP status reader: its download steps and its readers of the Printer
// MIB, the Host Resources MIB and the maker's private arc.
#include "deviceinterface/devicestatussnmp.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/snmproutines.h"
#include "deviceinterface/snmpsession.h"
#include "platform/events/namedevent.h"
#include "utilities/utilitiesdll/codepageconversion.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <algorithm>
#include <limits>
#include <string>

namespace
{

using Rules = DeviceStatusSNMPRules;

// DWORD copies of the family ids, so that they can be case labels against the family that the
// product data gives, which RecordFamily casts to DWORD.
constexpr DWORD VAL_QUORIN = DataModelIds::VAL_VDRV_QUORIN;
constexpr DWORD VAL_MORVANE = DataModelIds::VAL_VDRV_MORVANE;
constexpr DWORD VAL_PENDRIX = DataModelIds::VAL_VDRV_PENDRIX;
constexpr DWORD VAL_TULLIS = DataModelIds::VAL_VDRV_TULLIS;
constexpr DWORD VAL_KESTANE = DataModelIds::VAL_VDRV_KESTANE;
constexpr DWORD VAL_SOLGRID = DataModelIds::VAL_VDRV_SOLGRID;

// Resource ids of the two product texts the constructor loads. The language code picks the
// language of the status texts; the idle text stands in for a row that reports no problem.
constexpr std::uint64_t s_uiLanguageTextId = 4099;
constexpr std::uint64_t s_uiIdleTextId = 1151;

// Private arc objects.
constexpr const char16_t* s_pszLanguageTable = u"1.3.6.1.4.1.58812.8.51.4.1.1.5";
// Walked row by row. The last arc of a row's identifier is the row number from which the requests
// for that row's text and location are built.
constexpr const char16_t* s_pszStatusTable = u"1.3.6.1.4.1.58812.8.53.17.2.1.3";
constexpr const char16_t* s_pszStatusTextTable = u"1.3.6.1.4.1.58812.8.51.16.2.1.3";
constexpr const char16_t* s_pszStatusTextColumn = u"1.3.6.1.4.1.58812.8.53.17.2.1.10";
constexpr const char16_t* s_pszStatusLocation = u"1.3.6.1.4.1.58812.8.53.17.2.1.11.1";
// Ends in a dot, unlike the table roots above, because the caller appends the last arc directly.
// The supply capacity and level prefixes and the directory prefix are built the same way.
constexpr const char16_t* s_pszQuorinToner = u"1.3.6.1.4.1.58812.8.53.13.2.1.6.1.251.";
constexpr const char16_t* s_pszSavedJobDisk = u"1.3.6.1.4.1.58812.8.74.6.2.1.7.22.600.348.1";
constexpr const char16_t* s_pszDirectory = u"1.3.6.1.4.1.58812.8.74.6.2.1.9.7.155.";
constexpr const char16_t* s_pszFaxDevice = u"1.3.6.1.4.1.58812.8.52.2.120";

// Standard objects.
constexpr const char16_t* s_pszSysLocation = u"1.3.6.1.2.1.1.6.0";
// Severity column of the Printer MIB alert table, already narrowed to device 1, so the last arc of
// a walked row is the alert index.
constexpr const char16_t* s_pszAlertSeverity = u"1.3.6.1.2.1.43.18.1.1.2.1";
constexpr const char16_t* s_pszInputTable = u"1.3.6.1.2.1.43.8.2.1";
constexpr const char16_t* s_pszSupplyCapacity = u"1.3.6.1.2.1.43.11.1.1.8.1.";
constexpr const char16_t* s_pszSupplyLevel = u"1.3.6.1.2.1.43.11.1.1.9.1.";
constexpr const char16_t* s_pszDeviceType = u"1.3.6.1.2.1.25.3.2.1.2";

/// Inputs read from the input table: the input number is one character.
constexpr int s_iMaxInputs = 9;

// The view is built from the pointer alone and ends at the first zero unit. Values that may
// contain zero bytes, such as the printer's error state, must be cut by dwValueLength instead.
CVString Text(const SimpleOID& o)
{
    return CVString(std::u16string_view(o.wszValue));
}

// Tells an object with a value from one without. The test is per object: a request for several can
// succeed as a whole while one of them has no value, which is why the second black toner is tested
// with it.
bool Answered(const SimpleOID& o)
{
    // Besides the empty type, SNMP has three markers that take the place of a value: no such
    // object, no such instance and end of the MIB view.
    return o.dwValueType != SIMPLEOID_TYPE_NONE && o.dwValueType != SIMPLEOID_TYPE_NO_SUCH_OBJECT &&
           o.dwValueType != SIMPLEOID_TYPE_NO_SUCH_INSTANCE &&
           o.dwValueType != SIMPLEOID_TYPE_END_OF_MIB_VIEW;
}

/// The integer of an answer of an integer kind; `lOtherwise` for an object
/// not answered or answered with a text: a printer that answers a level with
/// a text gives no level.
LONG Integer(const SimpleOID& o, LONG lOtherwise)
{
    // Counters and gauges count as integers too. For the other types lIntValue is not looked at,
    // and the caller's fallback says what the absence means: 0 for a dimension, s_lNoFigure for a
    // level.
    switch (o.dwValueType)
    {
        case SIMPLEOID_TYPE_INTEGER:
        case SIMPLEOID_TYPE_COUNTER32:
        case SIMPLEOID_TYPE_GAUGE32:
            return o.lIntValue;
        default:
            return lOtherwise;
    }
}

/// What a level or a capacity not answered as an integer counts as: no
/// figure any rule accepts.
constexpr LONG s_lNoFigure = std::numeric_limits<LONG>::min();

/// The number after the last '.' of the answered identifier; -1 without one.
int LastArc(const SimpleOID& o)
{
    std::string sAnsi;
    // A unit outside ASCII becomes '?', so that narrowing it to one byte cannot turn it into a
    // digit or a dot and change the parsed number. An identifier ending in ".1.10" gives 10.
    for (const char16_t* pch = o.wszOID; *pch != 0; ++pch)
        sAnsi.push_back(static_cast<char>(*pch < 0x80 ? *pch : '?'));
    return SnmpLastArc(sAnsi.data(), sAnsi.size());
}

/// An input's dimension unit and its two dimensions. The unit is 1 for
/// ten-thousandths of an inch (3) and 0 for micrometres (4); a dimension that
/// no sheet can have, or dimensions in any other unit, leave the media size
/// unspecified.
void ReadDimensions(const SimpleOID& oUnit, const SimpleOID& oWidth, const SimpleOID& oHeight,
                    _TrayState& oTray)
{
    // The fallback 0 is neither 3 nor 4, so a unit that was not answered ends in an unspecified
    // media size as well.
    const LONG lUnit = Integer(oUnit, 0);
    oTray.dwUnit = lUnit == 3 ? 1 : 0;
    // Width and height are stored even when the test below rejects them. Both tray readers look at
    // them again afterwards for the markers -2 and -3.
    oTray.lWidth = Integer(oWidth, 0);
    oTray.lHeight = Integer(oHeight, 0);
    if ((lUnit != 3 && lUnit != 4) ||
        !DeviceStatusSNMPRules::IsMediaDimension(oTray.lWidth, oTray.dwUnit) ||
        !DeviceStatusSNMPRules::IsMediaDimension(oTray.lHeight, oTray.dwUnit))
        oTray.dwMediaSize = DEVICE_STATUS_VALUE_UNSPECIFIED;
}

// Joins the pieces of an object identifier. The views may point into temporaries such as the
// result of Number, which live until the end of the calling expression; the pieces are copied
// here, before that.
CVString Concat(std::initializer_list<std::u16string_view> as)
{
    std::u16string s;
    for (std::u16string_view a : as)
        s += a;
    return CVString(s);
}

// The output of to_string is plain ASCII digits with an optional minus sign, so copying it char by
// char into UTF-16 units is exact.
std::u16string Number(long long ll)
{
    const std::string s = std::to_string(ll);
    return std::u16string(s.begin(), s.end());
}

/// The value of a keyword of the feature; 5001 for "unspecified" and for a
/// keyword the vocabulary does not have.
DWORD KeywordValue(const char16_t* pszFeature, const CVString& sKeyword)
{
    // The keyword is checked against the feature's vocabulary before its value is fetched, so the
    // lookup below runs just for keywords that exist.
    const FeatureId oFeature{CVString(pszFeature)};
    if (sKeyword.IsEmpty() || sKeyword == CVString(u"unspecified") ||
        !ValueId::DoesValueIdExist(oFeature, sKeyword))
        return DEVICE_STATUS_VALUE_UNSPECIFIED;
    return static_cast<DWORD>(ValueId::GetValueIdForStringValue(oFeature, sKeyword).GetValueEnum());
}

/// A private-arc text: the agent's bytes (one unit each, through the ANSI
/// code page) are UTF-8, of which at most 260 are read.
CVString Utf8Text(const SimpleOID& o)
{
    std::string sBytes;
    // Undoes the widening of the bytes. The letter é is sent as the bytes C3 A9 and arrives as two
    // units, U+00C3 and U+00A9; code page 1252 turns them back into C3 A9, which the UTF-8 step
    // reads as one letter. If a unit cannot be converted, the text is returned as it came.
    if (!CodePageConversion::Utf16ToCodePage(std::u16string_view(o.wszValue), 1252, sBytes))
        return Text(o);
    // The limit counts bytes and is applied before decoding: 260 bytes of two-byte letters give
    // 130 characters.
    if (sBytes.size() > 260)
        sBytes.resize(260);
    return CVString(CodePageConversion::Utf8ToUtf16(sBytes));
}

// Turns the product's three-letter language code into the two-letter form used in the printer's
// language table. Case does not matter, and an empty or unlisted code gives EN, so the caller has
// a language to look for in any case.
CVString TwoLetterLanguage(const CVString& sCode)
{
    static const std::pair<const char16_t*, const char16_t*> s_aCodes[] = {
        {u"ENU", u"EN"}, {u"ESN", u"ES"}, {u"DEU", u"DE"}, {u"FRA", u"FR"},
        {u"ITA", u"IT"}, {u"JPN", u"JA"}, {u"PTB", u"PT"},
    };
    for (const auto& [pszThree, pszTwo] : s_aCodes)
        if (sCode.CompareNoCase(pszThree) == 0)
            return CVString(pszTwo);
    return CVString(u"EN");
}

}  // namespace

DeviceStatusSNMP::DeviceStatusSNMP(HANDLE hPrinter, const CVString& sIdentifiedModel,
                                   const CVString& sCommunityName, std::uint64_t ullStatusOptions)
    : DeviceStatus(ullStatusOptions),
      m_sIdentifiedModel(sIdentifiedModel),
      m_sCommunityName(sCommunityName)
{
    // With a printer handle the texts come from that printer's resources, otherwise from whatever
    // thread data is available. If neither works, both texts stay empty: the language then falls
    // back to EN and idle rows get an alert without text.
    const bool bTexts = hPrinter != nullptr
                            ? TextResourceLoader::Initialize(hPrinter, false)
                            : TextResourceLoader::InitializeByUsingFirstAvailableThreadData();
    if (bTexts)
    {
        m_sLanguageCode = TextResourceLoader::LoadStringW(s_uiLanguageTextId);
        m_sIdleStatusText = TextResourceLoader::LoadStringW(s_uiIdleTextId);
    }
}

DeviceStatusSNMP::~DeviceStatusSNMP()
{
    // The threads have to end here and not in the base destructor. By the time that one runs, the
    // strings of this class are destroyed, and a thread still inside Update would be using them.
    ShutDownThreads();
}

// Replaces the texts the constructor loaded. A new idle text counts from the next read of the
// status rows. A new language counts just while the record's status instance is still -1, because
// the instance found for a language is kept there.
void DeviceStatusSNMP::SetProductTexts(const CVString& sLanguageCode,
                                       const CVString& sIdleStatusText)
{
    m_sLanguageCode = sLanguageCode;
    m_sIdleStatusText = sIdleStatusText;
}

DWORD DeviceStatusSNMP::Family()
{
    // Unspecified doubles as "not determined yet", so the first call fills the family in. For a
    // product of no listed family the product data is asked again on later calls.
    if (m_dwFamily == DEVICE_STATUS_VALUE_UNSPECIFIED)
        RecordFamily();
    return m_dwFamily;
}

void DeviceStatusSNMP::RecordFamily()
{
    const DWORD dwProductFamily = static_cast<DWORD>(GetProductData().GetControllerFamily());
    // Tullis is handled as Morvane from here on. This flag is what still tells them apart, and the
    // disk space step and the media type conversion depend on it.
    m_bTullis = dwProductFamily == VAL_TULLIS;
    switch (dwProductFamily)
    {
        case VAL_QUORIN:
        case VAL_MORVANE:
        case VAL_PENDRIX:
        case VAL_KESTANE:
        case VAL_SOLGRID:
            m_dwFamily = dwProductFamily;
            break;
        case VAL_TULLIS:
            m_dwFamily = VAL_MORVANE;
            break;
        // An unlisted family leaves m_dwFamily at its previous value, which is then what goes into
        // the record.
        default:
            break;
    }
    // The record gets the family after the mapping above, so a Tullis product appears there as
    // Morvane.
    const DWORD dwFamily = m_dwFamily;
    WithRecord([dwFamily](DeviceStatusRecord& o) { o.dwControllerFamily = dwFamily; });
}

DeviceStatusSNMPRules::Family DeviceStatusSNMP::RulesFamily() const
{
    // Reads the member directly because a const method cannot call Family(), so the family must
    // have been determined before. UpdateTrayStatus does that by switching on Family() ahead of
    // the reader that calls this. Kestane and Solgrid have no rules family of their own and give
    // Other.
    switch (m_dwFamily)
    {
        case VAL_QUORIN:
            return Rules::Family::Quorin;
        case VAL_MORVANE:
            return Rules::Family::Morvane;
        case VAL_PENDRIX:
            return Rules::Family::Pendrix;
        default:
            return Rules::Family::Other;
    }
}

bool DeviceStatusSNMP::IsStopped() const
{
    // A timeout of 0 makes this a poll that returns at once. Without a stop event the reader
    // counts as not stopped.
    const HANDLE h = GetStopEvent();
    return h != nullptr && platform::WaitForEvents(1, &h, 0) == WAIT_OBJECT_0;
}

// The address is worked out from the current port name at each call, so a session made after a
// port change goes to the new host. The stop event is handed over as well, next to the request
// timeout.
SnmpSession DeviceStatusSNMP::NewSession() const
{
    const DeviceEndpoints oEndpoints(GetPortName());
    return SnmpSession(GetStopEvent(), m_sCommunityName,
                       oEndpoints.SnmpAddress(oEndpoints.GetHost()), m_dwRequestTimeout);
}

// --- the download ---------------------------------------------------------------------

bool DeviceStatusSNMP::Update()
{
    // Done before the product is looked up below, so the record has its family even for a product
    // that is not asked for its status.
    RecordFamily();
    // The products that are not asked for their status.
    const CVString sProduct = GetProductData().GetPrinterProductUniqueId();
    const std::vector<CVString> vsWithout =
        DeviceInterface::GetProductCodes(&GetProductData()).vsWithoutDeviceStatus;
    // An empty product id is not looked up in the list, so a printer that is not identified is
    // still asked.
    if (!sProduct.IsEmpty() &&
        std::find(vsWithout.begin(), vsWithout.end(), sProduct) != vsWithout.end())
        return false;
    // Start as true so that a step left out by the status options does not count as failed.
    bool abResults[3] = {true, true, true};
    if ((GetStatusOptions() & s_ullReadStatus) != 0)
    {
        // The stop event is polled between the steps so that shutting down does not wait for the
        // remaining ones. What earlier steps have put in the record stays there, but the update
        // reports false.
        if (IsStopped())
            return false;
        // A failed step does not hold back the next ones; its result is combined with the others
        // at the end.
        abResults[0] = UpdateStatusString();
        if (IsStopped())
            return false;
        abResults[1] = UpdateTonerLevels();
        if (IsStopped())
            return false;
        abResults[2] = UpdateTrayStatus();
        if (IsStopped())
            return false;
    }
    // Runs whatever the status options say, and its outcome has no part in the returned result.
    SnmpSession oSession = NewSession();
    UpdateSavedJobAbilities(oSession);
    if (IsStopped())
        return false;
    return abResults[0] && abResults[1] && abResults[2];
}

// --- alerts ---------------------------------------------------------------------------

bool DeviceStatusSNMP::UpdateStatusString()
{
    SnmpSession oSession = NewSession();
    // Alerts are collected here and not in the record, so a failed read leaves the previous alerts
    // in place.
    std::vector<_AlertInfo> voAlerts;
    if (Family() == VAL_QUORIN)
    {
        if (!GetQuorinStatusStrings(oSession, voAlerts))
            return false;
    }
    else
    {
        if (!GetMorvaneProductionStatus(oSession, voAlerts))
            return false;
        // The result is not looked at: a missing location does not make the alerts invalid. For
        // Quorin the location is read inside GetQuorinStatusStrings.
        if (Family() != VAL_PENDRIX)
            GetQuorinDeviceLocation(oSession);
    }
    // Locations are compared for Quorin alone, since its reader is the one that fills in an
    // alert's sLocation from a table.
    const bool bCompareLocation = Family() == VAL_QUORIN;
    WithRecord(
        [&](DeviceStatusRecord& o)
        {
            // The test after this one asks for the changed state as a whole, so a change marked
            // elsewhere also brings in the new list. The swap leaves the old alerts in the local
            // vector, which frees them when the method returns.
            if (Rules::AlertsDiffer(o.voAlerts, voAlerts, bCompareLocation))
                SetChanged();
            if (IsChanged())
                o.voAlerts.swap(voAlerts);
        });
    return true;
}

bool DeviceStatusSNMP::GetQuorinStatusStrings(SnmpSession& oSession,
                                              std::vector<_AlertInfo>& voAlerts)
{
    // An instance of -1 means that the printer's language table has not been searched yet. The
    // number found is kept in the record, so later reads skip the walk.
    LONG lInstance = GetRecord().lStatusInstance;
    if (lInstance == -1)
    {
        // Used when no row of the table matches the language.
        lInstance = 1;
        const CVString sLanguage = TwoLetterLanguage(m_sLanguageCode);
        SnmpTableWalk::Walk(
            s_pszLanguageTable, [&](SimpleOID& o) { return oSession.GetNext(o); },
            [&](const SimpleOID& oRow)
            {
                // Returning true goes on to the next row; returning false ends the walk, so the
                // first matching row decides.
                if (Text(oRow) != sLanguage)
                    return true;
                const std::u16string_view sOid(oRow.wszOID);
                // The instance is the last digit of the row's identifier: one ending in ".1.3"
                // gives 3. An identifier that does not end in a digit gives 1.
                const char16_t ch = sOid.empty() ? u'0' : sOid.back();
                lInstance = ch >= u'0' && ch <= u'9' ? ch - u'0' : 1;
                return false;
            });
        WithRecord([lInstance](DeviceStatusRecord& o) { o.lStatusInstance = lInstance; });
    }

    // Lives outside the walk because it is recorded afterwards. It then holds the class of the
    // last row walked, or 0 if the table gave no row.
    DWORD dwSeverityClass = 0;
    SnmpTableWalk::Walk(
        s_pszStatusTable, [&](SimpleOID& o) { return oSession.GetNext(o); },
        [&](const SimpleOID& oRow)
        {
            // A row value of 8 gives class 2 (critical), 2 gives class 1 (warning), and other
            // values give class 0 (idle).
            dwSeverityClass = oRow.lIntValue == 8 ? 2 : oRow.lIntValue == 2 ? 1 : 0;
            const int iRow = LastArc(oRow);
            _AlertInfo oAlert;
            if (dwSeverityClass == 0)
            {
                oAlert.sText = m_sIdleStatusText;
                oAlert.dwSeverity = DEVICE_STATUS_SEVERITY_INFO;
            }
            else if (iRow > 0)
            {
                // The identifier of the text column is itself part of the text's index. For row 4
                // and instance 3 the request is the text table, ".15.", the whole column
                // identifier and then ".1.4.3". The result of GetMany is not tested, so the lines
                // after it rely on vo having an entry for each object asked.
                std::vector<SimpleOID> vo;
                oSession.GetMany({Concat({s_pszStatusTextTable, u".15.", s_pszStatusTextColumn,
                                          u".1.", Number(iRow), u".", Number(lInstance)}),
                                  Concat({s_pszStatusLocation, u".", Number(iRow)})},
                                 vo);
                oAlert.sText = Utf8Text(vo[0]);
                oAlert.sLocation = Text(vo[1]);
                oAlert.dwSeverity = dwSeverityClass == 1 ? DEVICE_STATUS_SEVERITY_WARNING
                                                         : DEVICE_STATUS_SEVERITY_CRITICAL;
            }
            else
            {
                // Without a usable row number no text can be requested, but the alert is kept with
                // its severity so that the problem still shows.
                oAlert.dwSeverity = dwSeverityClass == 1 ? DEVICE_STATUS_SEVERITY_WARNING
                                                         : DEVICE_STATUS_SEVERITY_CRITICAL;
            }
            voAlerts.push_back(oAlert);
            return true;
        });
    WithRecord([dwSeverityClass](DeviceStatusRecord& o)
               { o.dwStatusSeverityClass = dwSeverityClass; });
    // Keeps the list from being empty when the table gave no row: one informational entry takes
    // the place of the alerts.
    if (voAlerts.empty())
        voAlerts.push_back(_AlertInfo{DEVICE_STATUS_SEVERITY_INFO, CVString(), CVString(u"blank")});
    GetQuorinDeviceLocation(oSession);
    return true;
}

bool DeviceStatusSNMP::GetMorvaneProductionStatus(SnmpSession& oSession,
                                                  std::vector<_AlertInfo>& voAlerts)
{
    // The row callback can do no more than end the walk, so this flag carries the failure out. The
    // method then returns false and its caller drops the alerts gathered so far.
    bool bFailed = false;
    bool bSerious = false;
    SnmpTableWalk::Walk(
        s_pszAlertSeverity, [&](SimpleOID& o) { return oSession.GetNext(o); },
        [&](const SimpleOID& oRow)
        {
            const int iIndex = LastArc(oRow);
            if (iIndex < 0)
            {
                bFailed = true;
                return false;
            }
            std::vector<SimpleOID> vo;
            oSession.GetMany({Concat({u"1.3.6.1.2.1.43.18.1.1.4.1.", Number(iIndex)}),
                              Concat({u"1.3.6.1.2.1.43.18.1.1.7.1.", Number(iIndex)}),
                              Concat({u"1.3.6.1.2.1.43.18.1.1.8.1.", Number(iIndex)})},
                             vo);
            _AlertInfo oAlert;
            // In the Printer MIB 3 is critical, 4 and 5 are warnings and 1 is other. Hence 3 maps
            // to critical, anything lower to info and anything higher to warning.
            oAlert.dwSeverity = oRow.lIntValue == 3  ? DEVICE_STATUS_SEVERITY_CRITICAL
                                : oRow.lIntValue < 3 ? DEVICE_STATUS_SEVERITY_INFO
                                                     : DEVICE_STATUS_SEVERITY_WARNING;
            // The third object asked is column 8 of the alert table, the alert's description.
            oAlert.sText = Text(vo[2]);
            // Stays true once one alert is above info, and so decides whether the general device
            // state is asked below.
            bSerious = bSerious || oAlert.dwSeverity != DEVICE_STATUS_SEVERITY_INFO;
            voAlerts.push_back(oAlert);
            return true;
        });
    if (bFailed)
        return false;
    // With no warning or critical alert in the table, the Host Resources MIB is asked for the
    // state of device 1: device status, printer status and detected error state. Their entries are
    // added after any informational alerts.
    if (!bSerious)
    {
        std::vector<SimpleOID> vo;
        oSession.GetMany(
            {CVString(u"1.3.6.1.2.1.25.3.2.1.5.1"), CVString(u"1.3.6.1.2.1.25.3.5.1.1.1"),
             CVString(u"1.3.6.1.2.1.25.3.5.1.2.1")},
            vo);
        voAlerts.push_back(_AlertInfo{Rules::DeviceStatusSeverity(vo[0].lIntValue, vo[1].lIntValue),
                                      CVString(), CVString()});
        // The error state's bytes: the agent's octets, kept as text units
        // through the ANSI code page.
        std::string sState;
        // The value is cut by its length and not at a zero unit, because an error state such as 00
        // 40 starts with a zero byte and would otherwise read as empty. An object not answered
        // leaves sState empty and the byte count below at 0.
        if (Answered(vo[2]))
            CodePageConversion::Utf16ToCodePage(
                std::u16string_view(vo[2].wszValue, std::min<std::size_t>(vo[2].dwValueLength, 2)),
                1252, sState);
        // Zeroed first, so an agent that sends a single byte leaves the second one 0; cbState
        // tells the rules how many bytes really came.
        BYTE abState[2] = {0, 0};
        const std::size_t cbState = std::min<std::size_t>(sState.size(), 2);
        for (std::size_t i = 0; i < cbState; ++i)
            abState[i] = static_cast<BYTE>(sState[i]);
        for (DWORD dwSeverity : Rules::ErrorStateSeverities(abState, cbState))
            voAlerts.push_back(_AlertInfo{dwSeverity, CVString(), CVString()});
    }
    return true;
}

bool DeviceStatusSNMP::GetQuorinDeviceLocation(SnmpSession& oSession)
{
    // The standard sysLocation object, which is why families other than Quorin use this too. A
    // failed request leaves the recorded location as it was, while an empty answer replaces it.
    SimpleOID o = SnmpSession::Object(CVString(s_pszSysLocation));
    if (!oSession.Get(o))
        return false;
    const CVString sLocation = Text(o);
    WithRecord([&](DeviceStatusRecord& oRecord) { oRecord.sPrinterLocation = sLocation; });
    return true;
}

// --- toners -----------------------------------------------------------------------------

void DeviceStatusSNMP::SetLevel(LONG DeviceStatusRecord::*pLevel, LONG lLevel)
{
    // The member pointer picks the colour. Comparing and writing happen in one access to the
    // record, and the status is marked changed just when the level differs, so reading the same
    // level again causes no update.
    WithRecord(
        [&](DeviceStatusRecord& o)
        {
            if (o.*pLevel != lLevel)
            {
                o.*pLevel = lLevel;
                SetChanged();
            }
        });
}

bool DeviceStatusSNMP::UpdateTonerLevels()
{
    SnmpSession oSession = NewSession();
    // The private objects are tried first for Quorin. When they are not available or give nothing
    // usable, the standard supply table is read instead.
    if (Family() == VAL_QUORIN)
        return Get27QuorinTonerLevels(oSession) || GetQuorinTonerLevels(oSession);
    return GetTonerLevels(oSession);
}

bool DeviceStatusSNMP::GetTonerLevels(SnmpSession& oSession)
{
    CVString sOrder;
    // The product's toner type names the numbering of its supplies. A type not in the rules fails
    // the step, while a product without toner succeeds without any request.
    GetProductData().GetInfo(ProductData::InfoTonerType, sOrder);
    const Rules::TonerOrder* poOrder = Rules::FindTonerOrder(sOrder);
    if (poOrder == nullptr)
        return false;
    if (poOrder->eKind == Rules::TonerOrderKind::NoToner)
        return true;
    const bool bSeparateSecondBlack = sOrder == CVString(u"SpecialCaseMonoDoubleBlack");

    // The supplies asked, in this order: black, second black (unless it has a
    // request of its own), cyan, magenta, yellow; 0 means none.
    const int aiSupplies[5] = {poOrder->iBlack, bSeparateSecondBlack ? 0 : poOrder->iSecondBlack,
                               poOrder->iCyan, poOrder->iMagenta, poOrder->iYellow};
    // Pairs products give a capacity and a level per supply. For the others the level alone is
    // asked, and it is read as an on/off signal.
    const bool bPairs = poOrder->eKind == Rules::TonerOrderKind::Pairs;
    std::vector<CVString> vsOIDs;
    for (int iSupply : aiSupplies)
    {
        if (iSupply == 0)
            continue;
        // Capacity goes in before level, the order in which the answers are taken out again below.
        if (bPairs)
            vsOIDs.push_back(Concat({s_pszSupplyCapacity, Number(iSupply)}));
        vsOIDs.push_back(Concat({s_pszSupplyLevel, Number(iSupply)}));
    }
    std::vector<SimpleOID> vo;
    if (!oSession.GetMany(vsOIDs, vo))
        return false;
    // Capacity and level of each supply asked.
    LONG alCapacity[5] = {0, 0, 0, 0, 0};
    LONG alLevel[5] = {0, 0, 0, 0, 0};
    bool abAsked[5] = {false, false, false, false, false};
    // Steps through the answers in the order of the requests. With pairs, black 1, no second black
    // and cyan 2, vo[0] and vo[1] belong to black and vo[2] and vo[3] to cyan. The loop must skip
    // the same supplies as the one that built the requests, or the colours shift.
    std::size_t iAnswer = 0;
    for (int i = 0; i < 5; ++i)
    {
        if (aiSupplies[i] == 0)
            continue;
        abAsked[i] = true;
        if (bPairs)
            alCapacity[i] = Integer(vo[iAnswer++], Rules::s_lUnknown);
        alLevel[i] = Integer(vo[iAnswer++], s_lNoFigure);
    }
    bool bSecond = abAsked[1];
    if (bSeparateSecondBlack)
    {
        std::vector<SimpleOID> voSecond;
        // Asked on its own, so that a printer without this supply does not spoil the answers for
        // the others. A failure here just means that black is worked out from the first supply.
        bSecond = oSession.GetMany({Concat({s_pszSupplyCapacity, Number(poOrder->iSecondBlack)}),
                                    Concat({s_pszSupplyLevel, Number(poOrder->iSecondBlack)})},
                                   voSecond) &&
                  Answered(voSecond[0]) && Answered(voSecond[1]);
        if (bSecond)
        {
            alCapacity[1] = Integer(voSecond[0], Rules::s_lUnknown);
            alLevel[1] = Integer(voSecond[1], s_lNoFigure);
        }
    }

    // A copy taken once before the levels are written. It gives the rules the previous level of
    // each colour.
    const DeviceStatusRecord oCurrent = GetRecord();
    // Index 1 has no field because the second black has no level of its own: its figures go into
    // BlackLevel together with the first. The loop below leaves out index 1, so the null pointer
    // is not used.
    LONG DeviceStatusRecord::*const apLevels[5] = {
        &DeviceStatusRecord::lBlackLevel, nullptr, &DeviceStatusRecord::lCyanLevel,
        &DeviceStatusRecord::lMagentaLevel, &DeviceStatusRecord::lYellowLevel};
    for (int i : {0, 2, 3, 4})
    {
        if (!abAsked[i])
            continue;
        const LONG lCurrent = oCurrent.*apLevels[i];
        LONG lLevel = lCurrent;
        if (!bPairs)
            lLevel = Rules::OnOffLevel(alLevel[i]);
        else if (i == 0)
            lLevel = Rules::BlackLevel(alCapacity[0], alLevel[0], bSecond, alCapacity[1],
                                       alLevel[1], lCurrent);
        else
            lLevel = Rules::ColourLevel(alCapacity[i], alLevel[i], lCurrent);
        SetLevel(apLevels[i], lLevel);
    }
    return true;
}

bool DeviceStatusSNMP::Get27QuorinTonerLevels(SnmpSession& oSession)
{
    // Returning false sends the caller on to the standard supply table, so older platforms are
    // read from there.
    if (GetProductData().GetPlatformVersion() < 3.2)
        return false;
    CVString sOrder;
    GetProductData().GetInfo(ProductData::InfoTonerType, sOrder);
    // A monochrome product is asked for black alone. Its single answer is taken as it comes,
    // without the all-zero test used for colour products below.
    if (sOrder == CVString(u"QuorinBW"))
    {
        SimpleOID o = SnmpSession::Object(Concat({s_pszQuorinToner, u"5210"}));
        if (!oSession.Get(o))
            return false;
        SetLevel(&DeviceStatusRecord::lBlackLevel, Rules::PercentLevel(Integer(o, s_lNoFigure)));
        return true;
    }
    std::vector<SimpleOID> vo;
    if (!oSession.GetMany(
            {Concat({s_pszQuorinToner, u"5210"}), Concat({s_pszQuorinToner, u"5207"}),
             Concat({s_pszQuorinToner, u"5208"}), Concat({s_pszQuorinToner, u"5209"})},
            vo))
        return false;
    // Four zeros are taken as "not reported" and not as four empty toners, and the caller falls
    // back to the standard table. One level above zero is enough for the answers to be used, the
    // zeros among them included.
    if (vo[0].lIntValue == 0 && vo[1].lIntValue == 0 && vo[2].lIntValue == 0 &&
        vo[3].lIntValue == 0)
        return false;
    SetLevel(&DeviceStatusRecord::lBlackLevel, Rules::PercentLevel(Integer(vo[0], s_lNoFigure)));
    SetLevel(&DeviceStatusRecord::lCyanLevel, Rules::PercentLevel(Integer(vo[1], s_lNoFigure)));
    SetLevel(&DeviceStatusRecord::lMagentaLevel, Rules::PercentLevel(Integer(vo[2], s_lNoFigure)));
    SetLevel(&DeviceStatusRecord::lYellowLevel, Rules::PercentLevel(Integer(vo[3], s_lNoFigure)));
    return true;
}

bool DeviceStatusSNMP::GetQuorinTonerLevels(SnmpSession& oSession)
{
    CVString sOrder;
    GetProductData().GetInfo(ProductData::InfoTonerType, sOrder);
    // Counts as success, since there is no toner level to read.
    if (sOrder == CVString(u"StatusButNoToner"))
        return true;
    const bool bMono = sOrder == CVString(u"QuorinBW");
    // The order of the supplies in the table: 1 is cyan, 2 magenta, 3 yellow and 4 black. On a
    // monochrome product supply 1 is black, so this array is not used there.
    LONG DeviceStatusRecord::*const apColour[4] = {
        &DeviceStatusRecord::lCyanLevel, &DeviceStatusRecord::lMagentaLevel,
        &DeviceStatusRecord::lYellowLevel, &DeviceStatusRecord::lBlackLevel};
    const int iSupplies = bMono ? 1 : 4;
    std::vector<CVString> vsOIDs;
    for (int i = 1; i <= iSupplies; ++i)
    {
        vsOIDs.push_back(Concat({s_pszSupplyCapacity, Number(i)}));
        vsOIDs.push_back(Concat({s_pszSupplyLevel, Number(i)}));
    }
    std::vector<SimpleOID> vo;
    if (!oSession.GetMany(vsOIDs, vo))
        return false;
    const DeviceStatusRecord oCurrent = GetRecord();
    for (int i = 0; i < iSupplies; ++i)
    {
        LONG DeviceStatusRecord::*const pLevel =
            bMono ? &DeviceStatusRecord::lBlackLevel : apColour[i];
        // Each supply takes two entries, capacity first. Supply 3 has i = 2, so its capacity is
        // vo[4] and its level vo[5].
        const auto u = static_cast<std::size_t>(i);
        const LONG lCapacity = Integer(vo[2 * u], Rules::s_lUnknown);
        const LONG lLevel = Integer(vo[2 * u + 1], s_lNoFigure);
        LONG lNew = oCurrent.*pLevel;
        // In the Printer MIB -3 means that some supply remains and -2 that the amount is unknown.
        // Here -3 is stored as it stands and -2 as 0; other values are worked out from the
        // capacity.
        if (lLevel == -3)
            lNew = -3;
        else if (lLevel == -2)
            lNew = 0;
        else
            lNew = Rules::ColourLevel(lCapacity, lLevel, oCurrent.*pLevel);
        SetLevel(pLevel, lNew);
    }
    return true;
}

// --- trays ------------------------------------------------------------------------------

bool DeviceStatusSNMP::UpdateTrayStatus()
{
    SnmpSession oSession = NewSession();
    std::vector<_TrayState> voTrays;
    bool bRead = false;
    // Tullis arrives here as Morvane, through RecordFamily. A family outside these cases has no
    // tray reader, and the step returns false with the recorded trays unchanged.
    switch (Family())
    {
        case VAL_QUORIN:
            bRead = GetQuorinTrayStatus(oSession, voTrays);
            break;
        case VAL_MORVANE:
        case VAL_PENDRIX:
        case VAL_KESTANE:
        case VAL_SOLGRID:
            bRead = GetMorvane4TrayStatus(oSession, voTrays);
            break;
        default:
            break;
    }
    if (!bRead)
        return false;
    WithRecord(
        [&](DeviceStatusRecord& o)
        {
            // Works like the alerts: the new list replaces the old one when the trays differ or
            // the status is already marked as changed.
            if (Rules::TraysDiffer(o.voTrays, voTrays))
                SetChanged();
            if (IsChanged())
                o.voTrays.swap(voTrays);
        });
    return true;
}

bool DeviceStatusSNMP::GetMorvane4TrayStatus(SnmpSession& oSession,
                                             std::vector<_TrayState>& voTrays)
{
    // Builds the identifier of one cell of the input table for device 1: column 11 of input 2 ends
    // in ".11.1.2".
    const auto Column = [](int iColumn, int iInput) {
        return Concat({s_pszInputTable, u".", Number(iColumn), u".1.", Number(iInput)});
    };
    // The status of an input, column 11, also serves as the test that the input exists. If the
    // first one cannot be read the whole step fails; for later inputs it marks the end of the
    // list.
    SimpleOID oStatus = SnmpSession::Object(Column(11, 1));
    if (!oSession.Get(oStatus))
        return false;
    for (int iInput = 1; iInput <= s_iMaxInputs; ++iInput)
    {
        std::vector<SimpleOID> vo;
        // The answers are used by position: 0 name, 1 description, 2 media type, 3 unit, 4 and 5
        // the two dimensions, 6 maximum capacity, 7 current level, 8 colour, 9 weight. A column
        // added in the middle shifts the later ones.
        oSession.GetMany(
            {Column(13, iInput), Column(18, iInput), Column(21, iInput), Column(3, iInput),
             Column(7, iInput), Column(6, iInput), Column(9, iInput), Column(10, iInput),
             Column(22, iInput), Column(20, iInput)},
            vo);
        _TrayState oTray;
        const LONG lCurrent = Integer(vo[7], s_lNoFigure);
        // Worked out before the tray status, because the status rule below takes the level as an
        // input.
        oTray.lLevel = Rules::TrayLevel(lCurrent, Integer(vo[6], Rules::s_lUnknown));
        oTray.dwTrayStatus =
            Rules::InputTrayStatus(RulesFamily(), oStatus.lIntValue, lCurrent, oTray.lLevel);
        const CVString sName = Text(vo[0]);
        if (!sName.IsEmpty())
            oTray.dwTray = ConvertSNMPTrayIdToTrayId(sName);
        // The input's description is tried when its name is empty or gives no known tray.
        if (oTray.dwTray == DEVICE_STATUS_VALUE_UNSPECIFIED)
            oTray.dwTray = ConvertSNMPTrayIdToTrayId(Text(vo[1]));
        const CVString sType = Text(vo[2]);
        if (!sType.IsEmpty())
        {
            oTray.sMediaText = sType;
            oTray.dwMediaType = ConvertSNMPTypeToTrayType(sType);
            // The word "Unknown" is no media name, so the name stays unset, although sMediaText
            // keeps the printer's own wording.
            if (Family() == VAL_PENDRIX && sType.CompareNoCase(u"Unknown") != 0)
                oTray.sMediaName = Rules::WithoutControls(sType);
        }
        const CVString sColor = Text(vo[8]);
        if (!sColor.IsEmpty())
            oTray.dwMediaColor = ConvertSNMPColorToTrayColor(sColor);
        if (Family() == VAL_PENDRIX)
            oTray.dwMediaWeight = Rules::MediaWeight(Integer(vo[9], 0));
        ReadDimensions(vo[3], vo[4], vo[5], oTray);
        // Here one dimension of 0, -2 or -3 is enough to make the media size unspecified. The
        // Quorin reader tests for both dimensions carrying the same marker.
        for (LONG l : {oTray.lWidth, oTray.lHeight})
            if (l == 0 || l == -3 || l == -2)
                oTray.dwMediaSize = DEVICE_STATUS_VALUE_UNSPECIFIED;
        // An input whose name fits no known tray is left out, but the loop still goes on to the
        // next input.
        if (oTray.dwTray != DEVICE_STATUS_VALUE_UNSPECIFIED)
            voTrays.push_back(oTray);
        // Tested before the next status is requested, so no input beyond the limit is asked for.
        if (iInput == s_iMaxInputs)
            break;
        // Fetches the status that the next pass uses. If it fails, the trays read so far are kept
        // and the step still counts as successful.
        oStatus = SnmpSession::Object(Column(11, iInput + 1));
        if (!oSession.Get(oStatus))
            break;
    }
    return true;
}

bool DeviceStatusSNMP::GetQuorinTrayStatus(SnmpSession& oSession, std::vector<_TrayState>& voTrays)
{
    const auto Column = [](int iColumn, int iInput) {
        return Concat({s_pszInputTable, u".", Number(iColumn), u".1.", Number(iInput)});
    };
    SimpleOID oStatus = SnmpSession::Object(Column(11, 1));
    if (!oSession.Get(oStatus))
        return false;
    for (int iInput = 1; iInput <= s_iMaxInputs; ++iInput)
    {
        std::vector<SimpleOID> vo;
        // The order differs from the Morvane reader: here the current level comes first and the
        // name second, and there is no maximum capacity, colour or weight.
        oSession.GetMany({Column(10, iInput), Column(13, iInput), Column(21, iInput),
                          Column(3, iInput), Column(7, iInput), Column(6, iInput)},
                         vo);
        _TrayState oTray;
        // The current level is a sheet count: only the family's own readings
        // of it and the markers are levels; for the rest the level is unknown.
        const LONG lCurrent = Integer(vo[0], s_lNoFigure);
        LONG lLevel = Rules::IsMarker(lCurrent) ? lCurrent : Rules::s_lUnknown;
        oTray.dwTrayStatus = Rules::QuorinTrayStatus(oStatus.lIntValue, lCurrent, lLevel);
        oTray.lLevel = lLevel;
        // The name is the sole source here; there is no second try with the description.
        oTray.dwTray = ConvertSNMPTrayIdToTrayId(Text(vo[1]));
        const CVString sType = Text(vo[2]);
        oTray.sMediaText = sType;
        oTray.dwMediaType = ConvertSNMPTypeToTrayType(sType);
        // For Quorin the word "Unknown" is shown as Plain Paper, while sMediaText keeps the
        // printer's own word. An empty type leaves the name unset.
        if (!sType.IsEmpty())
            oTray.sMediaName = sType.CompareNoCase(u"Unknown") == 0 ? CVString(u"Plain Paper")
                                                                    : Rules::WithoutControls(sType);
        ReadDimensions(vo[3], vo[4], vo[5], oTray);
        if ((oTray.lWidth == -3 && oTray.lHeight == -3) ||
            (oTray.lWidth == -2 && oTray.lHeight == -2))
            oTray.dwMediaSize = DEVICE_STATUS_VALUE_UNSPECIFIED;
        if (oTray.dwTray != DEVICE_STATUS_VALUE_UNSPECIFIED)
            voTrays.push_back(oTray);
        if (iInput == s_iMaxInputs)
            break;
        oStatus = SnmpSession::Object(Column(11, iInput + 1));
        if (!oSession.Get(oStatus))
            break;
    }
    return true;
}

// --- disk space and directory servers ------------------------------------------------------

void DeviceStatusSNMP::UpdateSavedJobAbilities(SnmpSession& oSession)
{
    // Stays unspecified for Pendrix and Tullis, which are not asked, and when the request fails or
    // is answered with a text. Quorin counts as ample without a request.
    DWORD dwSpace = DEVICE_STATUS_VALUE_UNSPECIFIED;
    if (Family() == VAL_QUORIN)
        dwSpace = DEVICE_STATUS_DISK_SPACE_AMPLE;
    else if (Family() != VAL_PENDRIX && !m_bTullis)
    {
        SimpleOID o = SnmpSession::Object(CVString(s_pszSavedJobDisk));
        if (oSession.Get(o) && Integer(o, s_lNoFigure) != s_lNoFigure)
        {
            // Compared as unsigned: 0 and 1 are too low, 2 and 3 give a warning, and values from 4
            // up are ample.
            const auto uValue = static_cast<std::uint32_t>(o.lIntValue);
            dwSpace = uValue <= 1   ? DEVICE_STATUS_DISK_SPACE_TOO_LOW
                      : uValue <= 3 ? DEVICE_STATUS_DISK_SPACE_WARNING
                                    : DEVICE_STATUS_DISK_SPACE_AMPLE;
        }
    }
    // Written even when unspecified, so a value from an earlier update does not outlive a failed
    // request.
    WithRecord([dwSpace](DeviceStatusRecord& oRecord) { oRecord.dwSavedJobDiskSpace = dwSpace; });
}

bool DeviceStatusSNMP::GetLDAPServerData()
{
    if (GetPortName().IsEmpty())
        return false;
    // Taken from the product data and not through Family(), so this call leaves the recorded
    // family alone and can run before the first update.
    const DWORD dwFamily = static_cast<DWORD>(GetProductData().GetControllerFamily());
    if (dwFamily == VAL_QUORIN || dwFamily == VAL_PENDRIX)
        return false;
    SnmpSession oSession = NewSession();
    const auto Directory = [](std::u16string_view sTail) {
        return Concat({s_pszDirectory, sTail});
    };

    // The requests' results do not matter: an object not answered reads as
    // an empty text, and the attributes without a text take their defaults.
    std::vector<SimpleOID> voServers;
    static_cast<void>(
        oSession.GetMany({Directory(u"114.11"), Directory(u"114.21"), Directory(u"113.11"),
                          Directory(u"113.21"), Directory(u"118.1")},
                         voServers));
    SimpleOID oKind = SnmpSession::Object(Directory(u"382.11"));
    static_cast<void>(oSession.Get(oKind));

    // The directory's names become printer-data values: without controls.
    const auto Name = [](const SimpleOID& o) { return Rules::WithoutControls(Text(o)); };
    _LDAPServerData oData;
    oData.sPrimaryHostName = Name(voServers[2]);
    oData.sBackupHostName = Name(voServers[3]);
    oData.sSearchRoot = Name(voServers[4]);
    // Set to false beforehand, so a server text that cannot be split leaves the server unusable.
    bool bPrimaryUsable = false;
    bool bBackupUsable = false;
    const bool bPrimary = Rules::SplitServerText(Text(voServers[0]), oData.sPrimaryAddress,
                                                 oData.dwPrimaryPort, bPrimaryUsable);
    const bool bBackup = Rules::SplitServerText(Text(voServers[1]), oData.sBackupAddress,
                                                oData.dwBackupPort, bBackupUsable);
    // One bit per fact: 1 for a usable primary address, 2 for a usable backup address, 4 for a
    // primary host name and 8 for a backup host name. A primary server with both and no backup
    // gives 5.
    oData.dwServerFlag = (oData.sPrimaryHostName.IsEmpty() ? 0 : 4) |
                         (oData.sBackupHostName.IsEmpty() ? 0 : 8) |
                         (bPrimary && bPrimaryUsable ? 1 : 0) | (bBackup && bBackupUsable ? 2 : 0);
    // Must be set before the attributes are requested, because the row of each attribute depends
    // on the server type.
    oData.dwServerType = Rules::ServerType(Text(oKind));

    // Fax memory: the memory of the fax device of the device table.
    SnmpTableWalk::Walk(
        s_pszDeviceType, [&](SimpleOID& o) { return oSession.GetNext(o); },
        [&](const SimpleOID& oRow)
        {
            // The device type is itself an identifier, compared here as text. Rows of other types
            // are passed over until the fax device is found.
            if (Text(oRow) != CVString(s_pszFaxDevice))
                return true;
            const int iDevice = LastArc(oRow);
            SimpleOID oMemory = SnmpSession::Object(
                Concat({u"1.3.6.1.4.1.58812.8.53.13.2.1.6.", Number(iDevice), u".170.1"}));
            // The index is tested first, so a row without a readable number causes no request. A
            // negative amount is raised to 0 before the cast, which would otherwise make it a huge
            // unsigned number.
            if (iDevice >= 0 && oSession.Get(oMemory))
                oData.dwFaxMemory = static_cast<DWORD>(std::max<LONG>(Integer(oMemory, 0), 0));
            // Ends the walk at the first fax device, whether or not its memory could be read.
            return false;
        });

    // Captures oData by reference and reads the server type at the time of the call.
    const auto Attribute = [&](int iRow)
    { return Directory(u"384." + Number(Rules::AttributeIndex(iRow, oData.dwServerType))); };
    std::vector<SimpleOID> voFirst;
    oSession.GetMany({Attribute(1), Attribute(2), Attribute(12)}, voFirst);
    std::vector<SimpleOID> voSecond;
    // The answers are used by position further down: login name, phone, address, office, city,
    // state, zip and country.
    oSession.GetMany({Attribute(11), Attribute(4), Attribute(5), Attribute(6), Attribute(7),
                      Attribute(8), Attribute(9), Attribute(10)},
                     voSecond);
    const auto Or = [](const CVString& s, const char16_t* pszDefault)
    { return s.IsEmpty() ? CVString(pszDefault) : s; };
    // These three fall back to the usual LDAP attribute names when the printer gives none. The
    // eight after them stay empty instead.
    oData.sNameAttribute = Or(Name(voFirst[0]), u"cn");
    oData.sEmailAttribute = Or(Name(voFirst[1]), u"mail");
    oData.sFaxAttribute = Or(Name(voFirst[2]), u"facsimileTelephoneNumber");
    oData.sLoginNameAttribute = Name(voSecond[0]);
    oData.sPhoneAttribute = Name(voSecond[1]);
    oData.sAddressAttribute = Name(voSecond[2]);
    oData.sOfficeAttribute = Name(voSecond[3]);
    oData.sCityAttribute = Name(voSecond[4]);
    oData.sStateAttribute = Name(voSecond[5]);
    oData.sZipAttribute = Name(voSecond[6]);
    oData.sCountryAttribute = Name(voSecond[7]);

    // The data is built in a local object and stored together with its flag in one access to the
    // record, so the flag is not set ahead of the data.
    WithRecord(
        [&](DeviceStatusRecord& o)
        {
            o.oLDAPServerData = oData;
            o.dwLDAPDataFlag = 1;
        });
    return true;
}

// --- conversions --------------------------------------------------------------------------

DWORD DeviceStatusSNMP::ConvertSNMPColorToTrayColor(const CVString& sColor) const
{
    // Conversion takes two steps, as in the two methods below: the rules turn the printer's
    // wording into a keyword, and KeywordValue turns the keyword into the feature's value, or
    // unspecified if there is none.
    return KeywordValue(u"media-color", Rules::ConvertSNMPColorToTrayColor(sColor));
}

DWORD DeviceStatusSNMP::ConvertSNMPTrayIdToTrayId(const CVString& sName) const
{
    return KeywordValue(u"tray-name", Rules::ConvertSNMPTrayIdToTrayId(sName));
}

DWORD DeviceStatusSNMP::ConvertSNMPTypeToTrayType(const CVString& sType) const
{
    // The Tullis flag is passed on because the family alone no longer shows it.
    return KeywordValue(u"media-type", Rules::ConvertSNMPTypeToTrayType(sType, false, m_bTullis));
}
