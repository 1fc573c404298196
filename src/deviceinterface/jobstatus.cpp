// The job status object: its four job sources, the data-model update and the
// cancel of an active job.
#include "deviceinterface/jobstatus.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/datetimefeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/attributetranslator.h"
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/devicelink.h"
#include "deviceinterface/snmproutines.h"
#include "deviceinterface/snmpsession.h"
#include "environment/user.h"
#include "platform/events/namedevent.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/codepageconversion.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/utctime.h"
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

// Held as int so that they can be case labels for the int that Family() returns.
constexpr int VAL_QUORIN = DataModelIds::VAL_VDRV_QUORIN;
constexpr int VAL_MORVANE = DataModelIds::VAL_VDRV_MORVANE;
constexpr int VAL_TULLIS = DataModelIds::VAL_VDRV_TULLIS;
constexpr int VAL_KESTANE = DataModelIds::VAL_VDRV_KESTANE;
constexpr int VAL_SOLGRID = DataModelIds::VAL_VDRV_SOLGRID;

using DataModelIds::VAL_JOB_STATE_3;
using DataModelIds::VAL_JOB_STATE_4;
using DataModelIds::VAL_JOB_STATE_5;
using DataModelIds::VAL_JOB_STATE_6;
using DataModelIds::VAL_JOB_STATE_7;
using DataModelIds::VAL_JOB_STATE_8;
using DataModelIds::VAL_JOB_STATE_9;
using DataModelIds::VAL_UNSPECIFIED;
/// The largest value of the compiled vocabulary.
constexpr LONG s_lLastVocabularyValue = DataModelIds::VAL_VDRV_PRIV_UI_BYPASS_TAB_MARGIN_CUSTOM;

// The service's job list gets the first limit. The page limit applies to each of the two status
// pages separately, so one download can take up to twice that long.
constexpr DWORD s_dwServiceTimeout = 10000;
constexpr DWORD s_dwPageTimeout = 5000;
constexpr DWORD s_dwCancelTimeout = 30000;
constexpr DWORD s_dwCancelReadBackPause = 2000;

// The maker's private job MIB.
constexpr std::u16string_view s_sJobTable = u"1.3.6.1.4.1.58812.8.59.6.1.1";
// Holds the texts of the jobs. The job table does not contain names and owners itself but entry
// numbers, and a text is addressed here by group, entry number and a fixed last part.
constexpr std::u16string_view s_sJobText = u"1.3.6.1.4.1.58812.8.51.5.1.1.4";
// Asked only for rows of the history group. Rows of other groups are asked for the submission time
// and the copies instead.
constexpr std::u16string_view s_sCompletionTime = u"1.3.6.1.4.1.58812.8.59.16.1.1.7";
constexpr std::u16string_view s_sSubmissionTime = u"1.3.6.1.4.1.58812.8.59.10.1.1.10";
constexpr std::u16string_view s_sCopies = u"1.3.6.1.4.1.58812.8.59.10.1.1.4";
constexpr std::u16string_view s_sCancelSet = u"1.3.6.1.4.1.58812.8.76.3.2.1.1";
// Read with the same suffix that was used for the set, so both requests speak of the same job.
constexpr std::u16string_view s_sCancelReadBack = u"1.3.6.1.4.1.58812.8.76.3.2.1.2";
constexpr std::u16string_view s_sDeviceType = u"1.3.6.1.2.1.25.3.2.1.2";
// A value to look for in the device type column, not an object to ask for: the index of the row
// that holds it is the number of the history group.
constexpr std::u16string_view s_sHistoryDevice = u"1.3.6.1.4.1.58812.8.52.2.55";
constexpr const char16_t* s_pszTullisHistoryGroup = u"151";
// Both limits count characters of the dotted text, not its sub-identifiers.
constexpr std::size_t s_cchMorvaneKey = 80;
constexpr std::size_t s_cchTullisKey = 480;

// Left open after the attribute name, so the tag is found whatever its syntax attribute says.
constexpr std::string_view s_sCreationStart = "<date-time-at-creation syntax";
constexpr std::string_view s_sCreationEnd = "</date-time-at-creation>";

// The views are read only during the call, so temporaries may be passed in the list.
std::u16string Cat(std::initializer_list<std::u16string_view> as)
{
    std::u16string s;
    for (std::u16string_view a : as)
        s += a;
    return s;
}

// Always gives at least one part: an empty text gives one empty part, and "9.34" gives "9" and
// "34". Callers can therefore test the number of parts without first testing for an empty index.
std::vector<std::u16string> Split(std::u16string_view s)
{
    std::vector<std::u16string> vs;
    std::size_t iStart = 0;
    for (;;)
    {
        const std::size_t i = s.find(u'.', iStart);
        vs.emplace_back(s.substr(iStart, i == std::u16string_view::npos ? i : i - iStart));
        if (i == std::u16string_view::npos)
            return vs;
        iStart = i + 1;
    }
}

// Joins the parts from iFirst up to but not including iEnd, and stops early at the end of the
// vector. With the parts 9, 34, 4, 58 the range 1 to 3 gives "34.4"; an empty range gives an empty
// text.
std::u16string Join(const std::vector<std::u16string>& vs, std::size_t iFirst, std::size_t iEnd)
{
    std::u16string s;
    for (std::size_t i = iFirst; i < iEnd && i < vs.size(); ++i)
        s += (i == iFirst ? u"" : u".") + vs[i];
    return s;
}

// Object identifiers may come with or without a leading dot. Both forms must compare equal to the
// constants above, which have none.
std::u16string WithoutLeadingDot(std::u16string_view s)
{
    if (!s.empty() && s.front() == u'.')
        s.remove_prefix(1);
    return std::u16string(s);
}

/// The index of an answered row after "<column>.".
std::u16string RowIndex(const SimpleOID& o, std::u16string_view sColumn)
{
    const std::u16string s = WithoutLeadingDot(o.wszOID);
    // Cuts by length and does not compare the column itself, so the row must already be known to
    // lie in that column. The extra one skips the dot: for the column "1.5" the row ".1.5.9.34"
    // gives "9.34". An identifier with nothing after the column gives an empty index.
    return s.size() > sColumn.size() + 1 ? s.substr(sColumn.size() + 1) : std::u16string();
}

CVString Text(const SimpleOID& o)
{
    // Reads up to the first zero unit. That suits names, but not binary answers, for which
    // DateAndTime() goes by the length.
    return CVString(std::u16string_view(o.wszValue));
}

/// An SNMP DateAndTime answer: its bytes are the value's units through the
/// ANSI code page.
CVString DateAndTime(const SimpleOID& o)
{
    std::vector<BYTE> vb;
    // Runs by the reported length, because a DateAndTime may contain zero bytes, for instance the
    // hour at midnight. The second bound keeps a length larger than the buffer from reading past
    // it.
    for (DWORD i = 0; i < o.dwValueLength && i < static_cast<DWORD>(SimpleOID::s_cchValue - 1); ++i)
    {
        std::uint8_t by = 0;
        CodePageConversion::UnitToAnsiByte(o.wszValue[i], by);
        vb.push_back(by);
    }
    return SnmpDateAndTimeText(vb.data(), vb.size());
}

bool Answered(const SimpleOID& o)
{
    // An answer can arrive and still say that the object does not exist. Each value is tested on
    // its own, so one missing column leaves one field empty and the rest of the job is kept.
    return o.dwValueType != SIMPLEOID_TYPE_NONE && o.dwValueType != SIMPLEOID_TYPE_NO_SUCH_OBJECT &&
           o.dwValueType != SIMPLEOID_TYPE_NO_SUCH_INSTANCE &&
           o.dwValueType != SIMPLEOID_TYPE_END_OF_MIB_VIEW;
}

std::string WithoutCreationTime(std::string s)
{
    // Removes the first creation time, from its opening tag through its closing tag. If the
    // opening tag is at 100 and the closing tag, 24 characters long, at 140, then 64 characters
    // go. Text that lacks either tag comes back unchanged.
    const std::size_t iStart = s.find(s_sCreationStart);
    if (iStart != std::string::npos)
    {
        const std::size_t iEnd = s.find(s_sCreationEnd, iStart);
        if (iEnd != std::string::npos)
            s.erase(iStart, iEnd + s_sCreationEnd.size() - iStart);
    }
    return s;
}

FeatureId Feature(const char16_t* psz)
{
    return FeatureId(CVString(psz));
}

/// Parses a page and answers the element `pszList` found below the root.
std::unique_ptr<XmlDomNode> FindList(const ByteBuffer& oPage, const char16_t* pszList,
                                     std::unique_ptr<XmlDomDocument>& poDocument,
                                     MicrosoftXmlParser& oParser)
{
    // The parser takes a pointer to writable data, so it gets a copy and the caller's page stays
    // as it was.
    ByteBuffer oBytes = oPage;
    oParser.parse(oBytes.data(), static_cast<ULONG>(oBytes.size()));
    // The document is handed to the caller together with the node, so that it outlives the node
    // found in it.
    poDocument = oParser.getDocument();
    const std::unique_ptr<XmlDomElement> poRoot = poDocument->getDocumentElement();
    if (poRoot == nullptr || !poRoot->isValid())
        return nullptr;
    std::unique_ptr<XmlDomNode> poNode = poRoot->getAsNode();
    // The list may be the root itself, which the search below would not find, since that looks
    // only beneath it.
    if (poNode->getNodeName() == CVString(pszList))
        return poNode;
    std::unique_ptr<XmlDomNode> po =
        poNode->FindNamedChildElementNodeRecursive(CVString(pszList), 0);
    return po != nullptr && po->isValid() ? std::move(po) : nullptr;
}

/// Calls `fnJob` for each child element "job" of `oList`.
template <typename Fn>
void ForEachJob(const XmlDomNode& oList, Fn&& fnJob)
{
    // The next sibling is taken from the node after the callback has run, so the callback must
    // leave the node in its place. Whitespace between the jobs and elements of other names are
    // passed over.
    for (std::unique_ptr<XmlDomNode> po = oList.getFirstChild(); po != nullptr && po->isValid();
         po = po->getNextSibling())
        if (po->isElement() && po->getNodeName() == CVString(u"job"))
            fnJob(*po);
}

CVString Child(const XmlDomNode& oJob, const char16_t* pszName)
{
    const std::unique_ptr<XmlDomNode> po = oJob.FindNamedChildElementNode(CVString(pszName));
    // A missing child and an empty one give the same empty text, so a job that lacks a field is
    // still listed.
    return po != nullptr && po->isValid() ? po->GetTextValue() : CVString();
}

bool Contains(const ByteBuffer& o, std::string_view sMarker)
{
    // Goes by the buffer's size, so the bytes need no terminating zero. The match is exact,
    // including case.
    return std::string_view(reinterpret_cast<const char*>(o.data()), o.size()).find(sMarker) !=
           std::string_view::npos;
}

/// Calls `fnJob` for each job of the page's list `pszList`; false for a page
/// without its marker (`sMarker`, the list's opening tag) or the list.
template <typename Fn>
bool ForEachJobOfPage(const ByteBuffer& oPage, std::string_view sMarker, const char16_t* pszList,
                      Fn&& fnJob)
{
    // Tested before the parser is set up, so an answer of another kind is turned away without
    // being parsed. The marker includes the closing bracket, so an opening tag with attributes
    // does not match.
    if (!Contains(oPage, sMarker))
        return false;
    // The parser and the document are declared before the list node, so they are destroyed after
    // it.
    MicrosoftXmlParser oParser(CVString(), false);
    std::unique_ptr<XmlDomDocument> poDocument;
    const std::unique_ptr<XmlDomNode> poList = FindList(oPage, pszList, poDocument, oParser);
    if (poList == nullptr)
        return false;
    // A list without jobs makes no calls and still returns true. That keeps "no jobs" apart from
    // "no list".
    ForEachJob(*poList, fnJob);
    return true;
}

}  // namespace

// The read community serves all SNMP queries, and the write community only the set request that
// cancels a job. The strings are taken by value and moved into the members.
JobStatus::JobStatus(CVString sReadCommunity, CVString sWriteCommunity)
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_JOB_STATUS_DATA, DATA_MODEL_MODE_ATTACHED,
                   CVString(s_pszCacheValueName), s_dwCommonCacheSeed, 600),
      m_sReadCommunity(std::move(sReadCommunity)),
      m_sWriteCommunity(std::move(sWriteCommunity))
{
}

JobStatus::~JobStatus()
{
    // The download thread works on this object's members. It has to end here, while they still
    // exist; the base class destructor would run after they are gone.
    ShutDownThreads();
}

// --- pure rules -----------------------------------------------------------------------------

LONG JobStatus::JobStateOfReason(LONG lReason)
{
    // A value that is not listed comes back unchanged. The data-model update relies on this: jobs
    // from the pages carry a reason, those read by SNMP already carry a state, and both kinds go
    // through this one function. So 10206 becomes VAL_JOB_STATE_8, while a state that is not
    // itself a case stays as it is.
    switch (lReason)
    {
        case 8343:
        case 8349:
        case 10195:
        case 10196:
        case 10198:
        case 10199:
        case 10200:
        case 10201:
        case 10202:
        case 10203:
        case 10204:
        case 10207:
            return VAL_JOB_STATE_4;
        case 8351:
        case 10192:
        case 10193:
        case 10194:
            return VAL_JOB_STATE_5;
        case 8344:
            return VAL_JOB_STATE_7;
        case 8347:
        case 10206:
            return VAL_JOB_STATE_8;
        case 8348:
        case 10197:
        case 10205:
        case 11058:
            return VAL_JOB_STATE_9;
        default:
            return lReason;
    }
}

LONG JobStatus::JobStateOfSnmpState(LONG lDeviceState)
{
    // The device's number is first translated to the text of a standard state, and the table then
    // turns the text into a vocabulary value. A text without a row, "8" among them, ends as
    // VAL_UNSPECIFIED.
    const CVString sState = SnmpDeviceJobState(lDeviceState);
    static const std::pair<const char16_t*, LONG> s_aStates[] = {
        {u"3", VAL_JOB_STATE_3}, {u"4", VAL_JOB_STATE_4}, {u"5", VAL_JOB_STATE_5},
        {u"6", VAL_JOB_STATE_6}, {u"7", VAL_JOB_STATE_7}, {u"9", VAL_JOB_STATE_9}};
    for (const auto& [pszState, lValue] : s_aStates)
        if (sState == CVString(pszState))
            return lValue;
    return VAL_UNSPECIFIED;
}

LONG JobStatus::ReasonOfWord(const CVString& sWord)
{
    const FeatureId oReasons = Feature(u"job-state-reasons");
    // An empty or unknown word counts as VAL_JOB_STATE_3 instead of failing the page. The
    // existence test comes first, so the lookup below is made only for words the feature knows.
    if (sWord.IsEmpty() || !ValueId::DoesValueIdExist(oReasons, sWord))
        return VAL_JOB_STATE_3;
    const LONG lValue = ValueId::GetValueIdForStringValue(oReasons, sWord).GetValueEnum();
    // Values above the compiled vocabulary are replaced as well, because the data-model update
    // casts the result to tagValueEnum.
    return lValue > s_lLastVocabularyValue ? VAL_JOB_STATE_3 : lValue;
}

LONG JobStatus::CopiesOf(LONG lCopies)
{
    // 0 stands for an unknown number of copies. Zero, negative numbers and anything above the
    // limit all end there.
    return lCopies >= 1 && lCopies <= s_lMostCopies ? lCopies : 0;
}

CVString JobStatus::LocalTimeOfSeconds(const CVString& sSeconds)
{
    const std::u16string_view s = sSeconds.GetView();
    // At most twelve digits, so the sum below stays under 10 to the power of 12 and cannot
    // overflow 64 bits.
    if (s.empty() || s.size() > 12)
        return CVString();
    time64 t = 0;
    for (char16_t ch : s)
    {
        // Only the digits 0 to 9 pass. A sign, a blank or a fraction makes the whole time empty,
        // not just the part after it.
        if (ch < u'0' || ch > u'9')
            return CVString();
        t = t * 10 + (ch - u'0');
    }
    // Beyond the year 9999 the text would not have its form.
    if (t > 253402214400)
        return CVString();
    // The result is local time without a zone mark. Where local time equals UTC, "86400" gives
    // "1970-01-02T00:00:00".
    std::tm tm{};
    if (!UtcTime::ThreadSafe_localtime(t, tm))
        return CVString();
    return UtcTime::FormatTmStruct(tm, CVString(u"%Y-%m-%dT%H:%M:%S"));
}

bool JobStatus::ReadCompletedPage(const ByteBuffer& oPage, std::vector<_CompletedJob>& voJobs)
{
    // Appends one entry for each job and does not clear the vector. Fields that the page leaves
    // out stay empty, and a missing reason becomes VAL_JOB_STATE_3 through ReasonOfWord().
    return ForEachJobOfPage(oPage, "<completedJobs>", u"completedJobs",
                            [&voJobs](const XmlDomNode& oJob)
                            {
                                _CompletedJob& o = voJobs.emplace_back();
                                o.sClientJobId = Child(oJob, u"clientjobID");
                                o.sJobName = Child(oJob, u"jobName");
                                o.sJobOwner = Child(oJob, u"jobOwner");
                                o.lStateReason = ReasonOfWord(Child(oJob, u"completionReason"));
                                o.sCompletionTime =
                                    LocalTimeOfSeconds(Child(oJob, u"completionTime"));
                            });
}

bool JobStatus::ReadActivePage(const ByteBuffer& oPage, std::vector<_ActiveJob>& voJobs)
{
    return ForEachJobOfPage(
        oPage, "<activeJobs>", u"activeJobs",
        [&voJobs](const XmlDomNode& oJob)
        {
            _ActiveJob& o = voJobs.emplace_back();
            o.sClientJobId = Child(oJob, u"clientjobID");
            o.sJobName = Child(oJob, u"jobName");
            o.sJobOwner = Child(oJob, u"jobOwner");
            o.lStateReason = ReasonOfWord(Child(oJob, u"activeReason"));
            o.sSubmissionTime = LocalTimeOfSeconds(Child(oJob, u"submissionTime"));
            const CVString sCopies = Child(oJob, u"copies");
            // The text is converted only if it consists of one to five digits, and the result must
            // then pass CopiesOf(). "123456" is too long and gives 0 without being converted.
            o.lCopies = sCopies.IsContainNumericCharsOnly() && !sCopies.IsEmpty() &&
                                sCopies.GetLength() <= 5
                            ? CopiesOf(Number(sCopies, false).GetIntValue(0.499999))
                            : 0;
            // The device's own number for the job, held apart from the client's id, which comes
            // from the computer that sent it.
            o.sDeviceJobKey = Child(oJob, u"jobID");
        });
}

CVString JobStatus::CancelSuffix(bool bTullis, const CVString& sKey, const CVString& sFirstRowIndex)
{
    // This family needs only the key behind a fixed prefix; the row index is not looked at, and
    // callers pass it empty.
    if (bTullis)
        return CVString(Cat({u".101.8.", sKey.GetView()}));
    const std::vector<std::u16string> vsIndex = Split(sFirstRowIndex.GetView());
    // 0 can stand for "not found" because the search starts at 2. The first two parts are the
    // group and the job number, and a 58 there is not the separator.
    std::size_t i58 = 0;
    for (std::size_t i = 2; i < vsIndex.size(); ++i)
        if (vsIndex[i] == u"58")
        {
            i58 = i;
            break;
        }
    // An empty suffix tells the caller that no request can be built from this index.
    if (i58 == 0)
        return CVString();
    // From the job number up to the sub-identifier 58.
    const std::u16string sMiddle = Join(vsIndex, 1, i58);
    const auto Dots = [](std::u16string_view s)
    { return static_cast<long long>(std::count(s.begin(), s.end(), u'.')); };
    // Each part has one more sub-identifier than it has dots, hence the 2; the 58 between them is
    // not counted. With the row index "9.34.4.65.58.70" and the key "71.72" the middle is
    // "34.4.65", the count is 2 + 1 + 2 = 5, and the suffix is ".1.5.34.4.65.58.71.72".
    const std::string sCount = std::to_string(Dots(sMiddle) + Dots(sKey.GetView()) + 2);
    return CVString(Cat({u".1.", std::u16string(sCount.begin(), sCount.end()), u".", sMiddle,
                         u".58.", sKey.GetView()}));
}

// --- product data -----------------------------------------------------------------------------

bool JobStatus::DoesPrinterTrackJobs(ProductData& oProductData)
{
    // A product with the service is accepted before its family is looked at, so the family rules
    // below do not limit it.
    if (!oProductData.GetInfo(CVString(u"VBDS_SUPPORT")).IsBlank())
        return true;
    switch (oProductData.GetControllerFamily(true))
    {
        case VAL_QUORIN:
            // Lower than the 3.7 that DownloadJobs() asks for. Between the two versions the
            // printer counts as tracking jobs although no pages are fetched, and
            // FindQuorinCompletedJob() asks the device directly.
            return oProductData.GetPlatformVersion() >= 3.0;
        case VAL_MORVANE:
        case VAL_TULLIS:
        case VAL_KESTANE:
        case VAL_SOLGRID:
        {
            // The products of these families listed as keeping no job list
            // ("NOJOBLISTPRODUCTS", exact codes).
            const CVString sProduct = oProductData.GetPrinterProductUniqueId();
            const std::vector<CVString> vsWithout =
                DeviceInterface::GetProductCodes(&oProductData).vsWithoutJobList;
            // A product whose code is unknown gets the benefit of the doubt and counts as tracking
            // jobs.
            return sProduct.IsEmpty() ||
                   std::find(vsWithout.begin(), vsWithout.end(), sProduct) == vsWithout.end();
        }
        default:
            return false;
    }
}

bool JobStatus::DoesPrinterTrackJobs()
{
    const HANDLE h = GetPrinterHandle();
    // Both forms of a bad handle are ruled out first, so the product data is not asked for without
    // a printer.
    return h != nullptr && h != INVALID_HANDLE_VALUE && DoesPrinterTrackJobs(GetProductData());
}

bool JobStatus::ProceedWithBidi()
{
    // Nothing of the job lists is cached, so no cache can be stale.
    ClearStale();
    return DoesPrinterTrackJobs();
}

bool JobStatus::UsesService()
{
    // The switch between the two ways this class works. With the service, its answer is kept whole
    // and imported as a document; without it, jobs are read into the two lists by family.
    // Download, update and cancel all ask here, so they follow the same path.
    return !GetProductData().GetInfo(CVString(u"VBDS_SUPPORT")).IsBlank();
}

int JobStatus::Family()
{
    return GetProductData().GetControllerFamily(true);
}

CVString JobStatus::CurrentLanguage()
{
    const HANDLE h = GetPrinterHandle();
    // The loader is set up with the printer before the language is read. Without a usable handle
    // the current language is taken as it stands.
    if (h != nullptr && h != INVALID_HANDLE_VALUE)
        TextResourceLoader::Initialize(h, false);
    return TextResourceLoader::GetCurrentLanguage();
}

CVString JobStatus::Authority() const
{
    const DeviceEndpoints oEndpoints(GetPortName());
    return oEndpoints.HttpAuthority(oEndpoints.GetHost());
}

CVString JobStatus::SnmpAddress() const
{
    const DeviceEndpoints oEndpoints(GetPortName());
    return oEndpoints.SnmpAddress(oEndpoints.GetHost());
}

// --- DataSource ---------------------------------------------------------------------------------

void JobStatus::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces)
{
    // Only the address is kept, here and in IntegrateSourceData(). The objects belong to the
    // caller and must live until the last update that uses them.
    m_poKeptObservers = &oInterfaces;
}

void JobStatus::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    // Kept for UpdateCurrentSettings(), which passes it on to the update together with the
    // observers. The integrator itself is needed later to import the service's answer.
    m_poKeptCapabilities = &oInterfaces.GetCapabilitiesIntegrator();
}

void JobStatus::UpdateCurrentSettings(FeatureServices& oServices)
{
    UpdateDataModel(m_poKeptObservers, &oServices, m_poKeptCapabilities);
}

// --- downloads ----------------------------------------------------------------------------------

std::shared_ptr<BidiDownload> JobStatus::RunDownloadThread()
{
    // Set before the thread starts, because the thread reads it without a lock when it builds the
    // service's query.
    m_sLanguage = CurrentLanguage();
    return StartDownload(
        [this]
        {
            // Lives for the whole of the thread's work, so the download runs inside this execution
            // context from start to end.
            const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
                ECIE_THREAD_JOB_STATUS_DOWNLOAD, CVString(u"jobstatus"),
                CVString(u"RunJobStatusDownload"), 0, false, CVString()));
            // The result is dropped on purpose. What the download found reaches the update through
            // m_bChanged and the stored lists.
            DownloadJobs();
            // Nothing is cached: the success flag stays clear.
            return false;
        });
}

bool JobStatus::DownloadJobs()
{
    // The jobs are gathered in local lists without the lock, so a slow printer does not hold up
    // those who read the current ones.
    std::vector<_ActiveJob> voActive;
    std::vector<_CompletedJob> voCompleted;
    if (UsesService())
        return GetVBDSJobStatus();
    bool bFetched = false;
    switch (Family())
    {
        case VAL_QUORIN:
            // Below this version the pages are not asked for, and the lists stay as they were.
            if (GetProductData().GetPlatformVersion() < 3.7)
                return false;
            bFetched = GetQuorinJobStatus(voActive, voCompleted);
            break;
        case VAL_MORVANE:
        case VAL_KESTANE:
        case VAL_SOLGRID:
            bFetched = GetJobMibStatus(false, voActive, voCompleted);
            break;
        case VAL_TULLIS:
            bFetched = GetJobMibStatus(true, voActive, voCompleted);
            break;
        default:
            m_bChanged = false;
            return false;
    }
    // A failed fetch leaves the earlier lists in place, so a short loss of contact does not empty
    // the display.
    if (!bFetched)
        return false;
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // The flag is only set here and not cleared when the lists are equal. A change that an earlier
    // download found and the update has not yet written therefore stays pending.
    if (voActive != m_voActive || voCompleted != m_voCompleted)
        m_bChanged = true;
    if (m_bChanged)
    {
        m_voActive.swap(voActive);
        m_voCompleted.swap(voCompleted);
    }
    return true;
}

bool JobStatus::GetVBDSJobStatus()
{
    DWORD cbNeeded = 0;
    // A size query with no buffer normally fails and reports the size it needs. Success with
    // nothing needed means there is no printer data to be had, and the download ends.
    if (platform::GetPrinter(GetPrinterHandle(), 1, nullptr, 0, &cbNeeded) != 0 && cbNeeded == 0)
        return false;
    CVString sUser;
    CVString sDomain;
    User::GetCurrentUserName(sUser);
    User::GetCurrentUsersDomain(sDomain);
    // Asks for the jobs of all users in every state, at most 50. The language, user and domain are
    // encoded one by one before they go in, so the separators of the query itself stay as written.
    const CVString sQuery = CVString::Format(
        u"get-jobs?attributes-charset=utf-8&attributes-natural-language=%s&which-jobs=all&"
        u"job-originating-user-name=%s&job-originating-user-domain=%s&my-jobs=false&limit=50&"
        u"requested-attributes=date-time-at-creation,date-time-at-completed,job-copies,job-id,"
        u"job-id-from-client,job-name,job-originating-user-name,job-state,job-state-reasons,"
        u"job-uri,job-state-message,job-message-from-operator",
        DeviceLink::UnderscoreEncode(m_sLanguage).GetString(),
        DeviceLink::UnderscoreEncode(sUser).GetString(),
        DeviceLink::UnderscoreEncode(sDomain).GetString());
    ByteBuffer oAnswer;
    const DWORD dwStatus = DeviceLink::DownloadHttpContent(GetStopEvent(), s_dwServiceTimeout,
                                                           Authority(), sQuery, oAnswer);
    // Status 2 is the one failure that also stops further downloads. Other failures only end this
    // one.
    if (dwStatus == 2)
        SetStopAfterDownload();
    // An answer must contain the expected response element before it may replace the stored one.
    // Otherwise the last good answer stays.
    if (dwStatus != 0 || oAnswer.empty() || !Contains(oAnswer, "<GetPrintJobsResponse"))
        return false;
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // The sizes are compared first, which spares the copies when they differ. With equal sizes the
    // creation time is taken out of both texts, so an answer that differs only there does not
    // cause an update.
    const bool bChanged =
        oAnswer.size() != m_oServiceAnswer.size() ||
        WithoutCreationTime(std::string(oAnswer.begin(), oAnswer.end())) !=
            WithoutCreationTime(std::string(m_oServiceAnswer.begin(), m_oServiceAnswer.end()));
    if (bChanged)
    {
        m_bChanged = true;
        m_oServiceAnswer.swap(oAnswer);
    }
    return true;
}

bool JobStatus::GetQuorinJobStatus(std::vector<_ActiveJob>& voActive,
                                   std::vector<_CompletedJob>& voCompleted)
{
    const CVString sAuthority = Authority();
    const auto Download = [&](const char16_t* pszQuery, ByteBuffer& oPage)
    {
        const DWORD dwStatus = DeviceLink::DownloadHttpContent(
            GetStopEvent(), s_dwPageTimeout, sAuthority, CVString(pszQuery), oPage);
        return dwStatus;
    };
    try
    {
        // The completed jobs come first. Both vectors are the caller's local ones, so a failure
        // halfway through changes nothing that is shown.
        ByteBuffer oCompleted;
        DWORD dwStatus = Download(u"device.xml?completedjobstatus=1&joblimit=20", oCompleted);
        if (dwStatus == 2)
        {
            SetStopAfterDownload();
            return false;
        }
        // A completed page that does not arrive is passed over and the active page is still asked
        // for. One that arrives but lacks its list fails the whole download.
        if (dwStatus == 0 && !oCompleted.empty() && !ReadCompletedPage(oCompleted, voCompleted))
            return false;
        ByteBuffer oActive;
        dwStatus = Download(u"device.xml?activejobstatus=1", oActive);
        if (dwStatus == 2)
        {
            SetStopAfterDownload();
            return false;
        }
        // Without an active page the download still counts as a success, with no active jobs and
        // whatever completed jobs were read.
        if (dwStatus != 0 || oActive.empty())
            return true;
        return ReadActivePage(oActive, voActive);
    }
    catch (const std::exception&)
    {
        return false;  // a page that cannot be read is a failed download
    }
}

bool JobStatus::GetJobMibStatus(bool bTullis, std::vector<_ActiveJob>& voActive,
                                std::vector<_CompletedJob>& voCompleted)
{
    // The stop event ends a request of a printer that stopped answering.
    SnmpSession oSession(GetStopEvent(), m_sReadCommunity, SnmpAddress());
    // The group number, held as text, that marks the rows of finished jobs. Every other group
    // holds active ones.
    std::u16string sHistory;
    // This family has a fixed history group. For the others it is looked up in the device table
    // below.
    if (bTullis)
        sHistory = s_pszTullisHistoryGroup;
    else
    {
        SnmpTableWalk::Walk(
            std::u16string(s_sDeviceType), [&](SimpleOID& o) { return oSession.GetNext(o); },
            [&](const SimpleOID& oRow)
            {
                if (WithoutLeadingDot(oRow.wszValue) != s_sHistoryDevice)
                    return true;
                const std::u16string sOID = WithoutLeadingDot(oRow.wszOID);
                // The last sub-identifier of the row is the device's index: a row ending in
                // ".2.1.2.5" gives "5". Returning false then ends the walk, since one match is
                // enough.
                sHistory = sOID.substr(sOID.rfind(u'.') + 1);
                return false;
            });
        // Without the history group the rows could not be divided into active and completed jobs,
        // so the read fails as a whole.
        if (sHistory.empty())
            return false;
    }

    // This column leads the walk, one row for each job. Its value is the entry number of the job's
    // name in the text table, and its index addresses all the other columns.
    const std::u16string sColumn5 = Cat({s_sJobTable, u".5"});
    std::u16string sMiddle;
    // Both variables stand outside the callback because the middle part is taken from the first
    // usable row and used again for the ones after it.
    bool bFirst = true;
    SnmpTableWalk::Walk(
        sColumn5, [&](SimpleOID& o) { return oSession.GetNext(o); },
        [&](const SimpleOID& oRow)
        {
            const std::vector<std::u16string> vsIndex = Split(RowIndex(oRow, sColumn5));
            // An index needs a group, a job number and something after them. An empty index splits
            // into one part and is passed over here too.
            if (vsIndex.size() < 3)
                return true;
            const std::u16string& sGroup = vsIndex[0];
            const std::u16string& sNumber = vsIndex[1];
            std::u16string sRest;  // the part of the index after group and number
            std::u16string sKey;
            if (bTullis)
            {
                // Here the rest of the index is the key as a whole, with no separator to look for.
                sRest = Join(vsIndex, 2, vsIndex.size()).substr(0, s_cchTullisKey);
                sKey = sRest;
            }
            else
            {
                // As in CancelSuffix(), the search starts after the group and the number, so 0 can
                // mean that there is no separator. Such a row is skipped and the walk goes on.
                std::size_t i58 = 0;
                for (std::size_t i = 2; i < vsIndex.size(); ++i)
                    if (vsIndex[i] == u"58")
                    {
                        i58 = i;
                        break;
                    }
                if (i58 == 0)
                    return true;
                // The index "9.34.4.65.58.70.71" has the group 9, the number 34, the middle "4.65"
                // and the key "70.71". The rest is then put together again as "4.65.58.70.71".
                if (bFirst)
                    sMiddle = Join(vsIndex, 2, i58);
                sKey = Join(vsIndex, i58 + 1, vsIndex.size()).substr(0, s_cchMorvaneKey);
                sRest = (sMiddle.empty() ? u"" : sMiddle + u".") + u"58." + sKey;
            }
            // Cleared only once a row has been accepted, so rows skipped above do not use up the
            // first place.
            bFirst = false;
            const std::u16string sRow = Cat({sGroup, u".", sNumber, u".", sRest});
            // Builds the object of another column for the same job. The index must be repeated
            // exactly, or the printer answers for no row at all.
            const auto Column = [&sRow](std::u16string_view sBase, const char16_t* pszColumn) {
                return CVString(Cat({sBase, pszColumn, u".", sRow}));
            };
            const auto TextEntry = [&sGroup](LONG lEntry)
            {
                const std::string s = std::to_string(lEntry);
                return CVString(Cat(
                    {s_sJobText, u".", sGroup, u".", std::u16string(s.begin(), s.end()), u".3"}));
            };

            // The name entry (by column 5), column 6 (the owner's entry) and column 4.
            std::vector<SimpleOID> voFirst;
            // Two requests are needed for each job: column 6 answers with the owner's entry
            // number, and only then can the owner's text be asked for.
            oSession.GetMany(
                {TextEntry(oRow.lIntValue), Column(s_sJobTable, u".6"), Column(s_sJobTable, u".4")},
                voFirst);
            // Decides both what is asked next and which list the job joins.
            const bool bHistory = sGroup == sHistory;
            // The answers are read by position below: 0 is the owner, 1 the state, 2 the time, and
            // 3 either column 10 or the copies. A column added here must go to the end, and in
            // both branches.
            std::vector<CVString> vsSecond{TextEntry(voFirst[1].lIntValue),
                                           Column(s_sJobTable, u".9")};
            if (bHistory)
            {
                vsSecond.push_back(Column(s_sCompletionTime, u""));
                vsSecond.push_back(Column(s_sJobTable, u".10"));
            }
            else
            {
                vsSecond.push_back(Column(s_sSubmissionTime, u""));
                vsSecond.push_back(Column(s_sCopies, u""));
            }
            std::vector<SimpleOID> voSecond;
            oSession.GetMany(vsSecond, voSecond);
            const CVString sName = Answered(voFirst[0]) ? Text(voFirst[0]) : CVString();
            const CVString sOwner = Answered(voSecond[0]) ? Text(voSecond[0]) : CVString();
            LONG lState = Answered(voSecond[1]) ? JobStateOfSnmpState(voSecond[1].lIntValue)
                                                : VAL_UNSPECIFIED;
            // A row with no name, no owner and no known state tells the user nothing and is left
            // out. For the other family such a row is kept.
            if (!bTullis && sName.IsEmpty() && sOwner.IsEmpty() && lState == VAL_UNSPECIFIED)
                return true;
            const CVString sTime = Answered(voSecond[2]) ? DateAndTime(voSecond[2]) : CVString();
            if (bHistory)
            {
                // If any of the bits 7 to 9 is set, VAL_JOB_STATE_7 replaces the state read from
                // column 9. A value of 0x100 does so, while 0x40 leaves the state alone.
                if (Answered(voSecond[3]) && (voSecond[3].lIntValue & 0x380) != 0)
                    lState = VAL_JOB_STATE_7;
                // The client's id stays empty, as these tables are not asked for one. An active
                // job carries its key instead, which TerminateJob() needs later.
                voCompleted.push_back({CVString(), sName, sOwner, lState, sTime});
            }
            else
                voActive.push_back({CVString(), sName, sOwner, lState,
                                    Answered(voSecond[3]) ? CopiesOf(voSecond[3].lIntValue) : 0,
                                    sTime, CVString(sKey)});
            return true;
        });
    // A walk that found no jobs is a success as well, and empties the lists.
    return true;
}

// --- the data model
// ---------------------------------------------------------------------------------

bool JobStatus::UpdateDataModelWithBidiInfo()
{
    // Nothing new since the last update, so the data model is left untouched.
    if (!m_bChanged)
        return true;
    FeatureServices* poServices = GetFeatureServices();
    // Held until the function returns, so a download that finishes meanwhile cannot swap the lists
    // while they are being written.
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    if (UsesService() && !m_oServiceAnswer.empty())
    {
        if (m_poIntegrator != nullptr)
            m_poIntegrator->ImportVsdfDocument(
                m_oServiceAnswer, false, {}, ValueId(DataModelIds::VAL_UNSPECIFIED),
                E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        // Read after the import, so that the value reflects the document just taken in.
        // TerminateJob() sends it along when it cancels through the service.
        FeatureIdWithContext oUri;
        oUri.PushSetting(Feature(u"printer-uri"));
        if (poServices != nullptr && poServices->IsFeatureSupported(oUri, true))
        {
            ValueId oValue;
            if (poServices->GetOptionFeature(oUri)->GetValue(
                    oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
                m_sPrinterUri = oValue.GetAsCpssString();
        }
        m_bChanged = false;
        return true;
    }
    // The change flag stays set, so a later call with services available still writes these jobs.
    if (poServices == nullptr)
        return false;
    const std::unique_ptr<TransactionRef> poTransaction = poServices->GetOpenTransactionRef();
    // The mass set is opened inside the transaction and must be ended before the transaction is
    // closed, on the normal way out as well as after an exception.
    poServices->BeginMassSet();
    try
    {
        FeatureIdWithContext oPath;
        oPath.PushSetting(Feature(u"job-object-attributes"));
        const std::unique_ptr<ListOfValuesRef> poJobs = poServices->GetListOfValues(oPath);
        // One deletion of every item: deleting the first one again and again
        // renumbers the rest each time.
        if (poJobs->GetNumItems() > 0)
            poJobs->DeleteAllItems();
        int iPosition = 0;
        for (const _ActiveJob& o : m_voActive)
        {
            const ListOfFeaturesRef oItem = poJobs->CreateListOfFeatures();
            oItem.GetStringFeature(Feature(u"job-name")).SetValue(o.sJobName);
            oItem.GetStringFeature(Feature(u"job-originating-user-name")).SetValue(o.sJobOwner);
            oItem.GetIntegerFeature(Feature(u"job-copies")).SetValue(o.lCopies);
            // The job's position, counted from 0, serves as its id. TerminateJob() takes the same
            // number as an index into the shown list, so the order here must stay that of
            // m_voActive.
            oItem.GetIntegerFeature(Feature(u"job-id")).SetValue(iPosition++);
            // The stored value may be a reason or already a state; JobStateOfReason() gives a
            // state for both.
            oItem.GetOptionFeature(Feature(u"job-state"))
                .SetValue(ValueId(
                    static_cast<DataModelIds::tagValueEnum>(JobStateOfReason(o.lStateReason))));
            oItem.GetStringFeature(Feature(u"job-id-from-client")).SetValue(o.sClientJobId);
            UtcTime oTime;
            // A time that is blank or cannot be read leaves the feature unset, and the job is
            // listed without it.
            if (!o.sSubmissionTime.IsBlank() && oTime.SetWithIso8601String(o.sSubmissionTime, true))
                oItem.GetDateTimeFeature(Feature(u"date-time-at-creation")).SetValue(oTime);
        }
        for (const _CompletedJob& o : m_voCompleted)
        {
            const ListOfFeaturesRef oItem = poJobs->CreateListOfFeatures();
            // A completed job cannot be cancelled by position, so its id is the number in the
            // client's id. It may therefore equal the position of an active job.
            oItem.GetIntegerFeature(Feature(u"job-id"))
                .SetValue(Number(o.sClientJobId, false).GetIntValue(0.499999));
            oItem.GetStringFeature(Feature(u"job-name")).SetValue(o.sJobName);
            oItem.GetStringFeature(Feature(u"job-originating-user-name")).SetValue(o.sJobOwner);
            oItem.GetOptionFeature(Feature(u"job-state"))
                .SetValue(ValueId(
                    static_cast<DataModelIds::tagValueEnum>(JobStateOfReason(o.lStateReason))));
            oItem.GetStringFeature(Feature(u"job-id-from-client")).SetValue(o.sClientJobId);
            UtcTime oTime;
            if (!o.sCompletionTime.IsBlank() && oTime.SetWithIso8601String(o.sCompletionTime, true))
                oItem.GetDateTimeFeature(Feature(u"date-time-at-completed")).SetValue(oTime);
        }
    }
    catch (...)
    {
        // The same two closing steps as on the normal way, and then the exception goes on. The
        // change flag is still set and the shown list is still the old one, so the update can be
        // tried again.
        poServices->EndMassSet();
        poTransaction->Close(true);
        throw;
    }
    poServices->EndMassSet();
    poTransaction->Close(true);
    // What the user sees now: a cancel by position refers to this list.
    m_voShownActive = m_voActive;
    m_bChanged = false;
    return true;
}

// --- cancel and look-up
// -------------------------------------------------------------------------------

LONG JobStatus::TerminateJob(LONG iIndex)
{
    // Cleared before anything else, so every early return below leaves it false and an earlier
    // cancel cannot be mistaken for this one.
    m_bLastCancelConfirmed = false;
    // With the service the index is passed on as the job's id and not as a position. If no answer
    // of the service is stored, the choice falls to the family below.
    if (UsesService() && !GetServiceAnswerEmpty())
        return TerminateJob_VBDS(m_sPrinterUri, CVString::Format(u"%d", static_cast<int>(iIndex)));
    switch (Family())
    {
        case VAL_MORVANE:
        case VAL_TULLIS:
        case VAL_KESTANE:
        case VAL_SOLGRID:
            break;
        default:
            return s_lCancelFailed;
    }
    CVString sKey;
    {
        // The key is copied under the lock, which is released before the network is used. A cancel
        // can take seconds, and the download must not wait for it.
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        // The index refers to the list the user saw, not to the newest one. A download since then
        // may have moved the jobs, and the position would name another job. The negative test
        // comes before the cast, which would turn -1 into a huge number.
        if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_voShownActive.size())
            return s_lCancelFailed;
        sKey = m_voShownActive[static_cast<std::size_t>(iIndex)].sDeviceJobKey;
    }
    return TerminateJob_SNMP(sKey);
}

bool JobStatus::GetServiceAnswerEmpty()
{
    // The download thread may swap the answer at any moment, so even this short look takes the
    // lock.
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_oServiceAnswer.empty();
}

LONG JobStatus::TerminateJob_VBDS(const CVString& sPrinterUri, const CVString& sJobId)
{
    try
    {
        CVString sUser;
        CVString sDomain;
        User::GetCurrentUserName(sUser);
        User::GetCurrentUsersDomain(sDomain);
        // The language is asked for afresh here, not taken from m_sLanguage, which belongs to the
        // download.
        const CVString sQuery = CVString::Format(
            u"cancel-job?attributes-charset=utf-8&attributes-natural-language=%s&printer-uri=%s&"
            u"job-id=%s&job-originating-user-domain=%s&job-originating-user-name=%s",
            DeviceLink::UnderscoreEncode(CurrentLanguage()).GetString(),
            DeviceLink::UnderscoreEncode(sPrinterUri).GetString(),
            DeviceLink::UnderscoreEncode(sJobId).GetString(),
            DeviceLink::UnderscoreEncode(sDomain).GetString(),
            DeviceLink::UnderscoreEncode(sUser).GetString());
        ByteBuffer oAnswer;
        const DWORD dwStatus = DeviceLink::DownloadHttpContent(GetStopEvent(), s_dwCancelTimeout,
                                                               Authority(), sQuery, oAnswer);
        if (dwStatus == 2)
            SetStopAfterDownload();
        // The service's answer to a confirmed cancel and a missing answer
        // are both 0; only an answer without the success status is -1.
        if (dwStatus != 0 || oAnswer.empty())
            return s_lCancelFailed;
        if (!Contains(oAnswer, "<status-code syntax=\"enum\">0x0000</status-code>"))
            return s_lCancelRefused;
        // A confirmed cancel and a missing answer return the same number, so this flag is what
        // tells them apart.
        m_bLastCancelConfirmed = true;
        return s_lServiceCancelConfirmed;
    }
    catch (const std::exception&)
    {
        // An exception while the request is built or sent is reported like a refusal and does not
        // reach the caller.
        return s_lCancelRefused;
    }
}

LONG JobStatus::TerminateJob_SNMP(const CVString& sJobKey)
{
    const bool bTullis = Family() == VAL_TULLIS;
    SnmpSession oRead(GetStopEvent(), m_sReadCommunity, SnmpAddress());
    CVString sSuffix;
    if (bTullis)
        sSuffix = CancelSuffix(true, sJobKey, CVString());
    else
    {
        const std::u16string sColumn5 = Cat({s_sJobTable, u".5"});
        // Asking for the object after the bare column gives the first row of the job table, whose
        // index supplies the middle part of the suffix.
        SimpleOID oFirst = SnmpSession::Object(CVString(sColumn5));
        // With an empty table the next object belongs to some other column, so the prefix must be
        // checked before RowIndex() cuts by length. The dot keeps a column such as 50 from passing
        // for 5.
        if (!oRead.GetNext(oFirst) ||
            !WithoutLeadingDot(oFirst.wszOID).starts_with(sColumn5 + u"."))
            return s_lCancelRefused;
        sSuffix = CancelSuffix(false, sJobKey, CVString(RowIndex(oFirst, sColumn5)));
        if (sSuffix.IsEmpty())
            return s_lCancelRefused;
    }
    // A second session, because a set needs the write community. The read session stays open for
    // the read-back.
    SnmpSession oWrite(GetStopEvent(), m_sWriteCommunity, SnmpAddress());
    if (!oWrite.SetInteger(CVString(Cat({s_sCancelSet, sSuffix.GetView()})), 1414))
        return s_lCancelSetRefused;
    // The device takes a moment to act on the request; the read-back asks
    // whether the job is still known.
    const HANDLE hStop = GetStopEvent();
    // If the stop event comes during the pause, the request has already been sent but is not
    // confirmed, and the call returns without the read-back.
    if (hStop != nullptr &&
        platform::WaitForEvents(1, &hStop, s_dwCancelReadBackPause) == WAIT_OBJECT_0)
        return s_lCancelFailed;
    SimpleOID oBack = SnmpSession::Object(CVString(Cat({s_sCancelReadBack, sSuffix.GetView()})));
    if (!oRead.Get(oBack))
        return s_lCancelFailed;
    // Set only when the printer has accepted the set and has also answered the read-back.
    m_bLastCancelConfirmed = true;
    return s_lCancelConfirmed;
}

bool JobStatus::FindQuorinCompletedJob(_CompletedJob& oJob)
{
    // The caller fills in the client's id, and the job is completed from it: first from the
    // downloaded list, then from the device itself.
    const double dVersion = GetProductData().GetPlatformVersion();
    bool bEmpty = true;
    if (dVersion >= 3.7)
    {
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        bEmpty = m_voCompleted.empty();
        for (const _CompletedJob& o : m_voCompleted)
            if (o.sClientJobId.CompareNoCase(oJob.sClientJobId.GetString()) == 0)
            {
                oJob = o;
                return true;
            }
    }
    else
    {
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        // Below 3.7 the list is not searched; it only matters whether it is empty.
        bEmpty = m_voCompleted.empty();
    }
    // The device is asked only when the list is empty and the version is at most 3.7. At exactly
    // 3.7 both ways are open: the list if it has jobs, the device if it has none.
    if (!bEmpty || dVersion > 3.7)
        return false;
    std::u16string sOID = u"1.3.6.1.4.1.2699.1.1.1.2.1.1.3.48";
    // Each character of the id becomes one sub-identifier with its code, so "A1" adds ".65.49".
    for (char16_t ch : oJob.sClientJobId.GetView())
    {
        const std::string s = std::to_string(static_cast<unsigned>(ch));
        sOID += u'.';
        sOID += std::u16string(s.begin(), s.end());
    }
    // No stop event is given, so a shutdown of the download does not cut this query short.
    SnmpSession oSession(nullptr, m_sReadCommunity, SnmpAddress());
    SimpleOID o = SnmpSession::Object(CVString(sOID));
    if (!oSession.Get(o))
        return false;
    // The answer proves only that the device knows the id, so the state is set and the other
    // fields stay as the caller passed them.
    oJob.lStateReason = VAL_JOB_STATE_9;
    return true;
}

bool JobStatus::DoesR27DeviceSupportJobAccounting()
{
    SnmpSession oSession(nullptr, m_sReadCommunity, SnmpAddress());
    SimpleOID o = SnmpSession::Object(CVString(u"1.3.6.1.4.1.58812.8.83.1.1.2.1.7.1"));
    // The value counts only if the device answered; a failed request gives false.
    return oSession.Get(o) && o.lIntValue == 3;
}

// --- state
// ----------------------------------------------------------------------------------------------

std::vector<JobStatus::_ActiveJob> JobStatus::GetActiveJobs()
{
    // The copy is made while the lock is held, so the caller gets a whole list that later
    // downloads do not change.
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_voActive;
}

std::vector<JobStatus::_CompletedJob> JobStatus::GetCompletedJobs()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_voCompleted;
}

std::vector<JobStatus::_ActiveJob> JobStatus::GetShownActiveJobs()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // The active jobs as last written to the data model. It differs from GetActiveJobs() between a
    // download and the next update, and it is the list that an index for TerminateJob() must come
    // from.
    return m_voShownActive;
}
