/*
 * Answers capability queries from packed group values and checks or stamps those values. A query
 * enters at ReadCapabilityGroup, which tests the layout and hands the bytes to the reader of that
 * group. List readers first let CountSlots settle how many slots to answer and write, then fill
 * them from entries or padding. The layout test guards the unchecked reads underneath, so it must
 * come first. The checksum functions stand apart: a builder stamps a value once its content is
 * final, and IsGroupValueValid compares the stamp later.
 */
#include "complugins/devcaps/devicecapabilitygroups.h"

#include "utilities/utilitiesdll/crc32.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace devcaps
{

namespace
{

constexpr DWORD kPaperLetter = 6430;
constexpr DWORD kPaperA4 = 6436;
constexpr DWORD kTypeStandard = 25001;
// Upper end of the range that fStandardPapersOnly lets through; both ends are included.
constexpr DWORD kTypeDriverCustom = 25003;
constexpr DWORD kTypeHidden = 25007;
// Stands in for the tray value and the media type in padding slots.
constexpr DWORD kUnspecified = 5001;
constexpr WORD kAutomaticBin = 15;
// Padded counts of a size request in the spooler.
constexpr DWORD kPadPapers = 374;
constexpr DWORD kPadBins = 64;
// The group itself may hold 65 entries, one more than this. CountSlots takes the larger number, so
// a full group still answers 65.
constexpr DWORD kPadMediaTypes = 64;
constexpr DWORD kPadResolutions = 16;

// GetGroupInfo indexes this table by the enum value, so the rows must stay in enum order. A zero
// entry size marks a fixed-size group, whose header size is its whole size; a zero capacity means
// that only the value's length limits the count.
const DevCapsGroupInfo s_aGroups[DCG_COUNT] = {
    {DCG_PAPERS, DC_PAPERS, u"VPaperCaps", DCB_PAPERS, 16, 152, kMaxPapers},
    {DCG_BINS, DC_BINS, u"VBinCaps", DCB_BINS, 8, 56, kMaxBins},
    {DCG_MEDIA_TYPES, DC_MEDIATYPES, u"VMediaCaps", DCB_MEDIA_TYPES, 8, 132, kMaxMediaTypes},
    {DCG_MEDIA_READY, DC_MEDIAREADY, u"VMediaReady", DCB_MEDIA_READY, 8, 256, 0},
    {DCG_DEPENDENT_FILES, DC_FILEDEPENDENCIES, u"VDependentFilesCaps", DCB_DEPENDENT_FILES, 8, 128,
     0},
    {DCG_DEVICE_VALUES, DC_COLORDEVICE, u"VDevCaps", DCB_DEVICE_VALUES, 48, 0, 0},
    {DCG_STAPLE, DC_STAPLE, u"VStaple", DCB_STAPLE, 8, 0, 0},
    {DCG_RESOLUTIONS, DC_ENUMRESOLUTIONS, u"VResolutions", DCB_RESOLUTIONS, 12, 76,
     kMaxResolutions},
};

// Papers keep the forms checksum in their first four bytes, which moves the content checksum to
// offset 4.
DWORD ChecksumOffset(DevCapsGroupEnum eGroup)
{
    return eGroup == DCG_PAPERS ? 4 : 0;
}

DWORD CountOffset(DevCapsGroupEnum eGroup)
{
    return eGroup == DCG_PAPERS ? 12 : 4;
}

// Copies the bytes out because a byte buffer promises no alignment for a DWORD. There is no bounds
// check here: the caller must know that dwOffset + 4 lies within the value.
DWORD Read32(const ByteBuffer& o, DWORD dwOffset)
{
    DWORD dw = 0;
    std::memcpy(&dw, o.data() + dwOffset, sizeof(dw));
    return dw;
}

// Relies on IsStructurallySound having accepted the value and on i being below its stored count. T
// must be the packed record of the group, since its size is the stride: bin 2 starts at 8 + 2 x 56
// = 120.
template <typename T>
T EntryAt(const ByteBuffer& o, DWORD cbHeader, DWORD i)
{
    T oEntry;
    std::memcpy(&oEntry, o.data() + cbHeader + i * sizeof(T), sizeof(T));
    return oEntry;
}

// A value whose header and entries lie within its bytes; the checksum is not
// looked at (the readers run on every query).
bool IsStructurallySound(DevCapsGroupEnum eGroup, const ByteBuffer& oValue)
{
    const DevCapsGroupInfo& oInfo = GetGroupInfo(eGroup);
    if (oValue.size() < oInfo.cbHeader)
        return false;
    if (oInfo.cbEntry == 0)
        return true;
    // The count is widened to 64 bits so that the product below cannot wrap. A claimed 16777216
    // media ready entries of 256 bytes make exactly 2^32, which 32-bit arithmetic would turn into
    // 0 and accept.
    const std::uint64_t ullCount = Read32(oValue, CountOffset(eGroup));
    // For groups with a capacity this also bounds the work and memory the readers spend on a
    // value.
    if (oInfo.dwCapacity != 0 && ullCount > oInfo.dwCapacity)
        return false;
    return oInfo.cbHeader + ullCount * oInfo.cbEntry <= oValue.size();
}

HRESULT Success(WORD wIndex, const DevCapsReadContext& oContext)
{
    return (wIndex > 4095 || oContext.fPrivateSuccess) ? kPrivateSuccess : S_OK;
}

/// Slot arithmetic shared by the list readers.
struct Slots
{
    DWORD dwAnswer = 0;  ///< the count answered
    DWORD dwWrite = 0;   ///< slots written (0 without output)
};

// Decides the answered count and the number of slots to fill, the same way for each list group.
// dwEntries is the count after the reader's filtering, dwPad the spooler's minimum for a size
// request, and fCanPad tells whether the reader can make up slots beyond its entries.
Slots CountSlots(DWORD dwEntries, DWORD dwPad, bool fCanPad, void* pvOutput, DWORD dwCallerCount,
                 const DevCapsReadContext& oContext)
{
    Slots o;
    // Size request: nothing is written. In the spooler the largest of the entries, the core
    // driver's count and the pad wins, so 12 bins with a core count of 20 answer 64. Elsewhere the
    // answer is the plain 12.
    if (pvOutput == nullptr)
    {
        o.dwAnswer = dwEntries;
        if (oContext.fSpooler)
        {
            if (dwCallerCount != kNoCount)
                o.dwAnswer = std::max(o.dwAnswer, dwCallerCount);
            o.dwAnswer = std::max(o.dwAnswer, dwPad);
        }
        return o;
    }
    DWORD dwSlots = dwEntries;
    if (oContext.fSpooler)
    {
        // The fill call of a padded count gets the slots the count promised.
        if (fCanPad && oContext.dwSlotLimit != kNoCount)
            dwSlots = std::max(dwEntries, oContext.dwSlotLimit);
    }
    else if (dwCallerCount != kNoCount)
    {
        // Outside the spooler the core driver's count can only shorten the list: 12 entries with a
        // count of 5 give 5 slots, with a count of 20 they give 12.
        dwSlots = std::min(dwCallerCount, dwEntries);
    }
    // Without entries there is nothing to take padding from, so an empty list writes no slots. The
    // paper and resolution readers depend on this when they take the first or last entry of their
    // list.
    if (!fCanPad || dwEntries == 0)
        dwSlots = std::min(dwSlots, dwEntries);
    // Applied last so that it caps whatever was chosen above. With 12 entries in the spooler, a
    // limit of 64 gives 64 slots and a limit of 8 gives 8.
    if (oContext.dwSlotLimit != kNoCount)
        dwSlots = std::min(dwSlots, oContext.dwSlotLimit);
    o.dwAnswer = dwSlots;
    o.dwWrite = dwSlots;
    return o;
}

// Writes `sText` cut to cchMax - 1 units and its NUL at pszOut; the units
// written, the NUL included.
DWORD PutText(WCHAR* pszOut, const CVString& sText, DWORD cchMax)
{
    const std::u16string_view sv(sText.GetString(), sText.GetLength());
    // cchMax must be at least 1, or the subtraction wraps. A 30-unit name with cchMax 24 is cut to
    // 23 units and returns 24.
    const DWORD cch = static_cast<DWORD>(std::min<std::size_t>(sv.size(), cchMax - 1));
    std::memcpy(pszOut, sv.data(), cch * sizeof(WCHAR));
    pszOut[cch] = 0;
    return cch + 1;
}

template <typename T>
void PutAt(void* pvOutput, DWORD i, const T& o)
{
    std::memcpy(static_cast<BYTE*>(pvOutput) + i * sizeof(T), &o, sizeof(T));
}

void PutSlotText(void* pvOutput, DWORD i, DWORD cchSlot, const CVString& sText)
{
    // The slot is built in a zeroed buffer and copied whole, so the units after the text are zero
    // rather than leftovers of the caller's memory. Slot 2 of 64 units starts at byte 2 x 64 x 2 =
    // 256.
    std::vector<WCHAR> v(cchSlot, 0);
    PutText(v.data(), sText, cchSlot);
    std::memcpy(
        static_cast<BYTE*>(pvOutput) + static_cast<std::size_t>(i) * cchSlot * sizeof(WCHAR),
        v.data(), cchSlot * sizeof(WCHAR));
}

// Filters the entries first and counts afterwards, so the answered count matches what a later fill
// call with the same context and index will list. Numbers, sizes and names pass the same filter,
// which keeps slot i on the same paper across those three indexes.
HRESULT ReadPapers(const ByteBuffer& oValue, WORD wIndex, void* pvOutput, DWORD dwCallerCount,
                   DWORD* pdwResult, const DevCapsReadContext& oContext)
{
    const DWORD dwCount = Read32(oValue, 12);
    std::vector<DevCapsPaperEntry> vo;
    vo.reserve(dwCount);
    for (DWORD i = 0; i < dwCount; ++i)
    {
        const auto o = EntryAt<DevCapsPaperEntry>(oValue, 16, i);
        if (oContext.fStandardPapersOnly &&
            (o.dwType < kTypeStandard || o.dwType > kTypeDriverCustom))
            continue;
        // Only the multi-string list drops hidden papers, so its positions need not line up with
        // those of the other paper indexes.
        if (wIndex == VLK_DC_PAPERNAMES_MULTI_SZ && o.dwType == kTypeHidden)
            continue;
        vo.push_back(o);
    }
    const Slots oSlots = CountSlots(static_cast<DWORD>(vo.size()), kPadPapers, true, pvOutput,
                                    dwCallerCount, oContext);
    *pdwResult = oSlots.dwAnswer;
    if (pvOutput == nullptr || oSlots.dwWrite == 0)
        return Success(wIndex, oContext);
    // Extra slots repeat the locale's default paper, else the first entry.
    const DWORD dwDefault = oContext.fEnglishPaperSizes ? kPaperLetter : kPaperA4;
    // The write count is not zero here, so the list has a first entry. The default paper is looked
    // up among the filtered entries only; if the filter removed it, the first entry stays the
    // filler.
    DevCapsPaperEntry oPad = vo.front();
    for (const DevCapsPaperEntry& o : vo)
        if (o.dwSizeValue == dwDefault)
        {
            oPad = o;
            break;
        }
    DWORD cchWritten = 0;
    auto* pszMulti = static_cast<WCHAR*>(pvOutput);
    for (DWORD i = 0; i < oSlots.dwWrite; ++i)
    {
        // With 10 papers and 374 slots, slots 0 to 9 are the papers and 10 to 373 repeat the
        // filler.
        const DevCapsPaperEntry& o = i < vo.size() ? vo[i] : oPad;
        switch (wIndex)
        {
            case DC_PAPERS:
                PutAt<WORD>(pvOutput, i, o.wPaperNumber);
                break;
            case DC_PAPERSIZE:
                PutAt<POINT>(pvOutput, i, POINT{o.lWidth, o.lLength});
                break;
            case DC_PAPERNAMES:
                PutSlotText(pvOutput, i, 64, NameOf(o.szName, 64));
                break;
            case VLK_DC_PAPER_DATABASE:
                PutAt<DevCapsPaperEntry>(pvOutput, i, o);
                break;
            default:  // VLK_DC_PAPERNAMES_MULTI_SZ
                // Strings are packed end to end, each with its own NUL, so the position comes from
                // the running total and not from the slot number.
                cchWritten += PutText(pszMulti + cchWritten, NameOf(o.szName, 64), 64);
                break;
        }
    }
    // The second NUL closes the list. Each string takes at most 64 units and GetSlotSize grants 65
    // per entry, so two full names use 128 + 1 of 130 units.
    if (wIndex == VLK_DC_PAPERNAMES_MULTI_SZ)
        pszMulti[cchWritten] = 0;
    return Success(wIndex, oContext);
}

HRESULT ReadBins(const ByteBuffer& oValue, WORD wIndex, void* pvOutput, DWORD dwCallerCount,
                 DWORD* pdwResult, const DevCapsReadContext& oContext)
{
    const DWORD dwCount = Read32(oValue, 4);
    const Slots oSlots = CountSlots(dwCount, kPadBins, true, pvOutput, dwCallerCount, oContext);
    *pdwResult = oSlots.dwAnswer;
    DWORD cchWritten = 0;
    // Null on a size request, but then the write count is 0 and the pointer is not used.
    auto* pszMulti = static_cast<WCHAR*>(pvOutput);
    for (DWORD i = 0; i < oSlots.dwWrite; ++i)
    {
        // Starts out as the padding record; a real entry overwrites it whole, while a padding slot
        // only gets a name added.
        _tag_InputBinRec o{kAutomaticBin, 0, kUnspecified, {}};
        const bool fPad = i >= dwCount;
        if (!fPad)
            o = EntryAt<_tag_InputBinRec>(oValue, 8, i);
        else
            CopyName(o.szName, 24, oContext.sUnspecifiedName);
        switch (wIndex)
        {
            case DC_BINS:
            case VLK_DC_BINS_INTERNAL:
                PutAt<WORD>(pvOutput, i, o.wBin);
                break;
            case DC_BINNAMES:
            case VLK_DC_BINNAMES_INTERNAL:
                PutSlotText(pvOutput, i, 24, NameOf(o.szName, 24));
                break;
            case VLK_DC_BINNAMES_MULTI_SZ:
                // A padding slot uses sNoBinName here, whereas the fixed-width name indexes use
                // the unspecified name already put into the record.
                cchWritten += PutText(pszMulti + cchWritten,
                                      fPad ? oContext.sNoBinName : NameOf(o.szName, 24), 24);
                break;
            case VLK_DC_BINVALUEENUMPAIRS:
                // Bin number, two bytes left as they were, tray value.
                std::memcpy(static_cast<BYTE*>(pvOutput) + static_cast<std::size_t>(i) * 8, &o.wBin,
                            2);
                std::memcpy(static_cast<BYTE*>(pvOutput) + static_cast<std::size_t>(i) * 8 + 4,
                            &o.dwTray, 4);
                break;
            case VLK_DC_BINVALUEENUMS:
                PutAt<DWORD>(pvOutput, i, o.dwTray);
                break;
            default:  // VLK_DC_BINDATA_INTERNAL
                PutAt<_tag_InputBinRec>(pvOutput, i, o);
                break;
        }
    }
    // With no strings written the output is left alone; it may even be null, as on a size request.
    if (wIndex == VLK_DC_BINNAMES_MULTI_SZ && oSlots.dwWrite != 0)
        pszMulti[cchWritten] = 0;
    return Success(wIndex, oContext);
}

HRESULT ReadMediaTypes(const ByteBuffer& oValue, WORD wIndex, void* pvOutput, DWORD dwCallerCount,
                       DWORD* pdwResult, const DevCapsReadContext& oContext)
{
    const DWORD dwCount = Read32(oValue, 4);
    const Slots oSlots =
        CountSlots(dwCount, kPadMediaTypes, true, pvOutput, dwCallerCount, oContext);
    *pdwResult = oSlots.dwAnswer;
    for (DWORD i = 0; i < oSlots.dwWrite; ++i)
    {
        const bool fPad = i >= dwCount;
        // Padding slots carry the unspecified value for the type index and the caller's
        // unspecified name for the name index, so both lists stay parallel.
        const auto o = fPad ? DevCapsMediaTypeEntry{kUnspecified, {}}
                            : EntryAt<DevCapsMediaTypeEntry>(oValue, 8, i);
        if (wIndex == DC_MEDIATYPES)
            PutAt<DWORD>(pvOutput, i, o.dwMediaType);
        else
            PutSlotText(pvOutput, i, 64, fPad ? oContext.sUnspecifiedName : NameOf(o.szName, 64));
    }
    return Success(wIndex, oContext);
}

HRESULT ReadMediaReady(const ByteBuffer& oValue, WORD wIndex, void* pvOutput, DWORD dwCallerCount,
                       DWORD* pdwResult, const DevCapsReadContext& oContext)
{
    const DWORD dwCount = Read32(oValue, 4);
    // An empty group says nothing about loaded media, so the core driver's answer is passed
    // through and the output is not touched, even when a buffer was given.
    if (dwCount == 0)
    {
        *pdwResult = dwCallerCount;
        return Success(wIndex, oContext);
    }
    // Loaded media are not padded: a fill call writes real entries only. A size request in the
    // spooler can still answer more, when the core driver's count is larger.
    const Slots oSlots = CountSlots(dwCount, 0, false, pvOutput, dwCallerCount, oContext);
    *pdwResult = oSlots.dwAnswer;
    DWORD cchWritten = 0;
    auto* pszMulti = static_cast<WCHAR*>(pvOutput);
    for (DWORD i = 0; i < oSlots.dwWrite; ++i)
    {
        const auto o = EntryAt<DevCapsMediaReadyEntry>(oValue, 8, i);
        CVString sText = NameOf(o.szPaper, 64);
        const CVString sType = NameOf(o.szMediaType, 64);
        // Paper "A4" with type "Plain" becomes "A4, Plain"; without a type it stays "A4". Two long
        // names can exceed the slot together, and the writers below cut the result to 63 units.
        if (!sType.IsEmpty())
            sText += CVString(u", ") + sType;
        if (wIndex == DC_MEDIAREADY)
            PutSlotText(pvOutput, i, 64, sText);
        else
            cchWritten += PutText(pszMulti + cchWritten, sText, 64);
    }
    if (wIndex == VLK_DC_MEDIAREADY_MULTI_SZ && oSlots.dwWrite != 0)
        pszMulti[cchWritten] = 0;
    return Success(wIndex, oContext);
}

HRESULT ReadDependentFiles(const ByteBuffer& oValue, WORD wIndex, void* pvOutput,
                           DWORD dwCallerCount, DWORD* pdwResult,
                           const DevCapsReadContext& oContext)
{
    const DWORD dwCount = Read32(oValue, 4);
    const Slots oSlots = CountSlots(dwCount, 0, false, pvOutput, dwCallerCount, oContext);
    *pdwResult = oSlots.dwAnswer;
    // Each index of this group has the same form, so wIndex matters only for the success code.
    for (DWORD i = 0; i < oSlots.dwWrite; ++i)
    {
        const auto o = EntryAt<DevCapsDependentFileEntry>(oValue, 8, i);
        PutSlotText(pvOutput, i, 64, NameOf(o.szName, 64));
    }
    return Success(wIndex, oContext);
}

HRESULT ReadDeviceValues(const ByteBuffer& oValue, WORD wIndex, DWORD dwCallerCount,
                         DWORD* pdwResult, const DevCapsReadContext& oContext)
{
    // The layout test has already ensured the 48 bytes this copy needs. For most indexes a clear
    // valid bit leaves the caller's result as it was and still reports success; the colour device
    // and tray mapping answers are the two that become 0 instead.
    DevCapsDeviceValues o;
    std::memcpy(&o, oValue.data(), sizeof(o));
    auto Valid = [&o](DWORD dwBit) { return (o.dwValid & dwBit) != 0; };
    switch (wIndex)
    {
        // Width goes into the low word and length into the high word: 1000 x 1480 gives
        // 0x05C803E8.
        case DC_MINEXTENT:
            if (Valid(DEVCAPS_VALID_EXTENTS))
                *pdwResult =
                    static_cast<DWORD>(o.wMinWidth) | (static_cast<DWORD>(o.wMinLength) << 16);
            break;
        case DC_MAXEXTENT:
            if (Valid(DEVCAPS_VALID_EXTENTS))
                *pdwResult =
                    static_cast<DWORD>(o.wMaxWidth) | (static_cast<DWORD>(o.wMaxLength) << 16);
            break;
        case DC_DUPLEX:
            if (Valid(DEVCAPS_VALID_DUPLEX))
                *pdwResult = o.dwDuplex;
            break;
        case DC_COPIES:
            if (Valid(DEVCAPS_VALID_COPIES))
                *pdwResult = o.dwCopies;
            break;
        case DC_PRINTRATE:
            if (Valid(DEVCAPS_VALID_PRINT_RATE))
                *pdwResult = o.dwPrintRate;
            break;
        case DC_PRINTRATEUNIT:
            // Maps the four known value ids 7700 to 7703 onto 1 to 4, so 7702 answers 3; a valid
            // but unknown id answers 0.
            if (Valid(DEVCAPS_VALID_PRINT_RATE_UNIT))
                *pdwResult = (o.dwPrintRateUnit >= 7700 && o.dwPrintRateUnit <= 7703)
                                 ? o.dwPrintRateUnit - 7699
                                 : 0;
            break;
        case DC_PRINTERMEM:
            if (Valid(DEVCAPS_VALID_PRINTER_MEMORY))
                *pdwResult = o.dwPrinterMemory;
            break;
        case DC_PRINTRATEPPM:
            if (Valid(DEVCAPS_VALID_PAGES_PER_MINUTE))
                *pdwResult = o.dwPagesPerMinute;
            break;
        // Colour is reported only if the core driver's answer is not 0 either; kNoCount is
        // non-zero and so does not block it. The private colour index below returns the stored
        // value without that test.
        case DC_COLORDEVICE:
            *pdwResult =
                (Valid(DEVCAPS_VALID_COLOR) && o.dwColor != 0 && dwCallerCount != 0) ? 1 : 0;
            break;
        case VLK_DC_BINS_MAPPING_STATUS:
            *pdwResult = Valid(DEVCAPS_VALID_TRAY_MAPPING) ? 1 : 0;
            break;
        case VLK_DC_COLORDEVICE:
            if (Valid(DEVCAPS_VALID_COLOR))
                *pdwResult = o.dwColor;
            break;
        default:  // VLK_DC_DEVICECOLLATE
            if (Valid(DEVCAPS_VALID_COLLATE))
                *pdwResult = o.dwCollate;
            break;
    }
    return Success(wIndex, oContext);
}

HRESULT ReadResolutions(const ByteBuffer& oValue, WORD wIndex, void* pvOutput, DWORD dwCallerCount,
                        DWORD* pdwResult, const DevCapsReadContext& oContext)
{
    const DWORD dwCount = Read32(oValue, 4);
    std::vector<DevCapsResolutionEntry> vo;
    for (DWORD i = 0; i < dwCount; ++i)
    {
        const auto o = EntryAt<DevCapsResolutionEntry>(oValue, 12, i);
        // The 200 dpi entries are never listed as pairs.
        if (wIndex == DC_ENUMRESOLUTIONS && (o.dwXdpi == 200 || o.dwYdpi == 200))
            continue;
        vo.push_back(o);
    }
    const Slots oSlots = CountSlots(static_cast<DWORD>(vo.size()), kPadResolutions, true, pvOutput,
                                    dwCallerCount, oContext);
    *pdwResult = oSlots.dwAnswer;
    // Covers size requests as well as empty lists, so the last entry taken below exists.
    if (oSlots.dwWrite == 0)
        return Success(wIndex, oContext);
    // The last entry is only the fallback for padding; an entry of the default kind replaces it,
    // and if there were several the last of them would win.
    DevCapsResolutionEntry oPad = vo.back();
    for (const DevCapsResolutionEntry& o : vo)
        if (o.dwKind == DEVCAPS_RESOLUTION_DEFAULT)
            oPad = o;
    for (DWORD i = 0; i < oSlots.dwWrite; ++i)
    {
        const DevCapsResolutionEntry& o = i < vo.size() ? vo[i] : oPad;
        if (wIndex == DC_ENUMRESOLUTIONS)
            PutAt<POINT>(pvOutput, i,
                         POINT{static_cast<LONG>(o.dwXdpi), static_cast<LONG>(o.dwYdpi)});
        else
            PutAt<DevCapsResolutionEntry>(pvOutput, i, o);
    }
    return Success(wIndex, oContext);
}

}  // namespace

// Takes real groups only, 0 to DCG_COUNT - 1; the table is indexed without a check, so DCG_NONE
// must not get here.
const DevCapsGroupInfo& GetGroupInfo(DevCapsGroupEnum eGroup)
{
    return s_aGroups[eGroup];
}

// A new index needs a case here, a branch in its group's reader and, for list output, a size in
// GetSlotSize. Without the case here it counts as belonging to no group.
DevCapsGroupEnum GetGroupOfIndex(WORD wIndex)
{
    switch (wIndex)
    {
        case DC_PAPERS:
        case DC_PAPERSIZE:
        case DC_PAPERNAMES:
        case VLK_DC_PAPER_DATABASE:
        case VLK_DC_PAPERNAMES_MULTI_SZ:
            return DCG_PAPERS;
        case DC_MINEXTENT:
        case DC_MAXEXTENT:
        case DC_DUPLEX:
        case DC_COPIES:
        case DC_PRINTRATE:
        case DC_PRINTRATEUNIT:
        case DC_PRINTERMEM:
        case DC_PRINTRATEPPM:
        case DC_COLORDEVICE:
        case VLK_DC_BINS_MAPPING_STATUS:
        case VLK_DC_COLORDEVICE:
        case VLK_DC_DEVICECOLLATE:
            return DCG_DEVICE_VALUES;
        case DC_BINS:
        case DC_BINNAMES:
        case VLK_DC_BINNAMES_MULTI_SZ:
        case VLK_DC_BINVALUEENUMPAIRS:
        case VLK_DC_BINVALUEENUMS:
        case VLK_DC_BINS_INTERNAL:
        case VLK_DC_BINNAMES_INTERNAL:
        case VLK_DC_BINDATA_INTERNAL:
            return DCG_BINS;
        case DC_ENUMRESOLUTIONS:
        case VLK_DC_ENUMRESOLUTIONS:
            return DCG_RESOLUTIONS;
        case DC_FILEDEPENDENCIES:
            return DCG_DEPENDENT_FILES;
        case DC_MEDIAREADY:
        case VLK_DC_MEDIAREADY_MULTI_SZ:
            return DCG_MEDIA_READY;
        case DC_STAPLE:
            return DCG_STAPLE;
        case DC_MEDIATYPENAMES:
        case DC_MEDIATYPES:
            return DCG_MEDIA_TYPES;
        default:
            return DCG_NONE;
    }
}

DevCapsGroupEnum GetGroupOfNumber(WORD wNumber)
{
    // The table lists resolutions under DC_ENUMRESOLUTIONS, so their second number needs its own
    // test. Other indexes of a group are not accepted as its number: DC_PAPERSIZE gives DCG_NONE
    // here, though GetGroupOfIndex maps it to papers.
    if (wNumber == VLK_DC_ENUMRESOLUTIONS)
        return DCG_RESOLUTIONS;
    for (const DevCapsGroupInfo& o : s_aGroups)
        if (o.wNumber == wNumber)
            return o.eGroup;
    return DCG_NONE;
}

DWORD ComputeGroupChecksum(DevCapsGroupEnum eGroup, const ByteBuffer& oValue)
{
    const DWORD dwOffset = ChecksumOffset(eGroup);
    // Too short to hold the checksum field, so all its bytes are summed as they are.
    if (oValue.size() < dwOffset + 4)
        return Crc32::GetCrc(oValue.data(), static_cast<DWORD>(oValue.size()), kChecksumSeed);
    // The sum over the bytes before the field, four zero bytes, and the rest.
    static const BYTE s_abyZero[4] = {};
    DWORD dw = Crc32::GetCrc(oValue.data(), dwOffset, kChecksumSeed);
    // The complement undoes the final inversion of a CRC-32 result, so the three calls chain into
    // the sum of a single pass. For papers they cover bytes 0 to 3, four zeros, and everything
    // from byte 8.
    dw = Crc32::GetCrc(s_abyZero, 4, ~dw);
    return Crc32::GetCrc(oValue.data() + dwOffset + 4,
                         static_cast<DWORD>(oValue.size() - dwOffset - 4), ~dw);
}

// Call it after the last change to the value, header fields included: for papers the forms and
// custom-sizes checksums are part of the sum. The old stamp need not be cleared, as it is read as
// zero.
void StampGroupChecksum(DevCapsGroupEnum eGroup, ByteBuffer& oValue)
{
    if (oValue.size() < GetGroupInfo(eGroup).cbHeader)
        return;
    const DWORD dw = ComputeGroupChecksum(eGroup, oValue);
    std::memcpy(oValue.data() + ChecksumOffset(eGroup), &dw, 4);
}

DWORD GetStoredGroupChecksum(DevCapsGroupEnum eGroup, const ByteBuffer& oValue)
{
    if (oValue.size() < GetGroupInfo(eGroup).cbHeader)
        return 0;
    return Read32(oValue, ChecksumOffset(eGroup));
}

// The number is what the bytes claim; it is not compared with the capacity or the length.
DWORD GetStoredGroupCount(DevCapsGroupEnum eGroup, const ByteBuffer& oValue)
{
    const DevCapsGroupInfo& oInfo = GetGroupInfo(eGroup);
    if (oInfo.cbEntry == 0 || oValue.size() < oInfo.cbHeader)
        return 0;
    return Read32(oValue, CountOffset(eGroup));
}

bool IsGroupValueValid(DevCapsGroupEnum eGroup, const ByteBuffer& oValue)
{
    // The range test must come first, because the layout test looks the group up in the table.
    if (eGroup < 0 || eGroup >= DCG_COUNT || !IsStructurallySound(eGroup, oValue))
        return false;
    return ComputeGroupChecksum(eGroup, oValue) == GetStoredGroupChecksum(eGroup, oValue);
}

// These sizes must match what the readers write per slot, as they tell how many slots a buffer
// holds.
DWORD GetSlotSize(WORD wIndex)
{
    switch (wIndex)
    {
        case DC_PAPERS:
        case DC_BINS:
        case VLK_DC_BINS_INTERNAL:
            return 2;
        case DC_PAPERSIZE:
        case DC_ENUMRESOLUTIONS:
        case VLK_DC_BINVALUEENUMPAIRS:
            return 8;
        case DC_PAPERNAMES:
        case DC_MEDIATYPENAMES:
        case DC_MEDIAREADY:
        case DC_FILEDEPENDENCIES:
            return 128;
        case VLK_DC_PAPER_DATABASE:
            return sizeof(DevCapsPaperEntry);
        case VLK_DC_PAPERNAMES_MULTI_SZ:
        case VLK_DC_MEDIAREADY_MULTI_SZ:
            // 64 units for the longest string with its NUL, and one more so that the closing NUL
            // of the list fits even with a single entry.
            return 65 * sizeof(WCHAR);
        case DC_BINNAMES:
        case VLK_DC_BINNAMES_INTERNAL:
            return 48;
        case VLK_DC_BINNAMES_MULTI_SZ:
            return 25 * sizeof(WCHAR);
        case VLK_DC_BINVALUEENUMS:
        case DC_MEDIATYPES:
            return 4;
        case VLK_DC_BINDATA_INTERNAL:
            return sizeof(_tag_InputBinRec);
        case VLK_DC_ENUMRESOLUTIONS:
            return sizeof(DevCapsResolutionEntry);
        default:
            return 0;
    }
}

HRESULT ReadCapabilityGroup(DevCapsGroupEnum eGroup, const ByteBuffer* poValue, WORD wIndex,
                            void* pvOutput, DWORD dwCallerCount, DWORD* pdwResult,
                            const DevCapsReadContext& oContext)
{
    // The null tests stand before the layout test, which dereferences the value. Matching group
    // and index matters to the readers too: their default branches take any index they do not name
    // for the one remaining index of the group.
    if (pdwResult == nullptr || poValue == nullptr || eGroup != GetGroupOfIndex(wIndex) ||
        !IsStructurallySound(eGroup, *poValue))
        return E_FAIL;
    switch (eGroup)
    {
        case DCG_PAPERS:
            return ReadPapers(*poValue, wIndex, pvOutput, dwCallerCount, pdwResult, oContext);
        case DCG_BINS:
            return ReadBins(*poValue, wIndex, pvOutput, dwCallerCount, pdwResult, oContext);
        case DCG_MEDIA_TYPES:
            return ReadMediaTypes(*poValue, wIndex, pvOutput, dwCallerCount, pdwResult, oContext);
        case DCG_MEDIA_READY:
            return ReadMediaReady(*poValue, wIndex, pvOutput, dwCallerCount, pdwResult, oContext);
        case DCG_DEPENDENT_FILES:
            return ReadDependentFiles(*poValue, wIndex, pvOutput, dwCallerCount, pdwResult,
                                      oContext);
        case DCG_DEVICE_VALUES:
            return ReadDeviceValues(*poValue, wIndex, dwCallerCount, pdwResult, oContext);
        // The flag is the second DWORD of the value and is answered as stored; an output buffer is
        // ignored.
        case DCG_STAPLE:
            *pdwResult = Read32(*poValue, 4);
            return Success(wIndex, oContext);
        default:
            return ReadResolutions(*poValue, wIndex, pvOutput, dwCallerCount, pdwResult, oContext);
    }
}

void CopyName(WCHAR* pszField, std::size_t cchField, const CVString& sText)
{
    // Clearing the whole field leaves no stale units behind the text, so equal names give equal
    // bytes and thus equal checksums. cchField must be at least 1.
    std::fill(pszField, pszField + cchField, WCHAR(0));
    const std::size_t cch = std::min<std::size_t>(sText.GetLength(), cchField - 1);
    std::memcpy(pszField, sText.GetString(), cch * sizeof(WCHAR));
}

CVString NameOf(const WCHAR* pszField, std::size_t cchField)
{
    std::size_t cch = 0;
    // The bound is tested before the unit is read, so a field filled to its end without a NUL is
    // not overrun.
    while (cch < cchField && pszField[cch] != 0)
        ++cch;
    return CVString(std::u16string(pszField, cch));
}

}  // namespace devcaps
