// Fuzz target of the passcode store's reading of the user's registry: the
// input is the "PasscodeDatabase" value (after a first byte whose low two
// bits choose the "PasscodeManagement" state: 0 single, 1 multiple, else
// none; with bit 2 the entries' passcodes of a value that decodes are
// enciphered here from their own bytes, as this user's store holds them, so
// that they decipher). The store is
// made from the registry as the driver makes it, and asked for every kind of
// passcode, so that each entry's enciphered passcode goes through the
// decryption, and so do the legacy values, which hold the same bytes. A value that decodes writes a
// value that decodes to the same entries. The registry is the process's own
// (fuzzmachineroot.h makes it before the libraries' load-time set-up reads
// it), and every input starts from it without the store's key, so that
// nothing an earlier input (or the store's own writes for it) left there is
// read back.
#include "complugins/userpreferences/passcodestore.h"
#include "environment/user.h"
#include "fuzzsupport.h"
#include "utilities/encryption/dataencrypter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

using qdfuzz::Check;

bool SameEntries(const std::vector<PasscodeRecord>& voFirst,
                 const std::vector<PasscodeRecord>& voSecond)
{
    if (voFirst.size() != voSecond.size())
        return false;
    for (std::size_t i = 0; i < voFirst.size(); ++i)
        if (voFirst[i].uiIndex != voSecond[i].uiIndex || voFirst[i].sName != voSecond[i].sName ||
            voFirst[i].oPasscode != voSecond[i].oPasscode)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("passcodedatabase");
    if (nSize == 0)
        return 0;
    const ByteBuffer oValue(pbData + 1, pbData + nSize);

    // The value alone: decoded whole or refused whole.
    const auto ovoEntries = PasscodeStore::DecodeDatabase(oValue);
    if (ovoEntries)
    {
        const auto ovoAgain =
            PasscodeStore::DecodeDatabase(PasscodeStore::EncodeDatabase(*ovoEntries));
        Check(ovoAgain.has_value());
        const auto ovoThird =
            PasscodeStore::DecodeDatabase(PasscodeStore::EncodeDatabase(*ovoAgain));
        Check(ovoThird.has_value() && SameEntries(*ovoAgain, *ovoThird));
    }

    // Through the registry, as the driver reads it.
    ByteBuffer oStored = oValue;
    if ((pbData[0] & 4) != 0 && ovoEntries)
    {
        const DataEncrypter oEncrypter;
        std::vector<PasscodeRecord> voSealed = *ovoEntries;
        for (PasscodeRecord& o : voSealed)
            o.oPasscode = DataEncrypter::EncryptString(o.oPasscode.getAsStringValue());
        oStored = PasscodeStore::EncodeDatabase(voSealed);
    }
    const User oUser;
    oUser.DeleteUserKeyInRegistry(PasscodeStore::kKey, true);
    Check(
        !oUser.DoesUserDataExistInRegistry(PasscodeStore::kKey, u"PasscodeDatabase", true, false));
    // A write the registry refuses (its disk full) leaves the value absent,
    // and the store then rightly reads no entries; the comparison below is of
    // a value that was stored.
    const bool fStored = oUser.StoreUserDataBytesInRegistry(
        PasscodeStore::kKey, u"PasscodeDatabase", false, oStored, true);
    if ((pbData[0] & 3) < 2)
        oUser.StoreUserDataLongInRegistry(PasscodeStore::kKey, u"PasscodeManagement", false,
                                          pbData[0] & 3, true);
    else
        oUser.DeleteUserDataInRegistry(PasscodeStore::kKey, u"PasscodeManagement", true);
    oUser.StoreUserDataBytesInRegistry(
        PasscodeStore::kKey, u"PasscodeTime", false,
        ByteBuffer(oValue.begin(), oValue.begin() + static_cast<std::ptrdiff_t>(
                                                        std::min<std::size_t>(oValue.size(), 8))),
        true);
    // The legacy values of every family hold the same bytes as a passcode.
    for (const std::int32_t iFamily : {8430, 8431, 8432, 8433, 8434})
    {
        const auto [sSavedJobName, sName] = PasscodeStore::LegacyValueNames(iFamily);
        for (const CVString& s : {sSavedJobName, sName})
            if (!s.IsEmpty())
                oUser.StoreUserDataBytesInRegistry(PasscodeStore::kKey, s, false, oValue, true);
    }
    PasscodeStore oStore(PasscodeRules{});
    const auto ovoStored = PasscodeStore::DecodeDatabase(oStored);
    Check(fStored && ovoStored ? SameEntries(oStore.GetEntries(), *ovoStored)
                               : oStore.GetEntries().empty());
    for (const std::int32_t iFamily : {8430, 8431, 8432, 8433, 8434, 0})
    {
        oStore.GetJobPasscode(iFamily);
        oStore.GetSavedJobPasscode(iFamily);
        for (const std::int32_t iType :
             {PasscodeJobType::kJobPassword, PasscodeJobType::kSavePassword,
              PasscodeJobType::kSecurePrintUiPasscode, PasscodeJobType::kSaveUiPasscode})
            oStore.GetPasscode(iType, iFamily);
    }
    oStore.GetPasscodeTime();
    return 0;
}
