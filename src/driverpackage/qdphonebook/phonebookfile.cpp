// Reading and writing the phonebook file format.
#include "driverpackage/qdphonebook/phonebookfile.h"

#include "driverpackage/qdphonebook/phonebookrecords.h"
#include "platform/core/text.h"

#include <cstddef>

namespace phonebook
{

namespace
{

// Signature, two version bytes, entry count, next id, extra field count and a reserved word fill
// bytes 0 to 11. Four zero bytes follow, then the stamp at 16 to 23 and eight more zero bytes.
constexpr std::size_t kFileHeaderBytes = 32;
// Id (2), type (1), padding (1), member count (2) and a reserved word (2).
constexpr std::size_t kEntryFixedBytes = 8;

/// The units 0x80..0x9F of Windows-1252; the five undefined bytes keep their
/// own value so that every byte survives a round trip.
constexpr char16_t s_acAnsi80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Outside 0x80..0x9F a byte and its unit have the same value. The parameter is unsigned because a
// negative char would miss the range test and the table.
char16_t AnsiUnit(unsigned char c)
{
    return (c >= 0x80 && c < 0xA0) ? s_acAnsi80[c - 0x80] : static_cast<char16_t>(c);
}

// The inverse of AnsiUnit: 0x20AC is found at index 0 and becomes 0x80, and 0x0081 at index 1
// becomes 0x81. A unit without a byte becomes '?', so the text keeps its length but not that
// character.
char AnsiByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (s_acAnsi80[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

/// Bounded little-endian reader: every read checks the bytes left.
class Reader
{
public:
    // Keeps a view and no copy; the bytes must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> ab) : m_ab(ab) {}

    bool U8(std::uint8_t& u)
    {
        // m_i never passes the size, because each method checks before it advances, so this
        // subtraction cannot wrap.
        if (m_ab.size() - m_i < 1)
            return false;
        u = m_ab[m_i++];
        return true;
    }
    bool U16(std::uint16_t& u)
    {
        if (m_ab.size() - m_i < 2)
            return false;
        // Low byte first: 0x34 0x12 reads as 0x1234. On failure neither the output nor the
        // position changes.
        u = static_cast<std::uint16_t>(m_ab[m_i] | (m_ab[m_i + 1] << 8));
        m_i += 2;
        return true;
    }
    bool Skip(std::size_t cb)
    {
        if (m_ab.size() - m_i < cb)
            return false;
        m_i += cb;
        return true;
    }
    /// A text field of `cUnits` units of one (ANSI) or two bytes; false when
    /// it has no terminator.
    bool Text(bool bWide, std::size_t cUnits, std::u16string& s)
    {
        const std::size_t cbUnit = bWide ? 2 : 1;
        // Divides the bytes left instead of multiplying the count, so a large count cannot
        // overflow.
        if ((m_ab.size() - m_i) / cbUnit < cUnits)
            return false;
        s.clear();
        bool bTerminated = false;
        for (std::size_t i = 0; i < cUnits; ++i)
        {
            const std::uint8_t* pb = m_ab.data() + m_i + i * cbUnit;
            const char16_t c =
                bWide ? static_cast<char16_t>(pb[0] | (pb[1] << 8)) : AnsiUnit(pb[0]);
            if (c == 0)
            {
                bTerminated = true;
                break;
            }
            s.push_back(c);
        }
        // Moves past the whole field even when the terminator came early, as the next field starts
        // at a fixed distance. Whatever follows the terminator is dropped.
        m_i += cUnits * cbUnit;
        return bTerminated;
    }
    bool AtEnd() const { return m_i == m_ab.size(); }
    std::size_t Left() const { return m_ab.size() - m_i; }

private:
    std::span<const std::uint8_t> m_ab;
    std::size_t m_i = 0;
};

void PutU16(std::vector<std::uint8_t>& ab, std::uint16_t u)
{
    ab.push_back(static_cast<std::uint8_t>(u & 0xFF));
    ab.push_back(static_cast<std::uint8_t>(u >> 8));
}

void PutU64(std::vector<std::uint8_t>& ab, std::uint64_t u)
{
    for (int i = 0; i < 8; ++i)
        ab.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Writes exactly cUnits units, cutting the text to cUnits - 1 so that a terminator always fits, as
// Reader::Text demands one. With 4 units "ABCDE" is stored as "ABC" and a zero. cUnits must be at
// least 1, or the subtraction wraps.
void PutText(std::vector<std::uint8_t>& ab, bool bWide, std::size_t cUnits, std::u16string_view s)
{
    const std::size_t cText = s.size() < cUnits - 1 ? s.size() : cUnits - 1;
    for (std::size_t i = 0; i < cUnits; ++i)
    {
        const char16_t c = i < cText ? s[i] : 0;
        if (bWide)
            PutU16(ab, c);
        else
            ab.push_back(static_cast<std::uint8_t>(AnsiByte(c)));
    }
}

}  // namespace

// Only an exact match of both version bytes gets the latest limit; any other version, a higher one
// included, gets the older limit.
int PhonebookContent::EntryLimit() const
{
    return versionMajor == kLatestVersionMajor && versionMinor == kLatestVersionMinor
               ? kLatestEntryLimit
               : kOlderEntryLimit;
}

// Wants the full 32-byte header although it reads bytes 16 to 23 alone. It does not look at the
// signature, and leaves uStamp untouched when it returns false.
bool ReadPhonebookStamp(std::span<const std::uint8_t> abHeader, std::uint64_t& uStamp)
{
    if (abHeader.size() < kFileHeaderBytes)
        return false;
    uStamp = 0;
    for (int i = 0; i < 8; ++i)
        uStamp |= static_cast<std::uint64_t>(abHeader[16 + i]) << (8 * i);
    return true;
}

// Fills oContent while it reads, so after false it may hold part of a file and must not be used.
bool ParsePhonebook(std::span<const std::uint8_t> abFile, PhonebookContent& oContent)
{
    if (abFile.size() < kFileHeaderBytes)
        return false;
    Reader oReader(abFile);
    std::uint16_t uSignature = 0, uCount = 0, uReserved = 0;
    // The results of the header reads are ignored because the size check above guarantees all 32
    // bytes.
    oReader.U16(uSignature);
    if (uSignature != kWidePhonebookSignature && uSignature != kAnsiPhonebookSignature)
        return false;
    oContent.bWide = uSignature == kWidePhonebookSignature;
    oReader.U8(oContent.versionMajor);
    oReader.U8(oContent.versionMinor);
    oReader.U16(uCount);
    oReader.U16(oContent.nextId);
    oReader.U16(oContent.extraFieldCount);
    oReader.U16(uReserved);
    ReadPhonebookStamp(abFile, oContent.stamp);
    // 12 bytes are read by now; skipping 20 leads to the first entry at 32. The stamp among them
    // was fetched by its fixed position.
    oReader.Skip(kFileHeaderBytes - 12);
    if (oContent.extraFieldCount < kMinExtraFields || oContent.extraFieldCount > kMaxExtraFields)
        return false;
    // Depends on the version bytes, so it can be asked for only after they are read.
    const int iLimit = oContent.EntryLimit();
    if (uCount > iLimit)
        return false;
    // Each entry needs at least its fixed part and its texts: a count that
    // claims more entries than the bytes can hold is refused before anything
    // is allocated for them.
    const std::size_t cbUnit = oContent.bWide ? 2 : 1;
    const std::size_t cbLeast =
        kEntryFixedBytes +
        cbUnit * (kNameUnits + kFaxNumberUnits + kExtraFieldUnits * oContent.extraFieldCount);
    if (oReader.Left() / cbLeast < uCount)
        return false;

    oContent.entries.clear();
    oContent.entries.reserve(uCount);
    for (std::uint16_t iEntry = 0; iEntry < uCount; ++iEntry)
    {
        PhonebookEntry oEntry;
        std::uint8_t uPad = 0;
        std::uint16_t uMembers = 0;
        if (!oReader.U16(oEntry.id) || !oReader.U8(oEntry.type) || !oReader.U8(uPad) ||
            !oReader.U16(uMembers) || !oReader.U16(uReserved))
            return false;
        if (oEntry.id == 0 || oEntry.id == kNoEntryId)
            return false;
        if (oEntry.type != kEntryTypeIndividual && oEntry.type != kEntryTypeGroup)
            return false;
        // An individual must have no members; a group may have none, but not more than the file
        // may have entries.
        if ((oEntry.type == kEntryTypeIndividual && uMembers != 0) || uMembers > iLimit)
            return false;
        if (!oReader.Text(oContent.bWide, kNameUnits, oEntry.name) ||
            !oReader.Text(oContent.bWide, kFaxNumberUnits, oEntry.faxNumber))
            return false;
        oEntry.extraFields.resize(oContent.extraFieldCount);
        for (std::u16string& sField : oEntry.extraFields)
            if (!oReader.Text(oContent.bWide, kExtraFieldUnits, sField))
                return false;
        // Checked before the resize, and it also guarantees the U16 reads below, whose results are
        // ignored. Member ids are not checked against the entries, so one may name an id that the
        // file does not hold.
        if (oReader.Left() / 2 < uMembers)
            return false;
        oEntry.memberIds.resize(uMembers);
        for (std::uint16_t& uMember : oEntry.memberIds)
        {
            oReader.U16(uMember);
            if (uMember == 0 || uMember == kNoEntryId)
                return false;
        }
        // Ids must be unique. Comparing with all earlier entries is quadratic, but the entry limit
        // bounds the work.
        for (const PhonebookEntry& oOther : oContent.entries)
            if (oOther.id == oEntry.id)
                return false;
        oContent.entries.push_back(std::move(oEntry));
    }
    // Bytes left over after the last entry make the file invalid.
    return oReader.AtEnd();
}

// Writes the layout that ParsePhonebook reads but checks none of its rules: the caller keeps ids,
// types and counts valid. Counts are stored in 16 bits.
std::vector<std::uint8_t> SerializePhonebook(const PhonebookContent& oContent)
{
    std::vector<std::uint8_t> ab;
    PutU16(ab, oContent.bWide ? kWidePhonebookSignature : kAnsiPhonebookSignature);
    ab.push_back(oContent.versionMajor);
    ab.push_back(oContent.versionMinor);
    PutU16(ab, static_cast<std::uint16_t>(oContent.entries.size()));
    PutU16(ab, oContent.nextId);
    PutU16(ab, oContent.extraFieldCount);
    PutU16(ab, 0);
    // Fills bytes 12 to 15 so that the stamp lands at 16, where ReadPhonebookStamp expects it.
    ab.insert(ab.end(), 4, 0);
    PutU64(ab, oContent.stamp);
    ab.insert(ab.end(), 8, 0);
    for (const PhonebookEntry& oEntry : oContent.entries)
    {
        PutU16(ab, oEntry.id);
        ab.push_back(oEntry.type);
        ab.push_back(0);
        PutU16(ab, static_cast<std::uint16_t>(oEntry.memberIds.size()));
        PutU16(ab, 0);
        PutText(ab, oContent.bWide, kNameUnits, oEntry.name);
        PutText(ab, oContent.bWide, kFaxNumberUnits, oEntry.faxNumber);
        // Runs to the header's field count, not the entry's own: missing fields are written blank
        // and surplus ones left out, so each record has the size the reader computes.
        for (std::size_t i = 0; i < oContent.extraFieldCount; ++i)
            PutText(ab, oContent.bWide, kExtraFieldUnits,
                    i < oEntry.extraFields.size() ? std::u16string_view(oEntry.extraFields[i])
                                                  : std::u16string_view());
        for (std::uint16_t uMember : oEntry.memberIds)
            PutU16(ab, uMember);
    }
    return ab;
}

std::u16string AnsiToWide(std::string_view sText)
{
    std::u16string s;
    s.reserve(sText.size());
    for (char c : sText)
        s.push_back(AnsiUnit(static_cast<unsigned char>(c)));
    return s;
}

std::string WideToAnsi(std::u16string_view sText)
{
    std::string s;
    s.reserve(sText.size());
    for (char16_t c : sText)
        s.push_back(AnsiByte(c));
    return s;
}

// Texts of different length are unequal without any case conversion.
bool EqualNoCase(std::u16string_view sLeft, std::u16string_view sRight)
{
    return sLeft.size() == sRight.size() && platform::CompareUpperCase(sLeft, sRight) == 0;
}

}  // namespace phonebook
