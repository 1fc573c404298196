// The content of a phonebook file held in memory, and its reading and writing
// in the file format described in phonebookrecords.h. Texts are held as UTF-16
// for both forms; the ANSI form's bytes are Windows-1252.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace phonebook
{

/// One entry of a phonebook file.
struct PhonebookEntry
{
    std::uint16_t id = 0;
    std::uint8_t type = 1;  ///< 1 individual, 2 group
    std::u16string name;
    std::u16string faxNumber;
    std::vector<std::u16string> extraFields;  ///< as many as the file's extra-field count
    std::vector<std::uint16_t> memberIds;     ///< a group's members
};

/// A whole phonebook file.
struct PhonebookContent
{
    bool bWide = true;  ///< UTF-16 text (signature 0x5347), else ANSI (0xBB1A)
    std::uint8_t versionMajor = 2;
    std::uint8_t versionMinor = 2;
    std::uint16_t nextId = 1;
    std::uint16_t extraFieldCount = 5;
    std::uint64_t stamp = 0;
    std::vector<PhonebookEntry> entries;

    /// 2500 for version 2.2, else 1000.
    int EntryLimit() const;
};

/// Reads a whole file. False, with `oContent` unspecified, for anything that
/// breaks the format: too short, too long, an unknown signature, counts that
/// claim more than the bytes hold, a text field without its terminator, a bad
/// id or type. Never reads past the end of `abFile`.
bool ParsePhonebook(std::span<const std::uint8_t> abFile, PhonebookContent& oContent);

/// Reads only the stamp of a file's first 32 bytes; false when there are fewer.
bool ReadPhonebookStamp(std::span<const std::uint8_t> abHeader, std::uint64_t& uStamp);

/// The file's bytes. Texts are cut to their field's capacity.
std::vector<std::uint8_t> SerializePhonebook(const PhonebookContent& oContent);

/// Windows-1252 conversions of the ANSI form; a unit that 1252 cannot hold
/// becomes "?".
std::u16string AnsiToWide(std::string_view sText);
std::string WideToAnsi(std::u16string_view sText);

/// Equal without regard to letter case.
bool EqualNoCase(std::u16string_view sLeft, std::u16string_view sRight);

}  // namespace phonebook
