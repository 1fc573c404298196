// Reads arbitrary bytes as a phonebook file. What reads back must write out
// to the same bytes' meaning: a second read of the written file succeeds and
// gives the same entries.
#include "driverpackage/qdphonebook/phonebookfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pb, std::size_t cb)
{
    phonebook::PhonebookContent oContent;
    if (!phonebook::ParsePhonebook(std::span<const std::uint8_t>(pb, cb), oContent))
        return 0;
    const std::vector<std::uint8_t> ab = phonebook::SerializePhonebook(oContent);
    phonebook::PhonebookContent oAgain;
    if (!phonebook::ParsePhonebook(ab, oAgain) || oAgain.entries.size() != oContent.entries.size())
        std::abort();
    for (std::size_t i = 0; i < oContent.entries.size(); ++i)
        if (oAgain.entries[i].name != oContent.entries[i].name ||
            oAgain.entries[i].memberIds != oContent.entries[i].memberIds)
            std::abort();
    return 0;
}
