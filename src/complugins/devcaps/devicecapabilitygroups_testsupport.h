// Group values made field by field, for the tests and benchmarks of the
// device-capability groups.
#pragma once

#include "complugins/devcaps/devicecapabilitygroups.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace devcapstest
{

// Input for one paper record. Width and length are in tenths of a millimetre, so Letter is 2159 by
// 2794.
struct Paper
{
    WORD wNumber;
    LONG lWidth;
    LONG lLength;
    DWORD dwValue;
    DWORD dwType;
    std::u16string sName;
    // Last and defaulted, so that the brace lists of the tests can leave it out.
    DWORD dwUnits = 7491;
};

// Adds the object's bytes as they lie in memory, any padding included, so T must be a plain record
// without pointers or owned storage. The bytes are a copy: later changes to oValue do not reach
// the buffer.
template <typename T>
inline void Append(ByteBuffer& o, const T& oValue)
{
    const auto* pb = reinterpret_cast<const BYTE*>(&oValue);
    o.insert(o.end(), pb, pb + sizeof(T));
}

/// A sound papers value (checksum stamped) with the forms sums given.
inline ByteBuffer MakePapers(const std::vector<Paper>& voPapers, DWORD dwFormsCrc = 0,
                             DWORD dwCustomCrc = 0)
{
    ByteBuffer o;
    // The second field is the checksum, left zero until the stamp at the end.
    Append(o, DevCapsPaperHeader{dwFormsCrc, 0, dwCustomCrc, static_cast<DWORD>(voPapers.size())});
    for (const Paper& p : voPapers)
    {
        DevCapsPaperEntry e{};
        e.wPaperNumber = p.wNumber;
        e.lWidth = p.lWidth;
        e.lLength = p.lLength;
        e.dwSizeValue = p.dwValue;
        e.dwUnits = p.dwUnits;
        e.dwType = p.dwType;
        devcaps::CopyName(e.szName, 64, CVString(p.sName));
        Append(o, e);
    }
    // Stamped last, because the checksum covers the header and all the records; bytes added
    // afterwards would make the value unsound.
    devcaps::StampGroupChecksum(DCG_PAPERS, o);
    return o;
}

/// n papers: Letter (1, value 6430) first, then numbered ones of type 25001.
inline ByteBuffer MakeManyPapers(int n)
{
    std::vector<Paper> v;
    v.reserve(static_cast<std::size_t>(n));
    // Paper i gets number 100 + i and size 1000 + i by 2000 + i, so records stay distinguishable
    // even where the names repeat after 26 letters. From n = 157 on the numbers include 256, which
    // MakeAllGroups uses for its custom paper.
    for (int i = 0; i < n; ++i)
        v.push_back(i == 0 ? Paper{1, 2159, 2794, 6430, 25001, u"Letter"}
                           : Paper{static_cast<WORD>(100 + i), 1000 + i, 2000 + i,
                                   static_cast<DWORD>(7000 + i), 25001,
                                   u"Size " + std::u16string(1, char16_t(u'A' + i % 26))});
    return MakePapers(v);
}

struct Bin
{
    WORD wBin;
    DWORD dwTray;
    std::u16string sName;
};

// Starts from a zeroed record and copies the name into its 24-character array.
inline _tag_InputBinRec BinRec(const Bin& b)
{
    _tag_InputBinRec r{};
    r.wBin = b.wBin;
    r.dwTray = b.dwTray;
    devcaps::CopyName(r.szName, 24, CVString(b.sName));
    return r;
}

inline ByteBuffer MakeBins(const std::vector<Bin>& voBins)
{
    ByteBuffer o;
    Append(o, DevCapsListHeader{0, static_cast<DWORD>(voBins.size())});
    for (const Bin& b : voBins)
        Append(o, BinRec(b));
    devcaps::StampGroupChecksum(DCG_BINS, o);
    return o;
}

inline ByteBuffer MakeMediaTypes(const std::vector<std::pair<DWORD, std::u16string>>& vo)
{
    ByteBuffer o;
    Append(o, DevCapsListHeader{0, static_cast<DWORD>(vo.size())});
    for (const auto& m : vo)
    {
        DevCapsMediaTypeEntry e{};
        e.dwMediaType = m.first;
        devcaps::CopyName(e.szName, 64, CVString(m.second));
        Append(o, e);
    }
    devcaps::StampGroupChecksum(DCG_MEDIA_TYPES, o);
    return o;
}

// The first string of a pair is the paper, the second the media type; an empty media type is
// allowed and leaves the paper name on its own in the joined list.
inline ByteBuffer MakeMediaReady(const std::vector<std::pair<std::u16string, std::u16string>>& vo)
{
    ByteBuffer o;
    Append(o, DevCapsListHeader{0, static_cast<DWORD>(vo.size())});
    for (const auto& m : vo)
    {
        DevCapsMediaReadyEntry e{};
        devcaps::CopyName(e.szPaper, 64, CVString(m.first));
        devcaps::CopyName(e.szMediaType, 64, CVString(m.second));
        Append(o, e);
    }
    devcaps::StampGroupChecksum(DCG_MEDIA_READY, o);
    return o;
}

inline ByteBuffer MakeDependentFiles(const std::vector<std::u16string>& vs)
{
    ByteBuffer o;
    Append(o, DevCapsListHeader{0, static_cast<DWORD>(vs.size())});
    for (const auto& s : vs)
    {
        DevCapsDependentFileEntry e{};
        devcaps::CopyName(e.szName, 64, CVString(s));
        Append(o, e);
    }
    devcaps::StampGroupChecksum(DCG_DEPENDENT_FILES, o);
    return o;
}

// This group has no list header: the record itself is the value. dwValid is taken as given, so a
// record of zeros makes a value that is sound but has nothing to answer.
inline ByteBuffer MakeDeviceValues(const DevCapsDeviceValues& oValues)
{
    ByteBuffer o;
    Append(o, oValues);
    devcaps::StampGroupChecksum(DCG_DEVICE_VALUES, o);
    return o;
}

inline ByteBuffer MakeStaple(DWORD dwStaple)
{
    ByteBuffer o;
    Append(o, DevCapsStapleValue{0, dwStaple});
    devcaps::StampGroupChecksum(DCG_STAPLE, o);
    return o;
}

struct Resolution
{
    DWORD dwKind;
    DWORD dwX;
    DWORD dwY;
};

// Does not limit the number of entries, which lets a test build a list that is too long yet
// correctly stamped.
inline ByteBuffer MakeResolutions(const std::vector<Resolution>& vo)
{
    ByteBuffer o;
    DevCapsResolutionHeader h{};
    h.dwCount = static_cast<DWORD>(vo.size());
    // The whole list is scanned before the header is appended, since the flag must be set in the
    // header before its bytes are copied. A 200 dpi entry still counts in dwCount.
    for (const Resolution& r : vo)
        if (r.dwKind == DEVCAPS_RESOLUTION_200)
            h.byHidden = 1;
    Append(o, h);
    for (const Resolution& r : vo)
    {
        DevCapsResolutionEntry e{};
        e.dwKind = r.dwKind;
        e.dwXdpi = r.dwX;
        e.dwYdpi = r.dwY;
        devcaps::CopyName(e.szName, 32, CVString::Format(u"%u x %u", r.dwX, r.dwY));
        Append(o, e);
    }
    devcaps::StampGroupChecksum(DCG_RESOLUTIONS, o);
    return o;
}

/// A value of every group, as a small printer has them.
inline std::vector<ByteBuffer> MakeAllGroups()
{
    DevCapsDeviceValues d{};
    // With these bits set, the device-value test gets its answers from the fields below.
    d.dwValid = 0x1FF | DEVCAPS_VALID_TRAY_MAPPING;
    d.dwCollate = 1;
    d.dwColor = 1;
    d.dwCopies = 999;
    d.dwDuplex = 1;
    d.dwPrinterMemory = 512;
    // The two rates differ by one on purpose of telling them apart: DC_PRINTRATEPPM must give 40
    // and DC_PRINTRATE 41.
    d.dwPagesPerMinute = 40;
    d.dwPrintRate = 41;
    d.dwPrintRateUnit = 7700;
    // Tenths of a millimetre again: at most 304.8 by 457.2 mm, at least 76.2 by 127 mm.
    d.wMaxWidth = 3048;
    d.wMaxLength = 4572;
    d.wMinWidth = 762;
    d.wMinLength = 1270;
    // The order is that of the group enum, because callers pick a value with vo[DCG_...]. The
    // first bin, media type and resolution are also the entries that the spooler's padding
    // repeats.
    return {
        MakePapers({{1, 2159, 2794, 6430, 25001, u"Letter"},
                    {9, 2100, 2970, 6436, 25001, u"A4"},
                    {20, 1048, 2413, 6500, 25002, u"Envelope #10"},
                    {256, 2159, 2794, 6430, 25008, u"Custom"}}),
        MakeBins({{15, 6600, u"Automatic"}, {1, 6601, u"Tray 1"}, {2, 6602, u"Tray 2"}}),
        MakeMediaTypes({{5001, u"Unspecified"}, {6800, u"Plain"}, {6801, u"Bond"}}),
        MakeMediaReady({{u"Letter", u"Plain"}, {u"A4", u""}}),
        MakeDependentFiles({u"qdui.so", u"qdstepa.so"}),
        MakeDeviceValues(d),
        MakeStaple(1),
        MakeResolutions({{0, 600, 600}, {1, 1200, 1200}, {2, 200, 200}}),
    };
}

}  // namespace devcapstest
