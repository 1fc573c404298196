// Fuzz target of the old phonebooks' conversion: the input (after a first
// byte) is a phonebook file of any form and version the phonebook library
// knows, left behind by an earlier fax set-up as "default.vpb". The first
// byte chooses what stands at the new path "default.vpb2" already: bit 0 a
// file, bit 1 read-only, bit 2 the user's answer to the question whether to
// replace it (OK or Cancel). The conversion copies the old records and groups
// into a new phonebook of the current format; the old file stays as it was,
// and a phonebook it made opens in the current format with its records'
// texts ending within their fields.
#include "lanfax/fuzzphonebook.h"
#include "platform/testing/recordingpresenter.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

using qdfuzz::Check;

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
    const CVString& sFolder = qdfuzz::PhonebookFolder();
    static platform::RecordingPresenter s_oPresenter;
    const CVString sOld = sFolder + u"default.vpb";
    const CVString sNew = sFolder + u"default.vpb2";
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

    qdfuzz::KeepPhonebookLibraryLoaded();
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
    qdfuzz::CheckRecipientTexts(vpoRecipients);
    oDb.ClosePhonebook();
    return 0;
}
