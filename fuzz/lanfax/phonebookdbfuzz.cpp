// Fuzz target of the local fax phonebook's records as the driver reads them
// through the phonebook library (loaded by name, as at print time): the input
// (after a first byte: bit 0 opens read-only, bit 1 leaves the groups out) is
// a phonebook file of any form and version the library knows, the older
// ANSI ones among them. Opened or refused, its records read as recipients
// whose texts end within their fields, and each can be looked up again.
#include "environment/operatingsystem.h"
#include "fuzzmachineroot.h"
#include "lanfax/ldapphonebook/phonebookdb.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

template <std::size_t N>
bool Ends(const char16_t (&ach)[N])
{
    return std::find(ach, ach + N, u'\0') != ach + N;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("phonebookdb");
    if (nSize == 0)
        return 0;
    static const CVString s_sPath = []
    {
        const CVString sFolder = OperatingSystem::GetTempPathW();
        OperatingSystem::CreateDirectoryW(sFolder);
        return sFolder + u"fuzz.vpb2";
    }();
    SimpleFile(s_sPath, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(pbData + 1, pbData + nSize), kFileAttributeActionClearReadOnly);

    // One phonebook stays initialised for the process, so that the library is
    // never unloaded between inputs: libFuzzer keeps reading the coverage
    // counters of every module it saw loaded.
    static PhonebookDB* const s_poKeeper = []
    {
        auto* po = new PhonebookDB;
        po->Initialize(nullptr, CVString(), false);
        return po;
    }();
    Check(s_poKeeper->IsReady());
    PhonebookDB oDb;
    oDb.Initialize(nullptr, CVString(), false);
    Check(oDb.IsReady());
    if (!oDb.OpenPhonebook(s_sPath, (pbData[0] & 1) != 0))
        return 0;
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    oDb.LoadPhonebook(vpoRecipients, (pbData[0] & 2) == 0);
    for (const SharedPtr<FAX_RECIPIENT>& po : vpoRecipients)
    {
        Check(Ends(po->name) && Ends(po->faxNumber) && Ends(po->organization) &&
              Ends(po->voicePhoneNumber) && Ends(po->emailAddress));
        oDb.GetPhonebookEntryId(CVString(po->name), CVString(po->faxNumber));
    }
    oDb.ClosePhonebook();
    return 0;
}
