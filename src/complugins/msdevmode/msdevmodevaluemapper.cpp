/*
 * Moves print settings between the data model, another mapper and a DEVMODE. Keyed settings go
 * through a strategy object that knows where each one is stored, while copies, scale, orientation,
 * paper source and paper size are also checked or written directly in the public DEVMODE. Writes
 * through the mapper's setters keep the two colour settings in step, and paper size changes can
 * end in a resolve step. The same list of settings feeds both the settings hash and the copy from
 * another mapper, so what it leaves out affects both. The plug-in's own entries, such as the
 * persisted attributes and the user name, live in a VDevmode, which may be absent, as may the
 * services object.
 */
#include "complugins/msdevmode/msdevmodevaluemapper.h"

#include "complugins/msdevmode/msdevmodeservices.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/modules/delayload.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/hash32.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilitiesstaticlib/dlldelayloader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <mutex>

namespace
{

using namespace MsFeatureKey;

// The data model's id for a setting without a value. Code below tests for it before using a
// default, a tray, the sides or a page size.
constexpr std::int32_t kUnspecified = 5001;
constexpr std::int32_t kMonochrome = 5971;
// Exists only for the colour printing mode: SyncColorModeFeatures turns it into 5971 when it
// carries the value over to the colour mode.
constexpr std::int32_t kMonochromeCustom = 5972;
constexpr std::int32_t kTonerSaverCustom = 7060;
constexpr std::int32_t kAutomaticTray = 7165;
constexpr std::int32_t kMixedSizes = 6732;
constexpr std::int32_t kMarginsNone = 8011;
// The page size type decides which paper fields count: a custom size keeps its width and length
// flagged and has no form name, a transient size is stored as paper number 256 with its dimensions
// only.
constexpr std::int32_t kPageSizeCustom = 25003;
constexpr std::int32_t kPageSizeTransient = 25007;
constexpr int kPendrixFamily = 8432;
// The widest copies and scale ranges the data model gives the core driver.
constexpr short kMostCopies = 9999;
// Both ends are valid scales: 10 and 400 stay, 9 and 401 become 100.
constexpr short kLeastScale = 10;
constexpr short kMostScale = 400;
constexpr short kFullScale = 100;
// Paper source 15 leaves the choice of tray to the form, and is the fallback wherever no definite
// tray can be named.
constexpr WORD kFormsSource = 15;
// The dmFields bit that says dmFormName is valid.
constexpr DWORD kDmFormName = 0x10000;

constexpr int kFeatureInputTray = DataModelIds::FEAT_INPUT_TRAY;
constexpr int kFeatureMediaCol = DataModelIds::FEAT_MEDIA_COL;
constexpr int kFeaturePclPaperSourceCol = DataModelIds::FEAT_PCL_PAPER_SOURCE_COL;
constexpr int kFeatureMargins = DataModelIds::FEAT_VDRV_MARGINS;
constexpr int kFeatureSides = DataModelIds::FEAT_SIDES;
constexpr int kFeatureApplicationCol = DataModelIds::FEAT_VDRV_APPLICATION_COL;
constexpr int kFeatureMediaSizeOption = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;

// Entry numbers inside the VDevmode. The three hash and state entries count only when they are
// exactly four bytes long; see EntryDword.
constexpr WORD kEntrySavedSettingsHash = 12;
constexpr WORD kEntrySavedSettingsState = 24;
constexpr WORD kEntryDocPropHash = 23;
constexpr WORD kEntryPersistedAttributes = 1;
constexpr std::int32_t kAttributeTonerSaver = 150;

// Builds a nested path with the outermost feature first, so the order of the list matters: media
// collection then input tray means the tray inside the media collection.
FeatureIdWithContext Path(std::initializer_list<int> aiFeatures)
{
    FeatureIdWithContext oPath;
    for (int i : aiFeatures)
        oPath.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i)));
    return oPath;
}

// Fixes the byte order of hashed numbers: 0x01020304 is appended as 04 03 02 01. Changing it would
// change every hash built from these bytes.
void AppendLittleEndian(std::vector<BYTE>& vb, DWORD dw)
{
    for (int i = 0; i < 4; ++i)
        vb.push_back(static_cast<BYTE>(dw >> (8 * i)));
}

/// A private entry of exactly four bytes, little-endian; 0 otherwise.
DWORD EntryDword(VDevmode* poDevmode, WORD wId)
{
    // A missing VDevmode, a missing entry, an entry of another length and a stored zero all give
    // 0, so callers cannot tell them apart.
    if (poDevmode == nullptr)
        return 0;
    const ByteBuffer* poBytes = poDevmode->GetAttributeBytes(wId);
    if (poBytes == nullptr || poBytes->size() != 4)
        return 0;
    const BYTE* pb = poBytes->data();
    // Joined byte by byte because the buffer need not be aligned for a DWORD: bytes 34 12 00 00
    // give 0x1234.
    return static_cast<DWORD>(pb[0]) | static_cast<DWORD>(pb[1]) << 8 |
           static_cast<DWORD>(pb[2]) << 16 | static_cast<DWORD>(pb[3]) << 24;
}

constexpr WORD kEntryUserName = 4;
constexpr WORD kEntryMachineText = 22;

platform::DelayImportLibrary g_oLinkLibrary("qdlink.dll", &g_pfnDelayLoadNotifyHook);
platform::DelayImport<DWORD(WCHAR*, DWORD)> g_fnGetFirstInterfaceText(
    g_oLinkLibrary, "QdLinkGetFirstInterfaceText");

/// The first text of the machine's first network interface; empty without one.
CVString ReadMachineNetworkText()
{
    std::u16string s(64, u'\0');
    DWORD c = g_fnGetFirstInterfaceText(s.data(), static_cast<DWORD>(s.size()));
    // A count equal to the buffer size is also treated as too long, since the terminator needs a
    // place: 64 leads to a second call with 65 characters.
    if (c >= s.size())
    {
        s.resize(c + 1);
        c = g_fnGetFirstInterfaceText(s.data(), static_cast<DWORD>(s.size()));
    }
    // The text may have changed between the two calls, so the second count is capped at the buffer
    // size. A count of 0 gives an empty text.
    s.resize(std::min<std::size_t>(c, s.size()));
    return CVString(std::u16string_view(s));
}

/// The machine's network text, read at most once in ten seconds per process:
/// every merge writes it, and listing the interfaces costs more than a cached
/// merge.
CVString MachineNetworkText()
{
    // The lock guards the text, its time and the flag together. The returned copy is made before
    // the lock is released, so another thread cannot replace the text while it is being copied.
    static std::mutex s_oLock;
    static CVString s_sText;
    static std::chrono::steady_clock::time_point s_tRead;
    static bool s_fRead = false;
    // A steady clock is not moved by changes to the system time. The time is taken before waiting
    // for the lock, so it can be earlier than s_tRead; the difference is then negative and the
    // fresh text is used.
    const auto tNow = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> oLock(s_oLock);
    // The flag is needed because an unset time point is the clock's epoch, which may lie less than
    // ten seconds back. An empty text counts as read and is kept for ten seconds too.
    if (!s_fRead || tNow - s_tRead >= std::chrono::seconds(10))
    {
        // Time and flag are set only after the read has succeeded, so an exception leaves the next
        // caller to try again.
        s_sText = ReadMachineNetworkText();
        s_tRead = tNow;
        s_fRead = true;
    }
    return s_sText;
}

}  // namespace

// Only the strategy is required, and most methods use it unchecked. The VDevmode and the services
// may be null; the methods that need them test for that.
MsDevmodeValueMapper::MsDevmodeValueMapper(MsDevmodeBase* poStrategy, VDevmode* poDevmode,
                                           MsDevmodeServices* poServices)
    : m_poStrategy(poStrategy), m_poDevmode(poDevmode), m_poServices(poServices)
{
    if (poStrategy == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
}

MsDevmodeValueMapper::~MsDevmodeValueMapper() = default;

DWORD MsDevmodeValueMapper::GetMsOptionFeatureDefaultDmValue(DWORD dwKey, bool& rfFound)
{
    return m_poStrategy->GetMsOptionFeatureDefaultDmValue(dwKey, rfFound);
}

DWORD MsDevmodeValueMapper::GetMsOptionFeatureDefaultValueId(DWORD dwKey, bool& rfFound)
{
    return m_poStrategy->GetMsOptionFeatureDefaultValueId(dwKey, rfFound);
}

DWORD MsDevmodeValueMapper::GetMsOptionFeatureDefaultValue(DWORD dwKey, bool fAsValueId,
                                                           bool& rfFound)
{
    return m_poStrategy->GetMsOptionFeatureDefaultValue(dwKey, fAsValueId, rfFound);
}

// Returns the value id, not the number stored in the DEVMODE: a booklet setting stored as on is
// 5111 here, not 1.
DWORD MsDevmodeValueMapper::GetMsOptionFeatureValue(DWORD dwKey)
{
    return m_poStrategy->GetMsFeatureValue(dwKey, true);
}

DWORD MsDevmodeValueMapper::GetMsIntegerFeatureValue(DWORD dwKey)
{
    // Plain integers have no table and pass the conversion unchanged.
    return m_poStrategy->GetMsFeatureValue(dwKey, true);
}

// The partner colour setting is written only after the strategy has accepted this one, so an
// exception from the first write leaves the partner alone.
void MsDevmodeValueMapper::SetMsOptionFeatureValue(DWORD dwKey, DWORD dwValueId)
{
    m_poStrategy->SetMsFeatureValue(dwKey, dwValueId, true);
    SyncColorModeFeatures(dwKey, dwValueId);
}

// Goes through the option setter so that callers that treat every key as an integer, such as
// CopyPublicDevmodeSettings, still keep the colour settings in step.
void MsDevmodeValueMapper::SetMsIntegerFeatureValue(DWORD dwKey, DWORD dwValue)
{
    SetMsOptionFeatureValue(dwKey, dwValue);
}

// Null is accepted: without services no paper source but 15 is confirmed, and no page size is
// taken from the data model.
void MsDevmodeValueMapper::SetApplicationFeatureServices(MsDevmodeServices* poServices)
{
    m_poServices = poServices;
}

// Switches the strategy first, then the services, then the VDevmode. The result reports only the
// last step, so false can mean that the strategy already works on the new DEVMODE while no
// VDevmode is attached.
bool MsDevmodeValueMapper::SetDevmode(DEVMODEW* poDevmode, DWORD cbReceived)
{
    m_poStrategy->SetPublicDevmode(poDevmode, cbReceived);
    if (m_poServices != nullptr)
        m_poServices->SetDevmode(poDevmode, cbReceived);
    return m_poDevmode != nullptr && m_poDevmode->AttachToDevmode(poDevmode, cbReceived);
}

// Keeps the colour mode and the colour printing mode in step, in either direction, when the
// strategy has a row for the partner. It writes to the strategy directly; calling
// SetMsOptionFeatureValue here would make the two keys update each other without end.
void MsDevmodeValueMapper::SyncColorModeFeatures(DWORD dwKey, DWORD dwValueId)
{
    if (dwKey == kColorMode && m_poStrategy->FindSelectedFeature(kUniColorPrintingMode) != nullptr)
    {
        DWORD dwPrintingMode = dwValueId;
        ProductData* poProduct = m_poServices != nullptr ? m_poServices->GetProductData() : nullptr;
        // When the product supports custom PCL 5 halftoning and the stored toner saver attribute
        // is 7060, the printing mode becomes 5972 instead of the id passed in. If a test fails,
        // the id goes through unchanged.
        if (poProduct != nullptr && poProduct->DoesDriverSupportPCL5CustomHalftoning() &&
            m_poDevmode != nullptr &&
            m_poDevmode->GetOptionValueFromAttributeBytes(
                AttributeBytesFeatureId(kAttributeTonerSaver)) == kTonerSaverCustom)
            dwPrintingMode = kMonochromeCustom;
        m_poStrategy->SetMsFeatureValue(kUniColorPrintingMode, dwPrintingMode, true);
    }
    else if (dwKey == kUniColorPrintingMode &&
             m_poStrategy->FindSelectedFeature(kColorMode) != nullptr)
        m_poStrategy->SetMsFeatureValue(
            kColorMode,
            dwValueId == static_cast<DWORD>(kMonochromeCustom) ? kMonochrome : dwValueId, true);
}

// Repairs the public fields in place and throws if there is no DEVMODE. The result concerns the
// paper source only: false means that it was replaced by 15, while repaired copies, scale or
// orientation are not reported.
bool MsDevmodeValueMapper::CheckPublicDevmodeField()
{
    DEVMODEW* po = m_poStrategy->GetPublicDevmode();
    if (po == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    // A copy count, scale or orientation that no printer of the driver takes
    // (beyond the widest ranges the data model gives them, or no row of the
    // orientation table) is its default, so that a merge answered from the
    // caches hands back what the data model would.
    if (po->dmCopies < 1 || po->dmCopies > kMostCopies)
        po->dmCopies = 1;
    // Scale is checked only if the selected rows include it; otherwise dmScale stays as received.
    if (m_poStrategy->FindSelectedFeature(kScale) != nullptr &&
        (po->dmScale < kLeastScale || po->dmScale > kMostScale))
        po->dmScale = kFullScale;
    if (const MsFeatureDescriptor* poRow = m_poStrategy->FindSelectedFeature(kOrientation);
        poRow != nullptr && poRow->valueTable != nullptr)
    {
        const auto voRows = MsDevmodeBase::RowsOf(poRow->valueTable);
        // The empty test must come first: none_of is true for an empty table, and front() would
        // then have no element to return. The first row serves as the default, so the order of the
        // table matters.
        if (!voRows.empty() &&
            std::none_of(voRows.begin(), voRows.end(),
                         [po](const MsValueMapping& o) { return o.dmValue == po->dmOrientation; }))
            po->dmOrientation = static_cast<short>(voRows.front().dmValue);
    }
    // Accepted before the services are asked, so it also passes when there are none.
    if (po->dmDefaultSource == kFormsSource)
        return true;
    const bool fTaken =
        m_poServices != nullptr && m_poServices->IsTraySupported(po->dmDefaultSource);
    if (!fTaken)
        po->dmDefaultSource = kFormsSource;
    return fTaken;
}

bool MsDevmodeValueMapper::ResolvePaperSize()
{
    return ResolveDevmodePaperSize(m_poStrategy->GetPrinter(), m_poStrategy->GetPublicDevmode(),
                                   m_poStrategy->GetPublicDevmodeSize(), m_poServices);
}

void MsDevmodeValueMapper::SetMsPaperSizeFeatures(std::int32_t iPageSizeType, short sPaperSize,
                                                  short sWidth, short sLength,
                                                  const CVString& sFormName)
{
    SetMsPaperSizeFeaturesCurrentValues(iPageSizeType, sPaperSize, sWidth, sLength, sFormName,
                                        true);
}

// Writes number, dimensions, form name and their dmFields bits together, either as a user-defined
// sheet or as a numbered form. Arguments are checked before the first write, so refused paper data
// changes nothing.
void MsDevmodeValueMapper::SetMsPaperSizeFeaturesCurrentValues(std::int32_t iPageSizeType,
                                                               short sPaperSize, short sWidth,
                                                               short sLength,
                                                               const CVString& sFormName,
                                                               bool fResolve)
{
    // Without a paper number both dimensions are needed; with one, both or neither. So 9 with 0 by
    // 0 passes, while 9 with 2100 by 0 and 0 with 2100 by 0 throw.
    if (sPaperSize == 0 ? (sWidth == 0 || sLength == 0) : ((sWidth == 0) != (sLength == 0)))
        QD_THROW(ExceptionInvalidPaperSizeData);
    // dmFormName holds 32 characters including the terminator, so 31 is the longest name.
    if (sFormName.GetLength() >= 32)
        QD_THROW(ExceptionInvalidFormName);
    DEVMODEW* po = m_poStrategy->GetPublicDevmode();
    if (po == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    // Paper number 256 with both dimension bits set marks a sheet that is already user-defined; it
    // stays one whatever page size type is passed.
    const bool fUserSized =
        po->dmPaperSize == 256 && (po->dmFields & DM_PAPERWIDTH) && (po->dmFields & DM_PAPERLENGTH);
    if (fUserSized || iPageSizeType == kPageSizeTransient)
    {
        // Only the dimensions are declared valid here. The passed paper number and form name are
        // ignored, and the bits for both are cleared so that they do not compete with the
        // dimensions.
        po->dmPaperSize = 256;
        po->dmPaperWidth = sWidth;
        po->dmPaperLength = sLength;
        po->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        po->dmFormName[0] = 0;
        po->dmFields &= ~(kDmFormName | DM_PAPERSIZE);
    }
    else
    {
        // Kept before the overwrite because the flags and the form name below depend on whether
        // the number changed.
        const short sOld = po->dmPaperSize;
        po->dmPaperSize = sPaperSize;
        po->dmFields |= DM_PAPERSIZE;
        po->dmPaperLength = sLength;
        po->dmPaperWidth = sWidth;
        // The dimensions are stored in either case; only their bits differ. A custom size sets
        // them, another type clears them when the number changes, and an unchanged number leaves
        // them as they were.
        if (iPageSizeType == kPageSizeCustom)
            po->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        else if (sOld != sPaperSize)
            po->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
        // The name goes with the paper number, so the old name and its bit survive while the
        // number stays the same, even if a different name is passed.
        if (sOld != sPaperSize)
        {
            // Clearing the whole array supplies the terminator, because the copy below writes at
            // most 31 characters and no zero.
            std::fill(std::begin(po->dmFormName), std::end(po->dmFormName), u'\0');
            if (iPageSizeType == kPageSizeCustom)
                po->dmFields &= ~kDmFormName;
            else
            {
                const std::u16string_view sName = sFormName.GetView();
                std::copy_n(sName.begin(), std::min<std::size_t>(sName.size(), 31), po->dmFormName);
                po->dmFields |= kDmFormName;
            }
        }
    }
    if (fResolve)
        ResolvePaperSize();
}

// Returns key and value id pairs in the order of the strategy's rows. That order enters the
// settings hash, so reordering rows changes the hash.
std::vector<MsDevmodeValueMapper::MsSetting> MsDevmodeValueMapper::CollectMsSettings(
    ProductData* poProduct)
{
    std::vector<MsSetting> vo;
    const DEVMODEW* po = m_poStrategy->GetPublicDevmode();
    // Without a DEVMODE this is false, so collation then stays in the list.
    const bool fOneCopy = po != nullptr && po->dmCopies == 1;
    const bool fPendrix =
        poProduct != nullptr && poProduct->GetControllerFamily(true) == kPendrixFamily;
    for (const MsFeatureDescriptor& oRow : m_poStrategy->GetSelectedFeatures())
    {
        const DWORD dwKey = oRow.featureKey;
        // Changes to these four settings do not alter the settings hash, and
        // CopyPublicDevmodeSettings does not copy them by key.
        if (dwKey == kOrientation || dwKey == kScale || dwKey == kCopies ||
            dwKey == kTrueTypeOption)
            continue;
        // With exactly one copy, collation is left out unless the controller family is 8432; with
        // two copies it is always listed.
        if (dwKey == kCollation && !fPendrix && fOneCopy)
            continue;
        vo.emplace_back(dwKey, GetMsIntegerFeatureValue(dwKey));
    }
    return vo;
}

// Hashes four numbers into one: the hash of the listed settings, two saved entries and the
// document property hash. A change in one of them is meant to show in the result.
DWORD MsDevmodeValueMapper::ComputeDevSettingsHash(ProductData* poProduct)
{
    std::vector<BYTE> vbSettings;
    for (const auto& [dwKey, dwValue] : CollectMsSettings(poProduct))
    {
        // The key is hashed with its value so that the same values under different keys give
        // different input.
        AppendLittleEndian(vbSettings, dwKey);
        AppendLittleEndian(vbSettings, dwValue);
    }
    const DWORD dwSettings =
        Hash32::GetHash32(vbSettings.data(), static_cast<DWORD>(vbSettings.size()));
    const DWORD dwSavedHash = EntryDword(m_poDevmode, kEntrySavedSettingsHash);
    const DWORD dwSavedState = EntryDword(m_poDevmode, kEntrySavedSettingsState);
    // The stored hash is preferred. If it reads as 0, it is computed from the persisted
    // attributes, and it stays 0 when those are missing too.
    DWORD dwDocProps = EntryDword(m_poDevmode, kEntryDocPropHash);
    if (dwDocProps == 0 && m_poDevmode != nullptr)
    {
        const ByteBuffer* poAttributes = m_poDevmode->GetAttributeBytes(kEntryPersistedAttributes);
        if (poAttributes != nullptr)
            dwDocProps = VDevmode::GetDocPropAttributesHash(*poAttributes);
    }
    // Each number keeps its own place in a block of 16 bytes; a missing one still takes four zero
    // bytes, so the others do not shift.
    std::vector<BYTE> vbAll;
    for (DWORD dw : {dwSettings, dwSavedHash, dwSavedState, dwDocProps})
        AppendLittleEndian(vbAll, dw);
    return Hash32::GetHash32(vbAll.data(), static_cast<DWORD>(vbAll.size()));
}

// The rows and copy count of this mapper, not of the source, decide which keys are copied. Of the
// collected pairs only the keys are used; the values come from the other mapper.
bool MsDevmodeValueMapper::CopyPublicDevmodeSettings(MsDevmodeValueMapper& rOther,
                                                     ProductData* poProduct)
{
    // The list is complete before the first write, so writes in the loop cannot change which keys
    // are visited.
    for (const auto& [dwKey, dwValue] : CollectMsSettings(poProduct))
    {
        // The paper fields are copied below as raw numbers, all three together, rather than one
        // key at a time through value ids.
        if (dwKey == kPaperSize || dwKey == kPaperWidth || dwKey == kPaperLength)
            continue;
        SetMsIntegerFeatureValue(dwKey, rOther.GetMsIntegerFeatureValue(dwKey));
    }
    DEVMODEW* poThis = m_poStrategy->GetPublicDevmode();
    const DEVMODEW* poThat = rOther.GetStrategy().GetPublicDevmode();
    if (poThis != nullptr && poThat != nullptr)
    {
        poThis->dmPaperSize = poThat->dmPaperSize;
        poThis->dmPaperWidth = poThat->dmPaperWidth;
        poThis->dmPaperLength = poThat->dmPaperLength;
    }
    return true;
}

// Kind 1 handles public fields, kind 2 the private ones, 0 and 3 both; other kinds do nothing. The
// loop copies the matching rows, then the blocks after it set tray, margins, sides and page size,
// which come from other data model paths or need conversion. Page size is written for kinds 0 and
// 1 only.
void MsDevmodeValueMapper::SetCurrentMsSettingsFromDataModel(FeatureServices& oFeatures, int iKind,
                                                             bool fUseDefaults)
{
    if (iKind < 0 || iKind > 3)
        return;
    // A copy: writing may change the strategy's rows (never their number).
    const std::vector<MsFeatureDescriptor> voRows = m_poStrategy->GetSelectedFeatures();
    for (const MsFeatureDescriptor& oRow : voRows)
    {
        if (oRow.isDataModelFeature == 0)
            continue;
        if ((iKind == 1 && oRow.isPublicDevmodeField == 0) ||
            (iKind == 2 && oRow.isPublicDevmodeField != 0))
            continue;
        // The row's key doubles as the data model's feature id, so a row marked as a data model
        // feature must use that numbering.
        const FeatureIdWithContext oPath = Path({static_cast<int>(oRow.featureKey)});
        if (!oFeatures.IsFeatureSupported(oPath, true))
            continue;
        // A value table marks an option, whose value is an id; a row without one is a plain
        // integer.
        if (oRow.valueTable != nullptr)
        {
            auto poFeature = oFeatures.GetOptionFeature(oPath);
            ValueId oValue = poFeature->GetValue();
            if (oValue.GetValueEnum() == kUnspecified && fUseDefaults)
                oValue = poFeature->GetDefaultValue();
            SetMsOptionFeatureValue(oRow.featureKey, static_cast<DWORD>(oValue.GetValueEnum()));
        }
        else
        {
            auto poFeature = oFeatures.GetIntegerFeature(oPath);
            // Stays 0 and is written as such when neither a value nor a default is delivered.
            int iValue = 0;
            const bool fSpecified =
                poFeature->GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
            if (!fSpecified && fUseDefaults)
                poFeature->GetDefaultValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
            SetMsIntegerFeatureValue(oRow.featureKey, static_cast<DWORD>(iValue));
        }
    }
    // Runs after the loop, so its tray replaces one written there. It is skipped when the PCL
    // paper source collection is supported.
    if (iKind != 2 && !oFeatures.IsFeatureSupported(Path({kFeaturePclPaperSourceCol}), true) &&
        oFeatures.IsFeatureSupported(Path({kFeatureMediaCol, kFeatureInputTray}), true))
    {
        const std::int32_t iTray =
            oFeatures.GetOptionFeature(Path({kFeatureMediaCol, kFeatureInputTray}))
                ->GetValue()
                .GetValueEnum();
        // Unspecified, automatic (7165) and missing services all keep source 15; a tray id of 0
        // from the services also becomes 15 below.
        short sBin = kFormsSource;
        if (iTray != kUnspecified && iTray != kAutomaticTray && m_poServices != nullptr)
            sBin = m_poServices->GetMsTrayId(iTray);
        // The tray is a raw DEVMODE number, hence false for the value id flag. The cast to WORD
        // stops a negative short from being sign-extended: 0x8001 stays 0x8001 instead of
        // 0xFFFF8001.
        m_poStrategy->SetMsFeatureValue(kInputTray,
                                        static_cast<WORD>(sBin == 0 ? kFormsSource : sBin), false);
    }
    if (iKind != 1 && m_poStrategy->FindSelectedFeature(kUniEdgeToEdge) != nullptr &&
        oFeatures.IsFeatureSupported(Path({kFeatureMargins}), true))
    {
        const std::int32_t iMargins =
            oFeatures.GetOptionFeature(Path({kFeatureMargins}))->GetValue().GetValueEnum();
        // Only margins of 8011 select 5261; other values, unspecified included, select 5260.
        SetMsOptionFeatureValue(kUniEdgeToEdge, iMargins == kMarginsNone ? 5261 : 5260);
    }
    if (iKind != 2 && m_poStrategy->FindSelectedFeature(kSides) != nullptr &&
        oFeatures.IsFeatureSupported(Path({kFeatureSides}), true))
    {
        const std::int32_t iSides =
            oFeatures.GetOptionFeature(Path({kFeatureSides}))->GetValue().GetValueEnum();
        // An unspecified value is skipped so that the sides already in the DEVMODE stay.
        if (iSides != kUnspecified)
            SetMsOptionFeatureValue(kSides, static_cast<DWORD>(iSides));
    }
    const FeatureIdWithContext oSizeOption =
        Path({kFeatureApplicationCol, kFeatureMediaCol, kFeatureMediaSizeOption});
    if ((iKind == 0 || iKind == 1) && m_poServices != nullptr &&
        oFeatures.IsFeatureSupported(oSizeOption, true))
    {
        const std::int32_t iSize =
            oFeatures.GetOptionFeature(oSizeOption)->GetValue().GetValueEnum();
        DevmodePageSize oPage;
        // A mixed-size job has no single sheet to store, and a size unknown to the services leaves
        // the paper fields unchanged.
        if (iSize != kUnspecified && iSize != kMixedSizes &&
            m_poServices->GetPageSizeOfValue(iSize, oPage))
        {
            const DEVMODEW* po = m_poStrategy->GetPublicDevmode();
            // The search stops at the end of the array, so a name without a terminator is not read
            // past it; it then has 32 characters and is refused as too long.
            const CVString sForm =
                po != nullptr ? CVString(std::u16string_view(
                                    po->dmFormName, std::find(std::begin(po->dmFormName),
                                                              std::end(po->dmFormName), u'\0') -
                                                        std::begin(po->dmFormName)))
                              : CVString();
            // dmPaperWidth and dmPaperLength are in tenths of a millimetre, so A4 is 2100 by 2970.
            SetMsPaperSizeFeatures(
                oPage.iPageSizeType, static_cast<short>(oPage.wMsPaperNumber),
                static_cast<short>(oPage.oWidth.GetValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS)
                                       .GetIntValue(0.499999)),
                static_cast<short>(oPage.oLength.GetValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS)
                                       .GetIntValue(0.499999)),
                sForm);
        }
    }
}

// Resolves the paper size first, even without a VDevmode. It then rebuilds the persisted
// attributes with the user's name overrides and the given device capabilities, provided a
// persisted state already exists; otherwise no entry is written.
void MsDevmodeValueMapper::WriteUserAndMachineAttributes(
    const AttributeBytesRawList* poDeviceCapabilities, ProductData* poProduct, DWORD, DWORD)
{
    ResolvePaperSize();
    if (m_poDevmode == nullptr)
        return;
    const ByteBuffer* poState = m_poDevmode->GetAttributeBytes(kEntryPersistedAttributes);
    if (poState == nullptr)
        return;
    const PersistentAttributes oOld(*poState, false, nullptr);
    AttributeBytesRawList oDocProps;
    oOld.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oDocProps);
    // The user's name overrides join the document properties; the passcodes
    // do not (they enter a job at print time only).
    UserPreferenceVerticalFeature oPreferences(
        poProduct != nullptr ? poProduct->GetControllerFamily(true)
                             : UserPreferenceVerticalFeature::kUnspecifiedFamily,
        UserPreferenceVerticalFeature::READ_USER_NAME);
    // The preferences write into an indexed list, so the properties are converted to that form and
    // back; without the import back the overrides would be lost.
    AttributeBytesIndexedList oIndexed;
    oIndexed.ImportFromRawList(oDocProps);
    oPreferences.WriteUserPreferenceAttributes(
        oIndexed, nullptr, m_poStrategy != nullptr ? m_poStrategy->GetPrinter() : nullptr);
    oDocProps.ImportFromIndexedList(oIndexed);
    m_poDevmode->SetAttributeString(kEntryUserName, oPreferences.GetUserName());
    m_poDevmode->SetAttributeString(kEntryMachineText, MachineNetworkText());
    // Starts from the old name spaces and replaces two of them, so attributes of the others are
    // carried over.
    AttributeBytesNameSpaces oNameSpaces = oOld.GetAttributeBytesNameSpaces();
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oDocProps);
    // Null capabilities store an empty list, so those of an earlier call do not linger.
    oNameSpaces.SetNameSpaceAttributes(
        PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
        poDeviceCapabilities != nullptr ? *poDeviceCapabilities : AttributeBytesRawList());
    const PersistentAttributes oNew(oNameSpaces);
    // Checked before the entry is replaced, so the old persisted state stays when the new one is
    // too big. A state of exactly the maximum size is accepted.
    if (oNew.GetPersistentAttributesStateSize() > PrivateDevmodeBlock::kMaxPersistentState)
        return;  // dropped without a message, as a state that big never fits the block
    m_poDevmode->SetAttributeBytes(kEntryPersistedAttributes, oNew.GetPersistentAttributesState());
    m_poDevmode->EncodePropertyBag();
}
