// The property bag of the private block: attach, decode, typed entries,
// write-back, and the attribute-bytes lists of entry 1; the paper and
// resolution helpers of the public DEVMODE.
#include "complugins/vdevmode/vdevmode.h"

#include "datamodel/attributes/datamodelids.h"
#include "environment/cforms.h"
#include "environment/devicesettingsmanager.h"
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/globalcaches.h"
#include "utilities/utilitiesdll/hash32.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{

namespace Block = PrivateDevmodeBlock;

// A refused write goes to the driver's trace when the "VDevmode" trace is on.
void LogRefusal(const CVString& sText)
{
    if (!Logger::IsLoggingEnabledW(CVString(u"VDevmode")))
        return;
    Logger oLog(CVString(u"VDevmode.log"), CVString(u"VDevmode"), false);
    oLog.LogMessage(sText);
}

// The end offset is the smallest size a DEVMODE must have before the field may be touched. For
// dmFormName that is 102 + 64 = 166 bytes, for dmYResolution 96 + 2 = 98, and for dmICMMethod 188
// + 4 = 192.
constexpr std::size_t FieldEnd(std::size_t iOffset, std::size_t cbField)
{
    return iOffset + cbField;
}

constexpr std::size_t kIcmMethodEnd =
    FieldEnd(offsetof(DEVMODEW, dmICMMethod), sizeof(DEVMODEW::dmICMMethod));
constexpr std::size_t kFormNameEnd =
    FieldEnd(offsetof(DEVMODEW, dmFormName), sizeof(DEVMODEW::dmFormName));
constexpr std::size_t kYResolutionEnd =
    FieldEnd(offsetof(DEVMODEW, dmYResolution), sizeof(DEVMODEW::dmYResolution));
// The public part arrives as raw bytes from outside, so the struct must match the fixed layout
// exactly. For instance, dmFields sits at 72 because 32 UTF-16 units (64 bytes) and four WORDs
// come before it. If packing or a member type shifts a field, the build stops here instead of the
// code reading neighbouring fields.
static_assert(offsetof(DEVMODEW, dmFields) == 72 && offsetof(DEVMODEW, dmPaperSize) == 78 &&
              offsetof(DEVMODEW, dmPaperLength) == 80 && offsetof(DEVMODEW, dmPaperWidth) == 82 &&
              offsetof(DEVMODEW, dmPrintQuality) == 90 && offsetof(DEVMODEW, dmYResolution) == 96 &&
              offsetof(DEVMODEW, dmFormName) == 102 && offsetof(DEVMODEW, dmICMMethod) == 188);

}  // namespace

VDevmode::VDevmode() = default;

// The result of the attach is not reported, so a caller that needs to know whether entries exist
// has to ask afterwards, for example through HasAttribute. Null is the one case that throws here,
// while AttachToDevmode itself answers it with false.
VDevmode::VDevmode(DEVMODEW* poDevmode, DWORD cbReceived, bool fAcceptWithoutEntries)
{
    if (poDevmode == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    AttachToDevmode(poDevmode, cbReceived, fAcceptWithoutEntries);
}

VDevmode::~VDevmode() = default;

tagOEMDEV* VDevmode::GetOemDevmodeFromDevmode(DEVMODEW* poDevmode, DWORD cbReceived)
{
    if (poDevmode == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    // The result points into the caller's buffer and is usable only as long as that buffer lives.
    return reinterpret_cast<tagOEMDEV*>(
        Block::FindInDevmode(reinterpret_cast<BYTE*>(poDevmode), cbReceived));
}

void VDevmode::ClearOemDevmode(tagOEMDEV* poBlock)
{
    if (poBlock == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    Block::WriteEmptyBlock(poBlock->abBlock);
}

// The list and its name space mark go together: -1 means that no list is held for any name space,
// so the next request builds a new one. References handed out earlier are dead after this call.
void VDevmode::DropCachedList()
{
    m_poList.reset();
    m_iListNameSpace = -1;
}

bool VDevmode::AttachToDevmode(DEVMODEW* poDevmode, DWORD cbReceived, bool fAcceptWithoutEntries)
{
    if (poDevmode == nullptr)
        return false;
    auto* pbDevmode = reinterpret_cast<BYTE*>(poDevmode);
    // This is the limit for all later access, whatever the DEVMODE claims about its own size. All
    // state of the former attachment is dropped before the result is looked at, so a failed attach
    // cannot leave old entries behind.
    const std::size_t cbReadable = Block::GetReadableSize(pbDevmode, cbReceived);
    m_oBag.clear();
    m_fChanged = false;
    m_fDecodePending = false;
    DropCachedList();
    m_poOemDevmode = nullptr;
    if (cbReadable == 0)
    {
        // Too short to tell its own size: no DEVMODE to work on.
        m_poDevmode = nullptr;
        m_cbDevmode = 0;
        m_fAttached = false;
        return false;
    }
    // Both names are arrays of 32 units, so index 31 is the last one. Ending them here lets later
    // code read them as zero-ended text. A DEVMODE shorter than the full structure is left
    // unwritten.
    if (DevmodeHoldsPublicField(poDevmode, cbReceived, sizeof(DEVMODEW)))
    {
        poDevmode->dmDeviceName[31] = u'\0';
        poDevmode->dmFormName[31] = u'\0';
    }
    m_poDevmode = poDevmode;
    m_cbDevmode = static_cast<DWORD>(cbReadable);
    m_poOemDevmode = reinterpret_cast<tagOEMDEV*>(Block::FindInDevmode(pbDevmode, cbReadable));
    m_fAttached = true;
    // A DEVMODE without a block stays attached: its public fields can be used, and entries can be
    // set in the bag, but EncodePropertyBag has nowhere to write them.
    if (m_poOemDevmode == nullptr)
        return fAcceptWithoutEntries;
    const BYTE* pbBlock = m_poOemDevmode->abBlock;
    // A zero CRC together with a zero count marks a block without entries, so no decode is
    // scheduled and the bag simply stays empty.
    if (Block::ReadU32(pbBlock + Block::kCrcOffset) == 0 &&
        Block::ReadU16(pbBlock + Block::kEntryCountOffset) == 0)
        return fAcceptWithoutEntries;
    // Only the need to decode is noted here. The CRC is checked in Decode, so true means that the
    // block claims entries, not that they have been verified.
    m_fDecodePending = true;
    return true;
}

bool VDevmode::LoadUserDefaultDevmode(HANDLE hPrinter, bool fAcceptWithoutEntries)
{
    // This has to come first: it works on the DEVMODE attached until now, which may lie in
    // m_oOwnDevmode, and the next step replaces that buffer. Its result does not matter, since a
    // missing entry 19 is the normal case.
    ApplyIcmMethodAttribute();
    try
    {
        m_oOwnDevmode = Printer::GetRawUserDefaultDevmode(hPrinter);
    }
    catch (const VelkorException&)
    {
        m_oOwnDevmode.clear();
    }
    // A failed read ends here too, because the handler leaves the buffer empty. The pointers must
    // be reset, as they may still refer to the contents just replaced.
    if (m_oOwnDevmode.size() < sizeof(DEVMODEW))
    {
        // The buffer is not kept as the DEVMODE when it cannot be one.
        m_oBag.clear();
        m_fChanged = false;
        m_fDecodePending = false;
        DropCachedList();
        m_poOemDevmode = nullptr;
        m_poDevmode = nullptr;
        m_cbDevmode = 0;
        m_fAttached = false;
        return false;
    }
    return AttachToDevmode(reinterpret_cast<DEVMODEW*>(m_oOwnDevmode.data()),
                           static_cast<DWORD>(m_oOwnDevmode.size()), fAcceptWithoutEntries);
}

void VDevmode::Decode()
{
    if (!m_fDecodePending)
        return;
    // The flag is cleared before the checks, so a block that fails verification is tried once and
    // not on every access. The bag then stays empty until the next attach.
    m_fDecodePending = false;
    if (m_poOemDevmode == nullptr)
        return;
    const BYTE* pbBlock = m_poOemDevmode->abBlock;
    if (!Block::HasVerifiedEntries(pbBlock))
        return;
    // The caches are found by the block's bytes, not by its CRC alone: a
    // CRC can be forged, and one thread serves the DEVMODEs of many users.
    const GlobalCaches::VDevmodeBlockKey oKey = m_fUsePerThreadCaches
                                                    ? GlobalCaches::MakeVDevmodeBlockKey(pbBlock)
                                                    : GlobalCaches::VDevmodeBlockKey();
    if (m_fUsePerThreadCaches)
    {
        if (const GlobalCaches::PropertyBagList* pvCached =
                GlobalCaches::CheckVDevmodePropertyBagCache(oKey))
        {
            // The bag takes over the cached pointers, so its buffers are shared with other objects
            // of the thread. That is why SetAttributeBytes puts a new buffer in place and never
            // writes into an existing one.
            for (const auto& poEntry : *pvCached)
                m_oBag.emplace(poEntry->first, poEntry->second);
            return;
        }
    }
    // The first entry of an id wins.
    Block::WalkEntries(pbBlock,
                       [&](WORD wId, const BYTE* pbValue, std::size_t cbValue)
                       {
                           if (m_oBag.find(wId) == m_oBag.end())
                               m_oBag.emplace(wId, SharedPtr<ByteBuffer>(new ByteBuffer(
                                                       pbValue, static_cast<DWORD>(cbValue))));
                       });
    // What goes into the cache is the bag exactly as decoded. Setters call Decode before they
    // change anything, so an unwritten change cannot get in under the key of the stored block.
    if (m_fUsePerThreadCaches)
    {
        GlobalCaches::PropertyBagList vList;
        vList.reserve(m_oBag.size());
        for (const auto& [wId, poValue] : m_oBag)
            vList.emplace_back(new GlobalCaches::PropertyBagEntry(wId, poValue));
        GlobalCaches::AddVDevmodePropertyBagCacheEntry(oKey, vList);
    }
}

const ByteBuffer* VDevmode::GetAttributeBytes(WORD wId)
{
    Decode();
    const auto it = m_oBag.find(wId);
    return it == m_oBag.end() ? nullptr : it->second.Get();
}

bool VDevmode::GetAttributeString(WORD wId, CVString& sValue)
{
    const ByteBuffer* poValue = GetAttributeBytes(wId);
    if (poValue == nullptr)
        return false;
    sValue = poValue->getAsStringValue();
    return true;
}

bool VDevmode::GetAttributeDword(WORD wId, DWORD& dwValue)
{
    const ByteBuffer* poValue = GetAttributeBytes(wId);
    // The length is checked first because an entry's length comes from the block: a two-byte entry
    // is reported as absent rather than read past its end.
    if (poValue == nullptr || poValue->size() < sizeof(DWORD))
        return false;
    dwValue = static_cast<DWORD>(poValue->getAsLongValue());
    return true;
}

bool VDevmode::HasAttribute(WORD wId)
{
    return GetAttributeBytes(wId) != nullptr;
}

bool VDevmode::HasAttributes()
{
    const ByteBuffer* poValue = GetAttributeBytes(Block::kPersistedAttributes);
    return poValue != nullptr && !poValue->empty();
}

bool VDevmode::SetAttributeBytes(WORD wId, const ByteBuffer& oValue)
{
    // The stored entries must be in the bag before the first change. EncodePropertyBag rewrites
    // the whole block from the bag, so setting one entry on an undecoded bag would erase all the
    // others.
    Decode();
    // The limit applies to entry 1 alone, and the test comes before any change. With the limit of
    // 5400 bytes, 5400 are accepted and 5401 are refused.
    if (wId == Block::kPersistedAttributes && oValue.size() > Block::kMaxPersistentState)
    {
        LogRefusal(
            CVString::Format(u"VDevmode: persisted attributes of %u bytes exceed %u bytes; "
                             u"the stored ones are kept",
                             static_cast<unsigned>(oValue.size()),
                             static_cast<unsigned>(Block::kMaxPersistentState)));
        return false;
    }
    m_oBag[wId] = SharedPtr<ByteBuffer>(new ByteBuffer(oValue));
    m_fChanged = true;
    if (wId == Block::kPersistedAttributes)
    {
        DropCachedList();
        // The nested call sets the hash entry and goes no deeper, since its id is not that of
        // entry 1. Its result can be ignored because only entry 1 can be refused. Keeping both in
        // one step means the hash always follows the bytes set here.
        SetAttributeBytes(
            Block::kDocPropListHash,
            ByteBuffer::createFromLongValue(static_cast<LONG>(GetDocPropAttributesHash(oValue))));
    }
    return true;
}

bool VDevmode::SetAttributeString(WORD wId, const CVString& sValue)
{
    // A text of 300 units, for example, is stored as its first 260, so one long string cannot use
    // up the room of the other entries.
    const CVString sStored =
        sValue.GetLength() > static_cast<int>(kMaxStringEntryUnits)
            ? CVString(sValue.GetString(), static_cast<int>(kMaxStringEntryUnits))
            : sValue;
    // When the write-back fails, the new value still stays in the bag and is seen by the getters.
    // It is tried again with the next EncodePropertyBag.
    return SetAttributeBytes(wId, ByteBuffer(sStored)) && EncodePropertyBag();
}

bool VDevmode::SetAttributeDword(WORD wId, DWORD dwValue)
{
    return SetAttributeBytes(wId, ByteBuffer::createFromLongValue(static_cast<LONG>(dwValue))) &&
           EncodePropertyBag();
}

std::vector<PrivateDevmodeBlock::Entry> VDevmode::BagEntries() const
{
    std::vector<Block::Entry> voEntries;
    voEntries.reserve(m_oBag.size());
    // The map iterates in ascending id order, which gives the order in the block. The entries only
    // point at the bag's buffers, so the vector must be used before the bag changes.
    for (const auto& [wId, poValue] : m_oBag)
        voEntries.push_back(Block::Entry{wId, poValue->data(), poValue->size()});
    return voEntries;
}

std::size_t VDevmode::GetBagSize() const
{
    return Block::GetUsedSize(BagEntries());
}

bool VDevmode::EncodePropertyBag()
{
    // No Decode is needed here: the changed flag is set only by functions that have already
    // decoded, so a changed bag is a complete one. An unchanged bag counts as success even without
    // a block.
    if (!m_fChanged)
        return true;
    if (m_poOemDevmode == nullptr)
        return false;
    const std::vector<Block::Entry> voEntries = BagEntries();
    // The size is worked out before the first byte is written, so a bag that is too large leaves
    // the block intact. Two entries of 4 and 10 bytes need 62 + (4 + 4) + (4 + 10) = 84 bytes.
    const std::size_t cbNeeded = Block::GetUsedSize(voEntries);
    if (cbNeeded > Block::kBlockSize)
    {
        LogRefusal(CVString::Format(
            u"VDevmode: the property bag needs %u bytes of %u; the block "
            u"is left as it was",
            static_cast<unsigned>(cbNeeded), static_cast<unsigned>(Block::kBlockSize)));
        return false;
    }
    Block::WriteEntries(m_poOemDevmode->abBlock, voEntries);
    m_fChanged = false;
    return true;
}

bool VDevmode::ApplyIcmMethodAttribute()
{
    DWORD dwMethod = 0;
    // Reading the entry also triggers a pending decode, so the bag is complete before the entry is
    // erased and the rest is written back.
    if (!GetAttributeDword(Block::kIcmMethod, dwMethod) ||
        !DevmodeHoldsPublicField(m_poDevmode, m_cbDevmode, kIcmMethodEnd))
        return false;
    m_poDevmode->dmICMMethod = dwMethod;
    // The entry is removed once its value has moved, so a later call does not overwrite a
    // dmICMMethod that was changed in the meantime. The public field is already set even if the
    // write-back then returns false.
    m_oBag.erase(Block::kIcmMethod);
    m_fChanged = true;
    return EncodePropertyBag();
}

DWORD VDevmode::GetUsedPrivateBlockSize()
{
    if (m_poOemDevmode == nullptr)
        return 0;
    // While a decode is pending the size is taken from the stored block, which spares decoding
    // only to measure. Afterwards the bag is measured, including unwritten changes, so it may
    // exceed the block and is capped.
    if (m_fDecodePending)
        return static_cast<DWORD>(Block::GetStoredUsedSize(m_poOemDevmode->abBlock));
    return static_cast<DWORD>(std::min<std::size_t>(GetBagSize(), Block::kBlockSize));
}

DWORD VDevmode::GetDocPropAttributesHash(const ByteBuffer& oPersistedAttributes)
{
    AttributeBytesRawList oList;
    try
    {
        const PersistentAttributes oState(oPersistedAttributes, false, nullptr);
        oState.GetAttributeBytesListForNameSpace(
            PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
    }
    catch (const VelkorException&)
    {
        // The list may have been partly filled before the exception, so it is replaced. Damaged
        // bytes then give the same hash as an empty list.
        oList = AttributeBytesRawList();
    }
    return Hash32::GetHash32(oList.GetAttributeBytesRawListState());
}

const AttributeBytesIndexedList& VDevmode::GetAttributeBytesIndexedListRef() const
{
    // Even the const getters may decode the bag and replace the held list, so they are not pure
    // reads and need the same single-thread use as the others.
    return const_cast<VDevmode*>(this)->GetAttributeBytesIndexedListRef();
}

AttributeBytesIndexedList& VDevmode::GetAttributeBytesIndexedListRef()
{
    return GetAttributeBytesIndexedListRef(PersistentAttributes::GetDataModelDocPropNameSpaceId());
}

const AttributeBytesIndexedList& VDevmode::GetAttributeBytesIndexedListRef(
    const AttributeBytesNameSpacesId& oNameSpace) const
{
    return const_cast<VDevmode*>(this)->GetAttributeBytesIndexedListRef(oNameSpace);
}

AttributeBytesIndexedList& VDevmode::GetAttributeBytesIndexedListRef(
    const AttributeBytesNameSpacesId& oNameSpace)
{
    const std::int32_t iNameSpace = oNameSpace.GetNameSpaceId();
    // Only one list is held at a time. Asking for a second name space frees the first list, so
    // references to the two cannot be held side by side.
    if (m_poList && m_iListNameSpace == iNameSpace)
        return *m_poList;
    m_poList = std::make_unique<AttributeBytesIndexedList>();
    // The mark stays at -1 until the list has really been read. Without a block or without entry 1
    // the caller gets an empty list, and the next call looks again.
    m_iListNameSpace = -1;
    if (m_poOemDevmode == nullptr)
        return *m_poList;
    // The bag is decoded first, so that the block that keys the caches is one
    // whose CRC matches its bytes.
    Decode();
    if (m_fChanged)
    {
        m_iListNameSpace = iNameSpace;
        return *m_poList;
    }
    const auto itState = m_oBag.find(Block::kPersistedAttributes);
    if (itState == m_oBag.end())
        return *m_poList;
    // With the caches switched off the key is only a placeholder, and neither the lookup nor the
    // store below uses it.
    const GlobalCaches::VDevmodeBlockKey oKey =
        m_fUsePerThreadCaches ? GlobalCaches::MakeVDevmodeBlockKey(m_poOemDevmode->abBlock)
                              : GlobalCaches::VDevmodeBlockKey();
    if (m_fUsePerThreadCaches &&
        GlobalCaches::CheckVDevmodeAttributeBytesIndexedListCache(oNameSpace, oKey, *m_poList))
    {
        m_iListNameSpace = iNameSpace;
        return *m_poList;
    }
    try
    {
        const PersistentAttributes oState(*itState->second, false, nullptr);
        AttributeBytesRawList oRaw;
        oState.GetAttributeBytesListForNameSpace(oNameSpace, oRaw);
        m_poList->ImportFromRawList(oRaw);
    }
    catch (const VelkorException&)
    {
        // A damaged entry 1 reads as no settings.
        m_poList = std::make_unique<AttributeBytesIndexedList>();
        return *m_poList;
    }
    // This is reached only after a successful read, so a damaged entry 1 is neither remembered for
    // its name space nor put into the cache.
    m_iListNameSpace = iNameSpace;
    // The device capabilities have a cache name of their own, and every other name space goes
    // under the document-property name. The name space is passed as well.
    if (m_fUsePerThreadCaches)
        GlobalCaches::AddVDevmodeAttributeBytesIndexedListCacheEntry(
            CVString(oNameSpace == PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId()
                         ? u"VDevmodeDeviceCapsABILCache"
                         : u"VDevmodeDocPropABILCache"),
            oNameSpace, oKey, *m_poList);
    return *m_poList;
}

// ---- the public DEVMODE's paper and resolution ---------------------------------

namespace
{

constexpr std::int32_t kExcelFormIdFallbackFeature =
    DataModelIds::FEAT_VDRV_DEVICE_EXCEL_FORMID_FALLBACK;  // "vdrv-device-excel-formid-fallback"
constexpr std::int32_t kJobTypeFeature = DataModelIds::FEAT_VDRV_JOB_TYPE;  // "vdrv-job-type"
constexpr std::int32_t kJobTypeFax = 7894;                                  // "fax"
constexpr std::int32_t kUnitsInches = 7492;                                 // "drv-units-inches"
constexpr std::int32_t kNaLetter = 6430;                                    // "na-letter"
constexpr std::int32_t kIsoA4 = 6436;                                       // "iso-a4"
constexpr std::int32_t kPageSizeNamedCustom = 25003;
constexpr std::int32_t kPageSizeTransient = 25007;
// This is the Windows value DMPAPER_USER: the sheet is described by dmPaperWidth and
// dmPaperLength, not by a standard number.
constexpr short kUserSize = 256;

short TenthsOfMillimetre(const Dimension& oLength)
{
    const double d =
        std::trunc(oLength.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS, 0, 0.499999));
    // The DEVMODE fields are 16-bit, and casting a double outside that range is undefined, so the
    // value is limited first: 40000 becomes 32767. The truncation cuts towards zero, so 2159.6
    // becomes 2159.
    return static_cast<short>(std::clamp(d, -32768.0, 32767.0));
}

void SetFormName(DEVMODEW& oDevmode, const CVString& sName)
{
    // The whole field is zeroed first, so no rest of a longer old name remains behind a shorter
    // one. At most 31 of the 32 units are then copied, which leaves the last one as the
    // terminator. An empty name just clears the field.
    std::fill(std::begin(oDevmode.dmFormName), std::end(oDevmode.dmFormName), u'\0');
    const std::size_t cchCopy = std::min<std::size_t>(static_cast<std::size_t>(sName.GetLength()),
                                                      std::size(oDevmode.dmFormName) - 1);
    std::copy_n(sName.GetString(), cchCopy, oDevmode.dmFormName);
}

CVString FormNameOf(const DEVMODEW& oDevmode)
{
    // The search is bounded by the array because the terminator is not certain:
    // ResolveDevmodePaperSize accepts a DEVMODE of 166 bytes, while AttachToDevmode ends the names
    // only in a full one. Without a zero all 32 units are taken.
    const auto* pEnd =
        std::find(std::begin(oDevmode.dmFormName), std::end(oDevmode.dmFormName), u'\0');
    return CVString(oDevmode.dmFormName, static_cast<int>(pEnd - std::begin(oDevmode.dmFormName)));
}

bool IsExcelFormIdFallbackOn(HANDLE hPrinter)
{
    if (hPrinter == nullptr)
        return false;
    // A printer whose settings cannot be read counts as one with the fallback off, so the paper
    // choice goes on without it.
    try
    {
        Printer oPrinter(hPrinter);
        DeviceSettingsManager oSettings(oPrinter);
        return oSettings.GetBooleanValueFromAttributeBytes(
            AttributeBytesFeatureId(kExcelFormIdFallbackFeature));
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

// A spreadsheet program that names one of the printer's own forms by number
// gets the locale's standard paper instead.
void ApplyExcelFormIdFallback(HANDLE hPrinter, DEVMODEW& oDevmode, DWORD cbReceived)
{
    // Windows numbers its standard papers up to 118, and higher numbers belong to other forms. The
    // cheap comparison stands first, so the printer is opened only for those.
    if (oDevmode.dmPaperSize <= 118 || !IsExcelFormIdFallbackOn(hPrinter))
        return;
    VDevmode oPrivate;
    CVString sApplication;
    // The application name is an entry of the private block, so a DEVMODE without entries, or one
    // whose block fails the CRC check, never gets the fallback.
    if (!oPrivate.AttachToDevmode(&oDevmode, cbReceived) ||
        !oPrivate.GetAttributeString(PrivateDevmodeBlock::kApplicationName, sApplication) ||
        sApplication != u"excel.exe")
        return;
    CForms oForms(hPrinter, true);
    const CFormRecord* poForm = oForms.GetFormW(static_cast<DWORD>(oDevmode.dmPaperSize));
    // Windows gives user-defined forms the flag value 0, so those keep their number and only
    // built-in and printer forms are replaced. The standard numbers are 9 for A4 and 1 for Letter.
    if (poForm != nullptr && poForm->dwFlags != 0)
        oDevmode.dmPaperSize = OperatingSystem().IsMetricCountry() ? 9 : 1;
}

}  // namespace

bool ResolveDevmodePaperSize(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbReceived,
                             DevmodeFeatureServices* poServices)
{
    if (!DevmodeHoldsPublicField(poDevmode, cbReceived, kFormNameEnd))
        return false;
    DEVMODEW& oDevmode = *poDevmode;
    ApplyExcelFormIdFallback(hPrinter, oDevmode, cbReceived);
    // Windows has two numbers for the 11 x 17 inch sheet, tabloid (3) and 11x17 (17). Using just
    // one of them gives the lookup below a single number to match.
    if (oDevmode.dmPaperSize == 3)
        oDevmode.dmPaperSize = 17;
    // The size is kept upright, with the width as the shorter side: 2794 x 2159 becomes 2159 x
    // 2794. This and the two steps before it also take effect when the function later returns
    // false.
    if (oDevmode.dmPaperWidth > oDevmode.dmPaperLength)
        std::swap(oDevmode.dmPaperWidth, oDevmode.dmPaperLength);
    if (poServices == nullptr)
        return false;

    // The number 256 alone is not enough: both dimensions must be flagged as valid. Otherwise 256
    // is looked up like any other paper number.
    const bool fUserSize = oDevmode.dmPaperSize == kUserSize &&
                           (oDevmode.dmFields & DM_PAPERWIDTH) != 0 &&
                           (oDevmode.dmFields & DM_PAPERLENGTH) != 0;
    const CVString sFormName = FormNameOf(oDevmode);
    std::vector<DevmodePageSize> vFound;
    // The lookups run from the most to the least specific, each only if the one before found
    // nothing: paper number, form name, dimensions. After a failed number the form name is tried
    // even without DM_FORMNAME. A user size skips the number, since 256 names no particular sheet.
    if ((oDevmode.dmFields & DM_PAPERSIZE) != 0 && !fUserSize)
    {
        vFound = poServices->GetPageSizesByPaperNumber(oDevmode.dmPaperSize);
        if (vFound.empty() && !sFormName.IsEmpty())
            vFound = poServices->GetPageSizesByFormName(sFormName);
    }
    if (vFound.empty() && (oDevmode.dmFields & DM_FORMNAME) != 0)
        vFound = poServices->GetPageSizesByFormName(sFormName);
    if (vFound.empty())
        vFound = poServices->GetPageSizesByDimensions(oDevmode.dmPaperWidth, oDevmode.dmPaperLength,
                                                      true, true);

    if (!vFound.empty())
    {
        const DevmodePageSize& oPage = vFound.front();
        // A page without a Windows number leaves dmPaperSize and its flag as they came in. For a
        // user size with a numbered page, 256 stays in the field and only the flag is cleared, so
        // the dimensions decide.
        if (oPage.wMsPaperNumber != 0)
        {
            if (fUserSize)
            {
                oDevmode.dmFields &= ~DM_PAPERSIZE;
            }
            else
            {
                oDevmode.dmPaperSize = static_cast<short>(oPage.wMsPaperNumber);
                oDevmode.dmFields |= DM_PAPERSIZE;
            }
        }
        oDevmode.dmPaperWidth = TenthsOfMillimetre(oPage.oWidth);
        oDevmode.dmPaperLength = TenthsOfMillimetre(oPage.oLength);
        const bool fCustomType = oPage.iPageSizeType == kPageSizeNamedCustom ||
                                 oPage.iPageSizeType == kPageSizeTransient;
        // Custom and transient sizes are defined by their dimensions, so these are flagged as
        // valid. For other pages the values are filled in too, but the two flags stay as the
        // caller set them.
        if (fCustomType)
            oDevmode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        // A form name left from an earlier choice would contradict a free size, so both the text
        // and its flag go. In the other case the name is filled in and DM_FORMNAME is left alone.
        if (fUserSize || fCustomType)
        {
            SetFormName(oDevmode, CVString());
            oDevmode.dmFields &= ~DM_FORMNAME;
        }
        else
        {
            SetFormName(oDevmode,
                        oPage.sMsFormName.IsEmpty() ? oPage.sDisplayString : oPage.sMsFormName);
        }
        return true;
    }

    DevmodePageSize oDefault;
    // Nothing matched, so the default sheet follows the printer's units: Letter for inches, A4
    // otherwise. If the services do not know that sheet either, the paper fields keep what they
    // held after the adjustments at the top.
    if (!poServices->GetPageSizeOfValue(
            poServices->GetPaperUnits() == kUnitsInches ? kNaLetter : kIsoA4, oDefault))
        return false;
    oDevmode.dmPaperSize = static_cast<short>(oDefault.wMsPaperNumber);
    oDevmode.dmPaperWidth = TenthsOfMillimetre(oDefault.oWidth);
    oDevmode.dmPaperLength = TenthsOfMillimetre(oDefault.oLength);
    SetFormName(oDevmode,
                oDefault.sMsFormName.IsEmpty() ? oDefault.sDisplayString : oDefault.sMsFormName);
    oDevmode.dmFields |= DM_PAPERSIZE;
    // The default is described by its number alone. The dimensions and the name hold matching
    // values but are not flagged, so stale flags from the unmatched request cannot override the
    // number.
    oDevmode.dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME);
    return true;
}

bool ApplyResolutionFromAttributes(VDevmode& oDevmode, DevmodeFeatureServices* poServices)
{
    DEVMODEW* poDevmode = oDevmode.GetPublicDevmode();
    // The end of dmYResolution lies behind dmPrintQuality (offset 90), so this one check covers
    // both fields.
    if (poServices == nullptr ||
        !DevmodeHoldsPublicField(poDevmode, oDevmode.GetPublicDevmodeSize(), kYResolutionEnd))
        return true;
    bool fForced = false;
    // A value of 200 in either direction is kept as it is only for a fax job. For other job types
    // a 200 x 200 request goes to the nearest-resolution lookup even if the services list it as
    // supported. The job type is read from the settings in entry 1, and only when a 200 is
    // present.
    if (poDevmode->dmPrintQuality == 200 || poDevmode->dmYResolution == 200)
        fForced =
            oDevmode.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kJobTypeFeature)) !=
            static_cast<DataModelIds::tagValueEnum>(kJobTypeFax);
    const DevmodeResolution oCurrent{poDevmode->dmPrintQuality, poDevmode->dmYResolution, 3};
    if (fForced || !poServices->IsResolutionSupported(oCurrent))
    {
        const DevmodeResolution oNearest = poServices->GetNearestSupportedResolution(oCurrent);
        poDevmode->dmPrintQuality = static_cast<short>(oNearest.lCrossFeed);
        poDevmode->dmYResolution = static_cast<short>(oNearest.lFeed);
    }
    return true;
}
