/*
 * Translates print settings between the public fields of a DEVMODEW, the program's own value ids,
 * the option names of the core helper and the selection numbers of property-sheet items. The
 * constructor takes in the DEVMODEW and the driver's bits, then copies the feature rows that fit
 * this driver into m_voSelected and gives them their value tables. The conversions look a feature
 * up in that list and walk its table, so a feature missing there raises an exception. Pruning and
 * run-time tables change the same list afterwards, and a rebuild discards both changes.
 */
#include "complugins/msdevmode/msdevmodebase.h"

#include "environment/printdriver.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <algorithm>
#include <cstddef>
#include <strings.h>

namespace
{

// The .def file expands into one constant array for each table. The closing row has a null
// debugName, which is the only end mark RowsOf knows, so a real row must have a name.
#define QD_MS_VALUE_TABLE_BEGIN(name) constexpr MsValueMapping kTable##name[] = {
#define QD_MS_VALUE_ROW(dm, value, name, option, sel) {dm, value, name, option, sel, 0},
#define QD_MS_VALUE_TABLE_END(name)  \
    {                                \
        0, 0, nullptr, nullptr, 0, 0 \
    }                                \
    }                                \
    ;
#include "complugins/msdevmode/msdevmodevalues.def"
#undef QD_MS_VALUE_TABLE_BEGIN
#undef QD_MS_VALUE_ROW
#undef QD_MS_VALUE_TABLE_END

// These rows are constant and shared between objects. The value table depends on the driver, so it
// is filled in on each object's own copy by BuildFeatureTable.
constexpr MsFeatureDescriptor kFeatureTable[] = {
#define QD_MS_FEATURE_ROW(key, mask, name, datamodel, pub, keyword, dmpub, nameid, nametext) \
    {mask, datamodel, key, name, pub, keyword, dmpub, nameid, nametext, nullptr},
#include "complugins/msdevmode/msdevmodefeatures.def"
#undef QD_MS_FEATURE_ROW
};

// The mask covers the five languages named below plus 0x100, which has no name here: 0x80000 +
// 0x400 + 0x200 + 0x100 + 0x80 + 0x40 = 0x807C0.
constexpr std::uint64_t kPdlMask = 0x807C0;
constexpr std::uint64_t kColourMask = 0x1800;
constexpr std::uint64_t kPclXl = 0x40;
constexpr std::uint64_t kPcl5 = 0x80;
constexpr std::uint64_t kPostScript = 0x200;
constexpr std::uint64_t kXps = 0x400;
constexpr std::uint64_t kPdf = 0x80000;
constexpr std::uint64_t kBaseXpsPostScript = 4;
constexpr std::uint64_t kBaseXpsUnidrv = 8;

// These are bits of dmFields, not driver bits. kDmColor and kDmDuplex have the same numbers as the
// two bits of kColourMask, so the two sets must not be mixed.
constexpr DWORD kDmCollate = 0x8000;
constexpr DWORD kDmCopies = 0x100;
constexpr DWORD kDmColor = 0x800;
constexpr DWORD kDmDuplex = 0x1000;
constexpr DWORD kDmTTOption = 0x4000;
constexpr DWORD kDmIcmIntent = 0x1000000;
constexpr DWORD kDmMediaType = 0x2000000;
constexpr DWORD kDmDitherType = 0x4000000;

/// The one table of a key that has a single one, or null.
const MsValueMapping* SingleTableOf(DWORD dwKey)
{
    using namespace MsFeatureKey;
    // Orientation, sides and resolution have several tables and are settled in BuildFeatureTable.
    // Keys with plain numbers, such as kCopies, fall to the default, and the null makes most
    // conversions pass the value through unchanged.
    switch (dwKey)
    {
        case kCollation:
            return kTableCollation;
        case kColorMode:
            return kTableColorMode;
        case kTrueTypeOption:
            return kTableTrueTypeOption;
        case kIcmMethod:
            return kTableIcmMethod;
        case kIcmIntent:
            return kTableIcmIntent;
        case kNup:
            return kTableNup;
        case kBooklet:
            return kTableBooklet;
        case kPageOrder:
            return kTablePageOrder;
        case kQualityMacro:
            return kTableQualityMacro;
        case kAdvancedPrinting:
            return kTableAdvancedPrinting;
        case kPsOutputFormat:
            return kTableOutputFormat;
        case kPsLanguageLevel:
            return kTableLanguageLevel;
        case kPsErrorHandler:
            return kTableErrorHandler;
        case kPsMirroredImage:
            return kTableMirroredImage;
        case kPsNegativeImage:
            return kTableNegativeImage;
        case kPsTrueTypeDownload:
            return kTablePsTrueTypeDownload;
        case kUniPrintOptimization:
            return kTablePrintOptimization;
        case kUniGraphicsMode:
            return kTableGraphicsMode;
        case kUniTrueTypeDownload:
            return kTableUniTrueTypeDownload;
        case kUniHalftone:
            return kTableHalftone;
        case kUniColorPrintingMode:
            return kTableColorPrintingMode;
        case kUniEdgeToEdge:
            return kTableEdgeToEdge;
        default:
            return nullptr;
    }
}

// Keeps negative 16-bit fields comparable with the signed dmValue of the tables: -4 becomes
// 0xFFFFFFFC, which reads as -4 again when cast to 32 bits signed.
DWORD SignExtended(std::int16_t i)
{
    return static_cast<DWORD>(static_cast<std::int32_t>(i));
}

// Undoes SignExtended: 0xFFFFFFFC gives -4. Higher bits are dropped without an error, so 0x10001
// gives 1.
std::int16_t Low16(DWORD dw)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(dw & 0xFFFF));
}

}  // namespace

MsDriverBits MsDriverBits::FromPrinter(HANDLE hPrinter)
{
    // One object has to serve all the queries, because the repeated language query relies on what
    // the driver type query left in it.
    PrintDriver oDriver;
    MsDriverBits oBits;
    oBits.ullPdl = oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullPdlMask);
    oBits.ullColor = oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullColorMask);
    oBits.ullBaseType = oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullDriverTypeMask);
    // A driver whose printer data names no language (an XPS driver, whose INI
    // names none) speaks the one its own files tell, which the driver type
    // brought: asked again, the language is that one.
    if (oBits.ullPdl == 0)
        oBits.ullPdl = oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullPdlMask);
    // The language may still be zero here. IsFeatureForThisDriver then refuses every row, and the
    // object is built with no features.
    return oBits;
}

// Asks the printer for its driver bits. A caller that already has them uses the other constructor
// and spares the queries.
MsDevmodeBase::MsDevmodeBase(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbReceived)
    : MsDevmodeBase(hPrinter, poDevmode, cbReceived, MsDriverBits::FromPrinter(hPrinter))
{
}

MsDevmodeBase::MsDevmodeBase(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbReceived,
                             const MsDriverBits& oBits)
    : m_hPrinter(hPrinter), m_oBits(oBits)
{
    // An override in a derived class would not run from here, since the derived part does not
    // exist yet during this constructor.
    MsDevmodeBase::SetPublicDevmode(poDevmode, cbReceived);
    // Must be set before BuildFeatureTable, which reads it to choose the orientation and duplex
    // tables. Base types 2 and 4 give true, 1 and 8 give false.
    m_fPostScriptStyle = (m_oBits.ullBaseType & (2 | kBaseXpsPostScript)) != 0;
    BuildFeatureTable();
}

MsDevmodeBase::~MsDevmodeBase() = default;

// Tells whether the received bytes cover what the structure says about itself. The fixed part is
// checked first, so that dmSize and dmDriverExtra are read only when they were received.
bool MsDevmodeBase::HoldsClaimedSize(const DEVMODEW* poDevmode, DWORD cbReceived)
{
    if (poDevmode == nullptr || cbReceived < sizeof(DEVMODEW))
        return false;
    // Both fields are 16 bits wide and are added as DWORD, so the sum cannot wrap. With dmSize 220
    // and dmDriverExtra 1000, 1220 received bytes pass and 1100 do not.
    return static_cast<DWORD>(poDevmode->dmSize) + poDevmode->dmDriverExtra <= cbReceived;
}

// Keeps the pointer and not a copy, so the caller's buffer must outlive its use here. A buffer
// that is null or too short raises nothing: it leaves a null pointer and size 0, replacing any
// earlier DEVMODEW.
void MsDevmodeBase::SetPublicDevmode(DEVMODEW* poDevmode, DWORD cbReceived)
{
    if (!HoldsClaimedSize(poDevmode, cbReceived))
    {
        m_poDevmode = nullptr;
        m_cbDevmode = 0;
        return;
    }
    // Both names hold 32 characters and may arrive without an end. The last character is
    // overwritten in the caller's own buffer, so later string reads stop inside the field.
    if (poDevmode->dmSize > 219)
    {
        poDevmode->dmDeviceName[31] = 0;
        poDevmode->dmFormName[31] = 0;
    }
    m_poDevmode = poDevmode;
    // The size is the one the structure claims, not the one received; surplus bytes behind it are
    // not counted.
    m_cbDevmode = static_cast<DWORD>(poDevmode->dmSize) + poDevmode->dmDriverExtra;
}

// The unfiltered table, with rows for other drivers too. Value tables are found only on the
// selected copies.
std::span<const MsFeatureDescriptor> MsDevmodeBase::GetStaticFeatureTable()
{
    return kFeatureTable;
}

// Turns a table into a span without its closing row. A null table gives an empty span, so callers
// can loop without a check, but those that treat null differently must test for it themselves. The
// span points into the table and does not keep it alive.
std::span<const MsValueMapping> MsDevmodeBase::RowsOf(const MsValueMapping* paTable)
{
    if (paTable == nullptr)
        return {};
    std::size_t c = 0;
    while (paTable[c].debugName != nullptr)
        ++c;
    return {paTable, c};
}

// A row fits when it shares a language bit with the driver and, if it names a colour bit, when its
// colour bits equal the driver's. For a driver with 0x80 and 0x800, mask 0x8C0 fits and mask
// 0x1080 does not.
bool MsDevmodeBase::IsFeatureForThisDriver(DWORD dwMask) const
{
    if ((dwMask & m_oBits.ullPdl & kPdlMask) == 0)
        return false;
    // This is a comparison for equality, not an overlap. A row meant for colour and monochrome
    // drivers alike must leave both bits clear, since 0x1800 would fit only a driver that reports
    // both.
    if ((dwMask & kColourMask) != 0)
        return (dwMask & kColourMask) == m_oBits.ullColor;
    return true;
}

// Selects first and assigns tables second, so the changes touch only this object's copies.
// Starting again from the static rows brings pruned features back, drops run-time tables from the
// rows and invalidates pointers to earlier rows.
void MsDevmodeBase::BuildFeatureTable()
{
    using namespace MsFeatureKey;
    m_voSelected.clear();
    m_voSelected.reserve(38);
    for (const MsFeatureDescriptor& oRow : kFeatureTable)
    {
        // A row with key 0 ends the table early; rows behind it would not be selected.
        if (oRow.featureKey == 0)
            break;
        if (IsFeatureForThisDriver(oRow.driverMask))
            m_voSelected.push_back(oRow);
    }
    for (MsFeatureDescriptor& oRow : m_voSelected)
    {
        switch (oRow.featureKey)
        {
            case kOrientation:
                oRow.valueTable =
                    m_fPostScriptStyle ? kTableOrientationPostScript : kTableOrientationOther;
                break;
            case kSides:
                oRow.valueTable = m_fPostScriptStyle ? kTableDuplexPostScript : kTableDuplexOther;
                break;
            // The order of the tests decides when several bits are set: 0x200 wins over 0x80, and
            // a language wins over the base type. If nothing matches, as with language 0x400 and
            // base type 1, the table stays null and resolutions pass through unconverted.
            case kResolution:
                // An XPS driver over PostScript takes the PostScript table too,
                // when no language of its own came first.
                if ((m_oBits.ullPdl & kPostScript) != 0)
                    // NOLINTNEXTLINE(bugprone-branch-clone)
                    oRow.valueTable = kTableResolutionPostScript;
                else if ((m_oBits.ullPdl & kPcl5) != 0)
                    oRow.valueTable = kTableResolutionPcl5;
                else if ((m_oBits.ullPdl & kPclXl) != 0)
                    oRow.valueTable = kTableResolutionPclXl;
                else if (m_oBits.ullBaseType == kBaseXpsUnidrv)
                    oRow.valueTable = kTableResolutionXpsUnidrv;
                else if (m_oBits.ullBaseType == kBaseXpsPostScript)
                    oRow.valueTable = kTableResolutionPostScript;
                break;
            default:
                oRow.valueTable = SingleTableOf(oRow.featureKey);
                break;
        }
    }
}

// Removes features that IsMsFeatureAvailable denies. The constructor does not call it. Keys are
// collected first and erased at the end, so the list stays whole while the questions are asked.
void MsDevmodeBase::PruneUnavailableFeatures()
{
    using namespace MsFeatureKey;
    std::vector<DWORD> vdwRemove;
    const bool fAdvanced = IsMsFeatureAvailable(kAdvancedPrinting);
    // Without advanced printing, language 0x80 loses page order, advanced printing, N-up and
    // booklet, while 0x200 loses only the first two. XPS and PDF keep these features whatever the
    // answer was.
    if (!fAdvanced && (m_oBits.ullPdl & (kXps | kPdf)) == 0)
    {
        vdwRemove.push_back(kPageOrder);
        vdwRemove.push_back(kAdvancedPrinting);
        if ((m_oBits.ullPdl & (kPcl5 | kPclXl)) != 0)
        {
            vdwRemove.push_back(kNup);
            vdwRemove.push_back(kBooklet);
        }
    }
    if ((m_oBits.ullPdl & (kPostScript | kXps | kPdf)) != 0 &&
        !IsMsFeatureAvailable(kPsNegativeImage))
        vdwRemove.push_back(kPsNegativeImage);
    // Erasing moves the remaining rows, so pointers obtained from FindSelectedFeature before this
    // are no longer valid.
    std::erase_if(m_voSelected,
                  [&](const MsFeatureDescriptor& oRow) {
                      return std::find(vdwRemove.begin(), vdwRemove.end(), oRow.featureKey) !=
                             vdwRemove.end();
                  });
}

// Gives a selected feature values that are known only at run time. If the feature is not selected,
// the rows are discarded without an error.
void MsDevmodeBase::AttachRunTimeValueTable(DWORD dwKey, std::vector<MsValueMapping> voRows,
                                            DWORD dwDmpubId)
{
    for (MsFeatureDescriptor& oRow : m_voSelected)
    {
        if (oRow.featureKey != dwKey)
            continue;
        // The caller passes only real rows; this adds the closing row that RowsOf needs to stop.
        voRows.push_back(MsValueMapping{0, 0, nullptr, nullptr, 0, 0});
        auto poTable = std::make_shared<std::vector<MsValueMapping>>(std::move(voRows));
        // The row holds a bare pointer into the vector. m_vpoRunTimeTables keeps that vector
        // alive, and its own growth moves only the shared pointers, not the rows.
        oRow.valueTable = poTable->data();
        oRow.dmpubId = dwDmpubId;
        m_vpoRunTimeTables.push_back(std::move(poTable));
        // voRows has been moved from, so the loop must not go on to a second match.
        return;
    }
}

// Null means that the driver lacks the feature or that it was pruned. The pointer leads into
// m_voSelected and lasts only until that list changes.
const MsFeatureDescriptor* MsDevmodeBase::FindSelectedFeature(DWORD dwKey) const
{
    for (const MsFeatureDescriptor& oRow : m_voSelected)
        if (oRow.featureKey == dwKey)
            return &oRow;
    return nullptr;
}

// Searches the static table, so it still finds a feature that was pruned from the selection. The
// row it returns carries no table chosen for this driver.
const MsFeatureDescriptor* MsDevmodeBase::FindStaticFeatureForThisDriver(DWORD dwKey) const
{
    for (const MsFeatureDescriptor& oRow : kFeatureTable)
        if (oRow.featureKey == dwKey && IsFeatureForThisDriver(oRow.driverMask))
            return &oRow;
    return nullptr;
}

// The default is the first row of the feature's table, so the row order in the .def file matters.
// A missing feature gives 0 with rfFound false; as 0 can also be a real value, callers must test
// rfFound. A feature without value rows raises instead.
DWORD MsDevmodeBase::GetMsOptionFeatureDefaultValue(DWORD dwKey, bool fAsValueId, bool& rfFound)
{
    rfFound = false;
    const MsFeatureDescriptor* poRow = FindSelectedFeature(dwKey);
    if (poRow == nullptr)
        return 0;
    rfFound = true;
    if (poRow->valueTable == nullptr || poRow->valueTable[0].debugName == nullptr)
        QD_THROW(ExceptionMicrosoftFeatureNotFound);
    const MsValueMapping& oFirst = poRow->valueTable[0];
    return static_cast<DWORD>(fAsValueId ? oFirst.valueId : oFirst.dmValue);
}

DWORD MsDevmodeBase::GetMsOptionFeatureDefaultDmValue(DWORD dwKey, bool& rfFound)
{
    return GetMsOptionFeatureDefaultValue(dwKey, false, rfFound);
}

DWORD MsDevmodeBase::GetMsOptionFeatureDefaultValueId(DWORD dwKey, bool& rfFound)
{
    return GetMsOptionFeatureDefaultValue(dwKey, true, rfFound);
}

// Reads the field whether or not its dmFields bit is set. With pfFound, an unknown key gives 0 and
// false instead of an exception, but a null DEVMODEW still raises, and so does converting to a
// value id for a feature that is not selected.
DWORD MsDevmodeBase::GetPublicDmFeatureValue_Helper(const DEVMODEW* poDevmode, DWORD dwKey,
                                                    bool fAsValueId, bool* pfFound)
{
    using namespace MsFeatureKey;
    if (pfFound != nullptr)
        *pfFound = true;
    if (poDevmode == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    DWORD dwValue = 0;
    switch (dwKey)
    {
        case kOrientation:
            dwValue = SignExtended(poDevmode->dmOrientation);
            break;
        case kScale:
            dwValue = SignExtended(poDevmode->dmScale);
            break;
        case kCopies:
            dwValue = SignExtended(poDevmode->dmCopies);
            break;
        case kCollation:
            dwValue = SignExtended(poDevmode->dmCollate);
            break;
        case kInputTray:
            dwValue = SignExtended(poDevmode->dmDefaultSource);
            break;
        case kResolution:
            // Packs both resolutions into one number, the print quality in the upper half: 600 by
            // 1200 gives 0x025804B0. The unsigned casts keep a negative value from spreading its
            // sign bits over the other half.
            dwValue = static_cast<DWORD>(static_cast<std::uint16_t>(poDevmode->dmPrintQuality))
                          << 16 |
                      static_cast<std::uint16_t>(poDevmode->dmYResolution);
            break;
        case kColorMode:
            dwValue = SignExtended(poDevmode->dmColor);
            break;
        case kSides:
            dwValue = SignExtended(poDevmode->dmDuplex);
            break;
        case kTrueTypeOption:
            dwValue = SignExtended(poDevmode->dmTTOption);
            break;
        case kPaperSize:
            dwValue = SignExtended(poDevmode->dmPaperSize);
            break;
        case kPaperWidth:
            dwValue = SignExtended(poDevmode->dmPaperWidth);
            break;
        case kPaperLength:
            dwValue = SignExtended(poDevmode->dmPaperLength);
            break;
        case kIcmMethod:
            // This field and the three after it are 32 bits wide already and need no sign
            // extension.
            dwValue = poDevmode->dmICMMethod;
            break;
        case kIcmIntent:
            dwValue = poDevmode->dmICMIntent;
            break;
        case kMediaType:
            dwValue = poDevmode->dmMediaType;
            break;
        case kDitherType:
            dwValue = poDevmode->dmDitherType;
            break;
        default:
            if (pfFound == nullptr)
                QD_THROW(ExceptionMicrosoftFeatureNotFound);
            *pfFound = false;
            return 0;
    }
    return fAsValueId ? GetValueEnumFromMsDmValue_Helper(dwKey, dwValue) : dwValue;
}

// Writes the field together with its dmFields bit, which marks the field as set for whoever reads
// the DEVMODEW. Paper size, width and length can be read by the getter but are not accepted here:
// they raise like an unknown key.
void MsDevmodeBase::SetPublicDmFeatureValue_Helper(DEVMODEW* poDevmode, DWORD dwKey, DWORD dwValue,
                                                   bool fIsValueId)
{
    using namespace MsFeatureKey;
    if (poDevmode == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    // The conversion raises before anything is written.
    const DWORD dwDm = fIsValueId ? GetMsDmValueFromValueEnum_Helper(dwKey, dwValue) : dwValue;
    switch (dwKey)
    {
        case kOrientation:
            poDevmode->dmOrientation = Low16(dwDm);
            poDevmode->dmFields |= DM_ORIENTATION;
            break;
        case kScale:
            // For PCL drivers the request is dropped silently, leaving both the field and its
            // dmFields bit as they were.
            if ((m_oBits.ullPdl & (kPcl5 | kPclXl)) != 0)
                return;
            poDevmode->dmScale = Low16(dwDm);
            poDevmode->dmFields |= DM_SCALE;
            break;
        case kCopies:
            poDevmode->dmCopies = Low16(dwDm);
            poDevmode->dmFields |= kDmCopies;
            break;
        case kCollation:
            poDevmode->dmCollate = Low16(dwDm);
            poDevmode->dmFields |= kDmCollate;
            break;
        case kInputTray:
            poDevmode->dmDefaultSource = Low16(dwDm);
            poDevmode->dmFields |= DM_DEFAULTSOURCE;
            break;
        case kResolution:
            // Splits the packed form of the getter: 0x025804B0 gives print quality 600 and
            // vertical resolution 1200.
            poDevmode->dmPrintQuality = Low16(dwDm >> 16);
            poDevmode->dmYResolution = Low16(dwDm);
            poDevmode->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
            break;
        case kColorMode:
            poDevmode->dmColor = Low16(dwDm);
            poDevmode->dmFields |= kDmColor;
            break;
        case kSides:
            poDevmode->dmDuplex = Low16(dwDm);
            poDevmode->dmFields |= kDmDuplex;
            break;
        case kTrueTypeOption:
            poDevmode->dmTTOption = Low16(dwDm);
            poDevmode->dmFields |= kDmTTOption;
            break;
        case kIcmMethod:
            poDevmode->dmICMMethod = dwDm;
            poDevmode->dmFields |= DM_ICMMETHOD;
            break;
        case kIcmIntent:
            poDevmode->dmICMIntent = dwDm;
            poDevmode->dmFields |= kDmIcmIntent;
            break;
        case kMediaType:
            poDevmode->dmMediaType = dwDm;
            poDevmode->dmFields |= kDmMediaType;
            break;
        case kDitherType:
            poDevmode->dmDitherType = dwDm;
            poDevmode->dmFields |= kDmDitherType;
            break;
        default:
            QD_THROW(ExceptionMicrosoftFeatureNotFound);
    }
}

// Separates two cases: a feature that is not selected raises, while a null result means a selected
// feature without a value list.
const MsValueMapping* MsDevmodeBase::GetDmValueTable_Helper(DWORD dwKey) const
{
    const MsFeatureDescriptor* poRow = FindSelectedFeature(dwKey);
    if (poRow == nullptr)
        QD_THROW(ExceptionMicrosoftFeatureNotFound);
    return poRow->valueTable;
}

// Reading is lenient. A value that no row has gives the id of the first row: with rows 1 to 10 and
// 2 to 20, a field of 7 yields id 10. With no table or no rows, the number itself is returned.
DWORD MsDevmodeBase::GetValueEnumFromMsDmValue_Helper(DWORD dwKey, DWORD dwDmValue) const
{
    const MsValueMapping* paTable = GetDmValueTable_Helper(dwKey);
    const auto voRows = RowsOf(paTable);
    if (paTable == nullptr || voRows.empty())
        return dwDmValue;
    for (const MsValueMapping& oRow : voRows)
        if (oRow.dmValue == static_cast<std::int32_t>(dwDmValue))
            return static_cast<DWORD>(oRow.valueId);
    return static_cast<DWORD>(voRows.front().valueId);
}

// Writing is strict: an id that no row has raises, and so does any id if the table has no rows.
// The lenient read is therefore not reversible; a field of 7 read as id 10 would be written back
// as 1.
DWORD MsDevmodeBase::GetMsDmValueFromValueEnum_Helper(DWORD dwKey, DWORD dwValueId) const
{
    const MsValueMapping* paTable = GetDmValueTable_Helper(dwKey);
    if (paTable == nullptr)
        return dwValueId;
    for (const MsValueMapping& oRow : RowsOf(paTable))
        if (oRow.valueId == static_cast<std::int32_t>(dwValueId))
            return static_cast<DWORD>(oRow.dmValue);
    QD_THROW(ExceptionMicrosoftDevmodeValueMappingFailed);
}

// Compares option names without regard to case and skips rows that have none. A feature without a
// table raises, because a text has no number to pass through.
DWORD MsDevmodeBase::GetFeatureValueFromIPrintCoreHelperValue_Helper(DWORD dwKey,
                                                                     const char* pszOption,
                                                                     bool fAsValueId) const
{
    if (pszOption == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    for (const MsValueMapping& oRow : RowsOf(GetDmValueTable_Helper(dwKey)))
        if (oRow.coreHelperOption != nullptr && strcasecmp(oRow.coreHelperOption, pszOption) == 0)
            return static_cast<DWORD>(fAsValueId ? oRow.valueId : oRow.dmValue);
    QD_THROW(ExceptionMicrosoftDevmodeValueMappingFailed);
}

// Returns the table's own text, which the caller must not free. A null table raises here too.
const char* MsDevmodeBase::GetIPrintCoreHelperValueFromFeatureValue_Helper(DWORD dwKey,
                                                                           DWORD dwValue,
                                                                           bool fIsValueId) const
{
    for (const MsValueMapping& oRow : RowsOf(GetDmValueTable_Helper(dwKey)))
        if ((fIsValueId ? oRow.valueId : oRow.dmValue) == static_cast<std::int32_t>(dwValue))
        {
            // The first row with the value decides. If it has no option name the search ends in
            // the exception, even if a later row with the same value has one.
            if (oRow.coreHelperOption == nullptr)
                break;
            return oRow.coreHelperOption;
        }
    QD_THROW(ExceptionMicrosoftDevmodeValueMappingFailed);
}

// If several rows share a selection number, the first one wins. Without a table the selection
// number is taken as the value itself.
DWORD MsDevmodeBase::GetFeatureValueFromOptitemSelValue_Helper(DWORD dwKey, DWORD dwSel,
                                                               bool fAsValueId) const
{
    const MsValueMapping* paTable = GetDmValueTable_Helper(dwKey);
    if (paTable == nullptr)
        return dwSel;
    for (const MsValueMapping& oRow : RowsOf(paTable))
        if (oRow.optitemSel == static_cast<std::int32_t>(dwSel))
            return static_cast<DWORD>(fAsValueId ? oRow.valueId : oRow.dmValue);
    QD_THROW(ExceptionMicrosoftDevmodeValueMappingFailed);
}

// The way back from a value to the item's selection. An unknown value raises rather than selecting
// the first entry, unlike the lenient read of a DEVMODEW field.
DWORD MsDevmodeBase::GetOptitemSelValueFromFeatureValue_Helper(DWORD dwKey, DWORD dwValue,
                                                               bool fIsValueId) const
{
    const MsValueMapping* paTable = GetDmValueTable_Helper(dwKey);
    if (paTable == nullptr)
        return dwValue;
    for (const MsValueMapping& oRow : RowsOf(paTable))
        if ((fIsValueId ? oRow.valueId : oRow.dmValue) == static_cast<std::int32_t>(dwValue))
            return static_cast<DWORD>(oRow.optitemSel);
    QD_THROW(ExceptionMicrosoftDevmodeValueMappingFailed);
}
