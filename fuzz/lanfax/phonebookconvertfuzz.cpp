// Fuzz target of the old phonebooks' conversion: the input (after a first
// byte) is a phonebook file of any form and version the phonebook library
// knows, left behind by an earlier fax set-up as "default.vpb". The first
// byte chooses what stands at the new path "default.vpb2" already: bit 0 a
// file, bit 1 read-only, bit 2 the user's answer to the question whether to
// replace it (OK or Cancel). The conversion copies the old records and groups
// into a new phonebook of the current format; the old file stays as it was,
// and a phonebook it made opens in the current format with its records'
// texts ending within their fields.
#include "environment/operatingsystem.h"
#include "fuzzmachineroot.h"
#include "lanfax/ldapphonebook/phonebookdb.h"
#include "platform/testing/recordingpresenter.h"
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

ByteBuffer ReadAll(const CVString& sPath)
{
    ByteBuffer o;
    SimpleFile(sPath, kCharacterEncodingAsStored).ReadTheFile(o, 0);
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("phonebookconvert");
    if (nSize == 0)
        return 0;
    static const CVString s_sFolder = []
    {
        const CVString sFolder = OperatingSystem::GetTempPathW();
        OperatingSystem::CreateDirectoryW(sFolder);
        return sFolder;
    }();
    static platform::RecordingPresenter s_oPresenter;
    const CVString sOld = s_sFolder + u"default.vpb";
    const CVString sNew = s_sFolder + u"default.vpb2";
    const ByteBuffer oOld(pbData + 1, pbData + nSize);
    SimpleFile(sOld, kCharacterEncodingAsStored)
        .WriteTheFile(oOld, kFileAttributeActionClearReadOnly);
    OperatingSystem::SetFileReadonlyHidden(sNew, false);
    OperatingSystem::DeleteFileW(sNew);
    const bool bExisting = (pbData[0] & 1) != 0;
    const bool bReadOnly = (pbData[0] & 2) != 0;
    if (bExisting)
    {
        SimpleFile(sNew, kCharacterEncodingAsStored)
            .WriteTheFile(ByteBuffer{1, 2, 3}, kFileAttributeActionClearReadOnly);
        OperatingSystem::SetFileReadonlyHidden(sNew, bReadOnly);
    }
    s_oPresenter.Clear();
    s_oPresenter.QueueReplies({(pbData[0] & 4) != 0 ? IDCANCEL : IDOK});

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
    oDb.SetPhonebook(sOld);
    const bool bConverted = oDb.ConvertPhonebook(false);
    Check(ReadAll(sOld) == oOld);
    if (bConverted)
        Check(oDb.GetPhonebook().Compare(sNew.GetString()) == 0);
    // A read-only phonebook at the new path is never replaced.
    if (bExisting && bReadOnly)
        Check(!bConverted && ReadAll(sNew).size() == 3);
    if (!bConverted || !oDb.OpenPhonebook(sNew, true))
        return 0;
    Check(oDb.IsPhonebookUnicode() && oDb.IsPhonebookLatestVPB());
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    oDb.LoadPhonebook(vpoRecipients, true);
    for (const SharedPtr<FAX_RECIPIENT>& po : vpoRecipients)
        Check(Ends(po->name) && Ends(po->faxNumber) && Ends(po->organization) &&
              Ends(po->voicePhoneNumber) && Ends(po->emailAddress));
    oDb.ClosePhonebook();
    return 0;
}
