// The stand-in core driver's settings by personality (see corehelper.h for
// the layouts).
#include "qdcoredrv/corehelper.h"

#include "platform/exports.h"
#include "platform/modules/moduleloader.h"
#include "platform/windows/moduleresources.h"
#include "qdcoredrv/countedobject.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <vector>

#ifndef QD_COREDRV_PERSONALITY
// Applies only when the build does not define the personality itself.
#define QD_COREDRV_PERSONALITY 1
#endif

namespace
{

// Fixed at compile time: one build of the module has one personality, and the tests of this
// constant below choose its layout and its settings.
constexpr bool kPostScript = QD_COREDRV_PERSONALITY == QD_COREDRV_PSCRIPT;
constexpr DWORD kPublicSize = 220;
constexpr DWORD kPrivateSize = kPostScript ? 160 : 64;
// Where the private part stores its own size as a word. WriteDefaultDevmode writes it and
// IsOwnDevmode uses it to recognise the layout.
constexpr DWORD kSizeWordAt = kPostScript ? 114 : 8;
// Extra bytes behind the private part; WriteDefaultDevmode leaves them zero.
constexpr DWORD kBlockSize = 5956;
// 220 + 160 + 5956 = 6336 bytes for the PostScript personality, 220 + 64 + 5956 = 6240 for the
// other.
constexpr DWORD kDevmodeSize = kPublicSize + kPrivateSize + kBlockSize;

/// How a setting is stored.
enum class Store
{
    Orientation,  ///< dmOrientation (PScript5: 3 is 2 with bit 0x2 of word 5)
    Duplex,       ///< dmDuplex
    Resolution,   ///< dmPrintQuality << 16 | dmYResolution
    Word,         ///< a private word
    Bit,          ///< a bit of a private word (1 set)
    InvertedBit,  ///< a bit of a private word (1 clear)
};

// One choice of a setting: the name used by callers and the value that ReadValue and WriteValue
// exchange for it.
struct Option
{
    const char* pszName;
    DWORD dwValue;
};

// One row of the settings table. eStore decides which of the other fields count: the offset is
// used for private words and bits, the mask for bits and for the PostScript orientation.
struct Setting
{
    const char* pszKeyword;
    Store eStore;
    // Counted in bytes from the start of the private part, not in words, and it may be odd. The
    // word read at 5 overlaps the one read at 4; the masks in use are all below 0x100, so on a
    // little-endian machine each touches only the first byte of its word.
    DWORD dwOffset;
    WORD wMask;
    std::vector<Option> voOptions;
};

// Packs both resolutions into one comparable value: Res(600, 1200) is 0x025804B0, with 0x0258 =
// 600 above and 0x04B0 = 1200 below. dwY has to stay below 65536 or it would spill into the upper
// half.
constexpr DWORD Res(DWORD dwX, DWORD dwY)
{
    return dwX << 16 | dwY;
}

// Also serves the inverted bits, because ReadValue and WriteValue do the inversion and the option
// values stay 1 for True and 0 for False.
const std::vector<Option>& TrueFalse()
{
    static const std::vector<Option> s_v = {{"True", 1}, {"False", 0}};
    return s_v;
}

const std::vector<Option>& PagesPerSheet()
{
    // The stored value is a position in the list and not the number of pages: "4" is stored as 2
    // and "16" as 5.
    static const std::vector<Option> s_v = {{"1", 0}, {"2", 1},  {"4", 2},      {"6", 3},
                                            {"9", 4}, {"16", 5}, {"Booklet", 6}};
    return s_v;
}

const std::vector<Option>& PageOrder()
{
    static const std::vector<Option> s_v = {{"FrontToBack", 0}, {"BackToFront", 1}};
    return s_v;
}

/// The settings of the personality for a model.
std::vector<Setting> SettingsOf(DWORD dwModel)
{
    // The PostScript table does not depend on the model.
    if (kPostScript)
    {
        // Shared by two keywords that use the same storage, so setting either of them changes what
        // both report.
        const std::vector<Option> voOrientation = {
            {"Portrait", 1}, {"Landscape", 2}, {"RotatedLandscape", 3}};
        return {
            {"%Orientation", Store::Orientation, 5, 0x2, voOrientation},
            {"PageOrientation", Store::Orientation, 5, 0x2, voOrientation},
            {"Duplex",
             Store::Duplex,
             0,
             0,
             {{"None", 1}, {"DuplexNoTumble", 2}, {"DuplexTumble", 3}}},
            {"Resolution",
             Store::Resolution,
             0,
             0,
             {{"200x200dpi", Res(200, 200)},
              {"300x300dpi", Res(300, 300)},
              {"400x200dpi", Res(400, 200)},
              {"400x400dpi", Res(400, 400)},
              {"600x600dpi", Res(600, 600)},
              {"600x1200dpi", Res(600, 1200)},
              {"1200x600dpi", Res(1200, 600)},
              {"1200x1200dpi", Res(1200, 1200)},
              {"1800x1800dpi", Res(1800, 1800)},
              {"2400x2400dpi", Res(2400, 2400)}}},
            {"%MetafileSpooling", Store::Bit, 5, 0x20, TrueFalse()},
            {"%PagePerSheet", Store::Word, 136, 0, PagesPerSheet()},
            {"%PageOrder", Store::Word, 132, 0, PageOrder()},
            {"%OutputFormat",
             Store::Word,
             124,
             0,
             {{"Speed", 0}, {"Portability", 1}, {"EPS", 2}, {"Archive", 3}}},
            {"%OutputPSLevel", Store::Word, 140, 0, {{"1", 1}, {"2", 2}, {"3", 3}}},
            {"%PSErrorHandler", Store::Bit, 4, 0x2, TrueFalse()},
            {"%Mirroring", Store::Bit, 4, 0x4, TrueFalse()},
            {"%Negative", Store::Bit, 4, 0x10, TrueFalse()},
            {"%TTDownloadFormat",
             Store::Word,
             128,
             0,
             {{"Automatic", 0}, {"Outline", 1}, {"Bitmap", 2}, {"NativeTrueType", 3}}},
        };
    }
    const bool fPcl5 = (dwModel & 0x80) != 0;
    const bool fColour = (dwModel & 0x800) != 0;
    // The graphics mode word pushes the later words back by two bytes. The font, edge and colour
    // or halftone words are at 54, 56 and 58 for PCL 5, and at 52, 54 and 56 otherwise.
    const DWORD dwFirst = fPcl5 ? 52 : 50;  // PCL XL has no graphics mode
    std::vector<Setting> vo = {
        {"Orientation", Store::Orientation, 0, 0, {{"PORTRAIT", 1}, {"LANDSCAPE_CC90", 2}}},
        {"Duplex", Store::Duplex, 0, 0, {{"NONE", 1}, {"VERTICAL", 2}, {"HORIZONTAL", 3}}},
        {"Resolution",
         Store::Resolution,
         0,
         0,
         {{"Res200x200", Res(200, 200)},
          {"Res300x300", Res(300, 300)},
          {"Res400x200", Res(400, 200)},
          {"Res400x400", Res(400, 400)},
          {"Res600x600", Res(600, 600)},
          {"Res1200x1200", Res(1200, 1200)},
          {"Res2400x2400", Res(2400, 2400)}}},
        {"%MetafileSpooling", Store::InvertedBit, 16, 0x10, TrueFalse()},
        {"%TextAsGraphics", Store::Bit, 16, 0x2, TrueFalse()},
        {"%PagePerSheet", Store::Word, 24, 0, PagesPerSheet()},
        {"%PageOrder", Store::Word, 20, 0, PageOrder()},
        {"VlkTrueTypeFontDlOption",
         Store::Word,
         dwFirst + 2,
         0,
         {{"TTF_DOWNLOAD_AS_TRUETYPE", 0},
          {"TTF_DOWNLOAD_AS_BITMAP", 1},
          {"TTF_DOWNLOAD_NONE", 2}}},
        {"VlkEdgeToEdge",
         Store::Word,
         dwFirst + 4,
         0,
         {{"EDGE_TO_EDGE_OFF", 0}, {"EDGE_TO_EDGE_ON", 1}}},
    };
    if (fPcl5)
        vo.push_back({"GraphicsMode", Store::Word, 52, 0, {{"HPGL2MODE", 0}, {"RASTERMODE", 1}}});
    // Colour models have a colour mode in the word where the others have the halftone. Mono and
    // CustomMono share the value 0, so a stored 0 is read back as Mono, the first in the list.
    if (fColour)
        vo.push_back({"ColorMode",
                      Store::Word,
                      dwFirst + 6,
                      0,
                      {{"24bpp", 1}, {"Mono", 0}, {"CustomMono", 0}}});
    else
        vo.push_back(
            {"VlkHalftone",
             Store::Word,
             dwFirst + 6,
             0,
             {{"VLK_NORMAL_HT", 0}, {"VLK_HIGH_CONTRAST_HT", 1}, {"VLK_HIGH_BRIGHT_HT", 2}}});
    return vo;
}

/// The settings of a model, built once for each kind of model the table
/// tells apart (PCL 5 or not, colour or not).
const std::vector<Setting>& SettingsTableOf(DWORD dwModel)
{
    // Initialised on the first call and kept until the module goes, so helpers may hold references
    // and pointers into the tables.
    static const std::vector<Setting> s_avoTables[4] = {SettingsOf(0), SettingsOf(0x80),
                                                        SettingsOf(0x800), SettingsOf(0x880)};
    // The index is 1 for bit 0x80 plus 2 for bit 0x800 and must match the order above: 0x880 gives
    // 3, the fourth table. Other model bits make no difference.
    return s_avoTables[((dwModel & 0x80) != 0 ? 1 : 0) + ((dwModel & 0x800) != 0 ? 2 : 0)];
}

// Copies bytes instead of reading through a WORD pointer, because offsets such as 5 are not
// aligned. There is no range check; the offset must lie inside the private part.
WORD ReadWord(const BYTE* pbPrivate, DWORD dwOffset)
{
    WORD w = 0;
    std::memcpy(&w, pbPrivate + dwOffset, sizeof w);
    return w;
}

void WriteWord(BYTE* pbPrivate, DWORD dwOffset, WORD w)
{
    std::memcpy(pbPrivate + dwOffset, &w, sizeof w);
}

// Turns the stored form into the value that the options carry. The DEVMODE must have passed
// IsOwnDevmode or be the helper's own, since dmSize is used unchecked to find the private part.
DWORD ReadValue(const Setting& oSetting, const DEVMODEW* po)
{
    const BYTE* pbPrivate = reinterpret_cast<const BYTE*>(po) + po->dmSize;
    switch (oSetting.eStore)
    {
        case Store::Orientation:
            // Orientation 3 has no public value of its own: it is kept as 2 plus the private bit.
            // The bit means nothing while the public value is 1.
            if (kPostScript && po->dmOrientation == 2 &&
                (ReadWord(pbPrivate, oSetting.dwOffset) & oSetting.wMask) != 0)
                return 3;
            return static_cast<DWORD>(po->dmOrientation);
        case Store::Duplex:
            return static_cast<DWORD>(po->dmDuplex);
        case Store::Resolution:
            // The casts to WORD stop sign extension: a negative print quality such as -4 becomes
            // 0xFFFC in the upper half and simply matches no option.
            return Res(static_cast<WORD>(po->dmPrintQuality), static_cast<WORD>(po->dmYResolution));
        case Store::Word:
            return ReadWord(pbPrivate, oSetting.dwOffset);
        case Store::Bit:
            return (ReadWord(pbPrivate, oSetting.dwOffset) & oSetting.wMask) != 0;
        case Store::InvertedBit:
            return (ReadWord(pbPrivate, oSetting.dwOffset) & oSetting.wMask) == 0;
    }
    // Reached only with a value outside the enumeration.
    return 0;
}

// Reads, changes and writes back the word so that its other bits survive: clearing 0x20 in 0x0022
// leaves 0x0002.
void WriteBit(BYTE* pbPrivate, DWORD dwOffset, WORD wMask, bool fSet)
{
    const WORD w = ReadWord(pbPrivate, dwOffset);
    WriteWord(pbPrivate, dwOffset, static_cast<WORD>(fSet ? (w | wMask) : (w & ~wMask)));
}

// The counterpart of ReadValue and under the same precondition. Public fields are also marked in
// dmFields so that readers know they are set; private words have no such mark.
void WriteValue(const Setting& oSetting, DEVMODEW* po, DWORD dwValue)
{
    BYTE* pbPrivate = reinterpret_cast<BYTE*>(po) + po->dmSize;
    switch (oSetting.eStore)
    {
        case Store::Orientation:
            // Written for every orientation and not just for 3; otherwise a change from 3 to 2
            // would leave the bit set and still read as 3.
            if (kPostScript)
                WriteBit(pbPrivate, oSetting.dwOffset, oSetting.wMask, dwValue == 3);
            po->dmOrientation = static_cast<std::int16_t>(dwValue == 3 ? 2 : dwValue);
            po->dmFields |= DM_ORIENTATION;
            break;
        case Store::Duplex:
            po->dmDuplex = static_cast<std::int16_t>(dwValue);
            po->dmFields |= 0x1000;
            break;
        case Store::Resolution:
            po->dmPrintQuality = static_cast<std::int16_t>(dwValue >> 16);
            po->dmYResolution = static_cast<std::int16_t>(dwValue & 0xFFFF);
            po->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
            break;
        case Store::Word:
            WriteWord(pbPrivate, oSetting.dwOffset, static_cast<WORD>(dwValue));
            break;
        case Store::Bit:
            WriteBit(pbPrivate, oSetting.dwOffset, oSetting.wMask, dwValue != 0);
            break;
        // The bit is set for False and cleared for True, the mirror of the case above.
        case Store::InvertedBit:
            WriteBit(pbPrivate, oSetting.dwOffset, oSetting.wMask, dwValue == 0);
            break;
    }
}

/// Whether the DEVMODE is one of this core driver's, within `cb` bytes.
bool IsOwnDevmode(const DEVMODEW* po, DWORD cb)
{
    // The sizes are tested in this order so that dmSize is read only once the buffer is known to
    // hold the public part.
    if (po == nullptr || cb < kPublicSize || po->dmSize < kPublicSize)
        return false;
    // Public part and all extra bytes must fit the buffer: with 220 + 6020 bytes, cb = 6240 passes
    // and 6239 does not. The minimum for dmDriverExtra guarantees that the size word and every
    // offset of the settings table exist.
    if (static_cast<DWORD>(po->dmSize) + po->dmDriverExtra > cb || po->dmDriverExtra < kPrivateSize)
        return false;
    const BYTE* pbPrivate = reinterpret_cast<const BYTE*>(po) + po->dmSize;
    // The other personality keeps this word elsewhere and with another value, so the test tells
    // the layouts apart.
    return ReadWord(pbPrivate, kSizeWordAt) == kPrivateSize;
}

// Writes kDevmodeSize bytes without a check; the callers see to it that the buffer is large
// enough.
void WriteDefaultDevmode(DWORD dwModel, BYTE* pb)
{
    // Later steps rely on the zeros: they end the two names, and they are the defaults of the
    // private words not written below.
    std::memset(pb, 0, kDevmodeSize);
    auto* po = reinterpret_cast<DEVMODEW*>(pb);
    const char16_t* pszName = kPostScript ? u"Stand-in PScript5" : u"Stand-in Unidrv";
    // Stops after 31 characters at the latest, so that the last place of the device name stays
    // zero.
    for (int i = 0; pszName[i] != 0 && i < 31; ++i)
        po->dmDeviceName[i] = pszName[i];
    po->dmSpecVersion = 0x401;
    po->dmDriverVersion = 0x600;
    po->dmSize = kPublicSize;
    po->dmDriverExtra = kPrivateSize + kBlockSize;
    po->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | 0x100 | DM_DEFAULTSOURCE |
                   DM_PRINTQUALITY | 0x800 | 0x1000 | DM_YRESOLUTION | 0x4000 | 0x8000 |
                   DM_FORMNAME;
    po->dmOrientation = 1;
    po->dmPaperSize = 9;
    // A4 in tenths of a millimetre, 297.0 by 210.0 mm, in line with the form name below.
    po->dmPaperLength = 2970;
    po->dmPaperWidth = 2100;
    po->dmScale = 100;
    po->dmCopies = 1;
    // The same number as the first bin that QdCoreDriverGetBins reports.
    po->dmDefaultSource = 15;
    po->dmPrintQuality = 600;
    // The same model bit that gives the settings table its ColorMode.
    po->dmColor = (dwModel & 0x800) != 0 ? 2 : 1;
    po->dmDuplex = 1;
    po->dmYResolution = 600;
    po->dmTTOption = 2;
    po->dmCollate = 1;
    const char16_t* pszForm = u"A4";
    po->dmFormName[0] = pszForm[0];
    po->dmFormName[1] = pszForm[1];
    BYTE* pbPrivate = pb + kPublicSize;
    // Without this word IsOwnDevmode would refuse the block that was just made.
    WriteWord(pbPrivate, kSizeWordAt, static_cast<WORD>(kPrivateSize));
    // Only PostScript needs private defaults. In the other table %MetafileSpooling is an inverted
    // bit, so the zeros already read as True.
    if (kPostScript)
    {
        WriteWord(pbPrivate, 140, 3);        // language level 3
        WriteBit(pbPrivate, 5, 0x20, true);  // advanced printing on
    }
}

/// The stand-in's IPrintCoreHelper; deletes itself on the last Release.
class StandInCoreHelper final : public qdcoredrv::CountedObject<IPrintCoreHelper>
{
public:
    explicit StandInCoreHelper(DWORD dwModel)
        : qdcoredrv::CountedObject<IPrintCoreHelper>(IID_IPrintCoreHelper),
          m_voSettings(SettingsTableOf(dwModel))
    {
        // Each helper starts with defaults of its own, so options set through one are not seen
        // through another.
        WriteDefaultDevmode(dwModel, m_abCurrent.data());
    }

    // Looks up the keyword, reads its value and translates it back to an option name. The name
    // belongs to the settings table: the caller must not free it, nor use it after the module is
    // unloaded.
    HRESULT GetOption(const DEVMODEW* po, DWORD cb, const char* pszFeature,
                      const char** ppszOption) override
    {
        if (ppszOption == nullptr || pszFeature == nullptr)
            return E_POINTER;
        *ppszOption = nullptr;
        // A null DEVMODE means the helper's own current one, for which cb is ignored. A given one
        // is checked first, since ReadValue does not check.
        if (po == nullptr)
            po = Current();
        else if (!IsOwnDevmode(po, cb))
            return E_INVALIDARG;
        const Setting* poSetting = Find(pszFeature);
        if (poSetting == nullptr)
            return E_FAIL;
        const DWORD dwValue = ReadValue(*poSetting, po);
        // The first option with the value wins, so the order of the options matters where two
        // share a value.
        for (const Option& oOption : poSetting->voOptions)
            if (oOption.dwValue == dwValue)
            {
                *ppszOption = oOption.pszName;
                return S_OK;
            }
        return E_FAIL;  // a value that no option of the core driver carries
    }

    // Applies the pairs in order and stops at the first unknown feature or option. Earlier pairs
    // stay written: if the second of three is unknown, the result is E_FAIL, *pcWritten is 1 and
    // the first change remains.
    HRESULT SetOptions(DEVMODEW* po, DWORD cb, BOOL, const PRINT_FEATURE_OPTION* paPairs,
                       DWORD cPairs, DWORD* pcWritten, DWORD* pdwResult) override
    {
        // The pair array is required even when cPairs is 0.
        if (paPairs == nullptr || pcWritten == nullptr)
            return E_POINTER;
        *pcWritten = 0;
        if (pdwResult != nullptr)
            *pdwResult = 0;
        // With null the changes go into the helper's current DEVMODE, where a later GetOption with
        // null finds them.
        if (po == nullptr)
            po = Current();
        else if (!IsOwnDevmode(po, cb))
            return E_INVALIDARG;
        for (DWORD i = 0; i < cPairs; ++i)
        {
            const Setting* poSetting = Find(paPairs[i].pszFeature);
            if (poSetting == nullptr || paPairs[i].pszOption == nullptr)
                return E_FAIL;
            const Option* poOption = nullptr;
            // Option names match without regard to case, unlike the keywords, which Find compares
            // exactly.
            for (const Option& oOption : poSetting->voOptions)
                if (strcasecmp(oOption.pszName, paPairs[i].pszOption) == 0)
                {
                    poOption = &oOption;
                    break;
                }
            if (poOption == nullptr)
                return E_FAIL;
            // Written only after both names were found, so a failing pair itself changes nothing.
            WriteValue(*poSetting, po, poOption->dwValue);
            ++*pcWritten;
        }
        return S_OK;
    }

    HRESULT EnumFeatures(const char* const** pppszFeatures, DWORD* pcFeatures) override
    {
        if (pppszFeatures == nullptr || pcFeatures == nullptr)
            return E_POINTER;
        // Rebuilt on every call. The array handed out belongs to this helper, so callers should
        // not rely on it after the next call or the last Release.
        m_vpszKeywords.clear();
        for (const Setting& oSetting : m_voSettings)
            m_vpszKeywords.push_back(oSetting.pszKeyword);
        *pppszFeatures = m_vpszKeywords.data();
        *pcFeatures = static_cast<DWORD>(m_vpszKeywords.size());
        return S_OK;
    }

private:
    DEVMODEW* Current() { return reinterpret_cast<DEVMODEW*>(m_abCurrent.data()); }
    // An exact comparison; null or an unknown keyword gives null. The result points into the
    // shared table and outlives the helper.
    const Setting* Find(const char* pszKeyword) const
    {
        if (pszKeyword == nullptr)
            return nullptr;
        for (const Setting& oSetting : m_voSettings)
            if (std::strcmp(oSetting.pszKeyword, pszKeyword) == 0)
                return &oSetting;
        return nullptr;
    }

    const std::vector<Setting>& m_voSettings;  ///< shared by every helper of the model
    // Raw bytes, because the private part and the block follow the structure; the alignment is
    // what allows Current to view them as a DEVMODEW.
    alignas(DEVMODEW) std::array<BYTE, kDevmodeSize> m_abCurrent;
    std::vector<const char*> m_vpszKeywords;
};

/// Records every DrvUpdateUISetting into its sheet.
class RecordingDriverUi final : public IPrintOemDriverUI
{
public:
    // Holds only a reference, so the sheet has to exist as long as this object.
    explicit RecordingDriverUi(QdCoreDriverSheet& rSheet) : m_rSheet(rSheet) {}
    ~RecordingDriverUi() override = default;
    HRESULT QueryInterface(const GUID& riid, void** ppv) override
    {
        if (riid != IID_IUnknown && riid != IID_IPrintOemDriverUI)
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IPrintOemDriverUI*>(this);
        return S_OK;
    }
    // Fixed answers instead of a count: the object is a member of SheetWithItems and lives exactly
    // as long as that, whatever references the plug-in takes. QueryInterface therefore has nothing
    // to count.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT DrvGetDriverSetting(void*, const char*, void*, DWORD, DWORD*, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT DrvUpgradeRegistrySetting(HANDLE, const char*, const char*) override
    {
        return E_NOTIMPL;
    }
    HRESULT DrvUpdateUISetting(void*, void* pvItem, DWORD, DWORD dwMode) override
    {
        // Once the arrays are full, further updates are dropped but still answered with S_OK, so
        // the plug-in notices no difference.
        if (m_rSheet.cUpdates < QdCoreDriverSheet::kMaxUpdates)
        {
            // Keeps the item's address and not its content, so a reader sees the item as it is
            // when looked at, not as it was at the update.
            m_rSheet.apUpdated[m_rSheet.cUpdates] = static_cast<const OPTITEM*>(pvItem);
            m_rSheet.adwModes[m_rSheet.cUpdates] = dwMode;
            ++m_rSheet.cUpdates;
        }
        return S_OK;
    }

private:
    QdCoreDriverSheet& m_rSheet;
};

/// A resource id as an OPTITEM name.
const WCHAR* IdName(std::uintptr_t uId)
{
    // Follows the Windows convention of a small number carried in a string pointer. Such a name
    // must never be read as text.
    return reinterpret_cast<const WCHAR*>(uId);
}

/// A sheet with the storage of its items.
struct SheetWithItems
{
    // oDriverUi refers to this very member, so the structure must not be copied or moved: the copy
    // would go on recording into the original sheet.
    QdCoreDriverSheet oSheet{};
    OIEXT oExt{};
    std::vector<OPTITEM> voItems;
    RecordingDriverUi oDriverUi{oSheet};
};

// Fields not set here are zero. A null poExt marks an item without extension data; the cast only
// serves the field's type, and nothing is written through it here.
OPTITEM Item(const WCHAR* pName, BYTE bDmpub, LONG lSel, const OIEXT* poExt)
{
    OPTITEM o{};
    o.cbSize = sizeof o;
    o.pName = pName;
    o.DMPubID = bDmpub;
    o.Sel = lSel;
    o.pOIExt = const_cast<OIEXT*>(poExt);
    return o;
}

// The strings of the core UI module.
const platform::ModuleStringResource s_aStrings[] = {
    {419, u"&Advanced Printing Features"},
    {423, u"&Mirrored Output"},
    {424, u"&Negative Output"},
    {431, u"&Print Optimization"},
    {450, u"Send PostScript &Error Handler"},
    {454, u"PostScript &Output Option"},
    {459, u"True&Type Font Download Option"},
    {471, u"PostScript &Language Level"},
    {11106, u"&Color Printing Mode"},
    {11110, u"&Halftoning"},
    {11114, u"&Graphics Mode"},
};
// The count is taken from the array, so a new string needs no second change.
const platform::ModuleResourceTable s_oTable = {1, std::size(s_aStrings), s_aStrings, 0, nullptr};

}  // namespace

extern "C" QD_EXPORT const platform::ModuleResourceTable* QdModuleResources()
{
    return &s_oTable;
}

extern "C" QD_EXPORT DWORD QdCoreDriverGetPersonality()
{
    return QD_COREDRV_PERSONALITY;
}

// Doubles as a size query: the needed size is returned in each case, and a null or too small
// buffer is left untouched. A caller has to compare the result with its cb to know whether
// anything was written.
extern "C" QD_EXPORT DWORD QdCoreDriverWriteDefaultDevmode(DWORD dwModel, BYTE* pb, DWORD cb)
{
    if (pb != nullptr && cb >= kDevmodeSize)
        WriteDefaultDevmode(dwModel, pb);
    return kDevmodeSize;
}

extern "C" QD_EXPORT IPrintCoreHelper* QdCoreDriverCreateCoreHelper(DWORD dwModel)
{
    return new StandInCoreHelper(dwModel);
}

// Builds the items for the model and returns the public part of a larger heap object, which has to
// go back through QdCoreDriverFreeSheet.
extern "C" QD_EXPORT QdCoreDriverSheet* QdCoreDriverCreateSheet(DWORD dwModel)
{
    auto* po = new SheetWithItems;
    po->oExt.cbSize = sizeof po->oExt;
    // The handle is looked up from an address inside this module, so that resource ids in item
    // names refer to the strings of this module.
    po->oExt.hInstCaller = platform::GetModuleHandleFromAddress(&s_oTable);
    const OIEXT* poExt = &po->oExt;
    std::vector<OPTITEM>& vo = po->voItems;
    // The first group is identified by a nonzero DMPubID and has no extension data; the items
    // after it have 0 there and are known by name.
    vo.push_back(Item(u"Orientation", 1, 0, nullptr));
    OPTITEM oCollate = Item(u"Collate", 3, 0, nullptr);
    oCollate.Flags = OPTIF_ECB_CHECKED;
    vo.push_back(oCollate);
    vo.push_back(Item(u"Paper Source", 4, 0, nullptr));
    vo.push_back(Item(u"Print Quality", 5, kPostScript ? 3 : 4, nullptr));
    vo.push_back(Item(u"Color", 6, (dwModel & 0x800) != 0 ? 1 : 0, nullptr));
    vo.push_back(Item(u"Duplex", 7, 0, nullptr));
    vo.push_back(Item(u"TrueType Font", 8, 0, nullptr));
    vo.push_back(Item(u"Pages per Sheet", 16, 0, nullptr));
    vo.push_back(Item(u"Page Order", 17, 0, nullptr));
    // Named items: by text (as the resource's text without its accelerator),
    // by resource id, and by a GPD name.
    vo.push_back(Item(u"Advanced Printing Features", 0, 0, poExt));
    if (kPostScript)
    {
        // Id 454 is "PostScript &Output Option" in the string table above.
        vo.push_back(Item(IdName(454), 0, 0, poExt));
        vo.push_back(Item(u"Mirrored Output", 0, 1, poExt));
        vo.push_back(Item(u"Negative Output", 0, 1, poExt));
        vo.push_back(Item(IdName(471), 0, 3, poExt));
        vo.push_back(Item(u"Send PostScript Error Handler", 0, 0, poExt));
        vo.push_back(Item(u"TrueType Font Download Option", 0, 0, poExt));
    }
    else
    {
        vo.push_back(Item(IdName(431), 0, 0, poExt));
        // The same two model bits as in SettingsOf, so the sheet shows a graphics mode, and either
        // colour or halftone, just where the table has them.
        if ((dwModel & 0x80) != 0)
            vo.push_back(Item(u"Graphics Mode", 0, 0, poExt));
        vo.push_back(Item(u"VLK_GPD_TT_DOWNLOAD_OPT", 0, 0, nullptr));
        vo.push_back(Item(u"VLK_GPD_EDGE_TO_EDGE", 0, 0, nullptr));
        if ((dwModel & 0x800) != 0)
            vo.push_back(Item(u"Color Printing Mode", 0, 1, poExt));
        else
            vo.push_back(Item(u"Halftoning", 0, 0, poExt));
    }
    // The address is taken only after the last push_back, because a growing vector moves its
    // items.
    po->oSheet.paItems = vo.data();
    po->oSheet.cItems = static_cast<DWORD>(vo.size());
    po->oSheet.poDriverUi = &po->oDriverUi;
    // The way back from the public sheet to the whole allocation.
    po->oSheet.pvOwner = po;
    return &po->oSheet;
}

extern "C" QD_EXPORT void QdCoreDriverFreeSheet(QdCoreDriverSheet* poSheet)
{
    if (poSheet == nullptr)
        return;
    // Deletes through the owner pointer and not the sheet itself, which is only a member. Items,
    // extension data and the driver UI object go with it, so the addresses recorded in the sheet
    // end here too.
    delete static_cast<SheetWithItems*>(poSheet->pvOwner);
}

// Returns the full count whatever was copied, so a call with null asks for the size. With cMax = 2
// it writes 15 and 1 and returns 4.
extern "C" QD_EXPORT DWORD QdCoreDriverGetBins(WORD* pwBins, DWORD cMax)
{
    static constexpr WORD s_awBins[] = {15, 1, 2, 4};
    for (DWORD i = 0; pwBins != nullptr && i < cMax && i < std::size(s_awBins); ++i)
        pwBins[i] = s_awBins[i];
    return static_cast<DWORD>(std::size(s_awBins));
}
