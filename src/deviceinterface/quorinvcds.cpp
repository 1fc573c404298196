// The colour modes downloaded to a Quorin printer.
#include "deviceinterface/quorinvcds.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "deviceinterface/devicepage.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <algorithm>
#include <exception>
#include <set>

namespace
{

constexpr int VAL_QUORIN = DataModelIds::VAL_VDRV_QUORIN;
/// "vdrv-custom-vcd-1" is this plus 1, up to "vdrv-custom-vcd-20".
constexpr std::int32_t s_iCustomBase = 6020;
constexpr DWORD s_dwTimeout = 10000;

// Builds a context that holds just the one named setting, because the capability calls below take
// a path and not a bare feature id.
FeatureIdWithContext Path(const char16_t* psz)
{
    FeatureIdWithContext o;
    o.PushSetting(FeatureId(CVString(psz)));
    return o;
}

/// k of a custom value, 0 for any other value.
int CustomIndex(const ValueId& o)
{
    // Relies on the twenty values being numbered without a gap: 6021 gives 1 and 6040 gives 20,
    // while 6020 gives 0 and 6041 gives 21, which the range check turns into 0.
    const std::int32_t i = o.GetValueEnum() - s_iCustomBase;
    return i >= 1 && i <= 20 ? i : 0;
}

// Inverse of CustomIndex, so Custom(3) is value 6023. k is not checked here; the caller has to
// keep it within 1 to 20.
ValueId Custom(int k)
{
    return ValueId(static_cast<DataModelIds::tagValueEnum>(s_iCustomBase + k));
}

// When two modes claim the same slot, the first one in the list wins. The result points into vo,
// so it must not be used after that vector changes or dies. Callers pass k from 1 up, so a mode
// with slot 0 is not matched.
const QuorinVCDs::ColorMode* ForSlot(const std::vector<QuorinVCDs::ColorMode>& vo, int k)
{
    for (const QuorinVCDs::ColorMode& o : vo)
        if (o.dwSlotIndex == static_cast<DWORD>(k))
            return &o;
    return nullptr;
}

// Writes the low byte first whatever the host's byte order, so 0x01020304 becomes 04 03 02 01.
// Read32 has to mirror this order.
void Append32(ByteBuffer& o, std::uint32_t u)
{
    for (int i = 0; i < 4; ++i)
        o.push_back(static_cast<BYTE>(u >> (8 * i)));
}

// Consumes four bytes only on success. With fewer left it returns false and leaves the position,
// the remaining count and u as they were.
bool Read32(const BYTE*& pb, DWORD& dwRemaining, std::uint32_t& u)
{
    if (dwRemaining < 4)
        return false;
    // Each byte is widened before its shift, since a BYTE would otherwise be promoted to a signed
    // int and a top byte of 0x80 or more would reach the sign bit.
    u = static_cast<std::uint32_t>(pb[0]) | static_cast<std::uint32_t>(pb[1]) << 8 |
        static_cast<std::uint32_t>(pb[2]) << 16 | static_cast<std::uint32_t>(pb[3]) << 24;
    pb += 4;
    dwRemaining -= 4;
    return true;
}

}  // namespace

QuorinVCDs::QuorinVCDs()
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_QUORIN_VCDS_DATA, DATA_MODEL_MODE_ATTACHED,
                   CVString(s_pszCacheValueName), s_dwCommonCacheSeed, -1)
{
}

QuorinVCDs::~QuorinVCDs()
{
    // Has to happen in this destructor: the download runs a lambda that captured this and writes
    // members of this class, which are gone by the time the base destructor runs.
    ShutDownThreads();
}

bool QuorinVCDs::ProceedWithBidi()
{
    // Capabilities handed to InitializeWithDefaultNames take precedence, so the check also works
    // when no integrator is attached. UpdateColorModes prefers the attached one instead.
    ICapabilitiesIntegrator* poCaps = m_poDefaultsCapabilities != nullptr
                                          ? m_poDefaultsCapabilities
                                          : GetCapabilitiesIntegrator();
    if (GetProductData().GetControllerFamily(true) != VAL_QUORIN || poCaps == nullptr)
        return false;
    std::vector<ValueId> vo;
    if (!poCaps->GetOptions(Path(u"vdrv-color-output-correction"), vo))
        return false;
    // Custom value 1 stands for the whole feature here; a list that offers other custom values but
    // not this one is refused.
    return std::any_of(vo.begin(), vo.end(), [](const ValueId& o) { return CustomIndex(o) == 1; });
}

void QuorinVCDs::InitializeWithDefaultNames(ProductData* poProductData,
                                            ICapabilitiesIntegrator* poCapabilities)
{
    // Both this pointer and the product data must be set before ProceedWithBidi is called below,
    // because that check reads them. The pointer is kept, not owned, and UpdateColorModes may
    // still use it later, so the integrator has to outlive that use.
    m_poDefaultsCapabilities = poCapabilities;
    if (poProductData != nullptr)
        GetProductData().CopyFromAnother(*poProductData, false, false);
    if (poCapabilities == nullptr || !ProceedWithBidi())
        return;
    static constexpr std::uint64_t s_auiNames[] = {3746, 4343, 935,  3646, 1695,
                                                   2158, 3041, 3874, 2157, 624};
    // Ten names serve twenty values, so values 1 and 11 share the first string, and k = 13 takes
    // index 12 % 10 = 2, string 935. The halves match the CMYK and RGB halves that
    // UpdateColorModes uses.
    for (int k = 1; k <= 20; ++k)
        poCapabilities->ChangeAssociatedDisplayString(
            Custom(k), TextResourceLoader::LoadStringW(s_auiNames[(k - 1) % 10]));
}

bool QuorinVCDs::ReadPage(const ByteBuffer& oPage, std::vector<ColorMode>& voModes)
{
    // The marker test comes before parsing, so a reply that is some other page is turned down
    // without going through the XML parser.
    if (oPage.empty() || !DevicePage::Holds(oPage, "ColorModeCount"))
        return false;
    const DevicePage oDocument(oPage);
    if (oDocument.Root() == nullptr)
        return false;
    // A page with the marker but no response list is a valid answer of zero modes. Download then
    // stores an empty list, and UpdateColorModes drops the custom values.
    const std::unique_ptr<XmlDomNode> poList = oDocument.Below(u"MULTIRSP");
    if (poList == nullptr)
        return true;
    DWORD dwOrdinal = 0;
    for (std::unique_ptr<XmlDomNode> po = poList->getFirstChild(); po != nullptr && po->isValid();
         po = po->getNextSibling())
    {
        if (!po->isElement())
            continue;
        std::unique_ptr<XmlDomNode> poInstance =
            po->FindNamedChildElementNodeRecursive(CVString(u"INSTANCE"), 0);
        CVString sClass;
        // Other instances are skipped before the ordinal is raised, so ordinals run 1, 2, 3 over
        // the colour modes alone.
        if (poInstance == nullptr || !poInstance->isValid() ||
            !poInstance->GetAttribute(CVString(u"CLASSNAME"), sClass) ||
            sClass != CVString(u"VelkorCIM_DownloadedColorMode"))
            continue;
        ColorMode oMode;
        oMode.dwOrdinal = ++dwOrdinal;
        for (std::unique_ptr<XmlDomNode> poProperty = poInstance->getFirstChild();
             poProperty != nullptr && poProperty->isValid();
             poProperty = poProperty->getNextSibling())
        {
            CVString sName;
            if (!poProperty->isElement() || !poProperty->GetAttribute(CVString(u"NAME"), sName))
                continue;
            const std::unique_ptr<XmlDomNode> poValue = DevicePage::Child(*poProperty, u"VALUE");
            // A property without a value leaves the field at its default, so an incomplete
            // instance still yields a mode.
            if (poValue == nullptr)
                continue;
            if (sName == CVString(u"ColorModeName"))
                oMode.sName = poValue->GetTextValue();
            else if (sName == CVString(u"VCDType"))
            {
                // An unknown type changes nothing, which leaves the default 0, and the mode is
                // then treated as CMYK.
                const CVString sType = poValue->GetTextValue();
                if (sType == CVString(u"CMYK"))
                    oMode.dwColorSpace = 0;
                else if (sType == CVString(u"RGB"))
                    oMode.dwColorSpace = 1;
            }
            else if (sName == CVString(u"ColorModeSlotIndex"))
            {
                // Negative numbers are folded into 0 before the cast; cast directly, -1 would
                // become a huge unsigned slot.
                const LONG l = poValue->GetLongValue();
                oMode.dwSlotIndex = l > 0 ? static_cast<DWORD>(l) : 0;
            }
        }
        voModes.push_back(oMode);
    }
    return true;
}

bool QuorinVCDs::Download()
{
    const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
        ECIE_THREAD_QUORIN_VCDS, CVString(u"quorinvcds"), CVString(u"RunVCDDownload"), 699, false,
        CVString()));
    try
    {
        ByteBuffer oPage;
        const DWORD dwStatus = DownloadFromDevice(s_dwTimeout, CVString(s_pszPage), oPage);
        // Status 2 also ends further downloads, and like every status other than 0 it then counts
        // as a failure below, leaving the earlier list in place.
        if (dwStatus == 2)
            SetStopAfterDownload();
        std::vector<ColorMode> voModes;
        if (dwStatus != 0 || !ReadPage(oPage, voModes))
            return false;
        // The lock is taken only now, so the transfer and the parsing do not hold up readers of
        // the lists. The swap leaves the old list in voModes, which was declared before the lock
        // and so is freed after its release.
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        m_voDownloaded.swap(voModes);
        // Set after the list is in place, because UpdateDataModelWithBidiInfo tests this flag
        // without the lock before it fetches the list. A later failed download does not clear it,
        // so the last good list stays in use.
        m_bDownloaded = true;
        return true;
    }
    catch (const std::exception&)
    {
        return false;  // a page that cannot be read is a failed download
    }
}

std::shared_ptr<BidiDownload> QuorinVCDs::RunDownloadThread()
{
    return StartDownload([this] { return Download(); });
}

void QuorinVCDs::UpdateColorModes(const std::vector<ColorMode>& voModes)
{
    ICapabilitiesIntegrator* poCaps = GetCapabilitiesIntegrator() != nullptr
                                          ? GetCapabilitiesIntegrator()
                                          : m_poDefaultsCapabilities;
    if (poCaps == nullptr)
        return;
    std::vector<ValueId> voList;
    poCaps->GetOptions(Path(u"vdrv-color-output-correction"), voList);
    // With no options to work on, the undefined-source features below are left alone too.
    if (voList.empty())
        return;
    // p is the position of custom value 1. If it is absent, p stays at the list size, every
    // computed position falls past the end, and all custom values are dropped.
    std::size_t p = voList.size();
    for (std::size_t i = 0; i < voList.size(); ++i)
        if (CustomIndex(voList[i]) == 1)
        {
            p = i;
            break;
        }
    std::set<std::size_t> setUsed;
    for (const ValueId& oValue : std::vector<ValueId>(voList))
    {
        const int k = CustomIndex(oValue);
        const ColorMode* poMode = k != 0 ? ForSlot(voModes, k) : nullptr;
        if (poMode == nullptr)
            continue;
        // CMYK modes take the first ten custom positions and RGB modes the next ten. With one
        // ordinary value ahead of values 1 to 20, p is 1: slot 3 lands on position 3 (value 3) for
        // CMYK and on position 13 (value 13) for RGB.
        const std::size_t iAt =
            p + static_cast<std::size_t>(k) - 1 + (poMode->dwColorSpace == 1 ? 10 : 0);
        // Positions past the list (slots beyond 10, or a list with gaps) name nothing.
        if (iAt >= voList.size() || CustomIndex(voList[iAt]) == 0)
            continue;
        poCaps->ChangeAssociatedDisplayString(voList[iAt], poMode->sName);
        setUsed.insert(iAt);
    }
    // Ordinary values always stay and keep their order; a custom value stays only if a mode named
    // it above.
    std::vector<ValueId> voKept;
    for (std::size_t i = 0; i < voList.size(); ++i)
        if (CustomIndex(voList[i]) == 0 || setUsed.count(i) != 0)
            voKept.push_back(voList[i]);
    poCaps->AddOptionsCapability(Path(u"vdrv-color-output-correction"), voKept, false);

    // The undefined-source features: custom values 1 to 10 by their slot's mode.
    const auto Filter =
        [&](const char16_t* pszImages, const char16_t* pszText, auto&& fnKeep, bool bName)
    {
        std::vector<ValueId> vo;
        poCaps->GetOptions(Path(pszImages), vo);
        bool bRemoved = false;
        std::vector<ValueId> voRest;
        for (const ValueId& o : vo)
        {
            const int k = CustomIndex(o);
            // Values 11 to 20 pass through untouched, because these features look up the slot
            // directly, without the RGB offset of ten.
            if (k < 1 || k > 10)
            {
                voRest.push_back(o);
                continue;
            }
            const ColorMode* poMode = ForSlot(voModes, k);
            if (bName && poMode != nullptr)
                poCaps->ChangeAssociatedDisplayString(o, poMode->sName);
            // fnKeep also receives null for a slot without a mode, so each predicate has to test
            // the pointer first.
            if (fnKeep(poMode))
                voRest.push_back(o);
            else
                bRemoved = true;
        }
        // The lists are written back only if something was dropped. The text feature gets the list
        // worked out from the images feature; its own options are not read.
        if (!bRemoved)
            return;
        poCaps->AddOptionsCapability(Path(pszImages), voRest, false);
        poCaps->AddOptionsCapability(Path(pszText), voRest, false);
    };
    Filter(
        u"undefined-source-rgb-images", u"undefined-source-rgb-text",
        [](const ColorMode* po) { return po != nullptr && po->dwColorSpace == 1; }, true);
    Filter(
        u"undefined-source-cmyk-images", u"undefined-source-cmyk-text",
        [](const ColorMode* po) { return po != nullptr && po->dwColorSpace == 0; }, false);
    Filter(
        u"undefined-spot-color-images", u"undefined-spot-color-text",
        [](const ColorMode* po) { return po != nullptr; }, false);
}

bool QuorinVCDs::UpdateDataModelWithBidiInfo()
{
    // Without a page read the cached modes stand: a failed download does
    // not take the colour modes away.
    if (!m_bDownloaded)
        return UpdateDataModelWithCachedBidiInfo();
    UpdateColorModes(GetDownloadedModes());
    return true;
}

bool QuorinVCDs::UpdateDataModelWithCachedBidiInfo()
{
    UpdateColorModes(GetCachedModes());
    return true;
}

// Ordinals are not stored, since the order of the entries carries them. An empty list gives four
// zero bytes, which read back as a valid payload of no modes.
ByteBuffer QuorinVCDs::BuildCachePayload(const std::vector<ColorMode>& voModes)
{
    ByteBuffer oPayload;
    Append32(oPayload, static_cast<std::uint32_t>(voModes.size()));
    for (const ColorMode& o : voModes)
    {
        ByteBuffer(o.sName).persistToByteStream(oPayload);
        Append32(oPayload, o.dwColorSpace);
        Append32(oPayload, o.dwSlotIndex);
    }
    return oPayload;
}

bool QuorinVCDs::ReadCachePayload(const ByteBuffer& oPayload, std::vector<ColorMode>& voModes)
{
    const BYTE* pb = oPayload.data();
    DWORD dwRemaining = static_cast<DWORD>(oPayload.size());
    std::uint32_t uiCount = 0;
    if (!Read32(pb, dwRemaining, uiCount))
        return false;
    std::vector<ColorMode> voRead;
    try
    {
        // The count sizes no allocation: a count larger than the data makes a read fail and ends
        // the loop.
        for (std::uint32_t u = 0; u < uiCount; ++u)
        {
            ByteBuffer oName;
            oName.initializeFromByteStream(pb, dwRemaining);
            ColorMode o;
            o.sName = oName.getAsStringValue();
            std::uint32_t uiSpace = 0;
            std::uint32_t uiSlot = 0;
            if (!Read32(pb, dwRemaining, uiSpace) || !Read32(pb, dwRemaining, uiSlot))
                return false;
            o.dwColorSpace = uiSpace;
            o.dwSlotIndex = uiSlot;
            o.dwOrdinal = u + 1;
            voRead.push_back(o);
        }
    }
    catch (const VelkorException&)
    {
        return false;
    }
    // Modes are handed over only after the last one was read, so a truncated payload leaves the
    // caller's list unchanged.
    voModes.insert(voModes.end(), voRead.begin(), voRead.end());
    return true;
}

bool QuorinVCDs::ProvideCacheDataBytes(ByteBuffer& oPayload)
{
    oPayload = BuildCachePayload(GetDownloadedModes());
    return true;
}

bool QuorinVCDs::UnpackCachedDataBytes(const ByteBuffer& oPayload)
{
    std::vector<ColorMode> voModes;
    if (!ReadCachePayload(oPayload, voModes))
        return false;
    // The payload is decoded into a local list first, so a bad one never touches m_voCached and
    // the lock covers just the insertion.
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    m_voCached.insert(m_voCached.end(), voModes.begin(), voModes.end());
    return true;
}

// Returns a copy made under the lock, so the caller can walk it while a download swaps in a new
// list.
std::vector<QuorinVCDs::ColorMode> QuorinVCDs::GetDownloadedModes()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_voDownloaded;
}

std::vector<QuorinVCDs::ColorMode> QuorinVCDs::GetCachedModes()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_voCached;
}
