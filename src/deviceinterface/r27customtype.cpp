// The custom paper types of a Quorin printer.
#include "deviceinterface/r27customtype.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "deviceinterface/devicepage.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <algorithm>
#include <exception>

namespace
{

// Fetches the names of a printer's custom paper types and offers them as media types. Download()
// parses the page and stores the names; the update methods then pass either these or the names
// unpacked from the cache to UpdateMediaTypes(), with m_bDownloaded deciding which. The downloaded
// and cached lists are separate members, both guarded by the base class's lock, and are handed out
// as copies. The payload methods turn a list into bytes for the cache and back.
constexpr int VAL_QUORIN = DataModelIds::VAL_VDRV_QUORIN;
// UpdateMediaTypes() counts up from this value and erases the whole range to VAL_CUSTOM7, so the
// seven values must be consecutive.
constexpr std::int32_t VAL_CUSTOM1 = DataModelIds::VAL_MEDIA_TYPE_CUSTOM1;
constexpr std::int32_t VAL_CUSTOM7 = DataModelIds::VAL_MEDIA_TYPE_CUSTOM7;
/// Values from here on are made at run time.
constexpr std::int32_t s_iFirstRunTimeValue = DataModelIds::VAL_FIRST_DYNAMIC;
constexpr DWORD s_dwTimeout = 10000;

// The names run from the outermost setting to the innermost: {media-col, media-type} is media-type
// below media-col.
FeatureIdWithContext Path(std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o;
    for (const char16_t* psz : apsz)
        o.PushSetting(FeatureId(CVString(psz)));
    return o;
}

}  // namespace

R27CustomType::R27CustomType()
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_R27_CUSTOM_TYPE_DATA, DATA_MODEL_MODE_ATTACHED,
                   CVString(s_pszCacheValueName), s_dwCommonCacheSeed, -1)
{
}

R27CustomType::~R27CustomType()
{
    // The download runs a lambda that holds this and writes members of this class. Those members
    // are destroyed before the base destructor runs, so the threads have to end here.
    ShutDownThreads();
}

bool R27CustomType::ProceedWithBidi()
{
    return GetProductData().GetControllerFamily(true) == VAL_QUORIN &&
           GetProductData().GetPlatformVersion() >= 3.5;
}

// The result decides what happens to existing types. False makes the download fail, so earlier
// names stay; true with no names counts as a page read, and the custom types then disappear from
// the choice. Names are appended in page order.
bool R27CustomType::ReadPage(const ByteBuffer& oPage, std::vector<CVString>& vsNames)
{
    // Looking for the marker first keeps unrelated answers, such as an HTML error page, away from
    // the XML parser, which would throw on malformed input.
    if (oPage.empty() || !DevicePage::Holds(oPage, "<customPaperTypes>"))
        return false;
    const DevicePage oDocument(oPage);
    if (oDocument.Root() == nullptr)
        return false;
    const std::unique_ptr<XmlDomNode> poVersion = oDocument.Below(u"version");
    if (poVersion == nullptr || poVersion->GetTextValue() != CVString(u"0.1a"))
        return true;
    const std::unique_ptr<XmlDomNode> poPrinter = oDocument.Below(u"printer");
    if (poPrinter == nullptr)
        return true;
    // The end of the children can show up as a null pointer or as an invalid node, so both are
    // tested.
    for (std::unique_ptr<XmlDomNode> po = poPrinter->getFirstChild();
         po != nullptr && po->isValid(); po = po->getNextSibling())
    {
        // Whitespace between elements appears as text nodes, which are skipped along with other
        // elements.
        if (!po->isElement() || po->getNodeName() != CVString(u"customPaperType"))
            continue;
        if (const std::unique_ptr<XmlDomNode> poName = DevicePage::Child(*po, u"name"))
            vsNames.push_back(poName->GetTextValue());
    }
    return true;
}

bool R27CustomType::Download()
{
    const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
        ECIE_THREAD_R27_CUSTOM_TYPE_DOWNLOAD, CVString(u"r27customtype"),
        CVString(u"RunR27CustomTypeDownload"), 260, false, CVString()));
    try
    {
        ByteBuffer oPage;
        const DWORD dwStatus = DownloadFromDevice(s_dwTimeout, CVString(s_pszPage), oPage);
        if (dwStatus == 2)
            SetStopAfterDownload();
        std::vector<CVString> vsNames;
        // The page is parsed into a local list without the lock, and only after status 0. On
        // failure the members keep what they had.
        if (dwStatus != 0 || !ReadPage(oPage, vsNames))
            return false;
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        // The lock is held just for the swap. The old list moves into vsNames, which was declared
        // before oLock and is therefore freed after the lock is released.
        m_vsDownloaded.swap(vsNames);
        // Set after the swap, so that whoever sees the flag also finds the new names.
        m_bDownloaded = true;
        return true;
    }
    catch (const std::exception&)
    {
        return false;  // a page that cannot be read is a failed download
    }
}

std::shared_ptr<BidiDownload> R27CustomType::RunDownloadThread()
{
    return StartDownload([this] { return Download(); });
}

void R27CustomType::UpdateMediaTypes(const std::vector<CVString>& vsNames)
{
    ICapabilitiesIntegrator* poCaps = GetCapabilitiesIntegrator();
    if (poCaps == nullptr)
        return;
    std::vector<ValueId> voValues;
    // Starts from the values offered now, so that the ordinary media types survive the
    // replacement.
    poCaps->GetOptions(Path({u"media-col", u"media-type"}), voValues);
    // Removes the fixed custom values as well as all run-time ones. Without this, names from an
    // earlier call would stay on offer and repeated calls would pile up entries.
    std::erase_if(voValues,
                  [](const ValueId& o)
                  {
                      const std::int32_t i = o.GetValueEnum();
                      return (i >= VAL_CUSTOM1 && i <= VAL_CUSTOM7) || i >= s_iFirstRunTimeValue;
                  });
    const FeatureId oMediaType{CVString(u"media-type")};
    for (const CVString& sName : vsNames)
    {
        // 0 means that no fixed value matches. "Custom Type 3" gives VAL_CUSTOM1 + 2, while
        // "Custom Type 8" or a name like "Letterhead" gets its value from the integrator.
        std::int32_t iFixed = 0;
        for (int i = 1; i <= 7; ++i)
            if (sName == CVString::Format(u"Custom Type %d", i))
                iFixed = VAL_CUSTOM1 + i - 1;
        voValues.push_back(iFixed != 0
                               ? ValueId(static_cast<DataModelIds::tagValueEnum>(iFixed))
                               : poCaps->GetValueIdForStringValue(oMediaType, sName, sName));
    }
    // All three settings receive the list that was read from the first path.
    for (const FeatureIdWithContext& oPath :
         {Path({u"media-col", u"media-type"}),
          Path({u"vdrv-effective-col", u"media-col", u"media-type"}),
          Path({u"input-trays-col", u"media-col", u"media-type"})})
        poCaps->AddOptionsCapability(oPath, voValues, false);
}

bool R27CustomType::UpdateDataModelWithBidiInfo()
{
    // Without a page read the cached types stand: a failed download does
    // not take the custom types away.
    if (!m_bDownloaded)
        return UpdateDataModelWithCachedBidiInfo();
    // An empty list is passed on as well: a printer that no longer defines custom types has them
    // removed.
    UpdateMediaTypes(GetDownloadedNames());
    return true;
}

bool R27CustomType::UpdateDataModelWithCachedBidiInfo()
{
    UpdateMediaTypes(GetCachedNames());
    return true;
}

// The count is written lowest byte first whatever the machine's byte order, so 258 names begin
// with 02 01 00 00. ReadCachePayload() relies on the same order.
ByteBuffer R27CustomType::BuildCachePayload(const std::vector<CVString>& vsNames)
{
    ByteBuffer oPayload;
    const auto uiCount = static_cast<std::uint32_t>(vsNames.size());
    for (int i = 0; i < 4; ++i)
        oPayload.push_back(static_cast<BYTE>(uiCount >> (8 * i)));
    for (const CVString& s : vsNames)
        ByteBuffer(s).persistToByteStream(oPayload);
    return oPayload;
}

bool R27CustomType::ReadCachePayload(const ByteBuffer& oPayload, std::vector<CVString>& vsNames)
{
    if (oPayload.size() < 4)
        return false;
    std::uint32_t uiCount = 0;
    for (int i = 0; i < 4; ++i)
        uiCount |= static_cast<std::uint32_t>(oPayload[static_cast<std::size_t>(i)]) << (8 * i);
    const BYTE* pb = oPayload.data() + 4;
    DWORD dwRemaining = static_cast<DWORD>(oPayload.size() - 4);
    // Names are collected here first, so that a payload that breaks off halfway adds nothing to
    // vsNames.
    std::vector<CVString> vsRead;
    try
    {
        for (std::uint32_t u = 0; u < uiCount; ++u)
        {
            ByteBuffer oName;
            // Each call moves pb and dwRemaining past the name it read. If the count promises more
            // names than there are bytes, the resulting VelkorException ends the loop and the
            // payload is rejected.
            oName.initializeFromByteStream(pb, dwRemaining);
            vsRead.push_back(oName.getAsStringValue());
        }
    }
    catch (const VelkorException&)
    {
        return false;
    }
    vsNames.insert(vsNames.end(), vsRead.begin(), vsRead.end());
    return true;
}

bool R27CustomType::ProvideCacheDataBytes(ByteBuffer& oPayload)
{
    oPayload = BuildCachePayload(GetDownloadedNames());
    return true;
}

bool R27CustomType::UnpackCachedDataBytes(const ByteBuffer& oPayload)
{
    std::vector<CVString> vsNames;
    // Unpacked before the lock is taken, so m_vsCached is touched only when the entire payload
    // could be read.
    if (!ReadCachePayload(oPayload, vsNames))
        return false;
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    m_vsCached.insert(m_vsCached.end(), vsNames.begin(), vsNames.end());
    return true;
}

// The copy is made while the lock is held, so the caller can walk through it while a download
// swaps in new names.
std::vector<CVString> R27CustomType::GetDownloadedNames()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_vsDownloaded;
}

std::vector<CVString> R27CustomType::GetCachedNames()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_vsCached;
}
