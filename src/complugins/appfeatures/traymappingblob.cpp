/*
 * Packs a mapping text and its tray entries into a fixed-layout byte blob, reads such a blob back,
 * and converts it to and from its compressed form. Storing runs Build, then Compress; loading runs
 * Expand, then Parse, which also needs the CRC kept outside the blob. Build and Parse share the
 * same literal offsets and field sizes, so a layout change must be made in both and needs a new
 * version number. No state is kept between calls.
 */
#include "complugins/appfeatures/traymappingblob.h"

#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <algorithm>
#include <cstddef>

namespace
{

using PrivateDevmodeBlock::ReadU16;
using PrivateDevmodeBlock::ReadU32;
using PrivateDevmodeBlock::WriteU16;
using PrivateDevmodeBlock::WriteU32;

/// Writes at most `cchField` - 1 units of the text and leaves the rest zero.
void WriteText(BYTE* pb, const CVString& s, DWORD cchField)
{
    // The field size must be at least 1, or the subtraction wraps. No terminator is written: the
    // buffer has to be zeroed beforehand, as Build does.
    const std::size_t cch = std::min<std::size_t>(s.GetView().size(), cchField - 1);
    for (std::size_t i = 0; i < cch; ++i)
        WriteU16(pb + 2 * i, s.GetView()[i]);
}

/// The text of a field, up to its first zero unit and at most `cchField` - 1
/// units: the last unit is the terminator's, whatever the field holds there.
CVString ReadText(const BYTE* pb, DWORD cchField)
{
    std::u16string s;
    // Adding on the left avoids a wrap for a size of 0. A field of 24 units is read from index 0
    // to 22.
    for (DWORD i = 0; i + 1 < cchField; ++i)
    {
        const char16_t c = ReadU16(pb + std::size_t{2} * i);
        if (c == 0)
            break;
        s.push_back(c);
    }
    return CVString(s.c_str(), static_cast<int>(s.size()));
}

}  // namespace

ByteBuffer TrayMappingBlob::Build(const CVString& sText,
                                  const std::vector<TrayMappingEntry>& voEntries)
{
    // The zero fill supplies the text terminators and the padding. Three entries take 524 + 3 x
    // 178 = 1058 bytes.
    ByteBuffer oBlob(s_cbHeader + s_cbEntry * voEntries.size(), 0);
    WriteU32(oBlob.data() + 4, static_cast<std::uint32_t>(voEntries.size()));
    WriteText(oBlob.data() + 8, sText, s_cchText);
    WriteU32(oBlob.data() + 520, s_dwVersion);
    BYTE* pb = oBlob.data() + s_cbHeader;
    for (const TrayMappingEntry& o : voEntries)
    {
        WriteU16(pb, o.wBin);
        WriteText(pb + 2, o.sTrayKeyword, s_cchKeyword);
        WriteText(pb + 130, o.sName, s_cchName);
        pb += s_cbEntry;
    }
    // The checksum comes last because it covers the count, texts and version written above.
    WriteU32(oBlob.data(), ComputeCrc(oBlob));
    return oBlob;
}

DWORD TrayMappingBlob::ComputeCrc(const ByteBuffer& oBlob)
{
    if (oBlob.size() < 4)
        return 0;
    // The field is zeroed in a copy, so the caller's blob keeps its CRC.
    ByteBuffer oCopy(oBlob);
    WriteU32(oCopy.data(), 0);
    return Crc32::GetCrc(oCopy.data(), static_cast<DWORD>(oCopy.size()), s_dwCrcSeed);
}

TrayMappingBlob::ParseResultEnum TrayMappingBlob::Parse(const ByteBuffer& oBlob, DWORD dwStoredCrc,
                                                        CVString& sText,
                                                        std::vector<TrayMappingEntry>& voEntries)
{
    // This check comes first because the reads at offsets 4 and 520 need a whole header.
    if (oBlob.size() < s_cbHeader)
        return PARSE_TOO_SHORT;
    // The comparison is with the caller's value; the blob's own field at offset 0 is not
    // consulted.
    if (ComputeCrc(oBlob) != dwStoredCrc)
        return PARSE_BAD_CRC;
    if (ReadU32(oBlob.data() + 520) != s_dwVersion)
        return PARSE_BAD_VERSION;
    // The count is outside input: the entries it claims must all be there.
    const std::uint64_t ullCount = ReadU32(oBlob.data() + 4);
    // The sum is 64 bits wide: 178 x 0xFFFFFFFF is 764504178510, which would wrap in 32 bits and
    // let a huge count pass. Extra bytes after the last entry are accepted.
    if (oBlob.size() < s_cbHeader + s_cbEntry * ullCount)
        return PARSE_TOO_SHORT;
    std::vector<TrayMappingEntry> vo;
    vo.reserve(static_cast<std::size_t>(ullCount));
    const BYTE* pb = oBlob.data() + s_cbHeader;
    for (std::uint64_t i = 0; i < ullCount; ++i, pb += s_cbEntry)
    {
        TrayMappingEntry o;
        o.wBin = ReadU16(pb);
        o.sTrayKeyword = ReadText(pb + 2, s_cchKeyword);
        o.sName = ReadText(pb + 130, s_cchName);
        vo.push_back(std::move(o));
    }
    // The outputs are assigned only here, after the last check, so a refused blob leaves them
    // untouched.
    sText = ReadText(oBlob.data() + 8, s_cchText);
    voEntries = std::move(vo);
    return PARSE_OK;
}

ByteBuffer TrayMappingBlob::Compress(const ByteBuffer& oBlob)
{
    ByteBuffer oStored;
    CabCompressedBuffer::CompressBuffer(oBlob.data(), static_cast<DWORD>(oBlob.size()), oStored,
                                        -1);
    return oStored;
}

bool TrayMappingBlob::Expand(const ByteBuffer& oStored, ByteBuffer& oBlob)
{
    oBlob.clear();
    try
    {
        CabCompressedBuffer::UncompressBuffer(oStored, oBlob);
        return true;
    }
    catch (const VelkorException&)
    {
        // A stored value that does not expand is no mapping.
        oBlob.clear();
        return false;
    }
}
