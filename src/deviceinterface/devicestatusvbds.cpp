// The device status service reader: the status query, the change test that
// ignores the creation time, and the directory settings of the answer.
#include "deviceinterface/devicestatusvbds.h"

#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/devicelink.h"
#include "deviceinterface/devicestatussnmprules.h"
#include "environment/user.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

namespace
{

// The opening pattern stops inside the tag, so any syntax value matches, while a creation element
// without that attribute right after its name is not recognised and gets compared like other text.
constexpr std::string_view s_sCreationStart = "<date-time-at-creation syntax";
constexpr std::string_view s_sCreationEnd = "</date-time-at-creation>";

std::string_view View(const ByteBuffer& o)
{
    return std::string_view(reinterpret_cast<const char*>(o.data()), o.size());
}

bool HasMarker(const ByteBuffer& o)
{
    return View(o).find(DeviceStatusVBDS::s_pszAnswerMarker) != std::string_view::npos;
}

/// The span of the first creation-time element: [start, end); empty when
/// there is none.
std::pair<std::size_t, std::size_t> CreationSpan(std::string_view s)
{
    const std::size_t iStart = s.find(s_sCreationStart);
    if (iStart == std::string_view::npos)
        return {0, 0};
    // The search for the end starts at the opening tag, so a stray end tag before it is not taken.
    // An element that is never closed gives the empty span, and its text is then compared like the
    // rest.
    const std::size_t iEnd = s.find(s_sCreationEnd, iStart);
    if (iEnd == std::string_view::npos)
        return {0, 0};
    return {iStart, iEnd + s_sCreationEnd.size()};
}

}  // namespace

DeviceStatusVBDS::DeviceStatusVBDS(HANDLE hPrinter, std::uint64_t ullStatusOptions,
                                   bool bShortTimeout)
    : DeviceStatus(ullStatusOptions), m_bShortTimeoutFlag(bShortTimeout)
{
    if (hPrinter != nullptr)
        TextResourceLoader::Initialize(hPrinter, false);
    else
        TextResourceLoader::InitializeByUsingFirstAvailableThreadData();
    m_sLanguage = TextResourceLoader::GetCurrentLanguage();
}

DeviceStatusVBDS::~DeviceStatusVBDS()
{
    // The threads are stopped here because m_sLanguage and this class's overrides are gone once
    // the base destructor runs; a thread still inside Update would then use a destroyed object.
    ShutDownThreads();
}

CVString DeviceStatusVBDS::BuildQuery(const CVString& sLanguage, const CVString& sUser,
                                      const CVString& sDomain, bool bDirectoryOnly)
{
    // The text starts without a slash, and the three values go in as they come: an unencoded "&"
    // in a user name would begin a new parameter. Query does the encoding.
    std::u16string s =
        u"get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=";
    s += sLanguage.GetView();
    s += u"&document-format=application_2Foctet-stream&job-originating-user-name=";
    s += sUser.GetView();
    s += u"&job-originating-user-domain=";
    s += sDomain.GetView();
    s += bDirectoryOnly ? u"&requested-attributes=ldap-col"
                        : u"&requested-attributes=input-trays-col,colorant-housing-col,"
                          u"alert-status-col,printer-location,ldap-col,"
                          u"installable-options-actual-col";
    return CVString(s);
}

CVString DeviceStatusVBDS::Query(bool bDirectoryOnly) const
{
    CVString sUser;
    CVString sDomain;
    User::GetCurrentUserName(sUser);
    User::GetCurrentUsersDomain(sDomain);
    return BuildQuery(DeviceLink::UnderscoreEncode(m_sLanguage),
                      DeviceLink::UnderscoreEncode(sUser), DeviceLink::UnderscoreEncode(sDomain),
                      bDirectoryOnly);
}

bool DeviceStatusVBDS::Download(DWORD dwTimeout, bool bDirectoryOnly, ByteBuffer& oAnswer)
{
    // Status 0 with an empty body also counts as a failure, so callers that get true have at least
    // one byte to look at.
    const DWORD dwStatus = DownloadFromDevice(dwTimeout, Query(bDirectoryOnly), oAnswer);
    return dwStatus == 0 && !oAnswer.empty();
}

bool DeviceStatusVBDS::AnswersDiffer(const ByteBuffer& oKept, const ByteBuffer& oNew)
{
    if (oKept.size() != oNew.size())
        return true;
    const std::string_view sKept = View(oKept);
    const std::string_view sNew = View(oNew);
    // Without a creation element the span is {0, 0}: the text before it is empty and the text
    // after it is the whole answer, so the comparison covers everything. A time going from
    // 10:00:00 to 10:00:03 leaves the spans equal and the text around them too, so the answers
    // count as the same.
    const auto [iKeptStart, iKeptEnd] = CreationSpan(sKept);
    const auto [iNewStart, iNewEnd] = CreationSpan(sNew);
    // The same length and the creation time at the same place and of the same
    // size: what stands around it decides.
    if (iKeptStart == iNewStart && iKeptEnd == iNewEnd)
        return sKept.substr(0, iKeptStart) != sNew.substr(0, iNewStart) ||
               sKept.substr(iKeptEnd) != sNew.substr(iNewEnd);
    // Otherwise the texts without their creation times.
    std::string sA(sKept.substr(0, iKeptStart));
    // The total lengths are equal here, so these remainders can match only when the element has
    // the same size but another place; elements of different size leave remainders of different
    // length.
    sA.append(sKept.substr(iKeptEnd));
    std::string sB(sNew.substr(0, iNewStart));
    sB.append(sNew.substr(iNewEnd));
    return sA != sB;
}

bool DeviceStatusVBDS::Update()
{
    try
    {
        ByteBuffer oAnswer;
        bool bAnswered =
            Download(m_bShortTimeoutFlag ? s_dwShortTimeout : s_dwTimeout, false, oAnswer);
        // Only a failed download is tried again: two waits of 5000 ms, together as long as the
        // single 10000 ms wait. A page without the marker did arrive, so it gets no second try and
        // is rejected below. The stop is set after the second try whether or not that one
        // succeeds.
        if (!bAnswered && m_bShortTimeoutFlag)
        {
            bAnswered = Download(s_dwShortTimeout, false, oAnswer);
            SetStopAfterDownload();
        }
        if (!bAnswered || oAnswer.size() > s_cbMaxAnswer || !HasMarker(oAnswer))
            return false;
        // The answer is built here and swapped in under the lock.
        WithRecord(
            [&](DeviceStatusRecord& o)
            {
                if (AnswersDiffer(o.oRawStatusAnswer, oAnswer))
                {
                    SetChanged();
                    o.oRawStatusAnswer = oAnswer;
                }
            });
        // This runs after WithRecord has returned, since the callee reads and writes the record
        // itself. Its result is not passed on, because the answer has already been kept.
        if (IsChanged())
            UpdateLDAPServerDataWithVBDSDataXML(oAnswer);
        return true;
    }
    catch (const std::exception&)
    {
        return false;  // an answer that cannot be handled is a failed download
    }
}

bool DeviceStatusVBDS::ReadLDAPServerData(const ByteBuffer& oAnswer, _LDAPServerData& oResult)
{
    if (oAnswer.empty() || oAnswer.size() > s_cbMaxAnswer || !HasMarker(oAnswer))
        return false;
    MicrosoftXmlParser oParser(CVString(), false);
    ByteBuffer oBytes = oAnswer;
    oParser.parse(oBytes.data(), static_cast<ULONG>(oBytes.size()));
    // Fields are filled into a copy of the caller's data: a missing element keeps its old value,
    // and a return or exception before the end leaves oResult untouched.
    _LDAPServerData oData = oResult;
    {
        const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
        const std::unique_ptr<XmlDomElement> poRootElement = poDocument->getDocumentElement();
        if (poRootElement == nullptr || !poRootElement->isValid())
            return false;
        const std::unique_ptr<XmlDomNode> poRoot = poRootElement->getAsNode();
        // Names become printer-data values: without control characters.
        const auto Read = [&poRoot](const char16_t* pszName, CVString& sField)
        {
            const std::unique_ptr<XmlDomNode> po =
                poRoot->FindNamedChildElementNodeRecursive(CVString(pszName), 0);
            if (po == nullptr || !po->isValid())
                return false;
            sField = DeviceStatusSNMPRules::WithoutControls(po->GetTextValue());
            return true;
        };
        // A port is a number from 0 to 65535 and an address numbers joined by
        // dots; an element that holds anything else counts as missing.
        const auto ReadPort = [&Read](const char16_t* pszName, DWORD& dwPort)
        {
            CVString s;
            if (!Read(pszName, s) || s.IsEmpty())
                return;
            const Number oPort(s, false);
            // The range is tested on the double before the conversion, so 99999999999999999999
            // never reaches the DWORD. -389 fails the lower bound, 65536 the upper one, and 65535
            // passes.
            if (oPort.GetDoubleValue() >= 0.0 && oPort.GetDoubleValue() < 65535.5)
                dwPort = static_cast<DWORD>(oPort.GetIntValue(0.499999));
        };
        const auto ReadAddress = [&Read](const char16_t* pszName, CVString& sAddress)
        {
            CVString s;
            if (!Read(pszName, s))
                return;
            for (int i = 0; i < s.GetLength(); ++i)
                if ((s[i] < u'0' || s[i] > u'9') && s[i] != u'.')
                    return;
            sAddress = s;
        };
        Read(u"ldap-backup-host", oData.sBackupHostName);
        ReadAddress(u"ldap-backup-ipv4", oData.sBackupAddress);
        ReadPort(u"ldap-backup-port", oData.dwBackupPort);
        Read(u"ldap-email-address", oData.sEmailAttribute);
        Read(u"ldap-fax-number", oData.sFaxAttribute);
        Read(u"ldap-lookup-name", oData.sNameAttribute);
        Read(u"ldap-primary-host", oData.sPrimaryHostName);
        ReadAddress(u"ldap-primary-ipv4", oData.sPrimaryAddress);
        ReadPort(u"ldap-primary-port", oData.dwPrimaryPort);
        Read(u"ldap-search-root", oData.sSearchRoot);
    }
    oResult = oData;
    return true;
}

bool DeviceStatusVBDS::UpdateLDAPServerDataWithVBDSDataXML(const ByteBuffer& oAnswer)
{
    // Starting from the record's current settings lets an answer with fewer elements keep what was
    // known. The flag set below makes GetLDAPServerData answer without a request.
    _LDAPServerData oData = GetRecord().oLDAPServerData;
    if (!ReadLDAPServerData(oAnswer, oData))
        return false;
    WithRecord(
        [&](DeviceStatusRecord& o)
        {
            o.oLDAPServerData = oData;
            o.dwLDAPDataFlag = 1;
        });
    return true;
}

bool DeviceStatusVBDS::GetLDAPServerData()
{
    if (GetPortName().IsEmpty())
        return false;
    if (GetRecord().dwLDAPDataFlag == 1)
        return true;
    try
    {
        ByteBuffer oAnswer;
        return Download(s_dwDirectoryTimeout, true, oAnswer) &&
               UpdateLDAPServerDataWithVBDSDataXML(oAnswer);
    }
    catch (const std::exception&)
    {
        return false;
    }
}
