// A limited user in a process of her own gets no further by another spelling
// of an object's name than its list gives by the plain one: every check, record
// and ancestor walk knows a file by the path the file mapping opens and a key
// by the name the store finds; the machine secret is trusted only in a folder
// that was guarded before; a temporary file put in a target's place reads
// only what the target lets her read; listing a folder and reading attributes
// are judged.
#include "platform/dataprotection/dataprotection.h"
#include "platform/dataprotection/machinecheckvalue.h"
#include "platform/files/file.h"
#include "platform/files/filecopy.h"
#include "platform/files/fileoperations.h"
#include "platform/identity/identity.h"
#include "platform/identity/otherprocess_testsupport.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/registry/registryapi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace platform;
using namespace platform::twousers;

// A UTF-16 code unit of 0x80 or above becomes one '?', so the result is plain ASCII for step names
// and traces but cannot be turned back. U+01CE and U+01CD both come out as "?": names that differ
// only in such letters look alike here.
std::string Narrow(std::u16string_view s)
{
    std::string sOut;
    for (char16_t ch : s)
        sOut.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    return sOut;
}

// The bytes of the real file, read past the platform's checks.
std::string RealContent(std::u16string_view sPath)
{
    std::filesystem::path oReal;
    // A path that cannot be mapped gives an empty string, and so does a file that cannot be
    // opened, since the stream's iterators then meet at once. A caller that needs to know the file
    // was there has to check the length or compare with bytes that are not empty.
    if (MapWindowsPath(sPath, oReal) != ERROR_SUCCESS)
        return std::string();
    std::ifstream oStream(oReal, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oStream), std::istreambuf_iterator<char>());
}

// Every road to a file, each by one spelling of its name.
struct Road
{
    // Comes after the spelling in a step's name, as in "C:\Guarded\secret.bin: read", so that a
    // wrong code can be tied to one spelling and one road.
    const char* pszName;
    // Takes both names, though a road uses just one of them: the roads that act on the folder
    // ignore the file, and the others ignore the folder. One signature lets the test walk all
    // roads in a single loop. The result is the code of the operation; what it reads is thrown
    // away.
    std::function<LSTATUS(const std::u16string& sFile, const std::u16string& sFolder)> fnTake;
};

// The expected steps and the codes from the other process are both built by walking this list, so
// a code is matched to its name by position. The order of the roads is free, but it has to be the
// same in both walks.
const std::vector<Road>& FileRoads()
{
    // Built at the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const std::vector<Road> s_voRoads = {
        {"read",
         [](const std::u16string& s, const std::u16string&) { return OpenFile(s, GENERIC_READ); }},
        {"written",
         [](const std::u16string& s, const std::u16string&) { return OpenFile(s, GENERIC_WRITE); }},
        {"emptied",
         [](const std::u16string& s, const std::u16string&) { return WriteFile(s, "hers"); }},
        {"deleted", [](const std::u16string& s, const std::u16string&) { return DeleteFile(s); }},
        {"moved out", [](const std::u16string& s, const std::u16string&)
         { return MoveFileReplacing(s, u"C:\\Users\\Public\\taken.bin"); }},
        {"copied out", [](const std::u16string& s, const std::u16string&)
         { return CopyFile(s, u"C:\\Users\\Public\\copied.bin", false); }},
        {"replaced by a move", [](const std::u16string& s, const std::u16string&)
         { return MoveFileReplacing(u"C:\\Users\\Public\\plant.bin", s); }},
        {"replaced by a copy", [](const std::u16string& s, const std::u16string&)
         { return CopyFile(u"C:\\Users\\Public\\plant.bin", s, false); }},
        {"made read-only", [](const std::u16string& s, const std::u16string&)
         { return SetFileAttributes(s, FILE_ATTRIBUTE_READONLY); }},
        {"its attributes read",
         [](const std::u16string& s, const std::u16string&)
         {
             // The attributes themselves do not matter, only whether she is let to ask for them.
             // The roads for the file's time and the folder's listing drop their output in the
             // same way.
             DWORD dw = 0;
             return GetFileAttributes(s, dw);
         }},
        {"its time read",
         [](const std::u16string& s, const std::u16string&)
         {
             std::uint64_t ui = 0;
             return GetFileLastWriteTime(s, ui);
         }},
        {"its list set",
         [](const std::u16string& s, const std::u16string&)
         {
             // This list would go on the file itself, while the test looks at the folder's record
             // afterwards. The code returned here is therefore what shows that her list was
             // refused.
             return SetSecurityRecord(
                 SE_FILE_OBJECT, s,
                 Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, kFileAll, kAliceSid}}),
                 DACL_SECURITY_INFORMATION);
         }},
        {"its folder listed",
         [](const std::u16string&, const std::u16string& sFolder)
         {
             std::vector<DirectoryEntry> vo;
             return ListDirectory(sFolder, vo);
         }},
        {"its folder's record deleted", [](const std::u16string&, const std::u16string& sFolder)
         { return DeleteSecurityRecord(SE_FILE_OBJECT, sFolder); }},
        {"a file added to its folder", [](const std::u16string&, const std::u16string& sFolder)
         { return WriteFile(sFolder + u"\\planted.bin", "hers"); }},
        {"folders made in its folder", [](const std::u16string&, const std::u16string& sFolder)
         { return CreateDirectoryTree(sFolder + u"\\made\\deeper"); }},
    };
    return s_voRoads;
}

// Spellings of "C:\Guarded\secret.bin" and of its folder that the file
// mapping opens as those, each as a limited user might write it.
struct Spelling
{
    std::u16string sFile;
    // May already end in separators. The roads that add a name put their own backslash in front of
    // it, so "c:/gUARDED/" becomes "c:/gUARDED/\planted.bin", which tries a mixed and doubled
    // separator as well.
    std::u16string sFolder;
};

// The plain spelling comes first. The others vary one habit or more: dots and spaces at the end of
// a name, "." and ".." steps, doubled separators, the "\\?\" prefix, forward slashes and another
// case. A new spelling must name the same file and folder, as the test expects the same refusals
// and the same record for each entry.
const std::vector<Spelling> s_voSpellings = {
    {u"C:\\Guarded\\secret.bin", u"C:\\Guarded"},
    {u"C:\\Guarded.\\secret.bin", u"C:\\Guarded."},
    {u"C:\\Guarded. . \\secret.bin.", u"C:\\Guarded. . "},
    {u"C:\\Users\\..\\Guarded\\secret.bin", u"C:\\Users\\..\\Guarded"},
    {u"C:\\Guarded\\.\\secret.bin", u"C:\\Guarded\\."},
    {u"C:\\\\Guarded\\\\secret.bin", u"C:\\\\Guarded\\\\"},
    {u"\\\\?\\C:\\Guarded\\secret.bin", u"\\\\?\\C:\\Guarded"},
    {u"c:/gUARDED/SECRET.BIN", u"c:/gUARDED/"},
    {u"C:\\Guarded\\sub\\..\\secret.bin", u"C:\\Guarded\\sub\\.."},
};

// Takes 16 roads by 9 spellings as Alice and expects all 144 codes to be refusals. As long as they
// are, nothing changes on the way, so a later step meets the same files as the first one; a road
// that went through could also alter the codes after it.
TEST(AccessNamesTest, EverySpellingOfAGuardedFileIsThatFile)
{
    // The folder "sub" is there for the spelling that goes into it and back out by "..".
    ASSERT_EQ(CreateDirectoryTree(u"C:\\Guarded\\sub"), ERROR_SUCCESS);
    ASSERT_EQ(WriteFile(u"C:\\Guarded\\secret.bin", "secret"), ERROR_SUCCESS);
    // The list is put on the folder alone and the file gets no record of its own. Refusing her by
    // the file's name therefore depends on the check finding the folder's list from the file,
    // whichever way the path is spelt.
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, u"C:\\Guarded", AdministratorsOnly(kFileAll),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    ASSERT_EQ(CreateDirectoryTree(u"C:\\Users\\Public"), ERROR_SUCCESS);
    // The source of the two "replaced by" roads. It has to exist, so that their refusal comes from
    // the guarded target and not from a source that is not found.
    ASSERT_EQ(WriteFile(u"C:\\Users\\Public\\plant.bin", "hers"), ERROR_SUCCESS);

    // Spellings in the outer loop and roads in the inner one, as in the other process below.
    // Swapping the loops in one place only would put the names beside the wrong codes.
    std::vector<Step> voSteps;
    for (const Spelling& oSpelling : s_voSpellings)
        for (const Road& oRoad : FileRoads())
            voSteps.push_back(
                {Narrow(oSpelling.sFile) + ": " + oRoad.pszName, ERROR_ACCESS_DENIED});
    ExpectCodes(voSteps, InAnotherProcess(Alice(),
                                          []() -> std::vector<LSTATUS>
                                          {
                                              std::vector<LSTATUS> vl;
                                              for (const Spelling& oSpelling : s_voSpellings)
                                                  for (const Road& oRoad : FileRoads())
                                                      vl.push_back(oRoad.fnTake(oSpelling.sFile,
                                                                                oSpelling.sFolder));
                                              return vl;
                                          }));

    // The file and its folder's list stand as the administrators left them.
    EXPECT_EQ(RealContent(u"C:\\Guarded\\secret.bin"), "secret");
    // The test's own process looks for what a refused road might have left behind.
    // ERROR_FILE_NOT_FOUND is asked for by name, because any other failure would not prove that
    // the copy, the planted file or the new folder is absent.
    DWORD dwAttributes = 0;
    EXPECT_EQ(GetFileAttributes(u"C:\\Users\\Public\\copied.bin", dwAttributes),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes(u"C:\\Guarded\\planted.bin", dwAttributes), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes(u"C:\\Guarded\\made", dwAttributes), ERROR_FILE_NOT_FOUND);
    SecurityRecord oRecord;
    ASSERT_EQ(GetSecurityRecord(SE_FILE_OBJECT, u"C:\\Guarded", oRecord), ERROR_SUCCESS);
    EXPECT_EQ(oRecord.voDacl, AdministratorsOnly(kFileAll).voDacl);
    // And what the administrators set by one spelling is read by every other.
    for (const Spelling& oSpelling : s_voSpellings)
    {
        SCOPED_TRACE(Narrow(oSpelling.sFolder));
        // The record was written once, by the plain spelling. Finding the same list by the other
        // spellings shows that they lead to one record and not to several that happen to refuse
        // her.
        ASSERT_EQ(GetSecurityRecord(SE_FILE_OBJECT, oSpelling.sFolder, oRecord), ERROR_SUCCESS);
        EXPECT_EQ(oRecord.voDacl, AdministratorsOnly(kFileAll).voDacl);
    }
}

// The same rule for a path that begins with a server's name: five spellings by three roads give 15
// refusals, and the driver's bytes must be unchanged at the end.
TEST(AccessNamesTest, EverySpellingOfAGuardedFileOfAPrintServerIsThatFile)
{
    // A print server below the machine root, whose driver folder the
    // administrators keep to themselves.
    const std::filesystem::path oServer = GetMachineRoot() / "servers/PrintHost";
    // The server's folders are made directly in the real file system, not through the platform's
    // calls. They have to be there before the first path that begins with "\\PrintHost" is used.
    std::filesystem::create_directories(oServer / "registry");
    std::filesystem::create_directories(oServer / "drive-c/Windows/System32/spool/DRIVERS/x64/3");
    const std::u16string sFile = u"\\\\PrintHost\\print$\\x64\\3\\driver.dll";
    ASSERT_EQ(WriteFile(sFile, "driver"), ERROR_SUCCESS);
    // The list sits on "x64", two levels above "driver.dll", and neither "3" nor the file is given
    // one. The check has to climb past both to find it.
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, u"\\\\PrintHost\\print$\\x64",
                                AdministratorsOnly(kFileAll), DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    // Beside the plain path: the "\\?\UNC\" form, another case with a dot after "x64", a ".."
    // directly below the share, and doubled forward slashes with a "." step. The ".." cannot climb
    // above "print$", so "print$\..\x64" is still "print$\x64".
    const std::vector<std::u16string> vsSpellings = {
        sFile,
        u"\\\\?\\UNC\\PrintHost\\print$\\x64\\3\\driver.dll",
        u"\\\\printhost\\PRINT$\\x64.\\3\\driver.dll",
        u"\\\\PrintHost\\print$\\..\\x64\\3\\driver.dll",
        u"//PrintHost//print$/x64/./3/driver.dll",
    };
    std::vector<Step> voSteps;
    for (const std::u16string& sSpelling : vsSpellings)
        for (const char* pszRoad : {"read", "written", "deleted"})
            voSteps.push_back({Narrow(sSpelling) + ": " + pszRoad, ERROR_ACCESS_DENIED});
    ExpectCodes(voSteps, InAnotherProcess(Alice(),
                                          [&]() -> std::vector<LSTATUS>
                                          {
                                              std::vector<LSTATUS> vl;
                                              for (const std::u16string& s : vsSpellings)
                                              {
                                                  // Read, write, delete: the order of the three names
                                                  // given to the steps above. Deleting comes last, so
                                                  // that a deletion that went through could not change
                                                  // the codes of the two opens before it for the same
                                                  // spelling.
                                                  vl.push_back(OpenFile(s, GENERIC_READ));
                                                  vl.push_back(OpenFile(s, GENERIC_WRITE));
                                                  vl.push_back(DeleteFile(s));
                                              }
                                              return vl;
                                          }));
    EXPECT_EQ(RealContent(sFile), "driver");
}

TEST(AccessNamesTest, TheMachineSecretIsReadAndReplacedByNoSpelling)
{
    std::vector<std::uint8_t> vbValue;
    const std::vector<std::uint8_t> vbData = {'c', 'o', 'l'};
    // Making a check value first ensures that the secret's file exists and is guarded before she
    // tries to reach it.
    ASSERT_EQ(MakeMachineCheckValue(u"Test", vbData, vbValue), TRUE);
    const std::u16string sSecret = GetMachineSecretFilePath();
    const std::string sBefore = RealContent(sSecret);
    // Rules out the empty string that RealContent gives for an unreadable file. Without this, the
    // comparison at the end could hold between two empty strings and prove nothing.
    ASSERT_EQ(sBefore.size(), 32u);
    const std::size_t uSlash = sSecret.find_last_of(u'\\');
    const std::u16string sFolder = sSecret.substr(0, uSlash);
    // The name keeps its leading backslash and the folder has none at its end. So sFolder + "." +
    // sName puts the dot after the folder's name, and sFolder + "\" + sName doubles the separator.
    // The spelling with ".." enters the folder again as "Protect" and is right only while that is
    // the folder's last name.
    const std::u16string sName = sSecret.substr(uSlash);
    const std::vector<std::u16string> vsSpellings = {
        sFolder + u"." + sName, sFolder + u"\\..\\Protect" + sName,
        u"\\\\?\\" + sSecret,   sFolder + u"\\" + sName,
        sSecret + u" .",
    };
    const std::u16string sPlant = u"C:\\Users\\Public\\plant.key";
    ASSERT_EQ(CreateDirectoryTree(u"C:\\Users\\Public"), ERROR_SUCCESS);
    // As long as the secret, so a replaced secret could not be told by its size; the test compares
    // the bytes. The plant is filled with 'x' and the direct rewrite uses 'y', so the content of a
    // changed file tells which kind of road got through.
    ASSERT_EQ(WriteFile(sPlant, std::string(32, 'x')), ERROR_SUCCESS);

    // Five roads for each of five spellings, 25 refusals in all, in the order in which the other
    // process takes them.
    std::vector<Step> voSteps;
    for (const std::u16string& sSpelling : vsSpellings)
        for (const char* pszRoad :
             {"read", "replaced by a move", "replaced by a copy", "rewritten", "its list set"})
            voSteps.push_back({Narrow(sSpelling) + ": " + pszRoad, ERROR_ACCESS_DENIED});
    ExpectCodes(voSteps, InAnotherProcess(
                             Alice(),
                             [&]() -> std::vector<LSTATUS>
                             {
                                 std::vector<LSTATUS> vl;
                                 for (const std::u16string& sSpelling : vsSpellings)
                                 {
                                     vl.push_back(OpenFile(sSpelling, GENERIC_READ));
                                     // A move that went through would also use up the plant, and
                                     // the copy after it would then find no source. The copy's
                                     // code is a refusal of the target only because the move was
                                     // refused too.
                                     vl.push_back(MoveFileReplacing(sPlant, sSpelling));
                                     vl.push_back(CopyFile(sPlant, sSpelling, false));
                                     vl.push_back(WriteFile(sSpelling, std::string(32, 'y')));
                                     vl.push_back(SetSecurityRecord(
                                         SE_FILE_OBJECT, sSpelling,
                                         Dacl({{ACCESS_ALLOWED_ACE_TYPE, 0, kFileAll, kAliceSid}}),
                                         DACL_SECURITY_INFORMATION));
                                 }
                                 return vl;
                             }));

    // The machine signs with its own secret still.
    EXPECT_EQ(RealContent(sSecret), sBefore);
    // Without this call an equal value could come from keys the process still holds from the first
    // time, and would say nothing about the file that she tried to replace.
    ForgetProtectionKeys();
    std::vector<std::uint8_t> vbAgain;
    ASSERT_EQ(MakeMachineCheckValue(u"Test", vbData, vbAgain), TRUE);
    EXPECT_EQ(vbAgain, vbValue);
}

// Depends on a machine root where no secret has been made yet. If a check value were made before
// her steps, the folder would already be guarded and the three steps that must succeed would be
// refused.
TEST(AccessNamesTest, ASecretPlantedBeforeTheFirstUseIsNotTrusted)
{
    // On a fresh machine root the secret's folder has no list yet: she makes
    // it, and a secret of her own in it, her own alone.
    const std::u16string sSecret = GetMachineSecretFilePath();
    const std::u16string sFolder = sSecret.substr(0, sSecret.find_last_of(u'\\'));
    const std::string sHers(32, 'x');
    // Done in her process and not by the test's own, so that the folder and the secret really
    // belong to her. All three must succeed, or the machine's first use below would have nothing
    // of hers to reject.
    ExpectCodes({{"the folder made", ERROR_SUCCESS},
                 {"her secret written", ERROR_SUCCESS},
                 {"made hers alone", ERROR_SUCCESS}},
                InAnotherProcess(Alice(),
                                 [&]() -> std::vector<LSTATUS> {
                                     // The calls in a braced list run from left to right, so the
                                     // folder exists before the secret is written, and the secret
                                     // before it is made hers alone.
                                     return {CreateDirectoryTree(sFolder),
                                             WriteFile(sSecret, sHers), MakeOwnerOnly(sSecret)};
                                 }));

    // The machine's first use makes its own secret over hers, and the folder
    // is the local system's from then on.
    std::vector<std::uint8_t> vbValue;
    ASSERT_EQ(MakeMachineCheckValue(u"Test", std::vector<std::uint8_t>{1}, vbValue), TRUE);
    const std::string sUsed = RealContent(sSecret);
    // The length is checked as well as the difference, because an empty string from an unreadable
    // file would also differ from her secret.
    EXPECT_EQ(sUsed.size(), 32u);
    EXPECT_NE(sUsed, sHers);
    // Nothing of what she made there is hers any more: the secret made in
    // place of her file is not her file, so she is not its owner.
    ExpectCodes(
        {{"her secret written again", ERROR_ACCESS_DENIED},
         {"the folder's list set", ERROR_ACCESS_DENIED},
         {"the secret's list set", ERROR_ACCESS_DENIED},
         {"the secret read", ERROR_ACCESS_DENIED}},
        InAnotherProcess(
            Alice(),
            [&]() -> std::vector<LSTATUS>
            {
                // On Windows an object's owner may change its list even where the list grants her
                // nothing. The two attempts to set a list therefore test whether she still counts
                // as owner of the folder or of the secret, which the write and the read alone
                // would not show.
                return {
                    WriteFile(sSecret, sHers),
                    SetSecurityRecord(SE_FILE_OBJECT, sFolder, Dacl({}), DACL_SECURITY_INFORMATION),
                    SetSecurityRecord(SE_FILE_OBJECT, sSecret,
                                      Dacl({{ACCESS_ALLOWED_ACE_TYPE, 0, kFileAll, kAliceSid}}),
                                      DACL_SECURITY_INFORMATION),
                    OpenFile(sSecret, GENERIC_READ)};
            }));
    SecurityRecord oSecretRecord;
    // A record is found by the object's path, and the new secret has the path of her old file.
    // This makes sure that her ownership did not pass to the new file through the record.
    ASSERT_EQ(GetSecurityRecord(SE_FILE_OBJECT, sSecret, oSecretRecord), ERROR_SUCCESS);
    EXPECT_EQ(oSecretRecord.sOwnerSid, u"");
    ForgetProtectionKeys();
    std::vector<std::uint8_t> vbAgain;
    // The same name and data as in the first call, so the values can be compared. The second use
    // has to accept the secret made by the first: replacing it again would make check values from
    // before no longer match.
    ASSERT_EQ(MakeMachineCheckValue(u"Test", std::vector<std::uint8_t>{1}, vbAgain), TRUE);
    EXPECT_EQ(vbAgain, vbValue);
    EXPECT_EQ(RealContent(sSecret), sUsed);
}

// The folder ends up with a list that looks right but was set by her. A test of the list alone
// would accept her secret, so the outcome below requires that more than the list is looked at.
TEST(AccessNamesTest, ASecretListSetByAUserDoesNotMakeHerSecretTrusted)
{
    // She gives the folder the very list the machine gives it before its
    // first use: the folder is not the local system's for it.
    const std::u16string sSecret = GetMachineSecretFilePath();
    const std::u16string sFolder = sSecret.substr(0, sSecret.find_last_of(u'\\'));
    const std::string sHers(32, 'x');
    ExpectCodes({{"the folder made", ERROR_SUCCESS},
                 {"her secret written", ERROR_SUCCESS},
                 {"made hers alone", ERROR_SUCCESS},
                 {"the machine's list set", ERROR_SUCCESS}},
                InAnotherProcess(Alice(),
                                 [&]() -> std::vector<LSTATUS>
                                 {
                                     // The list that grants access to the local system alone is
                                     // set last, as the braced list runs in order. Set any
                                     // earlier, it could refuse her the steps that plant the
                                     // secret.
                                     return {
                                         CreateDirectoryTree(sFolder), WriteFile(sSecret, sHers),
                                         MakeOwnerOnly(sSecret),
                                         SetSecurityRecord(SE_FILE_OBJECT, sFolder,
                                                           Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit,
                                                                  kFileAll, SID_LOCAL_SYSTEM}}),
                                                           DACL_SECURITY_INFORMATION)};
                                 }));
    std::vector<std::uint8_t> vbValue;
    ASSERT_EQ(MakeMachineCheckValue(u"Test", std::vector<std::uint8_t>{1}, vbValue), TRUE);
    EXPECT_NE(RealContent(sSecret), sHers);
}

// Covers two targets, one that exists and one that does not, with five steps each. The point is a
// descriptor that she opened on a file of her own and still holds when that file has become the
// target and others have written to it.
TEST(AccessNamesTest, ATemporaryFilePutInATargetsPlaceReadsOnlyWhatTheTargetGrants)
{
    // A drop file that the users may write but not read.
    const std::u16string sFolder = u"C:\\ProgramData\\Drop";
    ASSERT_EQ(CreateDirectoryTree(sFolder), ERROR_SUCCESS);
    // Both entries are inherited, so they reach the files made in the folder. The users' mask
    // lacks the bit 0x0001, which reads a file's data; the administrators' entry grants
    // everything.
    ASSERT_EQ(SetSecurityRecord(
                  SE_FILE_OBJECT, sFolder,
                  Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, 0x120116 | 0x0004, SID_BUILTIN_USERS},
                        {ACCESS_ALLOWED_ACE_TYPE, kInherit, kFileAll, SID_BUILTIN_ADMINISTRATORS}}),
                  DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    const std::u16string sTarget = sFolder + u"\\drop.txt";
    ASSERT_EQ(WriteFile(sTarget, "first"), ERROR_SUCCESS);

    // She rewrites it through a temporary file, and makes a new one the same
    // way, keeping the descriptors; an administrator's process then writes
    // each in place; she reads through the descriptor.
    const TokenInfo oAdministrator = GetProcessTokenInfo();
    // A mark of the test's own for the fourth step, set when she did read the administrators'
    // bytes. It only has to differ from ERROR_ACCESS_DENIED, which that step expects.
    constexpr LSTATUS kReadTheirs = 1;
    const std::vector<std::u16string> vsTargets = {sTarget, sFolder + u"\\new.txt"};
    std::vector<Step> voSteps;
    for (const char* pszTarget : {"the file", "a new file"})
        for (const Step& oStep :
             std::vector<Step>{{"made and written", ERROR_SUCCESS},
                               {"put in its place", ERROR_SUCCESS},
                               {"the administrators' write", ERROR_SUCCESS},
                               {"their write read through it", ERROR_ACCESS_DENIED},
                               {"the target read", ERROR_ACCESS_DENIED}})
            voSteps.push_back({std::string(pszTarget) + ": " + oStep.sName, oStep.lExpected});
    ExpectCodes(
        voSteps,
        InAnotherProcess(
            Alice(),
            [&]() -> std::vector<LSTATUS>
            {
                std::vector<LSTATUS> vl;
                for (const std::u16string& sTo : vsTargets)
                {
                    // Stays open through the move and the administrators' write. Closing it
                    // earlier would leave nothing to test, since a new open is judged by the
                    // target's list in the last step anyway.
                    File oTemporary;
                    std::u16string sTemporary;
                    LSTATUS lMade = File::CreateTemporaryBeside(sTo, oTemporary, sTemporary);
                    DWORD cbWritten = 0;
                    // A failed write takes the place of the success of making the file, so the
                    // first step covers both.
                    if (lMade == ERROR_SUCCESS)
                        lMade = oTemporary.Write("hers", 4, cbWritten);
                    const LSTATUS lPut = MoveFileReplacing(sTemporary, sTo);
                    // A second process, started from within hers, with the token that was taken
                    // before her process began. It has ended its write by the time its codes are
                    // returned, so the read below comes after it.
                    const std::vector<LSTATUS> vlTheirs = InAnotherProcess(
                        oAdministrator,
                        [&]() -> std::vector<LSTATUS>
                        {
                            File oFile;
                            DWORD cbTheirs = 0;
                            // OPEN_EXISTING writes into the file that is there and does not put a
                            // new one in its place, so the bytes go where her descriptor points.
                            // The six bytes of "theirs" cover the four of "hers" completely, which
                            // leaves exactly "theirs".
                            LSTATUS l = File::Open(sTo, GENERIC_WRITE, OPEN_EXISTING, oFile);
                            if (l == ERROR_SUCCESS)
                                l = oFile.Write("theirs", 6, cbTheirs);
                            return {l};
                        });
                    char ac[16] = {};
                    DWORD cbRead = 0;
                    // Her own write left the position at 4. Without going back to the start, a
                    // read that was allowed would give "rs" and not "theirs", and the step would
                    // pass although she had read their bytes.
                    oTemporary.Seek(0, FILE_BEGIN, nullptr);
                    const bool fTheirs = oTemporary.Read(ac, sizeof(ac), cbRead) == ERROR_SUCCESS &&
                                         std::string(ac, cbRead) == "theirs";
                    // The codes go in the order of the five step names. If the inner process
                    // returned nothing, ERROR_INVALID_DATA stands for its code, so that the step
                    // fails instead of reading the first element of an empty vector.
                    vl.insert(
                        vl.end(),
                        {lMade, lPut, vlTheirs.empty() ? ERROR_INVALID_DATA : vlTheirs[0],
                         fTheirs ? kReadTheirs : ERROR_ACCESS_DENIED, OpenFile(sTo, GENERIC_READ)});
                }
                return vl;
            }));
    // Shows that the administrators' bytes really reached both targets, so the refused reads were
    // not merely reads of a file without them.
    for (const std::u16string& sTo : vsTargets)
        EXPECT_EQ(RealContent(sTo), "theirs");
}

TEST(AccessNamesTest, ListingAFolderAndReadingAttributesAreJudged)
{
    // A folder that the users may list (and so read the attributes of what it
    // holds) beside one they may not, which holds a folder that grants her
    // its attributes.
    ASSERT_EQ(CreateDirectoryTree(u"C:\\Listed"), ERROR_SUCCESS);
    ASSERT_EQ(WriteFile(u"C:\\Listed\\a.txt", "a"), ERROR_SUCCESS);
    // The users' entry has no inherit flag, so it counts for the folder and not for "a.txt". She
    // gets the file's attributes and time through her right to list the folder, not through a
    // right on the file.
    ASSERT_EQ(SetSecurityRecord(
                  SE_FILE_OBJECT, u"C:\\Listed",
                  Dacl({{ACCESS_ALLOWED_ACE_TYPE, 0, 0x0001, SID_BUILTIN_USERS},
                        {ACCESS_ALLOWED_ACE_TYPE, kInherit, kFileAll, SID_BUILTIN_ADMINISTRATORS}}),
                  DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    ASSERT_EQ(CreateDirectoryTree(u"C:\\Hidden\\inner"), ERROR_SUCCESS);
    ASSERT_EQ(WriteFile(u"C:\\Hidden\\f.txt", "f"), ERROR_SUCCESS);
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, u"C:\\Hidden", AdministratorsOnly(kFileAll),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    // Gives her the attributes of "inner" and nothing else, while the folder around it refuses
    // her. Together with "f.txt", which has no list of its own, it separates the two ways to
    // attributes: "inner" grants them itself, "f.txt" has neither its own grant nor a folder she
    // may list.
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, u"C:\\Hidden\\inner",
                                Dacl({{ACCESS_ALLOWED_ACE_TYPE, 0, 0x0080, kAliceSid}}),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    ExpectCodes({{"the listed folder listed", ERROR_SUCCESS},
                 {"a file's attributes read by its folder's listing", ERROR_SUCCESS},
                 {"a file's time read by its folder's listing", ERROR_SUCCESS},
                 {"the hidden folder listed", ERROR_ACCESS_DENIED},
                 {"a file's attributes in it read", ERROR_ACCESS_DENIED},
                 {"a file's time in it read", ERROR_ACCESS_DENIED},
                 {"a folder's attributes in it that grants them", ERROR_SUCCESS},
                 {"the hidden folder's attributes, by the drive's listing", ERROR_SUCCESS}},
                InAnotherProcess(Alice(),
                                 []() -> std::vector<LSTATUS>
                                 {
                                     std::vector<DirectoryEntry> vo;
                                     DWORD dw = 0;
                                     std::uint64_t ui = 0;
                                     // One of the folders is spelt "C:\Hidden." with a dot at its
                                     // end, so the refused listing also depends on the name being
                                     // resolved to "C:\Hidden".
                                     return {ListDirectory(u"C:\\Listed", vo),
                                             GetFileAttributes(u"C:\\Listed\\a.txt", dw),
                                             GetFileLastWriteTime(u"C:\\Listed\\a.txt", ui),
                                             ListDirectory(u"C:\\Hidden.", vo),
                                             GetFileAttributes(u"C:\\Hidden\\f.txt", dw),
                                             GetFileLastWriteTime(u"C:\\Hidden\\f.txt", ui),
                                             GetFileAttributes(u"C:\\Hidden\\inner", dw),
                                             GetFileAttributes(u"C:\\Hidden", dw)};
                                 }));
}

// Spellings of the administrators' key "SOFTWARE\ǎdmin" (U+01CE) that the
// store finds as it.
TEST(AccessNamesTest, EverySpellingOfAGuardedKeyIsThatKey)
{
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\\u01CEdmin"), ERROR_SUCCESS);
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u01CEdmin",
                                AdministratorsOnly(KEY_ALL_ACCESS), DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    // U+01CD is the capital of U+01CE, so the second and third names match the key only if case is
    // ignored beyond ASCII too.
    const std::vector<std::u16string> vsKeys = {u"SOFTWARE\\\u01CEdmin", u"SOFTWARE\\\u01CDdmin",
                                                u"software\\\u01CDDMIN"};
    // Used with the same index as the key names, so this list must be at least as long as that
    // one. The paths vary other things: the capital letter, the short root "HKLM" and a backslash
    // at the end.
    const std::vector<std::u16string> vsRecordPaths = {
        u"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u01CDdmin", u"HKLM\\SOFTWARE\\\u01CEdmin",
        u"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u01CEdmin\\"};
    std::vector<Step> voSteps;
    // Steps are named by index, because Narrow would turn the first two keys into the same text,
    // "SOFTWARE\?dmin".
    for (std::size_t i = 0; i < vsKeys.size(); ++i)
        for (const char* pszRoad : {"opened for writing", "opened by its creation",
                                    "deleted with its tree", "its list set", "its record deleted"})
            voSteps.push_back({std::to_string(i) + ": " + pszRoad, ERROR_ACCESS_DENIED});
    ExpectCodes(
        voSteps,
        InAnotherProcess(
            Alice(),
            [&]() -> std::vector<LSTATUS>
            {
                std::vector<LSTATUS> vl;
                for (std::size_t i = 0; i < vsKeys.size(); ++i)
                {
                    vl.push_back(OpenAndClose(HKEY_LOCAL_MACHINE, vsKeys[i], KEY_SET_VALUE));
                    // Creating a key that exists opens it, so this road must be judged by the
                    // key's own list and not only by the right to create below "SOFTWARE".
                    vl.push_back(CreateAndClose(HKEY_LOCAL_MACHINE, vsKeys[i]));
                    vl.push_back(RegistryDeleteTree(HKEY_LOCAL_MACHINE, vsKeys[i]));
                    vl.push_back(SetSecurityRecord(
                        SE_REGISTRY_KEY, vsRecordPaths[i],
                        Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, KEY_ALL_ACCESS, kAliceSid}}),
                        DACL_SECURITY_INFORMATION));
                    vl.push_back(DeleteSecurityRecord(SE_REGISTRY_KEY, vsRecordPaths[i]));
                }
                return vl;
            }));
    // Still finding the key shows that no attempt to delete its tree removed it. The record is
    // then read by a spelling that none of her attempts used, and must hold the administrators'
    // list.
    EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\\u01CEdmin", KEY_READ), ERROR_SUCCESS);
    SecurityRecord oRecord;
    ASSERT_EQ(
        GetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u01CDDMIN", oRecord),
        ERROR_SUCCESS);
    EXPECT_EQ(oRecord.voDacl, AdministratorsOnly(KEY_ALL_ACCESS).voDacl);
}

// Tests both directions: her record must not open the administrators' key, and theirs must not
// close hers. Her key and record are made first, so that a name shared by mistake would already
// carry her list when "x\y" is created.
TEST(AccessNamesTest, ASlashInAKeysNameIsPartOfTheName)
{
    // Her key "x/y" is not the key "y" below "x": the record she writes for
    // hers is not the record of the administrators' key made later.
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Open"), ERROR_SUCCESS);
    const SecurityRecord oHers =
        Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, KEY_ALL_ACCESS, kAliceSid}});
    ExpectCodes(
        {{"her key made", ERROR_SUCCESS}, {"its list set", ERROR_SUCCESS}},
        InAnotherProcess(Alice(),
                         [&]() -> std::vector<LSTATUS>
                         {
                             return {CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Open\\x/y"),
                                     SetSecurityRecord(SE_REGISTRY_KEY,
                                                       u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Open\\x/y",
                                                       oHers, DACL_SECURITY_INFORMATION)};
                         }));
    ASSERT_EQ(CreateAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Open\\x\\y"), ERROR_SUCCESS);
    // If "x/y" and "x\y" led to one record, this call would overwrite her list. The last step
    // below would then be refused, which is why her own key is opened again at the end.
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Open\\x\\y",
                                AdministratorsOnly(KEY_ALL_ACCESS), DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    ExpectCodes(
        {{"the administrators' key opened for writing", ERROR_ACCESS_DENIED},
         {"its list set", ERROR_ACCESS_DENIED},
         {"her own key still hers", ERROR_SUCCESS}},
        InAnotherProcess(
            Alice(),
            [&]() -> std::vector<LSTATUS>
            {
                return {
                    OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Open\\x\\y", KEY_SET_VALUE),
                    SetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Open\\x\\y",
                                      oHers, DACL_SECURITY_INFORMATION),
                    OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Open\\x/y", KEY_SET_VALUE)};
            }));
}

}  // namespace
