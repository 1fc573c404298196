// PclHalftone: the choice of a PCL job's threshold matrix and TRC.
#include "complugins/halftone/pclhalftone.h"

#include "complugins/vdevmode/vdevmode.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/files/fileoperations.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/globalcaches.h"
#include "utilities/utilitiesdll/velkorutilities.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

// The built-in matrices (tables/*.bin), compiled in by the folder's build.
extern const unsigned char kHalftoneTable_quorin_96x96[9216];
// Six tables of 16 × 16 = 256 bytes, 1536 in all: three for PCL 5, then three for PCL XL.
extern const unsigned char kHalftoneTable_morvane_g1_16x16[1536];
extern const unsigned char kHalftoneTable_morvane_g2_16x16[1536];
// Nine tables of 24 × 16 = 384 bytes: three speed classes with three halftone kinds each.
extern const unsigned char kHalftoneTable_morvane_speed_24x16[3456];
// Three fax qualities with six tables of 256 bytes each, 3 × 1536 = 4608.
extern const unsigned char kHalftoneTable_morvanefax_16x16[4608];
extern const unsigned char kHalftoneTable_pendrix_12x8[288];
// Two tables of 65536 bytes, the PCL 5 one first and the PCL XL one behind it.
extern const unsigned char kHalftoneTable_kestane_256x256[131072];

namespace
{

using Ids = DataModelIds::tagValueEnum;

// The tables of a group do not follow the order of these numbers: normal comes first, then high
// brightness (5242), then high contrast (5241). PickHalftoneTable does the mapping.
constexpr Ids kNormal = static_cast<Ids>(5240);
constexpr Ids kHighContrast = static_cast<Ids>(5241);
constexpr Ids kHighBrightness = static_cast<Ids>(5242);
constexpr Ids kJobTypeFax = static_cast<Ids>(7894);
constexpr Ids kResolution1200x3 = static_cast<Ids>(5026);
constexpr Ids kFaxFine = static_cast<Ids>(8111);
constexpr Ids kFaxSuperFine = static_cast<Ids>(8112);

// Where both bits are set, PCL 5 wins: the table choice, the cache key and the settings lookup all
// test it first and must go on agreeing.
constexpr std::uint64_t kPcl5 = 0x80;
constexpr std::uint64_t kPclXl = 0x40;
constexpr int kFamilyQuorin = 8430;
constexpr int kFamilyMorvane = 8431;
constexpr int kFamilyPendrix = 8432;
constexpr int kFamilyKestane = 8434;

constexpr const char16_t* kHalftoneGroupKey = u"HALFTONEGROUP";

// The registry's type numbers for a text and for binary data, as WriteInForce passes them on.
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegBinary = 3;

/// Six tables of `cbTable` bytes each from `pb` on: the PCL 5 and PCL XL
/// groups.
HalftoneTableSet SetOfSix(std::uint32_t uiX, std::uint32_t uiY, const unsigned char* pb)
{
    // For 16 × 16, table 0 starts at byte 0 and table 3, the first for PCL XL, at byte 768. The
    // set only points into the array, so the array must outlive it.
    HalftoneTableSet o;
    o.sizeX = uiX;
    o.sizeY = uiY;
    for (std::size_t i = 0; i < 6; ++i)
        o.apTables[i] = pb + i * uiX * uiY;
    return o;
}

/// The kind's name; 5001 counts as "ms-normal".
CVString KindName(Ids eKind)
{
    return ValueId(eKind == DataModelIds::VAL_UNSPECIFIED ? kNormal : eKind).GetValueName();
}

CVString ValueName(Ids eValue)
{
    return ValueId(eValue).GetValueName();
}

CVString FeatureName(int iFeature)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(iFeature)).GetUniqueName();
}

// The name doubles as the element searched for in the settings file. An empty result tells
// ReadHalftoneSettings that no part of the file can apply.
CVString PdlName(std::uint64_t ullPdlBits)
{
    if ((ullPdlBits & kPcl5) != 0)
        return u"PCL5";
    if ((ullPdlBits & kPclXl) != 0)
        return u"PCL6";
    return CVString();
}

void LogSettingsFault(const CVString& sText)
{
    if (!Logger::IsLoggingEnabledW(CVString(u"PclHalftone")))
        return;
    Logger oLog(CVString(u"PclHalftone.log"), CVString(u"PclHalftone"), false);
    oLog.LogMessage(sText);
}

// Also catches printer-data numbers above 0x7FFFFFFF, which turn negative in the cast to LONG and
// so fall below the minimum.
bool InRange(LONG l)
{
    return l >= PclHalftone::kMinimumCells && l <= PclHalftone::kMaximumCells;
}

/// The text of the direct child, and whether there is one.
bool ChildText(const XmlDomNode& oNode, const char16_t* pszName, CVString& sText)
{
    // A missing child is told by isValid() on the returned node, not by a null pointer. In that
    // case sText keeps what it held.
    const std::unique_ptr<XmlDomNode> po = oNode.FindNamedChildElementNode(CVString(pszName));
    if (!po->isValid())
        return false;
    sText = po->GetTextValue();
    return true;
}

bool ChildText(const XmlDomNode& oNode, const CVString& sName, CVString& sText)
{
    return ChildText(oNode, sName.GetString(), sText);
}

/// A number child: its value, and whether there is one.
bool ChildNumber(const XmlDomNode& oNode, const char16_t* pszName, LONG& lValue)
{
    // When the child is missing, lValue is left alone. ReadSet relies on this to let its defaults
    // stand.
    const std::unique_ptr<XmlDomNode> po = oNode.FindNamedChildElementNode(CVString(pszName));
    if (!po->isValid())
        return false;
    lValue = po->GetLongValue();
    return true;
}

/// The tests that the file's "HalftoneSettings" switch on.
struct SetTests
{
    // A test that stays false is not run at all, so the matching child of a set is then ignored,
    // whatever it says.
    bool fFax = false;
    bool fPrintQuality = false;
    bool fPrintResolution = false;
    bool fFaxResolution = false;
    bool fRatedSpeed = false;
    bool fApplication = false;
};

/// A test passes when the set lacks its child, or the child's text is one of
/// the two texts.
bool Passes(const XmlDomNode& oSet, const CVString& sChild, const CVString& sWanted)
{
    CVString sText;
    if (!ChildText(oSet, sChild, sText))
        return true;
    return sText == sWanted || sText == u"any";
}

// Every test that is switched on must pass. A set without any condition children therefore fits
// every job, and the order of sets in the file decides which one is taken.
bool SetPasses(const XmlDomNode& oSet, const SetTests& oTests, const PclHalftoneJob& oJob)
{
    if (oTests.fFax &&
        !Passes(oSet, FeatureName(36), CVString(oJob.eJobType == kJobTypeFax ? u"fax" : u"print")))
        return false;
    if (oTests.fPrintQuality && !Passes(oSet, FeatureName(52), ValueName(oJob.ePrintQuality)))
        return false;
    if (oTests.fPrintResolution && !Passes(oSet, FeatureName(8), ValueName(oJob.eResolution)))
        return false;
    if (oTests.fFaxResolution && !Passes(oSet, FeatureName(348), ValueName(oJob.eFaxOutputQuality)))
        return false;
    if (oTests.fRatedSpeed)
    {
        // The child may list several speeds separated by commas, and one match is enough:
        // "32,35,38" passes for a speed of 35. The pieces are compared as text with the number in
        // plain decimal, so "035" would not match.
        CVString sText;
        if (ChildText(oSet, u"vdrv-rated-speed", sText) && sText != u"any")
        {
            const CVString sSpeed = VelkorUtilities::formatString(u"%d", oJob.iRatedSpeed);
            std::vector<CVString> vsPieces;
            VelkorUtilities::parseCharacterSeparatedStrings(vsPieces, sText, u',', true, false);
            bool fFound = false;
            for (const CVString& s : vsPieces)
                fFound = fFound || s == sSpeed;
            if (!fFound)
                return false;
        }
    }
    // The comparison uses the application name as shortened by GetNameWithoutExtension, whereas
    // the cache key carries sApplication as it stands.
    if (oTests.fApplication && !Passes(oSet, FeatureName(628),
                                       VelkorUtilities::GetNameWithoutExtension(oJob.sApplication)))
        return false;
    return true;
}

/// Reads the passing set's arrays.
void ReadSet(const XmlDomNode& oSet, ByteBuffer& oHalftone, SIZE& oSize, ByteBuffer& oTrc)
{
    // A missing size child leaves 0, which is below the minimum, so such a set gives no matrix.
    LONG lX = 0;
    LONG lY = 0;
    ChildNumber(oSet, u"HalftoneSizeX", lX);
    ChildNumber(oSet, u"HalftoneSizeY", lY);
    // The output size starts as the size of the array, so a set that names only one output
    // dimension takes the other from HalftoneSizeX or HalftoneSizeY.
    LONG lOutX = lX;
    LONG lOutY = lY;
    const bool fOutX = ChildNumber(oSet, u"HalftoneOutputSizeX", lOutX);
    const bool fOutY = ChildNumber(oSet, u"HalftoneOutputSizeY", lOutY);
    // Sizes are held to what a test value may give: 4 to 256 cells.
    if (InRange(lX) && InRange(lY) && InRange(lOutX) && InRange(lOutY))
    {
        // The block gets its full size before parsing, because ParseByteList fills only the bytes
        // that are there. A list that is too short leaves zeros at the end.
        oHalftone.assign(static_cast<std::size_t>(lX) * static_cast<std::size_t>(lY), 0);
        CVString sArray;
        if (ChildText(oSet, u"HalftoneArray", sArray))
            PclHalftone::ParseByteList(sArray, oHalftone);
        // This lengthens or cuts the flat byte run and does not rearrange rows. An 8 × 8 array
        // with a 16 × 16 output keeps its 64 bytes at the front, followed by 192 zeros.
        if (fOutX || fOutY)
            oHalftone.resize(static_cast<std::size_t>(lOutX) * static_cast<std::size_t>(lOutY), 0);
        oSize = SIZE{lOutX, lOutY};
    }
    if (oHalftone.empty())
        oSize = SIZE{0, 0};
    // The TRC is read whatever became of the sizes, so a set may supply a TRC without a matrix.
    CVString sTrc;
    if (ChildText(oSet, u"TRCArray", sTrc))
    {
        oTrc.assign(PclHalftone::kTrcBytes, 0);
        PclHalftone::ParseByteList(sTrc, oTrc);
    }
}

/// The number that a piece of the list gives, as the runtime's long reads it
/// (base from the prefix, held to the 32-bit range, 0 for no digits).
long PieceValue(const std::string& sPiece)
{
    // Base 0 takes the base from the prefix: "0x1F" gives 31, "010" gives 8, and "12ab" stops at
    // the letter and gives 12.
    const long long ll = std::strtoll(sPiece.c_str(), nullptr, 0);
    if (ll > 0x7FFFFFFFLL)
        return 0x7FFFFFFFL;
    // The lowest 32-bit number is written as a subtraction because its positive counterpart does
    // not fit a 32-bit long.
    if (ll < -0x80000000LL)
        return -0x7FFFFFFFL - 1;
    return static_cast<long>(ll);
}

/// A 32-bit printer-data number; false when absent or shorter.
bool ReadNumber(Printer& oPrinter, HANDLE hPrinter, const char16_t* pszValue, DWORD& dwValue)
{
    const BYTE* pb =
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                hPrinter, pszValue);
    // The size belongs to the read just made, so it has to be asked for before the same Printer
    // reads another value. Bytes beyond the fourth are ignored.
    if (pb == nullptr || oPrinter.GetPrinterDataSize() < 4)
        return false;
    // Puts the number together from its lowest byte up, so 01 00 00 00 gives 1, with no demand on
    // the alignment of the buffer.
    dwValue = static_cast<DWORD>(pb[0]) | static_cast<DWORD>(pb[1]) << 8 |
              static_cast<DWORD>(pb[2]) << 16 | static_cast<DWORD>(pb[3]) << 24;
    return true;
}

bool ReadBytes(Printer& oPrinter, HANDLE hPrinter, const char16_t* pszValue, ByteBuffer& oBytes)
{
    const BYTE* pb =
        oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                hPrinter, pszValue);
    // Only an absent value gives false. Callers check the length themselves, since a value of the
    // wrong size still counts as read here.
    if (pb == nullptr)
        return false;
    oBytes.setWithLpbyte(pb, oPrinter.GetPrinterDataSize());
    return true;
}

/// Writes the bytes in force, or the text when there are none.
void WriteInForce(HANDLE hPrinter, const char16_t* pszValue, const ByteBuffer& oBytes,
                  const char16_t* pszNone)
{
    try
    {
        // Writing goes through a second Printer opened with full access, so the caller's handle
        // need not carry that right.
        Printer oWriter;
        oWriter.CreateAllAccessHandle(hPrinter);
        HANDLE hAll = oWriter.GetPrinterHandle();
        if (!oBytes.empty())
        {
            oWriter
                .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    hAll, pszValue, kRegBinary, oBytes.data(), static_cast<DWORD>(oBytes.size()));
            return;
        }
        // The text is stored with its terminating null, which is counted in the size passed on, as
        // is usual for a registry string.
        ByteBuffer oText{CVString(pszNone)};
        oText.appendNullChar();
        oWriter
            .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                hAll, pszValue, kRegSz, oText.data(), static_cast<DWORD>(oText.size()));
    }
    catch (const std::exception&)
    {
        // a printer that cannot be reopened with full access keeps its values
    }
}

}  // namespace

PclHalftone::~PclHalftone() = default;

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

ByteBuffer PclHalftone::PickHalftoneTable(std::uint64_t ullPdlBits,
                                          DataModelIds::tagValueEnum eKind,
                                          const HalftoneTableSet* poSet, SIZE& oSize)
{
    ByteBuffer o;
    // oSize goes in as the size of the wanted table and decides how many bytes are taken. A zero
    // or negative dimension makes the product 0, and no table is read.
    const std::size_t cb =
        static_cast<std::size_t>(oSize.cx > 0 ? oSize.cx : 0) * (oSize.cy > 0 ? oSize.cy : 0);
    if (poSet != nullptr && cb != 0)
    {
        // A job without the PCL 5 bit uses the second group, even if the PCL XL bit is missing
        // too. A PCL XL job with high contrast thus reads table 3 + 2 = 5.
        const std::size_t iGroup = (ullPdlBits & kPcl5) != 0 ? 0 : 3;
        const std::size_t iTable = eKind == kHighContrast ? 2 : eKind == kHighBrightness ? 1 : 0;
        const BYTE* pb = poSet->apTables[iGroup + iTable];
        if (pb != nullptr)
            o.assign(pb, pb + cb);
    }
    // Without a table the size is reset, so callers never get a size with an empty buffer.
    if (o.empty())
        oSize = SIZE{0, 0};
    return o;
}

namespace
{

// Overwrites oSize with the set's dimensions first, so the caller's value does not matter. With no
// set the result is an empty buffer and a size of 0 × 0.
ByteBuffer PickFromSet(const PclHalftoneJob& oJob, Ids eKind, const HalftoneTableSet* poSet,
                       SIZE& oSize)
{
    if (poSet != nullptr)
        oSize = SIZE{static_cast<LONG>(poSet->sizeX), static_cast<LONG>(poSet->sizeY)};
    return PclHalftone::PickHalftoneTable(oJob.ullPdlBits, eKind, poSet, oSize);
}

}  // namespace

ByteBuffer PclHalftone::GetQuorinHalftone(const PclHalftoneJob& oJob, SIZE& oSize)
{
    if (oJob.sModelGroup != u"QUORIN")
        return PickFromSet(oJob, kNormal, nullptr, oSize);
    // Only slot 0 is filled, so this matrix serves PCL 5 jobs. The halftone kind plays no part, as
    // kNormal is passed in its place.
    HalftoneTableSet o;
    o.sizeX = o.sizeY = 96;
    o.apTables[0] = kHalftoneTable_quorin_96x96;
    return PickFromSet(oJob, kNormal, &o, oSize);
}

ByteBuffer PclHalftone::GetMorvaneHalftone(const PclHalftoneJob& oJob, SIZE& oSize)
{
    const HalftoneTableSet oG1 = SetOfSix(16, 16, kHalftoneTable_morvane_g1_16x16);
    const HalftoneTableSet oG2 = SetOfSix(16, 16, kHalftoneTable_morvane_g2_16x16);
    // One set for each speed class of MORVANE-B. The other two model groups do not look at these
    // and keep their 16 × 16 tables at every resolution.
    HalftoneTableSet aoSpeed[3];
    if (oJob.eResolution == kResolution1200x3)
    {
        // 24 × 16, three PCL XL tables of their own each, no PCL 5 tables.
        for (std::size_t i = 0; i < 3; ++i)
        {
            // Table j of class i begins at (i × 3 + j) × 384, so class 1 with kind 2 starts at
            // byte 1920. The tables go into slots 3 to 5, the group that PCL XL jobs read.
            aoSpeed[i].sizeX = 24;
            aoSpeed[i].sizeY = 16;
            for (std::size_t j = 0; j < 3; ++j)
                aoSpeed[i].apTables[3 + j] = kHalftoneTable_morvane_speed_24x16 + (i * 3 + j) * 384;
        }
    }
    else
    {
        aoSpeed[0] = oG1;
        aoSpeed[1] = oG1;
        aoSpeed[2] = oG2;
    }
    const HalftoneTableSet& oD = oG2;
    const HalftoneTableSet& oE = oG1;
    const HalftoneTableSet* poChoice = nullptr;
    const int s = oJob.iRatedSpeed;
    if (oJob.sModelGroup == u"MORVANE-A")
        poChoice = (s == 32 || s == 35 || s == 38 || s == 45 || s == 55) ? &oE : &oD;
    if (oJob.sModelGroup == u"MORVANE-E")
        poChoice = &oE;
    // A speed in none of the three lists, 60 for instance, leaves the choice null. The buffer then
    // comes back empty, and WriteHalftoneDataForJob turns to its fallback.
    if (oJob.sModelGroup == u"MORVANE-B")
    {
        if (s == 30 || s == 32 || s == 35 || s == 38)
            poChoice = &aoSpeed[0];
        else if (s == 40 || s == 45 || s == 50 || s == 55)
            poChoice = &aoSpeed[1];
        else if (s == 65 || s == 75 || s == 87 || s == 90)
            poChoice = &aoSpeed[2];
    }
    // The chosen set is a local, which is fine because the table's bytes are copied into the
    // returned buffer before this function ends.
    return PickFromSet(oJob, oJob.eHalftoneKind, poChoice, oSize);
}

ByteBuffer PclHalftone::GetMorvaneFaxHalftone(const PclHalftoneJob& oJob, SIZE& oSize)
{
    // Any quality other than the two named ones, an unspecified one included, uses the first set.
    const std::size_t iSet = oJob.eFaxOutputQuality == kFaxFine        ? 1
                             : oJob.eFaxOutputQuality == kFaxSuperFine ? 2
                                                                       : 0;
    // Each quality takes up 6 × 256 = 1536 bytes, so fine starts at byte 1536 and super fine at
    // 3072.
    const HalftoneTableSet o = SetOfSix(16, 16, kHalftoneTable_morvanefax_16x16 + iSet * 6 * 256);
    return PickFromSet(oJob, oJob.eHalftoneKind, &o, oSize);
}

ByteBuffer PclHalftone::GetPendrixHalftone(const PclHalftoneJob& oJob, SIZE& oSize)
{
    HalftoneTableSet o;
    o.sizeX = 12;
    o.sizeY = 8;
    // Fills slots 0 to 2 only, the group for PCL 5. Each table is 12 × 8 = 96 bytes, in the order
    // normal, high brightness, high contrast.
    for (std::size_t i = 0; i < 3; ++i)
        o.apTables[i] = kHalftoneTable_pendrix_12x8 + i * 96;
    return PickFromSet(oJob, oJob.eHalftoneKind, &o, oSize);
}

// With fAlways the model group is not looked at, which makes this table the last resort for jobs
// of every family.
ByteBuffer PclHalftone::GetKestaneHalftone(const PclHalftoneJob& oJob, bool fAlways, SIZE& oSize)
{
    if (!fAlways && oJob.sModelGroup != u"KESTANE")
        return PickFromSet(oJob, kNormal, nullptr, oSize);
    HalftoneTableSet o;
    o.sizeX = o.sizeY = 256;
    // One table per group is enough, since kNormal is passed below and only slots 0 and 3 can be
    // asked for. A job with neither PDL bit reads slot 3, so with fAlways there is always a
    // result.
    o.apTables[0] = kHalftoneTable_kestane_256x256;
    o.apTables[3] = kHalftoneTable_kestane_256x256 + 65536;
    oSize = SIZE{256, 256};
    if ((oJob.ullPdlBits & kPcl5) != 0)
        oSize = SIZE{128, 128};  // PCL 5 takes the first 16384 bytes of its table
    // Calls PickHalftoneTable directly because PickFromSet would replace the 128 × 128 size of a
    // PCL 5 job with the set's 256 × 256.
    return PickHalftoneTable(oJob.ullPdlBits, kNormal, &o, oSize);
}

// ---------------------------------------------------------------------------
// Keys, settings file and test values
// ---------------------------------------------------------------------------

CVString PclHalftone::BuildHalftoneCacheKey(const PclHalftoneJob& oJob)
{
    // The key has to contain every property of the job that can change which set of the file is
    // taken. A new test in SetPasses needs its value here as well, or jobs that differ only in
    // that value would share one cached result.
    CVString sKey = oJob.sProductId;
    if ((oJob.ullPdlBits & kPcl5) != 0)
        sKey += u"_PCL5";
    else if ((oJob.ullPdlBits & kPclXl) != 0)
        sKey += u"_PCL6";
    sKey += u"_";
    sKey += KindName(oJob.eHalftoneKind);
    sKey += oJob.eJobType == kJobTypeFax ? u"_fax" : u"_print";
    sKey += u"_";
    sKey += ValueName(oJob.ePrintQuality);
    sKey += u"_";
    sKey += ValueName(oJob.eResolution);
    sKey += u"_";
    sKey += ValueName(oJob.eFaxOutputQuality);
    sKey += VelkorUtilities::formatString(u"_%d", oJob.iRatedSpeed);
    sKey += u"_";
    sKey += oJob.sApplication;
    return sKey;
}

// The file's write time is not part of this key. WriteHalftoneDataForJob puts the time in front of
// "_TRC" and builds that key itself.
CVString PclHalftone::BuildTrcCacheKey(const PclHalftoneJob& oJob)
{
    return BuildHalftoneCacheKey(oJob) + u"_TRC";
}

// Fills the block from the front and never changes its size. With a block of four bytes, "{1,
// 0x10, 300}" gives 01 10 2C 00: 300 is 0x12C and only the low byte is kept, and the last byte
// stays as it was.
void PclHalftone::ParseByteList(const CVString& sText, ByteBuffer& oBlock)
{
    std::size_t iNext = 0;
    std::string sPiece;
    auto fnStore = [&]
    {
        // Separators in a row, such as a comma and a space, leave an empty piece, which must not
        // take up a byte.
        if (sPiece.empty())
            return;
        // Numbers beyond the end of the block are dropped. A piece without digits still uses a
        // place, with the value 0.
        if (iNext < oBlock.size())
            oBlock[iNext++] = static_cast<BYTE>(static_cast<unsigned long>(PieceValue(sPiece)));
        sPiece.clear();
    };
    for (const char16_t ch : sText.GetView())
    {
        if (ch == u' ' || ch == u',' || ch == u'\r' || ch == u'\n' || ch == u'\t' || ch == u'{' ||
            ch == u'}')
        {
            fnStore();
            continue;
        }
        // Anything beyond ASCII ends the number as a letter would.
        sPiece.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    }
    // Stores the last number when the text ends without a separator.
    fnStore();
}

// True means that the file was read, even if it holds nothing for this job and the outputs stay
// empty; the caller caches that answer. False means that it could not be read, so nothing is
// cached.
bool PclHalftone::ReadHalftoneSettings(const CVString& sPath, const PclHalftoneJob& oJob,
                                       ByteBuffer& oHalftone, SIZE& oSize, ByteBuffer& oTrc)
{
    oHalftone.clear();
    oTrc.clear();
    oSize = SIZE{0, 0};
    try
    {
        MicrosoftXmlParser oParser(CVString(u"Don't Know"), false);
        if (!oParser.parse(sPath))
            return false;
        const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
        const std::unique_ptr<XmlDomElement> poRootElement = poDocument->getDocumentElement();
        const std::unique_ptr<XmlDomNode> poRoot =
            poRootElement != nullptr && poRootElement->isValid() ? poRootElement->getAsNode()
                                                                 : nullptr;
        if (poRoot == nullptr || !poRoot->isValid())
        {
            LogSettingsFault(u"The halftone settings file has no root element: " + sPath);
            return false;
        }
        SetTests oTests;
        const std::unique_ptr<XmlDomNode> poSettings =
            poRoot->FindNamedChildElementNodeRecursive(CVString(u"HalftoneSettings"), 0);
        if (poSettings->isValid())
        {
            // A switch that is missing counts as off, and "yes" in any case turns it on.
            auto fnOn = [&](const char16_t* pszName)
            {
                CVString sText;
                return ChildText(*poSettings, pszName, sText) && sText.CompareNoCase(u"Yes") == 0;
            };
            oTests.fFax = fnOn(u"UseFaxHalftones");
            oTests.fPrintQuality = fnOn(u"UsePrintQualityHalftones");
            oTests.fPrintResolution = fnOn(u"UsePrintResolutionHalftones");
            oTests.fFaxResolution = fnOn(u"UseFaxResolutionHalftones");
            oTests.fRatedSpeed = fnOn(u"UseRatedSpeedHalftones");
            oTests.fApplication = fnOn(u"UseApplicationHalftones");
        }
        const CVString sPdl = PdlName(oJob.ullPdlBits);
        // The file itself is fine here, so the result is true with empty outputs.
        if (sPdl.IsEmpty())
            return true;
        const std::unique_ptr<XmlDomNode> poPdl =
            poRoot->FindNamedChildElementNodeRecursive(sPdl, 0);
        if (!poPdl->isValid())
            return true;
        // The PDL element may sit at any depth below the root, but the kind must be its direct
        // child.
        const std::unique_ptr<XmlDomNode> poKind =
            poPdl->FindNamedChildElementNode(KindName(oJob.eHalftoneKind));
        if (!poKind->isValid())
            return true;
        // Counts all child elements, whatever their names, so it is only an upper limit for the
        // number of sets.
        const LONG cChildren = poKind->GetNumberOfElementNodes(nullptr);
        for (LONG i = 0; i < cChildren; ++i)
        {
            const std::unique_ptr<XmlDomNode> poSet = poKind->FindNamedChildElementNodeRecursive(
                CVString(u"HalftoneSet"), static_cast<int>(i));
            if (!poSet->isValid())
                break;  // fewer sets than children: no more to try
            // The first set that passes ends the search. A set for one particular speed or
            // application therefore has to stand before a general one in the file.
            if (!SetPasses(*poSet, oTests, oJob))
                continue;
            ReadSet(*poSet, oHalftone, oSize, oTrc);
            return true;
        }
    }
    catch (const std::exception& oException)
    {
        // A file that cannot be read or parsed gives no settings.
        oHalftone.clear();
        // ReadSet may have filled part of the outputs before the exception, so all three are
        // emptied again.
        oTrc.clear();
        oSize = SIZE{0, 0};
        VelkorException::DisplayExceptionMessage(
            false, true, &oException, CVString(), 0, CVString(u"PclHalftone::ReadHalftoneSettings"),
            nullptr, nullptr, CVString(),
            u"The halftone settings file gives no settings: " + sPath);
        return false;
    }
    return true;
}

// Works on the job's finished choice after any caching, so test values never end up in the cache.
// Each of the two Enable values controls its own half, and if one is absent its half neither
// changes nor records anything.
void PclHalftone::ApplyHalftoneTestOverrides(HANDLE hPrinter, ByteBuffer& oHalftone, SIZE& oSize,
                                             ByteBuffer& oTrc)
{
    try
    {
        Printer oPrinter(hPrinter);
        DWORD dwEnable = 0;
        if (ReadNumber(oPrinter, hPrinter, u"TestHalftone_Enable", dwEnable))
        {
            DWORD dwX = 0;
            DWORD dwY = 0;
            // Both sizes must be present and in range, and the data must be exactly X × Y bytes
            // long, 256 for 16 × 16. If anything is amiss, the job keeps the matrix it already
            // had.
            if (dwEnable == 1 && ReadNumber(oPrinter, hPrinter, u"TestHalftone_SizeX", dwX) &&
                ReadNumber(oPrinter, hPrinter, u"TestHalftone_SizeY", dwY) &&
                InRange(static_cast<LONG>(dwX)) && InRange(static_cast<LONG>(dwY)))
            {
                ByteBuffer oData;
                if (ReadBytes(oPrinter, hPrinter, u"TestHalftone_Data", oData) &&
                    oData.size() == static_cast<std::size_t>(dwX) * dwY)
                {
                    oHalftone = oData;
                    oSize = SIZE{static_cast<LONG>(dwX), static_cast<LONG>(dwY)};
                }
            }
            else if (dwEnable == 2)
            {
                // The value 2 takes the matrix away, which makes WriteHalftoneDataForJob use its
                // Kestane fallback afterwards.
                oHalftone.clear();
                oSize = SIZE{0, 0};
            }
            // Records the state before that fallback, so an empty matrix is written as the text
            // kNoHalftoneText.
            WriteInForce(hPrinter, u"TestHalftoneOutput_Actual_Data_Used", oHalftone,
                         kNoHalftoneText);
        }
        DWORD dwTrc = 0;
        // Any number other than 0 switches the TRC test on, unlike the matrix test, which tells 1
        // from 2.
        if (ReadNumber(oPrinter, hPrinter, u"TestTRC_Enable", dwTrc))
        {
            ByteBuffer oData;
            if (dwTrc != 0 && ReadBytes(oPrinter, hPrinter, u"TestTRC_Data", oData) &&
                oData.size() == kTrcBytes)
                oTrc = oData;
            // A TRC of any other length is recorded as none, though oTrc itself is left as it is.
            WriteInForce(hPrinter, u"TestTRCOutput_Actual_Data_Used",
                         oTrc.size() == kTrcBytes ? oTrc : ByteBuffer(), kNoTrcText);
        }
    }
    catch (const std::exception&)
    {
        // the test values are a tester's aid: a printer that cannot be read has none
    }
}

// ---------------------------------------------------------------------------
// The whole choice
// ---------------------------------------------------------------------------

PclHalftoneJob PclHalftone::DescribeJob(HANDLE hPrinter, ProductData& oProduct, VDevmode& oDevmode,
                                        const PclHalftoneCoreSettings& oSettings)
{
    PclHalftoneJob oJob;
    try
    {
        // If the capability cannot be read, the job is described without PDL bits instead of being
        // given up, and the remaining fields are still filled in.
        PrintDriver oDriver;
        oJob.ullPdlBits = oDriver.GetDriverCapability(hPrinter, PrintDriver::s_ullPdlMask);
    }
    catch (const std::exception&)
    {
        oJob.ullPdlBits = 0;
    }
    // dmColor is read only if the devmode is long enough to contain the whole field. With a
    // shorter one iDmColor keeps its default.
    const DEVMODEW* poPublic = oDevmode.GetPublicDevmode();
    if (poPublic != nullptr &&
        oDevmode.GetPublicDevmodeSize() >= offsetof(DEVMODEW, dmColor) + sizeof poPublic->dmColor)
        oJob.iDmColor = poPublic->dmColor;
    oJob.eHalftoneKind = oSettings.eHalftoneKind;
    oJob.eResolution = oSettings.eResolution;
    oJob.eJobType = oDevmode.GetOptionValueFromAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_JOB_TYPE));
    oJob.ePrintQuality = oDevmode.GetOptionValueFromAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_PRINT_QUALITY_LEVEL));
    // The fax quality sits inside a collection of its own, so it takes two steps to reach. Without
    // the collection the field keeps its default.
    AttributeBytesIndexedList oFax;
    if (oDevmode.GetCollectionFromAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_FAX_OUT_COL), oFax))
        oJob.eFaxOutputQuality =
            oFax.GetOptionValue(AttributeBytesFeatureId(DataModelIds::FEAT_OUTPUT_QUALITY));
    oJob.iRatedSpeed = oProduct.GetRatedSpeed();
    oJob.sProductId = oProduct.GetPrinterProductUniqueId();
    oDevmode.GetAttributeString(2, oJob.sApplication);
    oJob.iControllerFamily = oProduct.GetControllerFamily();
    oJob.sModelGroup = oProduct.GetInfo(CVString(kHalftoneGroupKey));
    // An empty path is what sends WriteHalftoneDataForJob to the built-in tables instead of a
    // file.
    if (!oProduct.GetPath(ProductData::InfoHalftonesPath, oJob.sSettingsFile))
        oJob.sSettingsFile = CVString();
    return oJob;
}

void PclHalftone::WriteHalftoneData(ByteBuffer& oHalftone, HANDLE hPrinter, ProductData& oProduct,
                                    VDevmode& oDevmode, const PclHalftoneCoreSettings& oSettings,
                                    SIZE& oSize, ByteBuffer& oTrc)
{
    oSize = SIZE{0, 0};
    PclHalftoneJob oJob;
    try
    {
        oJob = DescribeJob(hPrinter, oProduct, oDevmode, oSettings);
    }
    catch (const std::exception&)
    {
        oJob = PclHalftoneJob();  // nothing known: the fallback applies
    }
    WriteHalftoneDataForJob(oJob, hPrinter, oHalftone, oSize, oTrc);
}

// The choice is made in three steps: the settings file or the family's tables, then the test
// values, then the Kestane table if there is still no matrix. oHalftone is therefore never empty
// on return, while oTrc may be.
void PclHalftone::WriteHalftoneDataForJob(const PclHalftoneJob& oJob, HANDLE hPrinter,
                                          ByteBuffer& oHalftone, SIZE& oSize, ByteBuffer& oTrc)
{
    oHalftone.clear();
    oTrc.clear();
    oSize = SIZE{0, 0};
    try
    {
        // 1 is the devmode's value for monochrome. Other jobs skip the file and the family tables
        // and go straight to the test values and the fallback.
        if (oJob.iDmColor == 1)
        {
            // Once a file is named, the family's tables are not consulted, even if the file has
            // nothing for this job.
            if (!oJob.sSettingsFile.IsEmpty())
            {
                // The file's last write time is part of the key: a changed
                // file is read again.
                std::uint64_t uiWritten = 0;
                platform::GetFileLastWriteTime(oJob.sSettingsFile.GetView(), uiWritten);
                const CVString sTime = VelkorUtilities::formatString(
                    u"_%llx", static_cast<unsigned long long>(uiWritten));
                const CVString sKey = BuildHalftoneCacheKey(oJob) + sTime;
                const CVString sTrcKey = BuildHalftoneCacheKey(oJob) + sTime + u"_TRC";
                GlobalCaches::PCLHalftonesEntry oEntry{SIZE{0, 0}, ByteBuffer()};
                // The matrix entry decides whether this is a hit. oEntry is used again for the
                // TRC, so the size and matrix must be taken out of it first.
                if (GlobalCaches::CheckPCLHalftonesCache(sKey, oEntry))
                {
                    oSize = oEntry.first;
                    oHalftone = oEntry.second;
                    if (GlobalCaches::CheckPCLHalftonesCache(sTrcKey, oEntry))
                        oTrc = oEntry.second;
                }
                else
                {
                    // A file that could not be read adds nothing to the cache:
                    // the next job reads it again.
                    if (ReadHalftoneSettings(oJob.sSettingsFile, oJob, oHalftone, oSize, oTrc))
                    {
                        // Empty results are stored too, which spares later jobs from parsing a
                        // file that has nothing for them.
                        GlobalCaches::AddPCLHalftonesCacheEntry(sKey, {oSize, oHalftone});
                        // The 16 × 16 is not read back: a hit on the TRC key uses only the bytes.
                        GlobalCaches::AddPCLHalftonesCacheEntry(sTrcKey, {SIZE{16, 16}, oTrc});
                    }
                }
            }
            else
            {
                // A fax job of the Morvane family has its own tables, chosen by fax quality. A
                // family not listed here leaves the matrix empty for the fallback.
                switch (oJob.iControllerFamily)
                {
                    case kFamilyQuorin:
                        oHalftone = GetQuorinHalftone(oJob, oSize);
                        break;
                    case kFamilyMorvane:
                        oHalftone = oJob.eJobType == kJobTypeFax
                                        ? GetMorvaneFaxHalftone(oJob, oSize)
                                        : GetMorvaneHalftone(oJob, oSize);
                        break;
                    case kFamilyPendrix:
                        oHalftone = GetPendrixHalftone(oJob, oSize);
                        break;
                    case kFamilyKestane:
                        oHalftone = GetKestaneHalftone(oJob, false, oSize);
                        break;
                    default:
                        break;  // the families without tables
                }
            }
        }
    }
    catch (const std::exception&)
    {
        oHalftone.clear();
        oTrc.clear();
        oSize = SIZE{0, 0};
    }
    // Stands outside the try block and the colour test, so the test values also apply to colour
    // jobs and after a failure above.
    ApplyHalftoneTestOverrides(hPrinter, oHalftone, oSize, oTrc);
    // An empty matrix may come from a file without a fitting set, a family without tables, a
    // failure or the test value 2. A PCL 5 job then gets 128 × 128 and any other job 256 × 256.
    if (oHalftone.empty())
        oHalftone = GetKestaneHalftone(oJob, true, oSize);
}
