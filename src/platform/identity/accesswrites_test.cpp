// A limited user's process writes only the objects that their own lists let
// her write, by every road that writes: a copied tree is judged key by key,
// through handles whose keys are still their own; what she makes is hers
// from when it is made, and nothing else becomes hers; her process's
// current-user hive is her own; a low token does not raise a low object by
// taking its label away.
#include "platform/files/file.h"
#include "platform/files/filecopy.h"
#include "platform/files/fileoperations.h"
#include "platform/identity/identity.h"
#include "platform/identity/otherprocess_testsupport.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/windowspath.h"
#include "platform/profile/privateprofile.h"
#include "platform/registry/effectiveuser.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace platform;
using namespace platform::twousers;

// The tests spell this key in two ways. The security record calls and the store take this full
// path with the root's name; the registry calls take HKEY_LOCAL_MACHINE and "SOFTWARE\Drop" apart.
// A change here has to be made in those literals too.
const std::u16string kDrop = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Drop";
const std::u16string kOpenFolder = u"C:\\ProgramData\\Open";

// The users' and the administrators' alike.
SecurityRecord UsersAll(DWORD dwAll)
{
    // The list names groups and not Alice, so she gets access through it only as a member of the
    // users' group. HersAll names her own SID instead.
    return Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, dwAll, SID_BUILTIN_USERS},
                 {ACCESS_ALLOWED_ACE_TYPE, kInherit, dwAll, SID_BUILTIN_ADMINISTRATORS}});
}

// Her SID is the sole entry, so the administrators have none. The tests use it as the list she
// tries to put on an object, and the code of that call tells whether she may change the object's
// list.
SecurityRecord HersAll(DWORD dwAll)
{
    return Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, dwAll, kAliceSid}});
}

LSTATUS CreateWithValue(HKEY hRoot, std::u16string_view sKey, std::u16string_view sValue,
                        DWORD dwData)
{
    HKEY hKey = nullptr;
    // The code returned is that of the first call that failed, so a caller cannot tell a refused
    // key from a refused value.
    LSTATUS lResult =
        RegistryCreateKey(hRoot, sKey, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &hKey, nullptr);
    if (lResult == ERROR_SUCCESS)
    {
        // The value's data are the plain bytes of dwData; StoredDword copies them back the same
        // way.
        lResult = RegistrySetValue(hKey, sValue, REG_DWORD, reinterpret_cast<const BYTE*>(&dwData),
                                   sizeof(dwData));
        // Closed whether or not the value was written, since the handle is open from the moment
        // the create succeeded.
        RegistryCloseKey(hKey);
    }
    return lResult;
}

// The store's value of a key, as a DWORD; ERROR_FILE_NOT_FOUND without it.
LSTATUS StoredDword(const std::u16string& sKey, std::u16string_view sValue, DWORD& dwData)
{
    DWORD dwType = 0;
    std::vector<std::uint8_t> vbData;
    // Asks the store itself and not a key handle, so the check does not pass through the registry
    // calls that the tests put to the proof. The type is fetched but not compared.
    const LSTATUS lResult = IRegistryStore::Default().QueryValue(sKey, sValue, dwType, vbData);
    // Zeroed on every path. The tests reuse one variable for several reads, and a 1 left by an
    // earlier read must not satisfy the next expectation when the value is missing or is not four
    // bytes long.
    dwData = 0;
    if (lResult == ERROR_SUCCESS && vbData.size() == sizeof(DWORD))
        std::memcpy(&dwData, vbData.data(), sizeof(DWORD));
    return lResult;
}

// A key below the records' key, as a tree copied into the machine would name it.
constexpr char16_t kForgedRecord[] = u"SYSTEM\\Security\\Objects\\Keys\\0123456789abcdef";

}  // namespace

// The keys are set up here, the copies run in a process with Alice's token, and the store is then
// read back here. The last step is needed besides the codes: a copy that reported a denial after
// it had written would pass on its code alone.
TEST(AccessWritesTest, ACopiedTreeIsJudgedForEveryKeyItWrites)
{
    // A key where the users make keys, holding one of the administrators';
    // an administrators-only key of the machine.
    ASSERT_EQ(CreateWithValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Drop\\Locked", u"Mode", 1),
              ERROR_SUCCESS);
    // Drop is open to the users while Locked below it gets a list of its own. The pair makes the
    // test: a copy judged once, at the key it starts from, would be let through to Locked.
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, kDrop, UsersAll(KEY_ALL_ACCESS),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, kDrop + u"\\Locked",
                                AdministratorsOnly(KEY_ALL_ACCESS), DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    ASSERT_EQ(CreateWithValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Guarded", u"Mode", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Guarded",
                                AdministratorsOnly(KEY_ALL_ACCESS), DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);

    // Each road: the tree of her own hive that she copies, where it goes.
    struct Road
    {
        const char* pszName;
        const char16_t* pszSource;  ///< below her "Software\Copies"
        const char16_t* pszValue;   ///< a value of that key, empty for none
        bool fIntoMachine;          ///< into HKEY_LOCAL_MACHINE, else into her handle of Drop
        // The code of the whole copy, so each refused tree holds a single path that leads to the
        // key that refuses.
        LSTATUS lExpected;
    };
    // The first four trees are hers to read, and only the place they go to refuses them. The last
    // is the counterpart: it goes through the same handle of Drop with no forbidden key in its
    // way, which shows that the denials come from the keys and not from the handle or from copying
    // as such.
    static const Road s_aoRoads[] = {
        {"values into the administrators' key below", u"Locked", u"Mode", false,
         ERROR_ACCESS_DENIED},
        {"a key into the administrators' key below", u"Locked\\New", u"", false,
         ERROR_ACCESS_DENIED},
        {"a record's key into the machine", kForgedRecord, u"Descriptor", true,
         ERROR_ACCESS_DENIED},
        {"a value into the administrators' key of the machine", u"SOFTWARE\\Guarded", u"Mode", true,
         ERROR_ACCESS_DENIED},
        {"new keys where she may make them", u"Fresh\\Sub", u"Mode", false, ERROR_SUCCESS},
    };
    std::vector<twousers::Step> voSteps;
    for (const Road& oRoad : s_aoRoads)
        voSteps.push_back({oRoad.pszName, oRoad.lExpected});
    // The codes are matched to the steps by position. This step comes after the roads because the
    // child adds the owner's code after its loop.
    voSteps.push_back({"the keys the copy made are hers", ERROR_SUCCESS});
    ExpectCodes(
        voSteps,
        InAnotherProcess(
            Alice(),
            [&]() -> std::vector<LSTATUS>
            {
                HKEY hDrop = nullptr;
                // Drop's list allows her full access, and the handle has it. That access is for
                // Drop alone and must not carry over to Locked below it.
                RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Drop", KEY_ALL_ACCESS, &hDrop);
                std::vector<LSTATUS> vlCodes;
                // Used as a single character, u'0' plus the count, so the names stay digits for up
                // to ten roads.
                int iRoad = 0;
                for (const Road& oRoad : s_aoRoads)
                {
                    // Each road's tree apart: "Software\Copies\<n>\<source>".
                    const std::u16string sTree =
                        u"Software\\Copies\\" + std::u16string(1, u'0' + iRoad++);
                    // For the first road this is "Software\Copies\0\Locked", with Mode set to 2.
                    // The copy starts one level higher, at "Software\Copies\0", so Locked lands on
                    // Drop\Locked, where it would turn Mode from 1 into 2.
                    const std::u16string sKey = sTree + u"\\" + oRoad.pszSource;
                    // A road without a value tests the making of a key alone: nothing but the new
                    // key itself can then be the cause of the denial. The 2 differs from the
                    // administrators' 1, so that an overwritten value shows.
                    if (*oRoad.pszValue != u'\0')
                        CreateWithValue(HKEY_CURRENT_USER, sKey, oRoad.pszValue, 2);
                    else
                        CreateAndClose(HKEY_CURRENT_USER, sKey);
                    vlCodes.push_back(RegistryCopyTree(
                        HKEY_CURRENT_USER, sTree, oRoad.fIntoMachine ? HKEY_LOCAL_MACHINE : hDrop));
                }
                RegistryCloseKey(hDrop);
                SecurityRecord oRecord;
                GetSecurityRecord(SE_REGISTRY_KEY, kDrop + u"\\Fresh\\Sub", oRecord);
                // The child hands back nothing but status codes, so the comparison of the owner is
                // turned into one; ERROR_INVALID_DATA stands for another owner.
                vlCodes.push_back(oRecord.sOwnerSid == kAliceSid ? ERROR_SUCCESS
                                                                 : ERROR_INVALID_DATA);
                return vlCodes;
            }));

    // The administrators' keys hold what they held; no record was forged.
    DWORD dwMode = 0;
    EXPECT_EQ(StoredDword(kDrop + u"\\Locked", u"Mode", dwMode), ERROR_SUCCESS);
    // Still the 1 of the setup. The code above proves only that the value exists, which it would
    // after an overwrite as well.
    EXPECT_EQ(dwMode, 1u);
    // The second road carries no value, so the key itself has to be looked for; an empty key left
    // behind by a refused copy would be found here.
    EXPECT_EQ(IRegistryStore::Default().OpenKey(kDrop + u"\\Locked\\New", KEY_READ),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(StoredDword(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Guarded", u"Mode", dwMode),
              ERROR_SUCCESS);
    EXPECT_EQ(dwMode, 1u);
    EXPECT_EQ(IRegistryStore::Default().OpenKey(
                  u"HKEY_LOCAL_MACHINE\\" + std::u16string(kForgedRecord), KEY_READ),
              ERROR_FILE_NOT_FOUND);
    // The allowed copy brought the value as well as the keys; the owner was checked in the child.
    EXPECT_EQ(StoredDword(kDrop + u"\\Fresh\\Sub", u"Mode", dwMode), ERROR_SUCCESS);
}

// A handle stands for the key it was opened on, not for the key's name. The test opens two keys,
// has them deleted and made again under the same names, and then uses the old handles, one as the
// target of a copy and one as its source.
TEST(AccessWritesTest, ACopyThroughAnOldHandleReachesNoKeyMadeAgain)
{
    ASSERT_EQ(CreateWithValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Drop\\Target", u"Mode", 1),
              ERROR_SUCCESS);
    ASSERT_EQ(CreateWithValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Drop\\Source", u"Mode", 1),
              ERROR_SUCCESS);
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, kDrop, UsersAll(KEY_ALL_ACCESS),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    // She opens both keys and a tree and a key of her own.
    HANDLE hAlice = CreateTokenHandle(Alice());
    // She acts by impersonation on this thread, and not in another process, because her handles
    // have to stay open while the administrators' process replaces the keys behind them.
    ASSERT_TRUE(ImpersonateLoggedOnUser(hAlice));
    HKEY hTarget = nullptr;
    HKEY hSource = nullptr;
    HKEY hMine = nullptr;
    ASSERT_EQ(
        RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Drop\\Target", KEY_ALL_ACCESS, &hTarget),
        ERROR_SUCCESS);
    // Read access is enough for a key that is only copied from. The target above needs the right
    // to write.
    ASSERT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Drop\\Source", KEY_READ, &hSource),
              ERROR_SUCCESS);
    // Under impersonation HKEY_CURRENT_USER is her hive, which is why the check at the end looks
    // for Mine below HKEY_USERS\alice.
    ASSERT_EQ(CreateWithValue(HKEY_CURRENT_USER, u"Software\\Tree", u"Planted", 2), ERROR_SUCCESS);
    ASSERT_EQ(RegistryCreateKey(HKEY_CURRENT_USER, u"Software\\Mine", REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, &hMine, nullptr),
              ERROR_SUCCESS);
    // Ends the impersonation only. The three key handles stay open and are used again after the
    // keys have been replaced.
    RevertToSelf();

    // An administrator's process makes both keys again, its own.
    ExpectCodes(
        {{"made again", ERROR_SUCCESS}},
        InAnotherProcess(
            GetProcessTokenInfo(),
            []() -> std::vector<LSTATUS>
            {
                LSTATUS lResult = ERROR_SUCCESS;
                // Each step runs only while the ones before it succeeded, so the code sent back is
                // that of the first failure and no later step hides it.
                for (const char16_t* pszKey : {u"Target", u"Source"})
                {
                    const std::u16string sKey = std::u16string(u"SOFTWARE\\Drop\\") + pszKey;
                    if (lResult == ERROR_SUCCESS)
                        lResult = RegistryDeleteTree(HKEY_LOCAL_MACHINE, sKey);
                    // Creating Secret also creates the missing key above it. The name Target or
                    // Source exists again from here on, but as another key than the one she
                    // opened.
                    if (lResult == ERROR_SUCCESS)
                        lResult =
                            CreateWithValue(HKEY_LOCAL_MACHINE, sKey + u"\\Secret", u"Mode", 42);
                    // The new key is closed to her. Her handle got its rights under the old key's
                    // open list, so a copy that went by the name with those rights would reach a
                    // key that she could not open now.
                    if (lResult == ERROR_SUCCESS)
                        lResult = SetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\" + sKey,
                                                    AdministratorsOnly(KEY_ALL_ACCESS),
                                                    DACL_SECURITY_INFORMATION);
                }
                return {lResult};
            }));

    ASSERT_TRUE(ImpersonateLoggedOnUser(hAlice));
    // The code is ERROR_KEY_DELETED and not ERROR_ACCESS_DENIED: the copy stops because the key
    // behind the handle is gone, before the new key's list has a say.
    EXPECT_EQ(RegistryCopyTree(HKEY_CURRENT_USER, u"Software\\Tree", hTarget), ERROR_KEY_DELETED);
    // With an empty subkey the copy starts at the handle's own key, so nothing is opened by name
    // below it.
    EXPECT_EQ(RegistryCopyTree(hSource, u"", hMine), ERROR_KEY_DELETED);
    RegistryCloseKey(hTarget);
    RegistryCloseKey(hSource);
    RegistryCloseKey(hMine);
    // This call ends the impersonation. Closing the token handle would not, since the thread keeps
    // its own reference to the token.
    RevertToSelf();
    CloseTokenHandle(hAlice);

    // The new target holds nothing of hers; her key nothing of the new source.
    DWORD dwData = 0;
    // Planted would be here if the copy had followed the name Target to the new key.
    EXPECT_EQ(StoredDword(kDrop + u"\\Target", u"Planted", dwData), ERROR_FILE_NOT_FOUND);
    // Secret exists only in the key that was made again, so finding it below Mine would mean that
    // her old handle had read the new source.
    EXPECT_EQ(
        IRegistryStore::Default().OpenKey(u"HKEY_USERS\\alice\\Software\\Mine\\Secret", KEY_READ),
        ERROR_FILE_NOT_FOUND);
}

// A key and a folder where the users make things.
void MakeTheUsersKeyAndFolder()
{
    // A failed ASSERT returns from this helper only. The tests therefore call it inside
    // ASSERT_NO_FATAL_FAILURE, which ends them too.
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Drop"), ERROR_SUCCESS);
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, kDrop, UsersAll(KEY_ALL_ACCESS),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    ASSERT_EQ(CreateDirectoryTree(kOpenFolder), ERROR_SUCCESS);
    // The folder has to exist first: a record for an object that is not there is refused with
    // ERROR_FILE_NOT_FOUND, as the tests below expect.
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, kOpenFolder, UsersAll(kFileAll),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
}

// Three phases. She makes objects and tries to claim others, the administrators then put lists
// without her on all of them, and she tries to change those lists. In the last phase the lists
// give her nothing, so a success can come only from being the owner.
TEST(AccessWritesTest, TheCreatorOwnsWhatItMakesAndNothingElse)
{
    // The administrators' key without a list; a key and a folder where the
    // users make things; an administrators-only folder.
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Taken"), ERROR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(MakeTheUsersKeyAndFolder());
    ASSERT_EQ(CreateDirectoryTree(u"C:\\ProgramData\\Guarded"), ERROR_SUCCESS);
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, u"C:\\ProgramData\\Guarded",
                                AdministratorsOnly(kFileAll), DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    const std::u16string sTaken = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Taken";
    // Named now but made only after her process has ended. A record that she could leave for the
    // name in advance would make her the owner of the administrators' later key.
    const std::u16string sPlanned = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Planned";
    const std::u16string sHerKey = kDrop + u"\\Hers";
    const std::u16string sHerFolder = kOpenFolder + u"\\HerFolder";
    const std::u16string sHerFile = kOpenFolder + u"\\hers.txt";
    const std::u16string sHerSettings = kOpenFolder + u"\\hers.ini";
    const std::u16string sHerCopy = kOpenFolder + u"\\copy.txt";

    // The first step succeeds because Taken has no list that forbids it. Setting a list must not
    // make her the owner, which the second round finds out.
    ExpectCodes({{"the administrators' key without a list given her list", ERROR_SUCCESS},
                 {"a record for a key not made yet", ERROR_FILE_NOT_FOUND},
                 {"a record for a file not made yet", ERROR_FILE_NOT_FOUND},
                 {"a key made", ERROR_SUCCESS},
                 {"a folder made with one below it", ERROR_SUCCESS},
                 {"a file made", ERROR_SUCCESS},
                 {"a settings file made through a temporary file", ERROR_SUCCESS},
                 {"a file copied to a new name", ERROR_SUCCESS},
                 {"a folder made in the administrators' folder", ERROR_ACCESS_DENIED}},
                InAnotherProcess(
                    Alice(),
                    [&]() -> std::vector<LSTATUS>
                    {
                        // The elements of a braced list are evaluated from left to right. The
                        // steps depend on it: the file has to be written before it is copied.
                        return {
                            SetSecurityRecord(SE_REGISTRY_KEY, sTaken, HersAll(KEY_ALL_ACCESS),
                                              DACL_SECURITY_INFORMATION),
                            SetSecurityRecord(SE_REGISTRY_KEY, sPlanned, HersAll(KEY_ALL_ACCESS),
                                              DACL_SECURITY_INFORMATION),
                            SetSecurityRecord(SE_FILE_OBJECT, kOpenFolder + u"\\planned.txt",
                                              HersAll(kFileAll), DACL_SECURITY_INFORMATION),
                            CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Drop\\Hers"),
                            CreateDirectoryTree(sHerFolder + u"\\Sub"),
                            WriteFile(sHerFile, std::string()),
                            WritePrivateProfileStringW(u"s", u"k", u"v", sHerSettings.c_str())
                                ? ERROR_SUCCESS
                                : ERROR_ACCESS_DENIED,
                            CopyFile(sHerFile, sHerCopy, false),
                            CreateDirectoryTree(u"C:\\ProgramData\\Guarded\\Mine"),
                        };
                    }));

    // The administrators lock everything: what they made, the key they made
    // where she wanted a record, and what she made.
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Planned"), ERROR_SUCCESS);
    // Taken carries the list that she gave it in the first phase; this call replaces it, so that
    // nothing is left there to let her in.
    for (const std::u16string& sKey : {sTaken, sPlanned, sHerKey})
        ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, sKey, AdministratorsOnly(KEY_ALL_ACCESS),
                                    DACL_SECURITY_INFORMATION),
                  ERROR_SUCCESS);
    for (const std::u16string& sFile : {sHerFolder, sHerFile, sHerSettings, sHerCopy})
        ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, sFile, AdministratorsOnly(kFileAll),
                                    DACL_SECURITY_INFORMATION),
                  ERROR_SUCCESS);

    // She owns what she made, which lets her change its list and nothing more.
    ExpectCodes({{"the administrators' key's list changed again", ERROR_ACCESS_DENIED},
                 {"the key made after her record, its list changed", ERROR_ACCESS_DENIED},
                 {"her key's list changed", ERROR_SUCCESS},
                 {"her folder's list changed", ERROR_SUCCESS},
                 {"the folder made below it, its list changed", ERROR_SUCCESS},
                 {"her file's list changed", ERROR_SUCCESS},
                 {"her settings file's list changed", ERROR_SUCCESS},
                 {"her copy's list changed", ERROR_SUCCESS},
                 {"her key opened for writing", ERROR_ACCESS_DENIED}},
                InAnotherProcess(
                    Alice(),
                    [&]() -> std::vector<LSTATUS>
                    {
                        // Both helpers try to set a list that gives her everything. On the first
                        // success the object is open to her again, so the order of the calls below
                        // counts.
                        const auto fnKey = [](const std::u16string& sKey)
                        {
                            return SetSecurityRecord(SE_REGISTRY_KEY, sKey, HersAll(KEY_ALL_ACCESS),
                                                     DACL_SECURITY_INFORMATION);
                        };
                        const auto fnFile = [](const std::u16string& sFile) {
                            return SetSecurityRecord(SE_FILE_OBJECT, sFile, HersAll(kFileAll),
                                                     DACL_SECURITY_INFORMATION);
                        };
                        // Opened before the list is changed. Inside the braces below it would come
                        // after fnKey(sHerKey), which gives her full access, and would succeed;
                        // here the administrators' list still stands and refuses even the owner.
                        const LSTATUS lOpen = OpenAndClose(HKEY_LOCAL_MACHINE,
                                                           u"SOFTWARE\\Drop\\Hers", KEY_SET_VALUE);
                        return {fnKey(sTaken),
                                fnKey(sPlanned),
                                fnKey(sHerKey),
                                fnFile(sHerFolder),
                                fnFile(sHerFolder + u"\\Sub"),
                                fnFile(sHerFile),
                                fnFile(sHerSettings),
                                fnFile(sHerCopy),
                                lOpen};
                    }));

    SecurityRecord oRecord;
    ASSERT_EQ(GetSecurityRecord(SE_REGISTRY_KEY, sTaken, oRecord), ERROR_SUCCESS);
    // The list is the one the administrators set last, entry for entry, so her refused attempt
    // changed nothing.
    EXPECT_EQ(oRecord.voDacl, AdministratorsOnly(KEY_ALL_ACCESS).voDacl);
    EXPECT_EQ(oRecord.sOwnerSid, u"");  // the administrators'
}

// What she makes by any spelling of its name is hers by every other: the
// creator's record, the test that the object exists and the removal of a
// stale record when the administrators make an object again all know the
// object by its one canonical name.
TEST(AccessWritesTest, WhatIsMadeByOneSpellingIsOwnedByEvery)
{
    ASSERT_NO_FATAL_FAILURE(MakeTheUsersKeyAndFolder());
    // The key's spellings differ in case, also in a letter outside ASCII: U+01CE is the small form
    // of U+01CD. The file's first spelling ends in a dot and a space, which Windows names drop.
    // The folder's has "Sub\..", which cancels out, and a final dot and backslash; its second has
    // the "\\?\" prefix.
    static const struct
    {
        DWORD dwType;
        const char16_t* pszMade;   ///< the spelling she makes it by
        const char16_t* pszOther;  ///< another spelling of it
    } s_aMade[] = {
        {SE_REGISTRY_KEY, u"software\\dROP\\\u01CEkey",
         u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Drop\\\u01CDKEY"},
        {SE_FILE_OBJECT, u"C:\\ProgramData\\Open\\Spelt.txt. ",
         u"C:\\PROGRAMDATA\\open\\spelt.txt"},
        {SE_FILE_OBJECT, u"C:\\ProgramData\\Open\\Sub\\..\\Made.\\",
         u"\\\\?\\C:\\ProgramData\\Open\\made"},
    };
    ExpectCodes({{"the key made", ERROR_SUCCESS},
                 {"the file made", ERROR_SUCCESS},
                 {"the folder made", ERROR_SUCCESS},
                 {"the file's list set by another spelling", ERROR_SUCCESS},
                 {"a record for a missing file by a spelling", ERROR_FILE_NOT_FOUND}},
                InAnotherProcess(
                    Alice(),
                    [&]() -> std::vector<LSTATUS>
                    {
                        // Evaluated from left to right, so the file exists when its list is set by
                        // the other spelling. The last path resolves to "Open\none", which nobody
                        // made; that it passes through the existing spelt.txt must not make it
                        // count as existing.
                        return {CreateAndClose(HKEY_LOCAL_MACHINE, s_aMade[0].pszMade),
                                WriteFile(s_aMade[1].pszMade, std::string()),
                                CreateDirectoryTree(s_aMade[2].pszMade),
                                SetSecurityRecord(SE_FILE_OBJECT, s_aMade[1].pszOther,
                                                  HersAll(kFileAll), DACL_SECURITY_INFORMATION),
                                SetSecurityRecord(SE_FILE_OBJECT,
                                                  u"C:\\ProgramData\\Open\\spelt.txt\\..\\none.",
                                                  HersAll(kFileAll), DACL_SECURITY_INFORMATION)};
                    }));
    // Each record is read by the spelling that she did not use to make the object. One kept under
    // the raw spelling would not show her as the owner here.
    for (std::size_t i = 0; i < std::size(s_aMade); ++i)
    {
        SCOPED_TRACE(i);
        SecurityRecord oRecord;
        ASSERT_EQ(GetSecurityRecord(s_aMade[i].dwType, s_aMade[i].pszOther, oRecord),
                  ERROR_SUCCESS);
        EXPECT_EQ(oRecord.sOwnerSid, kAliceSid);
    }

    // Her file goes around the platform; the administrators make it again by
    // a third spelling: hers was another object, whose record goes.
    std::filesystem::path oReal;
    ASSERT_EQ(MapWindowsPath(u"C:\\ProgramData\\Open\\spelt.txt", oReal), ERROR_SUCCESS);
    // Removed through the host's file system and not through the platform's calls, so the platform
    // has no occasion to drop the record. The record still names Alice and holds the list she set.
    ASSERT_TRUE(std::filesystem::remove(oReal));
    ASSERT_EQ(WriteFile(u"C:\\ProgramData\\Open\\.\\SPELT.txt", std::string()), ERROR_SUCCESS);
    SecurityRecord oRecord;
    ASSERT_EQ(GetSecurityRecord(SE_FILE_OBJECT, s_aMade[1].pszOther, oRecord), ERROR_SUCCESS);
    EXPECT_EQ(oRecord.sOwnerSid, u"");
    // Both halves of the old record are gone. Had it stayed, the administrators' new file would
    // belong to Alice and carry her list.
    EXPECT_FALSE(oRecord.fHasDacl);
}

// The hive behind HKEY_CURRENT_USER must follow the token of the process. The test gives the host
// user's hive a key, lets Alice's process look for it and write a key of its own, and then looks
// in both hives from outside.
TEST(AccessWritesTest, ALimitedTokensProcessUsesItsOwnHive)
{
    // The Linux user's hive, which the host's own processes use.
    ASSERT_EQ(CreateWithValue(HKEY_CURRENT_USER, u"Software\\Host", u"Mode", 1), ERROR_SUCCESS);
    const std::u16string sHostHive = u"HKEY_USERS\\" + GetProcessUserName();
    // The last code is ERROR_FILE_NOT_FOUND and not a denial: her current user is another hive, in
    // which the key Host does not exist.
    ExpectCodes({{"the current user's hive is hers", ERROR_SUCCESS},
                 {"a value written in it", ERROR_SUCCESS},
                 {"the host user's hive opened for writing", ERROR_ACCESS_DENIED},
                 {"the host user's key read through the current user", ERROR_FILE_NOT_FOUND}},
                InAnotherProcess(
                    Alice(),
                    [&]() -> std::vector<LSTATUS>
                    {
                        return {RegistryGetKeyPath(HKEY_CURRENT_USER) == u"HKEY_USERS\\alice"
                                    ? ERROR_SUCCESS
                                    : ERROR_INVALID_DATA,
                                CreateWithValue(HKEY_CURRENT_USER, u"Software\\Mine", u"Mode", 2),
                                OpenAndClose(HKEY_USERS, GetProcessUserName(), KEY_SET_VALUE),
                                OpenAndClose(HKEY_CURRENT_USER, u"Software\\Host", KEY_READ)};
                    }));
    DWORD dwData = 0;
    EXPECT_EQ(StoredDword(u"HKEY_USERS\\alice\\Software\\Mine", u"Mode", dwData), ERROR_SUCCESS);
    // The same key is looked for in both hives. Present in hers and missing here means that the
    // write was neither sent to the host user's hive nor made twice.
    EXPECT_EQ(StoredDword(sHostHive + u"\\Software\\Mine", u"Mode", dwData), ERROR_FILE_NOT_FOUND);
}

// An object without a label counts as medium in Windows, so taking a low label away raises the
// object above a low process. The test tries it by deleting the whole record and by setting an
// empty label, on a folder and on a key.
TEST(AccessWritesTest, ALowTokenDoesNotTakeALowLabelAway)
{
    // A folder and a key that everyone may change, labelled low so that a
    // low-integrity process may write them.
    SecurityRecord oLowArea = UsersAll(kFileAll);
    oLowArea.fHasLabel = true;
    oLowArea.dwIntegrityLevel = SECURITY_MANDATORY_LOW_RID;
    oLowArea.bLabelFlags = kInherit;
    const std::u16string sFolder = u"C:\\ProgramData\\LowArea";
    const std::u16string sKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\LowArea";
    ASSERT_EQ(CreateDirectoryTree(sFolder), ERROR_SUCCESS);
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\LowArea"), ERROR_SUCCESS);
    // Names the parts of the record that are to be set. Both are needed here; the roads below name
    // the label alone.
    const DWORD dwAll = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, sFolder, oLowArea, dwAll), ERROR_SUCCESS);
    SecurityRecord oLowKey = oLowArea;
    // Files and keys have different access masks, so the key takes over the label and gets a list
    // of its own.
    oLowKey.voDacl = UsersAll(KEY_ALL_ACCESS).voDacl;
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, sKey, oLowKey, dwAll), ERROR_SUCCESS);

    TokenInfo oLow = Alice();
    // Only the integrity level differs from the Alice of the other tests. The list gives her all
    // access and the label lets a low process write, so a refusal below concerns the label.
    oLow.dwIntegrityLevel = SECURITY_MANDATORY_LOW_RID;
    struct Road
    {
        const char* pszName;
        DWORD dwType;
        LSTATUS lExpected;
        // A plain function pointer, so the lambdas cannot capture anything; the path and the
        // record reach them as arguments.
        LSTATUS(*pfnRoad)
        (DWORD dwType, const std::u16string& sPath, const SecurityRecord& oRecord);
    };
    // The last road is the counterpart: setting the label to the level it already has raises
    // nothing and has to stay allowed, so the rule is not a ban on every change of a label.
    static const Road s_aoRoads[] = {
        {"the folder's record deleted", SE_FILE_OBJECT, ERROR_ACCESS_DENIED,
         [](DWORD dwType, const std::u16string& sPath, const SecurityRecord&)
         { return DeleteSecurityRecord(dwType, sPath); }},
        {"the key's record deleted", SE_REGISTRY_KEY, ERROR_ACCESS_DENIED,
         [](DWORD dwType, const std::u16string& sPath, const SecurityRecord&)
         { return DeleteSecurityRecord(dwType, sPath); }},
        {"the folder's label taken away", SE_FILE_OBJECT, ERROR_ACCESS_DENIED,
         [](DWORD dwType, const std::u16string& sPath, const SecurityRecord&) {
             // A record on which no label was set, passed with the label flag, asks for the label
             // to be removed and leaves the list alone.
             return SetSecurityRecord(dwType, sPath, SecurityRecord(), LABEL_SECURITY_INFORMATION);
         }},
        {"the key's label taken away", SE_REGISTRY_KEY, ERROR_ACCESS_DENIED,
         [](DWORD dwType, const std::u16string& sPath, const SecurityRecord&) {
             return SetSecurityRecord(dwType, sPath, SecurityRecord(), LABEL_SECURITY_INFORMATION);
         }},
        {"the folder's label set low again", SE_FILE_OBJECT, ERROR_SUCCESS,
         [](DWORD dwType, const std::u16string& sPath, const SecurityRecord& oRecord)
         { return SetSecurityRecord(dwType, sPath, oRecord, LABEL_SECURITY_INFORMATION); }},
    };
    std::vector<twousers::Step> voSteps;
    for (const Road& oRoad : s_aoRoads)
        voSteps.push_back({oRoad.pszName, oRoad.lExpected});
    ExpectCodes(
        voSteps,
        InAnotherProcess(oLow,
                         [&]() -> std::vector<LSTATUS>
                         {
                             std::vector<LSTATUS> vlCodes;
                             // The roads run in turn on the same two objects. A label that one of
                             // them took away would be missing for those after it.
                             for (const Road& oRoad : s_aoRoads)
                                 vlCodes.push_back(oRoad.pfnRoad(
                                     oRoad.dwType, oRoad.dwType == SE_FILE_OBJECT ? sFolder : sKey,
                                     oLowArea));
                             return vlCodes;
                         }));
    for (const std::pair<DWORD, std::u16string>& oObject :
         {std::pair<DWORD, std::u16string>{SE_FILE_OBJECT, sFolder}, {SE_REGISTRY_KEY, sKey}})
    {
        SecurityRecord oRecord;
        ASSERT_EQ(GetSecurityRecord(oObject.first, oObject.second, oRecord), ERROR_SUCCESS);
        // The codes alone are not enough: a call could take the label away and report a failure
        // all the same.
        EXPECT_TRUE(oRecord.fHasLabel);
        EXPECT_EQ(oRecord.dwIntegrityLevel, SECURITY_MANDATORY_LOW_RID);
    }
}
