// Fuzz target of the local fax phonebook's records as the driver reads them
// through the phonebook library (loaded by name, as at print time): the input
// (after a first byte: bit 0 opens read-only, bit 1 leaves the groups out) is
// a phonebook file of any form and version the library knows, the older
// ANSI ones among them. Opened or refused, its records read as recipients
// whose texts end within their fields, and each can be looked up again.
#include "lanfax/fuzzphonebook.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using qdfuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("phonebookdb");
    if (nSize == 0)
        return 0;
    static const CVString s_sPath = qdfuzz::PhonebookFolder() + u"fuzz.vpb2";
    SimpleFile(s_sPath, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(pbData + 1, pbData + nSize), kFileAttributeActionClearReadOnly);

    qdfuzz::KeepPhonebookLibraryLoaded();
    PhonebookDB oDb;
    oDb.Initialize(nullptr, CVString(), false);
    Check(oDb.IsReady());
    if (!oDb.OpenPhonebook(s_sPath, (pbData[0] & 1) != 0))
        return 0;
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    oDb.LoadPhonebook(vpoRecipients, (pbData[0] & 2) == 0);
    qdfuzz::CheckRecipientTexts(vpoRecipients);
    for (const SharedPtr<FAX_RECIPIENT>& po : vpoRecipients)
        oDb.GetPhonebookEntryId(CVString(po->name), CVString(po->faxNumber));
    oDb.ClosePhonebook();
    return 0;
}
