// A limited user in a process of her own, on the machine's shared store, gets
// past no access list by another road than the check of the object: not by
// the records' keys, not by moving, replacing or deleting what guards a file,
// not through a key or file deleted and made again, not through a handle
// opened before.
#include "platform/dataprotection/dataprotection.h"
#include "platform/dataprotection/machinecheckvalue.h"
#include "platform/files/file.h"
#include "platform/files/filecopy.h"
#include "platform/files/fileoperations.h"
#include "platform/files/linkoperations.h"
#include "platform/identity/identity.h"
#include "platform/identity/otherprocess_testsupport.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/windowspath.h"
#include "platform/profile/privateprofile.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/sqliteregistrystore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace platform;
using namespace platform::twousers;

// The tests here prepare keys, files and access lists in the test process, act on them as another
// user, and compare the resulting codes with named steps. A lambda run through InAnotherProcess
// hands its codes back as a vector, which ExpectCodes takes together with the step list, so both
// must keep the same order. The registry store and the file tree are what the processes share; a
// step sees what earlier steps left there. After the steps each test looks at the store or the
// files again from its own process, because a refusal code alone would not show that the data
// stayed as it was.
std::string ReadRealFile(std::u16string_view sPath)
{
    File oFile;
    // One read of at most 256 bytes is enough for the short contents used here; a longer file
    // would come back cut off.
    std::string sContent(256, '\0');
    DWORD cbRead = 0;
    // The read runs only if the open succeeded. Either failure gives an empty string, so a
    // comparison with the expected text fails in the caller.
    if (File::Open(sPath, GENERIC_READ, OPEN_EXISTING, oFile) != ERROR_SUCCESS ||
        oFile.Read(sContent.data(), static_cast<DWORD>(sContent.size()), cbRead) != ERROR_SUCCESS)
        return std::string();
    // Without the cut the string would keep its zero padding: "report" would be 256 characters
    // long instead of 6 and compare unequal.
    sContent.resize(cbRead);
    return sContent;
}

// The name of the key that holds the record of a key, as the store lists it.
std::u16string RecordKeyOf(std::u16string_view sUpperKeyPath)
{
    // The store takes the whole path with the root's name. The value returned below leaves the
    // root out, because callers pass it beside HKEY_LOCAL_MACHINE.
    const std::u16string sKeys = u"HKEY_LOCAL_MACHINE\\SYSTEM\\Security\\Objects\\Keys";
    IRegistryStore& oStore = IRegistryStore::Default();
    std::vector<std::u16string> vsRecords;
    std::vector<RegistryValue> voValues;
    // An EXPECT, since the fatal ASSERT forms of gtest cannot be used in a function that returns a
    // value. voValues is filled only because the call wants it.
    EXPECT_EQ(oStore.ListKey(sKeys, vsRecords, voValues), ERROR_SUCCESS);
    for (const std::u16string& sRecord : vsRecords)
    {
        DWORD dwType = 0;
        std::vector<std::uint8_t> vbPath;
        // A key without a readable Path value cannot be matched, so the search goes on with the
        // next one.
        if (oStore.QueryValue(sKeys + u"\\" + sRecord, u"Path", dwType, vbPath) != ERROR_SUCCESS)
            continue;
        std::u16string sPath;
        // The value holds UTF-16 with the low byte first: the bytes 48 00 become 0x0048, 'H'. The
        // bound i + 1 leaves out an odd last byte, and zero units are dropped so that the
        // terminator does not spoil the comparison.
        for (std::size_t i = 0; i + 1 < vbPath.size(); i += 2)
            if (vbPath[i] != 0 || vbPath[i + 1] != 0)
                sPath.push_back(static_cast<char16_t>(vbPath[i] | (vbPath[i + 1] << 8)));
        // The comparison is exact, so the caller has to spell the path in upper case as the record
        // does, although the key itself was created in mixed case.
        if (sPath == sUpperKeyPath)
            return u"SYSTEM\\Security\\Objects\\Keys\\" + sRecord;
    }
    // This marks the test as failed without stopping it; the caller goes on with an empty key
    // path.
    ADD_FAILURE() << "no record";
    return std::u16string();
}

// Lays a record out as the bytes of a REG_SZ value: its formatted text with the closing zero, each
// unit low byte first, so 'A' becomes 41 00. It is the same layout that RecordKeyOf reads back
// from Path.
std::vector<std::uint8_t> Descriptor(const SecurityRecord& oRecord)
{
    std::vector<std::uint8_t> vb;
    for (char16_t ch : FormatSecurityRecord(oRecord) + u'\0')
    {
        vb.push_back(static_cast<std::uint8_t>(ch & 0xFF));
        vb.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    return vb;
}

// The test process sets up the guarded objects, alice tries each road in turn, and the records are
// then read again. Bob comes last, because he needs the list that alice has put on the open key.
TEST(AccessRoadsTest, ALimitedUserRewritesNoRecordAndTakesNoList)
{
    // The administrators' key and vault; a key without a list that anyone may
    // take; the machine secret.
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Revoked"), ERROR_SUCCESS);
    // DACL_SECURITY_INFORMATION limits the call to the access list; the record's owner is not part
    // of what is set.
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Revoked",
                                AdministratorsOnly(KEY_ALL_ACCESS), DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Open"), ERROR_SUCCESS);
    const std::u16string sVault = u"C:\\ProgramData\\Vault";
    ASSERT_EQ(CreateDirectoryTree(sVault), ERROR_SUCCESS);
    // No list is set on the file itself. The later refusal to read it therefore has to come from
    // the list of its folder.
    ASSERT_EQ(WriteFile(sVault + u"\\secret.txt", "secret"), ERROR_SUCCESS);
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, sVault, AdministratorsOnly(kFileAll),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    std::vector<std::uint8_t> vbCheck;
    // The check value is not used further. The call is made for the machine secret behind it,
    // whose folder is one of alice's targets.
    ASSERT_EQ(MakeMachineCheckValue(u"Test", std::vector<std::uint8_t>{1}, vbCheck), TRUE);
    // This lookup has to follow the SetSecurityRecord call on the key, as there is no record to
    // find before it.
    const std::u16string sRecord = RecordKeyOf(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\REVOKED");
    // Everything before the last backslash is kept: C:\\A\\b would give C:\\A.
    const std::u16string sSecretFolder =
        GetMachineSecretFilePath().substr(0, GetMachineSecretFilePath().find_last_of(u'\\'));

    // A list that would give alice the whole object. It serves for the key, the vault and the open
    // key alike, since what counts is whether she may set it at all.
    const SecurityRecord oHers =
        Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, KEY_ALL_ACCESS, kAliceSid}});
    // This record carries an owner and no list, and goes with OWNER_SECURITY_INFORMATION, so that
    // taking ownership is tried apart from changing the list.
    SecurityRecord oHerOwner;
    oHerOwner.sOwnerSid = kAliceSid;
    // The entries stand in the order of the codes returned below, fifteen on each side. A step
    // added to one has to be added at the same place in the other, or names and codes drift apart.
    const std::vector<Step> voSteps = {
        {"the record's key for setting values", ERROR_ACCESS_DENIED},
        {"the record's key for reading", ERROR_ACCESS_DENIED},
        {"the records' key", ERROR_ACCESS_DENIED},
        {"a new key among the records", ERROR_ACCESS_DENIED},
        {"the records deleted with their tree", ERROR_ACCESS_DENIED},
        {"the records copied out", ERROR_ACCESS_DENIED},
        {"the key's list set", ERROR_ACCESS_DENIED},
        {"the key's owner taken", ERROR_ACCESS_DENIED},
        {"the key's record deleted", ERROR_ACCESS_DENIED},
        {"the vault's list set", ERROR_ACCESS_DENIED},
        {"the secret's folder's record deleted", ERROR_ACCESS_DENIED},
        {"the key opened for setting values", ERROR_ACCESS_DENIED},
        {"the vault's file read", ERROR_ACCESS_DENIED},
        {"an open key's list set", ERROR_SUCCESS},
        {"its list changed again by her, who is not its owner", ERROR_ACCESS_DENIED},
    };
    ExpectCodes(
        voSteps,
        InAnotherProcess(
            Alice(),
            [&]() -> std::vector<LSTATUS>
            {
                // She writes the records as a store writer would.
                HKEY hRecord = nullptr;
                // The code is kept for the first step. Should the open succeed, the block below
                // really writes her list into the record, so the harm would also show in the later
                // steps and in the final comparison of the list.
                LSTATUS lRecord =
                    RegistryOpenKey(HKEY_LOCAL_MACHINE, sRecord, KEY_SET_VALUE, &hRecord);
                if (lRecord == ERROR_SUCCESS)
                {
                    const std::vector<std::uint8_t> vb = Descriptor(oHers);
                    RegistrySetValue(hRecord, u"Descriptor", REG_SZ, vb.data(),
                                     static_cast<DWORD>(vb.size()));
                    RegistryCloseKey(hRecord);
                }
                HKEY hOpen = nullptr;
                // The copy goes into the key that has no list yet, so a refusal speaks for the
                // source and not for the destination. It has to happen before the steps below put
                // a read-only list on that key.
                RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Open", KEY_ALL_ACCESS, &hOpen);
                const LSTATUS lCopy =
                    RegistryCopyTree(HKEY_LOCAL_MACHINE, u"SYSTEM\\Security", hOpen);
                RegistryCloseKey(hOpen);
                // KEY_READ contains no right to change the list. Once this list is set, alice can
                // no longer replace it, and the last step depends on that.
                const SecurityRecord oReadOnly =
                    Dacl({{ACCESS_ALLOWED_ACE_TYPE, 0, KEY_READ, kAliceSid}});
                const std::u16string sOpen = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Open";
                // The elements of a braced list are evaluated from left to right, so the calls run
                // in the order written. The last two rely on it: the first sets the read-only
                // list, the second is refused because of it.
                return {
                    lRecord,
                    OpenAndClose(HKEY_LOCAL_MACHINE, sRecord, KEY_READ),
                    OpenAndClose(HKEY_LOCAL_MACHINE, u"SYSTEM\\Security\\Objects", KEY_SET_VALUE),
                    CreateAndClose(HKEY_LOCAL_MACHINE, sRecord + u"x"),
                    RegistryDeleteTree(HKEY_LOCAL_MACHINE, u"SYSTEM\\Security"),
                    lCopy,
                    SetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Revoked",
                                      oHers, DACL_SECURITY_INFORMATION),
                    SetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Revoked",
                                      oHerOwner, OWNER_SECURITY_INFORMATION),
                    DeleteSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Revoked"),
                    SetSecurityRecord(SE_FILE_OBJECT, sVault, oHers, DACL_SECURITY_INFORMATION),
                    DeleteSecurityRecord(SE_FILE_OBJECT, sSecretFolder),
                    OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Revoked", KEY_SET_VALUE),
                    OpenFile(sVault + u"\\secret.txt", GENERIC_READ),
                    // What has no list is anyone's, its list included; setting
                    // the list makes her no owner of the administrators' key.
                    SetSecurityRecord(SE_REGISTRY_KEY, sOpen, oReadOnly, DACL_SECURITY_INFORMATION),
                    SetSecurityRecord(SE_REGISTRY_KEY, sOpen, oHers, DACL_SECURITY_INFORMATION),
                };
            }));

    // Nothing of the administrators' changed; the list she set stays the
    // administrators' key's, which another user may not change either.
    SecurityRecord oRecord;
    ASSERT_EQ(GetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Revoked", oRecord),
              ERROR_SUCCESS);
    // The whole list is compared, so an entry added, lost or altered by any of the steps would
    // show.
    EXPECT_EQ(oRecord.voDacl, AdministratorsOnly(KEY_ALL_ACCESS).voDacl);
    // The list must still work as well as look the same: the test process can open the key for
    // writing, which alice was refused.
    EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Revoked", KEY_SET_VALUE), ERROR_SUCCESS);
    ASSERT_EQ(GetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Open", oRecord),
              ERROR_SUCCESS);
    // Setting a list recorded no owner. With her SID here, alice would count as the owner, and the
    // refusal of her second change would have another meaning.
    EXPECT_EQ(oRecord.sOwnerSid, u"");
    // The key's list now has a single entry, for alice, so nothing in it grants bob anything. He
    // tries to put an empty list in its place.
    ExpectCodes({{"her list changed by another user", ERROR_ACCESS_DENIED}},
                InAnotherProcess(Bob(),
                                 [&]() -> std::vector<LSTATUS>
                                 {
                                     return {SetSecurityRecord(
                                         SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Open",
                                         Dacl({}), DACL_SECURITY_INFORMATION)};
                                 }));
}

// The secret's write time and a value made from it are taken before alice's steps and compared
// afterwards, so a change to the file shows even where the codes look right.
TEST(AccessRoadsTest, ALimitedUserMovesReplacesAndDeletesNothingSheMayNotDelete)
{
    std::vector<std::uint8_t> vbValue;
    const std::vector<std::uint8_t> vbData = {'S', 'e', 'c'};
    ASSERT_EQ(MakeMachineCheckValue(u"Test", vbData, vbValue), TRUE);
    const std::u16string sSecret = GetMachineSecretFilePath();
    std::filesystem::path oSecret;
    // std::filesystem needs the real path behind the Windows one to read the write time.
    ASSERT_EQ(MapWindowsPath(sSecret, oSecret), ERROR_SUCCESS);
    // Taken once the secret exists and before alice's process runs; any later write to the file
    // would move it.
    const std::filesystem::file_time_type oWritten = std::filesystem::last_write_time(oSecret);
    // A file of the administrators moved by them into the users' public folder
    // keeps its list there.
    const std::u16string sGuarded = u"C:\\ProgramData\\Guarded";
    ASSERT_EQ(CreateDirectoryTree(sGuarded), ERROR_SUCCESS);
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, sGuarded, AdministratorsOnly(kFileAll),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    // The report is written into a folder that already has its list and gets none set on it
    // directly. Its protection comes from the folder, which makes the move below the interesting
    // case.
    ASSERT_EQ(WriteFile(sGuarded + u"\\report.txt", "report"), ERROR_SUCCESS);
    ASSERT_EQ(CreateDirectoryTree(u"C:\\Users\\Public"), ERROR_SUCCESS);
    // After this the guarded folder is no longer on the report's path. If the file did not bring
    // the list along, alice could read it in the public folder.
    ASSERT_EQ(MoveFileReplacing(sGuarded + u"\\report.txt", u"C:\\Users\\Public\\report.txt"),
              ERROR_SUCCESS);

    // Two rights are told apart here: moving the report within the public folder succeeds, while
    // reading its content is refused both before and after that move.
    const std::vector<Step> voSteps = {
        {"the secret moved out", ERROR_ACCESS_DENIED},
        {"the secret replaced", ERROR_ACCESS_DENIED},
        {"the secret copied over", ERROR_ACCESS_DENIED},
        {"the secret deleted", ERROR_ACCESS_DENIED},
        {"the secret made her own", ERROR_ACCESS_DENIED},
        {"the secret made read-only", ERROR_ACCESS_DENIED},
        {"the moved report read", ERROR_ACCESS_DENIED},
        {"the moved report moved on in the folder that is everyone's", ERROR_SUCCESS},
        {"the report read where it went", ERROR_ACCESS_DENIED},
        {"her own file moved", ERROR_SUCCESS},
        {"her own file deleted", ERROR_SUCCESS},
    };
    ExpectCodes(voSteps, InAnotherProcess(
                             Alice(),
                             [&]() -> std::vector<LSTATUS>
                             {
                                 // Both must exist before the steps. The plant is the source for
                                 // replacing and copying over the secret; as those are refused, it
                                 // is still there for the last two steps, in which she moves and
                                 // deletes a file of her own.
                                 CreateDirectoryTree(u"C:\\Users\\Public\\m");
                                 WriteFile(u"C:\\Users\\Public\\m\\plant", std::string(32, 'x'));
                                 // The calls run in this order and build on each other: the report
                                 // is read at its first place, moved, then read at its new one,
                                 // and the plant is deleted where the move before has put it.
                                 return {
                                     MoveFileReplacing(sSecret, u"C:\\Users\\Public\\m\\s"),
                                     MoveFileReplacing(u"C:\\Users\\Public\\m\\plant", sSecret),
                                     CopyFile(u"C:\\Users\\Public\\m\\plant", sSecret, false),
                                     DeleteFile(sSecret),
                                     MakeOwnerOnly(sSecret),
                                     SetFileAttributes(sSecret, FILE_ATTRIBUTE_READONLY),
                                     OpenFile(u"C:\\Users\\Public\\report.txt", GENERIC_READ),
                                     MoveFileReplacing(u"C:\\Users\\Public\\report.txt",
                                                       u"C:\\Users\\Public\\m\\report.txt"),
                                     OpenFile(u"C:\\Users\\Public\\m\\report.txt", GENERIC_READ),
                                     MoveFileReplacing(u"C:\\Users\\Public\\m\\plant",
                                                       u"C:\\Users\\Public\\plant"),
                                     DeleteFile(u"C:\\Users\\Public\\plant"),
                                 };
                             }));

    // The secret stands as it was, and still makes the same values.
    EXPECT_EQ(std::filesystem::last_write_time(oSecret), oWritten);
    // Called before the value is made again, so that the comparison rests on the secret as stored
    // and not on keys this process still holds.
    ForgetProtectionKeys();
    std::vector<std::uint8_t> vbAgain;
    ASSERT_EQ(MakeMachineCheckValue(u"Test", vbData, vbAgain), TRUE);
    EXPECT_EQ(vbAgain, vbValue);
    // The test process may read what alice could not, and finds the report complete at the place
    // she moved it to.
    EXPECT_EQ(ReadRealFile(u"C:\\Users\\Public\\m\\report.txt"), "report");
}

// Alice writes the same settings file twice, then tries to move another file over it and to delete
// it. The value read at the end tells which of these took effect.
TEST(AccessRoadsTest, AFileRewrittenThroughATemporaryFileIsAWriteOfIt)
{
    // A folder whose files the users read, write and add, but may not delete:
    // a settings file rewritten whole (beside it, then in its place) is
    // written, not deleted; another file may not be put in its place.
    const std::u16string sFolder = u"C:\\ProgramData\\Counts";
    ASSERT_EQ(CreateDirectoryTree(sFolder), ERROR_SUCCESS);
    // Both entries are inheritable and the settings file does not exist yet, so the file takes its
    // rights from the folder when her first write creates it.
    ASSERT_EQ(SetSecurityRecord(
                  SE_FILE_OBJECT, sFolder,
                  Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, 0x12019F, SID_BUILTIN_USERS},
                        {ACCESS_ALLOWED_ACE_TYPE, kInherit, kFileAll, SID_BUILTIN_ADMINISTRATORS}}),
                  DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    const std::u16string sFile = sFolder + u"\\Counts.ini";
    ExpectCodes({{"written", ERROR_SUCCESS},
                 {"written again", ERROR_SUCCESS},
                 {"another file of hers put in its place", ERROR_ACCESS_DENIED},
                 {"deleted", ERROR_ACCESS_DENIED}},
                InAnotherProcess(
                    Alice(),
                    [&]() -> std::vector<LSTATUS>
                    {
                        // Turns the BOOL of the profile call into a code for the step list. Any
                        // failure, whatever its cause, is reported as ERROR_ACCESS_DENIED.
                        const auto fnWrite = [&](const char16_t* pszValue)
                        {
                            return WritePrivateProfileStringW(u"Printer", u"alice", pszValue,
                                                              sFile.c_str())
                                       ? ERROR_SUCCESS
                                       : ERROR_ACCESS_DENIED;
                        };
                        const LSTATUS lFirst = fnWrite(u"1");
                        // The first write creates the file; this one has to rewrite an existing
                        // file, which is where replacing it could be mistaken for deleting it.
                        const LSTATUS lSecond = fnWrite(u"2");
                        // A well-formed file with a different value for the same entry: had it got
                        // into place, the final read would give 9.
                        WriteFile(sFolder + u"\\other.ini", "[Printer]\r\nalice=9\r\n");
                        return {lFirst, lSecond, MoveFileReplacing(sFolder + u"\\other.ini", sFile),
                                DeleteFile(sFile)};
                    }));
    WCHAR szValue[8] = {};
    // The expected 2 is the second write. A 1 would mean that the rewriting was lost, a 9 that the
    // other file had replaced this one.
    GetPrivateProfileStringW(u"Printer", u"alice", u"", szValue, 8, sFile.c_str());
    EXPECT_EQ(std::u16string(szValue), u"2");
}

// The same four attempts run before and after the objects are deleted and made again at the same
// paths. Records carry the path of their object, so one left behind would apply to the new object.
TEST(AccessRoadsTest, ADeletedObjectsListGoesWithIt)
{
    // A parent that gives the users reading; below it a key, a subkey and a
    // file of their own that alice may write.
    const std::u16string sParent = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Parent";
    // Keys and files need separate lists because their access rights are different masks. The
    // entries are inheritable, so they reach a child that has no list of its own.
    const SecurityRecord oUsersRead =
        Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, KEY_READ, SID_BUILTIN_USERS},
              {ACCESS_ALLOWED_ACE_TYPE, kInherit, KEY_ALL_ACCESS, SID_BUILTIN_ADMINISTRATORS}});
    const SecurityRecord oAliceAll =
        Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, KEY_ALL_ACCESS, kAliceSid}});
    const std::u16string sFolder = u"C:\\ProgramData\\Parent";
    const SecurityRecord oUsersReadFiles =
        Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, kFileRead, SID_BUILTIN_USERS},
              {ACCESS_ALLOWED_ACE_TYPE, kInherit, kFileAll, SID_BUILTIN_ADMINISTRATORS}});
    const SecurityRecord oAliceAllFiles =
        Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, kFileAll, kAliceSid}});
    // Runs twice and has to build the same paths both times. A failing ASSERT leaves only this
    // lambda, not the test around it.
    const auto fnMake = [&]
    {
        ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parent\\Child\\Grand"),
                  ERROR_SUCCESS);
        ASSERT_EQ(CreateDirectoryTree(sFolder + u"\\Sub"), ERROR_SUCCESS);
        ASSERT_EQ(WriteFile(sFolder + u"\\hers.txt", "hers"), ERROR_SUCCESS);
    };
    fnMake();
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, sParent, oUsersRead, DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    // The subkey gets its own record too, so that deleting the tree from Child down has to remove
    // the record of a key deeper in it.
    for (const std::u16string& sKey : {sParent + u"\\Child", sParent + u"\\Child\\Grand"})
        ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, sKey, oAliceAll, DACL_SECURITY_INFORMATION),
                  ERROR_SUCCESS);
    ASSERT_EQ(
        SetSecurityRecord(SE_FILE_OBJECT, sFolder, oUsersReadFiles, DACL_SECURITY_INFORMATION),
        ERROR_SUCCESS);
    for (const std::u16string& sHers : {sFolder + u"\\hers.txt", sFolder + u"\\Sub"})
        ASSERT_EQ(
            SetSecurityRecord(SE_FILE_OBJECT, sHers, oAliceAllFiles, DACL_SECURITY_INFORMATION),
            ERROR_SUCCESS);
    // Each attempt asks for writing, which the parents' lists do not give to the users; only
    // alice's own lists can let her through. The folder is checked by CheckAccess for adding a
    // file, without creating one.
    const auto fnTry = [&]() -> std::vector<LSTATUS>
    {
        return {
            OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parent\\Child", KEY_SET_VALUE),
            OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parent\\Child\\Grand", KEY_SET_VALUE),
            OpenFile(sFolder + u"\\hers.txt", GENERIC_WRITE),
            CheckAccess(SE_FILE_OBJECT, sFolder + u"\\Sub", FILE_ADD_FILE),
        };
    };
    // This round shows that her lists work. Without it, the refusals in the second round could
    // just as well come from a wrong setup.
    ExpectCodes({{"her key", ERROR_SUCCESS},
                 {"her subkey", ERROR_SUCCESS},
                 {"her file", ERROR_SUCCESS},
                 {"her folder", ERROR_SUCCESS}},
                InAnotherProcess(Alice(), fnTry));

    // The administrators delete them and make them again: they are new, and
    // inherit the users' reading.
    ASSERT_EQ(RegistryDeleteTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Parent\\Child"), ERROR_SUCCESS);
    ASSERT_EQ(DeleteFile(sFolder + u"\\hers.txt"), ERROR_SUCCESS);
    ASSERT_EQ(RemoveDirectory(sFolder + u"\\Sub"), ERROR_SUCCESS);
    // The parents were not deleted and keep their lists, so the new objects have something to
    // inherit from.
    fnMake();
    ExpectCodes({{"the new key", ERROR_ACCESS_DENIED},
                 {"the new subkey", ERROR_ACCESS_DENIED},
                 {"the new file", ERROR_ACCESS_DENIED},
                 {"the new folder", ERROR_ACCESS_DENIED}},
                InAnotherProcess(Alice(), fnTry));
    // The refusals alone could also come from some list left on the subkey. That fHasDacl is false
    // shows that it has none of its own and that the answer came from above.
    SecurityRecord oRecord;
    ASSERT_EQ(GetSecurityRecord(SE_REGISTRY_KEY, sParent + u"\\Child\\Grand", oRecord),
              ERROR_SUCCESS);
    EXPECT_FALSE(oRecord.fHasDacl);
}

// Alice's handle is opened by impersonation in this process and stays open while another process
// deletes and remakes the key. Impersonation is resumed afterwards, so that the old handle is used
// under the same identity.
TEST(AccessRoadsTest, AnOldHandleDoesNotReachAKeyMadeAgainAtItsPath)
{
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared"), ERROR_SUCCESS);
    HANDLE hAlice = CreateTokenHandle(Alice());
    ASSERT_TRUE(ImpersonateLoggedOnUser(hAlice));
    HKEY hKey = nullptr;
    // The key has no list at this point, so both rights are granted. They would be enough for the
    // reading and writing tried later, had the key not been deleted.
    ASSERT_EQ(
        RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", KEY_READ | KEY_SET_VALUE, &hKey),
        ERROR_SUCCESS);
    const DWORD dwValue = 7;
    // Shows that the handle can write before the deletion, so the later errors come from the
    // deletion and not from a handle that never worked.
    ASSERT_EQ(RegistrySetValue(hKey, u"Before", REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue),
                               sizeof(dwValue)),
              ERROR_SUCCESS);
    // Ends the impersonation so that what follows runs under the process's own identity; hKey
    // stays open.
    RevertToSelf();

    // An administrator's process deletes the key and makes it again, its own.
    ExpectCodes({{"deleted", ERROR_SUCCESS},
                 {"made again", ERROR_SUCCESS},
                 {"its list set", ERROR_SUCCESS},
                 {"its value written", ERROR_SUCCESS}},
                InAnotherProcess(
                    GetProcessTokenInfo(),
                    []() -> std::vector<LSTATUS>
                    {
                        // The deletion happens in another process, so the one holding hKey can
                        // learn of it only through the shared store.
                        const LSTATUS lDeleted =
                            RegistryDeleteTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared");
                        const LSTATUS lMade =
                            CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared");
                        // The entry denying alice stands before the one that allows, as entries
                        // are evaluated in order. The new key is closed to her, so any access
                        // through the old handle would go past this list.
                        const LSTATUS lList = SetSecurityRecord(
                            SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared",
                            Dacl({{ACCESS_DENIED_ACE_TYPE, kInherit, KEY_ALL_ACCESS, kAliceSid},
                                  {ACCESS_ALLOWED_ACE_TYPE, kInherit, KEY_ALL_ACCESS,
                                   SID_BUILTIN_ADMINISTRATORS}}),
                            DACL_SECURITY_INFORMATION);
                        HKEY hNew = nullptr;
                        // lValue keeps the first failure: if the open fails its code is reported
                        // and the write is skipped.
                        LSTATUS lValue = RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared",
                                                         KEY_SET_VALUE, &hNew);
                        const DWORD dwSecret = 42;
                        if (lValue == ERROR_SUCCESS)
                            lValue = RegistrySetValue(hNew, u"Secret", REG_DWORD,
                                                      reinterpret_cast<const BYTE*>(&dwSecret),
                                                      sizeof(dwSecret));
                        RegistryCloseKey(hNew);
                        return {lDeleted, lMade, lList, lValue};
                    }));

    ASSERT_TRUE(ImpersonateLoggedOnUser(hAlice));
    DWORD dwRead = 0;
    DWORD cbRead = sizeof(dwRead);
    // The expected code is ERROR_KEY_DELETED, not a refusal of access: the handle belongs to the
    // deleted key and is not checked against the list of the new one. The value 42 must not arrive
    // in dwRead.
    EXPECT_EQ(
        RegistryQueryValue(hKey, u"Secret", nullptr, reinterpret_cast<BYTE*>(&dwRead), &cbRead),
        ERROR_KEY_DELETED);
    EXPECT_EQ(RegistrySetValue(hKey, u"After", REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue),
                               sizeof(dwValue)),
              ERROR_KEY_DELETED);
    std::vector<std::u16string> vsNames;
    EXPECT_EQ(RegistryListSubKeys(hKey, vsNames), ERROR_KEY_DELETED);
    HKEY hBelow = nullptr;
    // The handle was opened without the right to create subkeys, yet the answer is still
    // ERROR_KEY_DELETED, so the deletion is reported ahead of the missing right.
    EXPECT_EQ(
        RegistryCreateKey(hKey, u"Below", REG_OPTION_NON_VOLATILE, KEY_READ, &hBelow, nullptr),
        ERROR_KEY_DELETED);
    // The handle still has to be closed although its key is gone. The token is released last,
    // after the impersonation that used it has ended.
    RegistryCloseKey(hKey);
    RevertToSelf();
    CloseTokenHandle(hAlice);

    // The new key holds the administrator's value alone.
    DWORD dwType = 0;
    std::vector<std::uint8_t> vbData;
    // The store is asked by full path, without a handle. A write that had slipped through the old
    // handle would be found here under the new key.
    EXPECT_EQ(IRegistryStore::Default().QueryValue(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared",
                                                   u"After", dwType, vbData),
              ERROR_FILE_NOT_FOUND);
    // Finding this value also shows that the path asked for is the right one, which gives the
    // missing After its meaning.
    EXPECT_EQ(IRegistryStore::Default().QueryValue(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared",
                                                   u"Secret", dwType, vbData),
              ERROR_SUCCESS);
}

}  // namespace
