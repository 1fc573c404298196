/*
 * Tests the local phonebook against real files and a really loaded phonebook library. Most cases
 * write a phonebook byte by byte or create one through the class, drive it through PhonebookDB,
 * and then check the loaded recipients, the message boxes caught by a recording presenter, or the
 * bytes left in the file. The fixture replaces the product texts for the current thread with short
 * ones that show their number or arguments, so a box can be recognised by its text. Files go into
 * one temporary folder and are not removed, so names used again are overwritten.
 */
#include "lanfax/ldapphonebook/phonebookdb.h"

#include "environment/operatingsystem.h"
#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/gdi/filehandles.h"
#include "platform/modules/moduleloader.h"
#include "platform/testing/recordingpresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// ---- phonebook files written byte by byte, as the file format lays them out --

struct FixtureEntry
{
    std::uint16_t id;
    std::uint8_t type;  // 1 individual, 2 group
    std::u16string name;
    std::u16string fax;
    std::vector<std::u16string> extras;  // organisation, -, mailbox, voice, e-mail
    std::vector<std::uint16_t> members;
};

// Low byte first: 0x5347 is written as 47 53. Tests that change a single byte of a file rely on
// this order.
void PutU16(std::vector<std::uint8_t>& ab, std::uint16_t u)
{
    ab.push_back(static_cast<std::uint8_t>(u));
    ab.push_back(static_cast<std::uint8_t>(u >> 8));
}

// Pads with zeros up to the field's size. A text of cUnits or more fills the field without a
// terminator, and the ANSI form keeps just the low byte of each character.
void PutField(std::vector<std::uint8_t>& ab, bool bWide, std::size_t cUnits,
              const std::u16string& s)
{
    for (std::size_t i = 0; i < cUnits; ++i)
    {
        const char16_t c = i < s.size() ? s[i] : 0;
        if (bWide)
            PutU16(ab, c);
        else
            ab.push_back(static_cast<std::uint8_t>(c));
    }
}

// Builds a whole file: a 32-byte header, then per entry 8 fixed bytes, the name, the fax number,
// the extra fields and the member ids. With five extra fields a UTF-16 entry without members takes
// 8 + 2 * (32 + 47 + 5 * 60) = 766 bytes, an ANSI one 8 + 379 = 387. Nothing is validated, so
// damaged content can be written as well.
std::vector<std::uint8_t> FixtureBytes(bool bWide, std::uint8_t uMajor, std::uint8_t uMinor,
                                       const std::vector<FixtureEntry>& voEntries,
                                       std::uint16_t cExtras = 5)
{
    std::vector<std::uint8_t> ab;
    PutU16(ab, bWide ? 0x5347 : 0xBB1A);                       // 0 signature
    ab.push_back(uMajor);                                      // 2 version major
    ab.push_back(uMinor);                                      // 3 version minor
    PutU16(ab, static_cast<std::uint16_t>(voEntries.size()));  // 4 entries
    PutU16(ab, 0x1000);                                        // 6 next id
    PutU16(ab, cExtras);                                       // 8 extra fields
    ab.resize(32, 0);                                          // 10..31 zero, stamp 0
    for (const FixtureEntry& o : voEntries)
    {
        // Offsets inside the entry: id at 0, kind at 2, member count at 4, name at 8. The tests
        // that patch bytes count from here, after the 32 bytes of the header.
        PutU16(ab, o.id);
        ab.push_back(o.type);
        ab.push_back(0);
        PutU16(ab, static_cast<std::uint16_t>(o.members.size()));
        PutU16(ab, 0);
        PutField(ab, bWide, 32, o.name);
        PutField(ab, bWide, 47, o.fax);
        // Every entry carries all cExtras fields; texts that the fixture leaves out are written as
        // empty fields, so the entry size does not depend on them.
        for (std::uint16_t i = 0; i < cExtras; ++i)
            PutField(ab, bWide, 60, i < o.extras.size() ? o.extras[i] : std::u16string());
        for (std::uint16_t uMember : o.members)
            PutU16(ab, uMember);
    }
    return ab;
}

// Replaces an existing file. A failed ASSERT leaves this helper but not the test that called it,
// so the test goes on after the failure has been recorded.
void WriteFile(const CVString& sPath, const std::vector<std::uint8_t>& ab)
{
    platform::File oFile;
    ASSERT_EQ(platform::File::Open(sPath.GetView(), platform::GENERIC_WRITE,
                                   platform::CREATE_ALWAYS, oFile),
              ERROR_SUCCESS);
    DWORD cbWritten = 0;
    ASSERT_EQ(oFile.Write(ab.data(), static_cast<DWORD>(ab.size()), cbWritten), ERROR_SUCCESS);
}

// Returns an empty vector both for a file that does not open and for one without content; callers
// use it to tell that a file still has bytes.
std::vector<std::uint8_t> ReadFile(const CVString& sPath)
{
    platform::File oFile;
    std::vector<std::uint8_t> ab;
    if (platform::File::Open(sPath.GetView(), platform::GENERIC_READ, platform::OPEN_EXISTING,
                             oFile) != ERROR_SUCCESS)
        return ab;
    std::uint64_t cb = 0;
    oFile.GetSize(cb);
    ab.resize(cb);
    DWORD cbRead = 0;
    oFile.Read(ab.data(), static_cast<DWORD>(cb), cbRead);
    return ab;
}

// Reads up to the terminator, so it may be used on terminated fields only.
std::u16string Field(const char16_t* pch)
{
    return std::u16string(pch);
}

using Recipients = std::vector<SharedPtr<FAX_RECIPIENT>>;

struct WideFormTraitsForTest
{
    /// Puts a short text into a record's 60-unit extra field.
    static void Set(char16_t* pch, const std::u16string& s)
    {
        // 60 units, the last one always the terminating zero.
        std::fill_n(pch, 60, u'\0');
        std::copy_n(s.begin(), std::min<std::size_t>(s.size(), 59), pch);
    }
};

// The record starts zeroed, so fields not given here are empty. The returned pointer owns it.
SharedPtr<FAX_RECIPIENT> MakeRecipient(std::int32_t iId, const char16_t* pszName,
                                       const char16_t* pszFax, std::int32_t iType)
{
    auto* po = new FAX_RECIPIENT{};
    po->id = iId;
    CopyFaxRecipientText(po->name, pszName);
    CopyFaxRecipientText(po->faxNumber, pszFax);
    po->recipientType = iType;
    return SharedPtr<FAX_RECIPIENT>(po);
}

// Common ground of the tests: replaced texts, a temporary folder, and a personal phonebook object
// that has its library but no file yet. The presenter is declared before the phonebook object, so
// it is destroyed after it and can still take a message during that destruction.
class PhonebookDBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Product texts that show their arguments.
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId) -> CVString
            {
                switch (uiId)
                {
                    case 314:
                        return u"delete %s at %s?";
                    case 538:
                        return u"delete group %s?";
                    case 582:
                        return u"Group";
                    case 1798:
                        return u"group name %s used";
                    case 1872:
                        return u"name %s with %s used";
                    case 2462:
                        return u"cannot open %s";
                    case 4023:
                        return u"delete %d recipients?";
                    case 4324:
                        return u"full at %d entries";
                    default:
                        // Texts without a case of their own show their number, so title 2155 reads
                        // "T2155" in the expectations.
                        return CVString::Format(u"T%u", static_cast<unsigned>(uiId));
                }
            });
        // PathOf appends the file name directly, which relies on this path ending with a
        // separator.
        m_sFolder = OperatingSystem::GetTempPathW();
        OperatingSystem::CreateDirectoryW(m_sFolder);
        m_oDb.Initialize(nullptr, CVString(), false);
    }
    // The text source belongs to the thread, not to the fixture, and would otherwise stay in force
    // for whatever runs next on it.
    void TearDown() override { TextResourceLoader::SetTextSourceForThisThread(nullptr); }

    CVString PathOf(const char16_t* pszName) const { return m_sFolder + pszName; }

    /// A new current-format phonebook at `pszName`, open.
    void CreateWide(const char16_t* pszName)
    {
        // As in WriteFile, a failure here ends the helper and not the calling test.
        ASSERT_TRUE(m_oDb.IsReady());
        ASSERT_TRUE(m_oDb.CreatePhonebook(PathOf(pszName), true));
    }

    // Fixed texts for the fields that most tests don't look at. Messages are off, so a refused
    // entry shows in the result alone.
    bool Add(const char16_t* pszName, const char16_t* pszFax, const char16_t* pszMailbox = u"")
    {
        return m_oDb.AddEntry(pszName, pszFax, u"Org", u"555-1", u"a@b.c", pszMailbox, false);
    }

    Recipients Load(bool bGroups = true)
    {
        Recipients v;
        m_oDb.LoadPhonebook(v, bGroups);
        return v;
    }

    platform::RecordingPresenter m_oPresenter;
    CVString m_sFolder;
    PhonebookDB m_oDb;
};

// ---- library ---------------------------------------------------------------------

TEST_F(PhonebookDBTest, WithoutPrinterNameTheLibraryIsLookedForBesideTheHostExecutable)
{
    // SetUp passed an empty printer name, so no driver was asked for its directory.
    EXPECT_EQ(m_oDb.GetPhonebookDllPath().Compare(
                  (VelkorUtilities::getModulePath() + u"qdphonebook.dll").GetString()),
              0);
    EXPECT_TRUE(m_oDb.IsPhonebookDllPresent());
    EXPECT_TRUE(m_oDb.IsReady());
    EXPECT_TRUE(m_oDb.HasPhonebookDllBeenLoaded());
}

TEST_F(PhonebookDBTest, APrinterThatDoesNotExistFallsBackToTheHostExecutable)
{
    // A printer name that nothing answers for must give the same path as no name at all, and the
    // library still loads from there.
    PhonebookDB oDb;
    oDb.Initialize(nullptr, u"No Such Printer", true);
    EXPECT_EQ(oDb.GetPhonebookDllPath().Compare(
                  (VelkorUtilities::getModulePath() + u"qdphonebook.dll").GetString()),
              0);
    EXPECT_TRUE(oDb.IsReady());
}

TEST_F(PhonebookDBTest, APrinterTakesTheLibraryFromItsDriversFolder)
{
    // Sets up a driver, a port and a printer that uses both, so that the driver query in
    // Initialize has something to answer. The wrapper stops the test when the seeding fails, since
    // the path checks below would then say nothing.
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Phonebook Driver"]
"Driver"="qdui.dll"
"Data File"="VPB.gpd"
"Configuration File"="qdui.dll"
[port "Local Port" "PBTEST:"]
[printer "Phonebook Printer"]
"Driver"="Phonebook Driver"
"Port"="PBTEST:"
)"));
    PhonebookDB oDb;
    oDb.Initialize(nullptr, u"Phonebook Printer", false);
    const std::u16string sPath(oDb.GetPhonebookDllPath().GetView());
    // Compared in upper case, because the spelling of the spool folder's letters is not what is
    // being tested.
    EXPECT_NE(platform::UpperCase(sPath).find(u"\\SPOOL\\DRIVERS\\"), std::u16string::npos)
        << CVString(sPath).ToUtf8();
    // The last 16 characters are the separator and the 15 of "qdphonebook.dll", so the library
    // sits directly in the driver's folder.
    EXPECT_EQ(sPath.substr(sPath.size() - 16), u"\\qdphonebook.dll");
    EXPECT_TRUE(oDb.IsReady());
}

TEST_F(PhonebookDBTest, WithoutLibraryEveryOperationFailsQuietly)
{
    PhonebookDB oDb;  // never initialised: no library found
    EXPECT_FALSE(oDb.IsReady());
    EXPECT_FALSE(oDb.CreatePhonebook(PathOf(u"none.vpb2"), true));
    EXPECT_FALSE(oDb.OpenPhonebook(PathOf(u"none.vpb2"), false));
    Recipients v;
    oDb.LoadPhonebook(v, true);
    EXPECT_TRUE(v.empty());
    // The failure values differ by operation: -1 for ids and error numbers, false for the others.
    // The last call asks for messages and still must not produce a box, because there is no
    // library result to report.
    EXPECT_EQ(oDb.GetPhonebookEntryId(u"a", u"1"), -1);
    EXPECT_EQ(oDb.DeleteEntryFromPhonebook(1), -1);
    EXPECT_FALSE(oDb.AddEntry(u"a", u"1", u"", u"", u"", u"", true));
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
}

// ---- open and create -------------------------------------------------------------

TEST_F(PhonebookDBTest, CreatedPhonebookIsCurrentFormatAndReopens)
{
    CreateWide(u"new.vpb2");
    EXPECT_TRUE(m_oDb.isPhonebookOpen());
    // The signature that FixtureBytes writes for UTF-16 files, so created and hand-written files
    // count as the same form.
    EXPECT_EQ(m_oDb.GetWideHeader().signature, 0x5347);
    EXPECT_TRUE(Add(u"Ann", u"100"));
    m_oDb.ClosePhonebook();
    EXPECT_FALSE(m_oDb.IsFileHandleValid());
    // Opening again from disk shows that Ann reached the file and was not just held in memory.
    ASSERT_TRUE(m_oDb.OpenPhonebook(PathOf(u"new.vpb2"), false));
    EXPECT_TRUE(m_oDb.IsPhonebookUnicode());
    EXPECT_TRUE(m_oDb.IsPhonebookLatestVPB());
    EXPECT_EQ(m_oDb.GetMaxEntryLimit(), 2500);
    EXPECT_FALSE(m_oDb.IsReadOnly());
    ASSERT_EQ(Load().size(), 1u);
}

TEST_F(PhonebookDBTest, FormAndVersionDecideTheEntryLimit)
{
    static const struct
    {
        bool bWide;
        std::uint8_t uMajor, uMinor;
        bool bLatest;
        int iLimit;
    } s_aCases[] = {
        {true, 2, 2, true, 2500},
        {true, 2, 1, false, 1000},
        {false, 1, 0, false, 1000},
    };
    for (const auto& o : s_aCases)
    {
        // Names form and version of the failing row in the test output.
        SCOPED_TRACE(testing::Message() << o.bWide << " " << int(o.uMajor) << "." << int(o.uMinor));
        const CVString sPath = PathOf(u"version.pb");
        WriteFile(sPath, FixtureBytes(o.bWide, o.uMajor, o.uMinor,
                                      {{7, 1, u"Bob", u"200", {u"Acme", u"", u"012"}, {}}}));
        ASSERT_TRUE(m_oDb.OpenPhonebook(sPath, false));
        EXPECT_EQ(m_oDb.IsPhonebookUnicode(), o.bWide);
        EXPECT_EQ(m_oDb.IsPhonebookLatestVPB(), o.bLatest);
        EXPECT_EQ(m_oDb.GetMaxEntryLimit(), o.iLimit);
        const Recipients v = Load();
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(Field(v[0]->name), u"Bob");
        EXPECT_EQ(Field(v[0]->organization), u"Acme");
        // The stored text "012" is read as a decimal number, so the leading zero is dropped.
        EXPECT_EQ(v[0]->mailboxNumber, 12);
        // Closed before the next round writes the same path again.
        m_oDb.ClosePhonebook();
    }
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
}

TEST_F(PhonebookDBTest, AFileThatOpensOnlyReadOnlyOpensReadOnly)
{
    const CVString sPath = PathOf(u"locked.vpb2");
    WriteFile(sPath, FixtureBytes(true, 2, 2, {}));
    // The attribute is set after writing, as the helper could not replace a read-only file. The
    // open below asks for read-write and has to fall back by itself.
    ASSERT_TRUE(OperatingSystem::SetFileReadonlyHidden(sPath, true));
    ASSERT_TRUE(m_oDb.OpenPhonebook(sPath, false));
    EXPECT_TRUE(m_oDb.IsReadOnly());
    EXPECT_FALSE(Add(u"Ann", u"1"));  // the library refuses to write
    m_oDb.ClosePhonebook();
    // Taken off again, so that a later run can overwrite the file.
    OperatingSystem::SetFileReadonlyHidden(sPath, false);
}

TEST_F(PhonebookDBTest, DamagedFilesAreRefusedWithTheWarning)
{
    // The sound file that every case but two starts from: individual 1, then group 2 with 1 as its
    // member. It is 32 + 766 + 766 + 2 = 1566 bytes long.
    const std::vector<std::uint8_t> abGood =
        FixtureBytes(true, 2, 2, {{1, 1, u"Ann", u"1", {}, {}}, {2, 2, u"G", u"", {}, {1}}});
    // Gives a copy with one byte replaced and leaves the sound file as it is. As numbers are
    // stored low byte first and are small here, one byte is enough to change a count or an id.
    auto fnChanged = [&](std::size_t iOffset, std::uint8_t uValue)
    {
        std::vector<std::uint8_t> ab = abGood;
        ab[iOffset] = uValue;
        return ab;
    };
    std::vector<std::uint8_t> abUnterminated =
        FixtureBytes(true, 2, 2, {{1, 1, u"", u"1", {}, {}}});
    // Writes the low byte of each of the 32 name units, which start after the header and the
    // entry's 8 fixed bytes; the high bytes are zero already.
    for (std::size_t i = 0; i < 32; ++i)
        abUnterminated[32 + 8 + 2 * i] = 'x';  // a name of 32 units, no terminator
    std::vector<std::uint8_t> abTrailing = abGood;
    abTrailing.push_back(0);
    // Size of an entry without members, 766 bytes, which makes 32 + cbEntry the start of the
    // second entry.
    const std::size_t cbEntry = 8 + 2 * (32 + 47 + 5 * 60);
    // Paired by position with the cases below, so both lists have to keep the same length and
    // order.
    static const char* const s_apszNames[] = {"empty",
                                              "short header",
                                              "unknown signature",
                                              "more entries than held",
                                              "cut in the last entry",
                                              "extra fields claimed",
                                              "too few extra fields",
                                              "unterminated name",
                                              "trailing byte",
                                              "id 0",
                                              "duplicate id",
                                              "type 3",
                                              "individual with members",
                                              "more members than held"};
    // Offset 4 holds the entry count and 8 the number of extra fields. In the first entry, 32 is
    // the id, 34 the kind and 36 the member count. Writing 1 at 32 + cbEntry gives the group the
    // id of Ann; 9 at 32 + cbEntry + 4 claims nine members where one id follows.
    const std::vector<std::vector<std::uint8_t>> vabCases = {
        {},
        std::vector<std::uint8_t>(abGood.begin(), abGood.begin() + 20),
        fnChanged(0, 0x48),
        fnChanged(4, 3),
        std::vector<std::uint8_t>(abGood.begin(), abGood.end() - 3),
        fnChanged(8, 6),
        fnChanged(8, 4),
        abUnterminated,
        abTrailing,
        fnChanged(32, 0),
        fnChanged(32 + cbEntry, 1),
        fnChanged(32 + 2, 3),
        fnChanged(32 + 4, 1),
        fnChanged(32 + cbEntry + 4, 9),
    };
    const CVString sPath = PathOf(u"damaged.vpb2");
    for (std::size_t i = 0; i < vabCases.size(); ++i)
    {
        SCOPED_TRACE(s_apszNames[i]);
        WriteFile(sPath, vabCases[i]);
        // Drops what earlier cases recorded, so the box count belongs to this case.
        m_oPresenter.Clear();
        EXPECT_FALSE(m_oDb.OpenPhonebook(sPath, false));
        EXPECT_TRUE(m_oDb.GetPhonebook().IsEmpty());
        EXPECT_FALSE(m_oDb.IsFileHandleValid());
        // The warning dialog's texts; this program carries no template, so
        // nothing is shown (warningtests/ shows the dialog).
        EXPECT_EQ(m_oDb.GetWarningTitle().Compare(u"T2155"), 0);
        EXPECT_EQ(std::u16string(m_oDb.GetWarningText().GetView()),
                  u"cannot open " + std::u16string(sPath.GetView()));
        EXPECT_EQ(m_oDb.GetWarningButton().Compare(u"T2995"), 0);
        EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
    }
    // The unchanged file opens with the same object. So the refusals came from the changed bytes,
    // and fourteen failed opens have not spoiled the object.
    WriteFile(sPath, abGood);
    EXPECT_TRUE(m_oDb.OpenPhonebook(sPath, false));
}

TEST_F(PhonebookDBTest, AMissingFileIsRefused)
{
    EXPECT_FALSE(m_oDb.OpenPhonebook(PathOf(u"missing.vpb2"), true));
    // Without the host program's warning template no box stands in for it.
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
    EXPECT_EQ(m_oDb.GetWarningTitle().Compare(u"T2155"), 0);
    // An empty path is refused like a missing file.
    EXPECT_FALSE(m_oDb.OpenPhonebook(CVString(), true));
}

// ---- entries and recipients ------------------------------------------------------

TEST_F(PhonebookDBTest, EntriesBecomeRecipientsWithFieldsCut)
{
    // Shared or personal is fixed by Initialize, so each round uses an object of its own; the flag
    // decides just the recipient's kind.
    static const struct
    {
        bool bShared;
        std::int32_t iType;
    } s_aCases[] = {{false, FAX_RECIPIENT_PERSONAL_ENTRY}, {true, FAX_RECIPIENT_SHARED_ENTRY}};
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.bShared);
        const CVString sPath = PathOf(u"cut.vpb2");
        // The first id is above 32767 to reach the signed conversion, and the second mailbox is no
        // number.
        WriteFile(sPath,
                  FixtureBytes(true, 2, 2,
                               {{40000, 1, u"Dora", u"300", {u"Org", u"x", u"007", u"v", u"e"}, {}},
                                {12, 1, u"Eve", u"301", {u"", u"", u"abc"}, {}}}));
        PhonebookDB oDb;
        oDb.Initialize(nullptr, CVString(), o.bShared);
        ASSERT_TRUE(oDb.OpenPhonebook(sPath, false));
        // A name of 40 characters keeps its first 31.
        const std::u16string sLong(40, u'n');
        ASSERT_TRUE(oDb.AddEntry(CVString(sLong), u"302", u"", u"", u"", u"", false));
        Recipients v;
        oDb.LoadPhonebook(v, true);
        ASSERT_EQ(v.size(), 3u);
        // 40000 read as a signed 16-bit value: 40000 - 65536.
        EXPECT_EQ(v[0]->id, -25536);
        EXPECT_EQ(Field(v[0]->faxNumber), u"300");
        EXPECT_EQ(Field(v[0]->organization), u"Org");
        EXPECT_EQ(Field(v[0]->voicePhoneNumber), u"v");
        EXPECT_EQ(Field(v[0]->emailAddress), u"e");
        EXPECT_EQ(v[0]->mailboxNumber, 7);
        EXPECT_EQ(v[0]->recipientType, o.iType);
        EXPECT_EQ(v[1]->mailboxNumber, 0);  // not a number
        // The name field has 32 units, and the last one is the terminator.
        EXPECT_EQ(Field(v[2]->name), std::u16string(31, u'n'));
        // Converting back gives the 16-bit id again.
        void* pv = oDb.AllocEntry();
        oDb.fillEntry(pv, v[0].Get());
        EXPECT_EQ(static_cast<WPBE*>(pv)->id, 40000);
        // Name and number are empty, so the entry is found by id alone; the negative id still
        // names entry 40000. The result 0 means success.
        EXPECT_EQ(oDb.GetPhonebookEntry(pv, u"", u"", static_cast<short>(v[0]->id)), 0);
        EXPECT_EQ(Field(static_cast<WPBE*>(pv)->name), u"Dora");
        oDb.FreeEntry(pv);
    }
}

TEST_F(PhonebookDBTest, RecipientsBecomeEntriesOfTheirKind)
{
    // Recipient kinds on the left, the expected entry kind and mailbox text on the right. Every
    // kind that is not a group becomes an individual, an LDAP or device entry included. The
    // mailbox is written with three digits and cut to three: 7 gives "007", 1234 gives "123", and
    // 0 gives an empty field.
    static const struct
    {
        std::int32_t iType;
        std::uint8_t uEntryType;
        std::int32_t iMailbox;
        const char16_t* pszField2;
    } s_aCases[] = {
        {FAX_RECIPIENT_LDAP_ENTRY, 1, 7, u"007"},        {FAX_RECIPIENT_DEVICE_ENTRY, 1, 0, u""},
        {FAX_RECIPIENT_PERSONAL_ENTRY, 1, 1234, u"123"}, {FAX_RECIPIENT_PERSONAL_GROUP, 2, 0, u""},
        {FAX_RECIPIENT_SHARED_GROUP, 2, 0, u""},
    };
    ASSERT_TRUE(m_oDb.IsReady());
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.iType);
        SharedPtr<FAX_RECIPIENT> po = MakeRecipient(5, u"Name", u"123", o.iType);
        po->mailboxNumber = o.iMailbox;
        // Seventy characters are more than the 60 units of an extra field, so 59 and a terminator
        // remain.
        CopyFaxRecipientText(po->emailAddress, std::u16string(70, u'e').c_str());
        // No phonebook is open here. Initialize has set the UTF-16 flag, which is why the record
        // may be treated as a WPBE.
        auto* pEntry = static_cast<WPBE*>(m_oDb.AllocEntry());
        m_oDb.fillEntry(pEntry, po.Get());
        EXPECT_EQ(pEntry->type, o.uEntryType);
        EXPECT_EQ(Field(pEntry->extraFields[2]), o.pszField2);
        EXPECT_EQ(Field(pEntry->extraFields[4]).size(), 59u);
        m_oDb.FreeEntry(pEntry);
    }
}

TEST_F(PhonebookDBTest, AnsiPhonebookCarriesItsTextsThroughTheCodePage)
{
    const CVString sPath = PathOf(u"old.pb");
    // One byte per character in this form, so the second and third letters of the name lie at 32 +
    // 8 + 1 and 32 + 8 + 2.
    std::vector<std::uint8_t> ab = FixtureBytes(false, 1, 0, {{3, 1, u"Ren", u"9", {}, {}}});
    ab[32 + 8 + 1] = 0xE9;  // "Ren" becomes "R\u00e9n" in Windows-1252
    ab[32 + 8 + 2] = 0x80;  // and then the euro sign
    WriteFile(sPath, ab);
    ASSERT_TRUE(m_oDb.OpenPhonebook(sPath, false));
    EXPECT_FALSE(m_oDb.IsPhonebookUnicode());
    // The other direction: these characters are converted to bytes when stored and back when
    // loaded. The expectations hold while the ANSI code page is Windows-1252.
    ASSERT_TRUE(m_oDb.AddEntry(u"Zo\u00eb \u20ac", u"10", u"", u"", u"", u"", false));
    const Recipients v = Load();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(Field(v[0]->name), u"R\u00e9\u20ac");
    EXPECT_EQ(Field(v[1]->name), u"Zo\u00eb \u20ac");
    // The name is converted for the search as well, so it meets the bytes in the file.
    EXPECT_EQ(m_oDb.GetPhonebookEntryId(u"Zo\u00eb \u20ac", u"10"), v[1]->id);
}

TEST_F(PhonebookDBTest, DuplicateNameAndFullPhonebookWarnWhenAsked)
{
    // One entry below the limit of 1000 that version 2.1 has, so a single successful addition
    // fills the phonebook.
    const CVString sPath = PathOf(u"full.vpb");
    std::vector<FixtureEntry> vo;
    for (std::uint16_t i = 1; i <= 999; ++i)
        vo.push_back(
            {i, 1, u"P" + std::u16string(CVString::Format(u"%d", int(i)).GetView()), u"1", {}, {}});
    WriteFile(sPath, FixtureBytes(true, 2, 1, vo));
    ASSERT_TRUE(m_oDb.OpenPhonebook(sPath, false));
    ASSERT_EQ(m_oDb.GetMaxEntryLimit(), 1000);

    // The same name and number are refused, here without a message.
    EXPECT_FALSE(m_oDb.AddEntry(u"P5", u"1", u"", u"", u"", u"", false));
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
    // The lower-case name shows that the comparison ignores case; the box names the text as it was
    // typed.
    EXPECT_FALSE(m_oDb.AddEntry(u"p5", u"1", u"", u"", u"", u"", true));
    auto voBoxes = m_oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(voBoxes[0].sCaption, u"T3148");
    EXPECT_EQ(voBoxes[0].sText, u"name p5 with 1 used");
    // A used name with a different fax number is no duplicate. This is also the entry that brings
    // the count to 1000.
    EXPECT_TRUE(m_oDb.AddEntry(u"P5", u"2", u"", u"", u"", u"", true));  // another number

    // Now 1000 entries: the next is refused as full, with the limit in the text.
    m_oPresenter.Clear();
    void* pv = m_oDb.AllocEntry();
    m_oDb.ResetAllFields(pv);
    m_oDb.FillPhonebookEntry(pv, u"Last", u"3", u"", u"", u"", u"");
    // Goes through the overload that takes a record, because it returns the library's error number
    // where the other one gives just true or false.
    EXPECT_EQ(m_oDb.AddEntry(pv, true), 16);
    m_oDb.FreeEntry(pv);
    voBoxes = m_oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(voBoxes[0].sCaption, u"T3605");
    EXPECT_EQ(voBoxes[0].sText, u"full at 1000 entries");
}

TEST_F(PhonebookDBTest, FullMeansExactlyTheLimit)
{
    // The file is needed for its version alone: 2.1 sets the limit to 1000. The counts are passed
    // as numbers, so no entries have to exist.
    const CVString sPath = PathOf(u"limit.vpb");
    WriteFile(sPath, FixtureBytes(true, 2, 1, {}));
    ASSERT_TRUE(m_oDb.OpenPhonebook(sPath, false));
    static const struct
    {
        int iCount;
        bool bFull;
    } s_aCases[] = {{0, false}, {999, false}, {1000, true}, {1001, false}};
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.iCount);
        // The warning is the dialog alone (warningtests/ shows it): no box.
        EXPECT_EQ(m_oDb.isPhonebookFull(o.iCount, true), o.bFull);
        EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
    }
    // Left over from the row with 1000. The later row with 1001 is not full and so has not
    // replaced the text.
    EXPECT_EQ(std::u16string(m_oDb.GetWarningText().GetView()), u"full at 1000 entries");
}

// ---- filters -----------------------------------------------------------------------

TEST_F(PhonebookDBTest, FilterTextsBecomePieces)
{
    // The text is split at blanks, lower-cased, and each word gets a trailing asterisk unless it
    // has one. A lone asterisk gives no piece. The last text has 36 characters and is cut to 31,
    // which leaves no room for the asterisk.
    static const struct
    {
        const char16_t* pszText;
        std::vector<std::u16string> vsPieces;
    } s_aCases[] = {
        {u"Sm", {u"sm*"}},
        {u"", {}},
        {u" John   Smith ", {u"john*", u"smith*"}},
        {u"*", {}},
        {u"Ann*", {u"ann*"}},
        {u"abcdefghijklmnopqrstuvwxyzabcdefghij", {u"abcdefghijklmnopqrstuvwxyzabcde"}},
    };
    ASSERT_TRUE(m_oDb.IsReady());
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(CVString(o.pszText).ToUtf8());
        m_oDb.SetPhonebookFilter(o.pszText);
        const auto& vpo = m_oDb.GetWideFilters();
        // One more than the pieces: the list ends with a null element, also when there are no
        // pieces at all.
        ASSERT_EQ(vpo.size(), o.vsPieces.size() + 1);
        for (std::size_t i = 0; i < o.vsPieces.size(); ++i)
            EXPECT_EQ(Field(vpo[i]->text), o.vsPieces[i]);
        EXPECT_EQ(vpo.back().Get(), nullptr);
    }
}

TEST_F(PhonebookDBTest, FilterSelectsNamesWhoseWordsStartWithEachPiece)
{
    // "Osmond" has "sm" inside the word and not at its start, so it must not pass the filter "sm".
    CreateWide(u"filter.vpb2");
    for (const char16_t* psz : {u"John Smith", u"Jane Doe", u"Smithers", u"Osmond"})
        ASSERT_TRUE(Add(psz, u"1"));
    // Several pieces have to match together: "j s" takes John Smith, while Jane Doe has no word
    // that starts with s. An empty filter lets every name pass, and the order stays that of the
    // phonebook.
    static const struct
    {
        const char16_t* pszFilter;
        std::vector<std::u16string> vsNames;
    } s_aCases[] = {
        {u"sm", {u"John Smith", u"Smithers"}},
        {u"", {u"John Smith", u"Jane Doe", u"Smithers", u"Osmond"}},
        {u"j s", {u"John Smith"}},
        {u"x", {}},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(CVString(o.pszFilter).ToUtf8());
        m_oDb.SetPhonebookFilter(o.pszFilter);
        std::vector<std::u16string> vsNames;
        for (const auto& po : Load())
            vsNames.push_back(Field(po->name));
        EXPECT_EQ(vsNames, o.vsNames);
    }
}

// ---- deleting -------------------------------------------------------------------------

TEST_F(PhonebookDBTest, DeletingSeveralAsksOnce)
{
    // OK deletes all three, Cancel none. The list is emptied in both cases, so the results are the
    // way to learn what happened.
    static const struct
    {
        int iAnswer;
        std::size_t cLeft;
    } s_aCases[] = {{IDOK, 0}, {IDCANCEL, 3}};
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.iAnswer);
        // Creating the same path again in the second round starts from an empty phonebook.
        CreateWide(u"delete.vpb2");
        for (const char16_t* psz : {u"A", u"B", u"C"})
            ASSERT_TRUE(Add(psz, u"1"));
        Recipients v = Load();
        // Handed over with one pair per recipient, all false at first, so a true can come from the
        // deletion alone.
        std::vector<std::pair<int, bool>> voResults(3, {0, false});
        m_oPresenter.Clear();
        // The answer has to be waiting before the call, since the question is asked inside it.
        m_oPresenter.QueueReplies({o.iAnswer});
        // The counter runs on across tests, so the starting value is kept and the difference
        // compared.
        const std::uint64_t uiBeeps = platform::GetBeepCount();
        m_oDb.DeletePhonebookEntries(v, voResults);
        EXPECT_TRUE(v.empty());
        const auto voBoxes = m_oPresenter.GetBoxes();
        ASSERT_EQ(voBoxes.size(), 1u);
        EXPECT_EQ(voBoxes[0].uiBeepsBefore, uiBeeps + 1) << "a beep before the question";
        EXPECT_EQ(voBoxes[0].sText, u"delete 3 recipients?");
        // The second button is the default, so pressing Enter without reading cancels.
        EXPECT_EQ(voBoxes[0].uiFlags, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        EXPECT_EQ(Load().size(), o.cLeft);
        for (const auto& oResult : voResults)
            EXPECT_EQ(oResult.second, o.iAnswer == IDOK);
    }
}

TEST_F(PhonebookDBTest, DeletingOneGroupAsksWithItsNameWithoutBrackets)
{
    // A loaded group is called "[Sales]"; the question has to show the stored name. A single
    // recipient also gets another title than several do.
    CreateWide(u"group.vpb2");
    CVString sName = u"Sales";
    short sGroup = 0;
    ASSERT_TRUE(m_oDb.AddGroup(sName, &sGroup, false));
    Recipients v = Load();
    ASSERT_EQ(v.size(), 1u);
    std::vector<std::pair<int, bool>> voResults(1, {0, false});
    m_oPresenter.QueueReplies({IDOK});
    m_oDb.DeletePhonebookEntries(v, voResults);
    const auto voBoxes = m_oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(voBoxes[0].sCaption, u"T3035");
    EXPECT_EQ(voBoxes[0].sText, u"delete group Sales?");
    EXPECT_TRUE(voResults[0].second);
    EXPECT_TRUE(Load().empty());
}

// ---- groups --------------------------------------------------------------------------

TEST_F(PhonebookDBTest, GroupsHoldTheirMembers)
{
    static const struct
    {
        bool bShared;
        std::int32_t iType;
    } s_aCases[] = {{false, FAX_RECIPIENT_PERSONAL_GROUP}, {true, FAX_RECIPIENT_SHARED_GROUP}};
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.bShared);
        PhonebookDB oDb;
        oDb.Initialize(nullptr, CVString(), o.bShared);
        ASSERT_TRUE(oDb.CreatePhonebook(PathOf(u"groups.vpb2"), true));
        ASSERT_TRUE(oDb.AddEntry(u"Ann", u"1", u"", u"", u"", u"", false));
        ASSERT_TRUE(oDb.AddEntry(u"Bob", u"2", u"", u"", u"", u"", false));
        // Given with brackets, which AddGroup removes. Loading puts one pair back, so the name
        // checked below has not doubled them.
        CVString sName = u"[Sales]";
        short sGroup = 0;
        ASSERT_TRUE(oDb.AddGroup(sName, &sGroup, false));
        EXPECT_NE(sGroup, 0);
        EXPECT_TRUE(oDb.AddEntryToGroup(sGroup, u"Ann", u"1"));
        // Names no group and so goes to the current one, which is still the group of the calls
        // before.
        EXPECT_TRUE(oDb.AddEntryToGroup(u"Bob", u"2"));
        // A name that is not in the phonebook can't become a member.
        EXPECT_FALSE(oDb.AddEntryToGroup(sGroup, u"Nobody", u"9"));
        // This overload takes all six texts and creates the entry before it joins the group. Cy is
        // therefore the third member and also the fourth record of the phonebook.
        EXPECT_TRUE(oDb.AddEntryToGroup(u"Cy", u"3", u"", u"", u"", u"", false));  // added too
        EXPECT_EQ(oDb.GetGroupMemberCount(), 3);

        Recipients v;
        oDb.LoadPhonebook(v, true);
        // Ann, Bob, the group and Cy, in the order they were added; hence the group at index 2.
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(Field(v[2]->name), u"[Sales]");
        EXPECT_EQ(v[2]->recipientType, o.iType);
        EXPECT_EQ(Field(v[2]->faxNumber), u"");
        // The same list again: it is emptied first, so three individuals remain instead of seven
        // records.
        oDb.LoadPhonebook(v, false);
        EXPECT_EQ(v.size(), 3u);

        ASSERT_TRUE(oDb.SetCurrentGroupId(sGroup));
        Recipients vMembers;
        oDb.LoadGroupMembers(vMembers);
        ASSERT_EQ(vMembers.size(), 3u);
        // The list is input and output: it goes in with the members to remove and comes back with
        // those that are left.
        Recipients vRemove{vMembers[0]};
        oDb.RemoveEntriesFromGroup(vRemove);
        ASSERT_EQ(vRemove.size(), 2u);  // the remaining members
        EXPECT_EQ(Field(vRemove[0]->name), u"Bob");
        EXPECT_EQ(oDb.ResetCurrentGroup(), 2);
        // Selected again, so that the count comes from the phonebook and not from the record being
        // edited.
        ASSERT_TRUE(oDb.SetCurrentGroupId(sGroup));
        EXPECT_EQ(oDb.GetGroupMemberCount(), 0);
    }
}

TEST_F(PhonebookDBTest, GroupNamesMustBeUnique)
{
    CreateWide(u"names.vpb2");
    // The third name differs from the first in case alone, which must be enough to refuse it.
    CVString sSales = u"Sales", sTeam = u"Team", sAgain = u"sales";
    short sId = 0;
    ASSERT_TRUE(m_oDb.AddGroup(sSales, &sId, false));
    ASSERT_TRUE(m_oDb.AddGroup(sTeam, &sId, false));
    EXPECT_FALSE(m_oDb.AddGroup(sAgain, &sId, true));
    // A refused group resets the id, which still held Team's number from the call before.
    EXPECT_EQ(sId, 0);
    ASSERT_EQ(m_oPresenter.GetBoxCount(), 1u);
    EXPECT_EQ(m_oPresenter.GetBoxes()[0].sText, u"group name sales used");

    // Renaming Team to Sales shows the duplicate-name box; an empty name changes nothing.
    ASSERT_TRUE(
        m_oDb.SetCurrentGroupId(static_cast<short>(m_oDb.GetPhonebookEntryId(u"Team", u""))));
    // A group has no fax number, so it is looked up with an empty one.
    m_oPresenter.Clear();
    const std::uint64_t uiBeeps = platform::GetBeepCount();
    EXPECT_FALSE(m_oDb.ModifyGroupName(u"[Sales]"));
    ASSERT_EQ(m_oPresenter.GetBoxCount(), 1u);
    EXPECT_EQ(m_oPresenter.GetBoxes()[0].sCaption, u"T3457");
    EXPECT_EQ(m_oPresenter.GetBoxes()[0].uiBeepsBefore, uiBeeps + 1) << "a beep before the box";
    EXPECT_TRUE(m_oDb.ModifyGroupName(CVString()));
    EXPECT_TRUE(m_oDb.ModifyGroupName(u"Crew"));

    // Without a name the group is named after product text 582 and a number.
    CVString sEmpty;
    ASSERT_TRUE(m_oDb.AddGroup(sEmpty, &sId, false));
    // The caller's variable comes back with the product text alone, while the stored name has the
    // number too.
    EXPECT_EQ(sEmpty.Compare(u"Group"), 0);
    std::vector<std::u16string> vsNames;
    for (const auto& po : Load())
        vsNames.push_back(Field(po->name));
    ASSERT_EQ(vsNames.size(), 3u);
    EXPECT_EQ(vsNames[1], u"[Crew]");
    // Six characters are the bracket and "Group"; what follows is random and can't be compared.
    EXPECT_EQ(vsNames[2].substr(0, 6), u"[Group");
}

// ---- conversion ------------------------------------------------------------------------

class PhonebookConversionTest : public PhonebookDBTest
{
protected:
    /// An ANSI phonebook with two entries and a group of both, the group last.
    std::vector<std::uint8_t> OldBook(bool bGroupFirst) const
    {
        // The group refers to ids 10 and 11 of this file. An entry copied into a new phonebook may
        // get another id, so a conversion can't simply take the numbers over.
        std::vector<FixtureEntry> vo = {
            {10, 1, u"Ann", u"1", {u"Acme", u"", u"042", u"555", u"ann@x"}, {}},
            {11, 1, u"Bob", u"2", {}, {}},
        };
        const FixtureEntry oGroup{20, 2, u"Sales", u"", {}, {10, 11}};
        // The position is the point: copying in file order meets the members before the group or
        // after it.
        vo.insert(bGroupFirst ? vo.begin() : vo.end(), oGroup);
        return FixtureBytes(false, 1, 0, vo);
    }
};

TEST_F(PhonebookConversionTest, OlderPhonebookIsCopiedIntoTheCurrentFormat)
{
    const CVString sOld = PathOf(u"default.vpb");
    WriteFile(sOld, OldBook(false));
    // ConvertPhonebook works on the stored path, so no open is needed first.
    m_oDb.SetPhonebook(sOld);
    ASSERT_TRUE(m_oDb.ConvertPhonebook(false));
    EXPECT_EQ(m_oDb.GetPhonebook().Compare(PathOf(u"default.vpb2").GetString()), 0);
    EXPECT_FALSE(ReadFile(sOld).empty());  // the old file stays

    // The converted file is opened anew, so everything below is read from disk.
    ASSERT_TRUE(m_oDb.OpenPhonebook(m_oDb.GetPhonebook(), true));
    EXPECT_TRUE(m_oDb.IsPhonebookUnicode());
    EXPECT_TRUE(m_oDb.IsPhonebookLatestVPB());
    const Recipients v = Load();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(Field(v[0]->organization), u"Acme");
    EXPECT_EQ(Field(v[0]->emailAddress), u"ann@x");
    EXPECT_EQ(v[0]->mailboxNumber, 42);
    EXPECT_EQ(Field(v[2]->name), u"[Sales]");
    // Loading the members by name shows that the group's ids fit the entries of the new file.
    ASSERT_TRUE(m_oDb.SetCurrentGroupId(static_cast<short>(v[2]->id)));
    Recipients vMembers;
    m_oDb.LoadGroupMembers(vMembers);
    ASSERT_EQ(vMembers.size(), 2u);
    EXPECT_EQ(Field(vMembers[1]->name), u"Bob");
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
}

TEST_F(PhonebookConversionTest, CurrentFormatIsNotConverted)
{
    const CVString sPath = PathOf(u"current.vpb");
    // UTF-16 with version 2.2 is the current format already, so there is nothing to convert and no
    // second file may appear.
    WriteFile(sPath, FixtureBytes(true, 2, 2, {}));
    m_oDb.SetPhonebook(sPath);
    EXPECT_FALSE(m_oDb.ConvertPhonebook(true));
    EXPECT_FALSE(OperatingSystem::FileExists(PathOf(u"current.vpb2")));
    // Without a stored path the conversion fails too.
    m_oDb.SetPhonebook(CVString());
    EXPECT_FALSE(m_oDb.ConvertPhonebook(true));
}

TEST_F(PhonebookConversionTest, APathWithoutDotGetsTheBareExtension)
{
    // A folder whose name holds the only dot: the new path is cut there.
    const CVString sFolder = PathOf(u"book.d");
    OperatingSystem::CreateDirectoryW(sFolder);
    // The last dot of this path belongs to the folder "book.d". Everything from there on is
    // replaced, so the new file is "book.vpb2" beside the folder and not inside it.
    const CVString sOld = sFolder + u"\\oldbook";
    WriteFile(sOld, OldBook(false));
    m_oDb.SetPhonebook(sOld);
    EXPECT_TRUE(m_oDb.ConvertPhonebook(false));
    EXPECT_EQ(m_oDb.GetPhonebook().Compare((PathOf(u"book.") + u"vpb2").GetString()), 0);
}

TEST_F(PhonebookConversionTest, AnExistingTargetIsReplacedOnlyWhenWritableAndConfirmed)
{
    // A read-only target is just reported, with a single OK button, and stays even though OK is
    // answered. A writable one is replaced when the question is confirmed.
    static const struct
    {
        bool bReadOnly;
        int iAnswer;
        bool bConverted;
        UINT uiFlags;
    } s_aCases[] = {
        {true, IDOK, false, MB_OK},
        {false, IDCANCEL, false, MB_OKCANCEL},
        {false, IDOK, true, MB_OKCANCEL},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << o.bReadOnly << " " << o.iAnswer);
        const CVString sOld = PathOf(u"target.vpb");
        const CVString sNew = PathOf(u"target.vpb2");
        WriteFile(sOld, OldBook(false));
        // An earlier run may have left the file read-only, and then it could not be written. The
        // result doesn't matter, as the file may not exist yet.
        OperatingSystem::SetFileReadonlyHidden(sNew, false);
        // Three bytes serve as a mark: a converted phonebook has at least its 32-byte header, so a
        // size of 3 later means that the target was not touched.
        WriteFile(sNew, {1, 2, 3});
        OperatingSystem::SetFileReadonlyHidden(sNew, o.bReadOnly);
        m_oPresenter.Clear();
        m_oPresenter.QueueReplies({o.iAnswer});
        // Set in every round, because a successful conversion replaces the stored path with the
        // new one.
        m_oDb.SetPhonebook(sOld);
        EXPECT_EQ(m_oDb.ConvertPhonebook(false), o.bConverted);
        const auto voBoxes = m_oPresenter.GetBoxes();
        ASSERT_EQ(voBoxes.size(), 1u);
        EXPECT_EQ(voBoxes[0].sCaption, u"T3808");
        EXPECT_EQ(voBoxes[0].sText, o.bReadOnly ? u"T1004" : u"T938");
        EXPECT_EQ(voBoxes[0].uiFlags, o.uiFlags);
        EXPECT_EQ(ReadFile(sNew).size() == 3, !o.bConverted);
        OperatingSystem::SetFileReadonlyHidden(sNew, false);
    }
}

TEST_F(PhonebookConversionTest, AGroupBeforeItsMembersFailsAfterTheGroupIsCreated)
{
    const CVString sOld = PathOf(u"order.vpb");
    // The group comes first in this file, so its members are not yet in the new phonebook when
    // they are to be added to it.
    WriteFile(sOld, OldBook(true));
    m_oDb.SetPhonebook(sOld);
    EXPECT_FALSE(m_oDb.ConvertPhonebook(false));
    // The unfinished new file stays behind and can be opened; it holds the group and none of the
    // entries that followed.
    ASSERT_TRUE(m_oDb.OpenPhonebook(PathOf(u"order.vpb2"), true));
    const Recipients v = Load();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(Field(v[0]->name), u"[Sales]");
}

}  // namespace

namespace
{

// ---- form detection against libraries that answer for the other form ---------------

class PhonebookFormDetectionTest : public PhonebookDBTest
{
protected:
    // Asks a test library how often it was asked to open a phonebook. The phonebook object keeps
    // the same library loaded, so this finds the same module and counter, and freeing it drops
    // this reference alone. Returns -1 when the library or the function is missing, which no
    // expectation accepts.
    static int OpenCount(const char16_t* pszLibrary)
    {
        HMODULE h = platform::LoadLibrary(pszLibrary);
        if (h == nullptr)
            return -1;
        auto pfn =
            reinterpret_cast<int (*)()>(platform::GetProcAddress(h, "SwappingPhonebookOpenCount"));
        const int c = pfn != nullptr ? pfn() : -1;
        platform::FreeLibrary(h);
        return c;
    }
};

TEST_F(PhonebookFormDetectionTest, EachFormReportingTheOtherIsTriedThreeTimesThenRefused)
{
    const CVString sPath = PathOf(u"swap.vpb2");
    WriteFile(sPath, FixtureBytes(true, 2, 2, {}));
    PhonebookDB oDb;
    // Has to come before IsReady, which loads the library.
    oDb.SetPhonebookDllPathForTesting(u"qdphonebookswap.dll");
    ASSERT_TRUE(oDb.IsReady());
    OpenCount(u"qdphonebookswap.dll");
    EXPECT_FALSE(oDb.OpenPhonebook(sPath, false));
    // Attempts 0 (UTF-16), 1 (ANSI) and 2 (UTF-16); attempt 3 fails at once.
    EXPECT_EQ(OpenCount(u"qdphonebookswap.dll"), 3);
    EXPECT_FALSE(oDb.IsFileHandleValid());
    // Beyond the class's own answer, the header must not keep a handle that still belongs to an
    // open file.
    EXPECT_FALSE(platform::IsFileHandle(oDb.GetWideHeader().fileHandle));
    EXPECT_TRUE(oDb.GetPhonebook().IsEmpty());
    // The warning dialog's title; this program carries no template, so
    // nothing is shown (warningtests/ shows the dialog).
    EXPECT_EQ(oDb.GetWarningTitle().Compare(u"T2155"), 0);
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
}

TEST_F(PhonebookFormDetectionTest, AFormWithAMissingFunctionIsNeverUsed)
{
    // The file itself is sound; the refusal comes from the library, which lacks a function of the
    // UTF-16 form.
    const CVString sPath = PathOf(u"partial.vpb2");
    WriteFile(sPath, FixtureBytes(true, 2, 2, {}));
    PhonebookDB oDb;
    oDb.SetPhonebookDllPathForTesting(u"qdphonebookpartial.dll");
    ASSERT_TRUE(oDb.IsReady());
    OpenCount(u"qdphonebookpartial.dll");
    // Only the ANSI form is bound; it calls the file a UTF-16 phonebook, which
    // nothing bound can open.
    EXPECT_FALSE(oDb.OpenPhonebook(sPath, false));
    EXPECT_EQ(OpenCount(u"qdphonebookpartial.dll"), 1);
    // The open's warning, without the template that would show it.
    EXPECT_EQ(oDb.GetWarningTitle().Compare(u"T2155"), 0);
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
}

TEST_F(PhonebookFormDetectionTest, ALibraryThatDoesNotExistIsNotLoaded)
{
    PhonebookDB oDb;
    // The path is taken as given. There is no fallback to the library beside the executable, so
    // the object never becomes ready.
    oDb.SetPhonebookDllPathForTesting(u"qdnosuchphonebook.dll");
    EXPECT_FALSE(oDb.IsReady());
}

// ---- names longer than their fields -------------------------------------------------

TEST_F(PhonebookDBTest, UnterminatedFieldsOfARecordAreCutWhenStored)
{
    CreateWide(u"unterminated.vpb2");
    // The record is filled by hand and bypasses FillPhonebookEntry, which would have cut the texts
    // beforehand.
    auto* po = static_cast<WPBE*>(m_oDb.AllocEntry());
    m_oDb.ResetAllFields(po);
    for (char16_t& c : po->name)
        c = u'n';
    for (char16_t& c : po->faxNumber)
        c = u'9';
    for (int i = 0; i < kExtraFieldUnits; ++i)
        po->extraFields[0][i] = u'o';
    // Returns the error number, so 0 is success.
    ASSERT_EQ(m_oDb.AddEntry(po, false), 0);
    m_oDb.FreeEntry(po);
    const Recipients v = Load();
    ASSERT_EQ(v.size(), 1u);
    // One unit less than the fields of 32, 47 and 60 units, because the stored text gets a
    // terminator.
    EXPECT_EQ(Field(v[0]->name), std::u16string(31, u'n'));
    EXPECT_EQ(Field(v[0]->faxNumber), std::u16string(46, u'9'));
    EXPECT_EQ(Field(v[0]->organization), std::u16string(59, u'o'));
}

}  // namespace

namespace
{

// ---- what the library keeps when entries change -------------------------------------

TEST_F(PhonebookDBTest, ChangesKeepFurtherExtraFieldsAndDeletedEntriesLeaveTheirGroups)
{
    const CVString sPath = PathOf(u"seven.vpb2");
    // Seven extra fields instead of five. The class gives no meaning to the last two, so they show
    // whether a change carries them along.
    WriteFile(sPath,
              FixtureBytes(true, 2, 2,
                           {{1, 1, u"Ann", u"1", {u"o", u"", u"", u"", u"", u"six", u"seven"}, {}},
                            {2, 1, u"Bob", u"2", {}, {}},
                            {3, 2, u"G", u"", {}, {1, 2}}},
                           7));
    ASSERT_TRUE(m_oDb.OpenPhonebook(sPath, false));
    auto* po = static_cast<WPBE*>(m_oDb.AllocEntry());
    // Read before changing, so the untouched fields go back with the values they had.
    ASSERT_EQ(m_oDb.GetPhonebookEntry(po, u"", u"", 1), 0);
    WideFormTraitsForTest::Set(po->extraFields[0], u"new org");
    po->type = 2;  // an entry keeps its kind
    int iError = -1;
    m_oDb.ModifySelectedEntry(1, po, &iError);
    EXPECT_EQ(iError, 0);
    m_oDb.FreeEntry(po);
    EXPECT_EQ(m_oDb.DeleteEntryFromPhonebook(2), 0);

    // The expected file: Ann has the new organization and is still an individual, Bob is gone, and
    // the group has lost his id 2.
    std::vector<FixtureEntry> voExpected = {
        {1, 1, u"Ann", u"1", {u"new org", u"", u"", u"", u"", u"six", u"seven"}, {}},
        {3, 2, u"G", u"", {}, {1}}};
    std::vector<std::uint8_t> abExpected = FixtureBytes(true, 2, 2, voExpected, 7);
    std::vector<std::uint8_t> abFile = ReadFile(sPath);
    // Equal sizes are required first, because the comparison below walks both files over the
    // length of one.
    ASSERT_EQ(abFile.size(), abExpected.size());
    // The stamp (bytes 16..23) and the next id (6..7) are the library's own.
    std::memset(abFile.data() + 16, 0, 8);
    std::memset(abFile.data() + 6, 0, 2);
    std::memset(abExpected.data() + 6, 0, 2);
    // Compares offsets instead of whole vectors, so a failure prints the position of the first
    // differing byte.
    const auto itDiff = std::mismatch(abFile.begin(), abFile.end(), abExpected.begin());
    EXPECT_EQ(itDiff.first - abFile.begin(), abFile.end() - abFile.begin());
}

TEST_F(PhonebookDBTest, TwoObjectsOnOneFileSeeEachOthersChanges)
{
    CreateWide(u"shared.vpb2");
    ASSERT_TRUE(Add(u"Ann", u"1"));
    PhonebookDB oOther;
    oOther.Initialize(nullptr, CVString(), false);
    // Both objects now have the file open at the same time, for reading and writing.
    ASSERT_TRUE(oOther.OpenPhonebook(PathOf(u"shared.vpb2"), false));
    Recipients v;
    oOther.LoadPhonebook(v, true);
    ASSERT_EQ(v.size(), 1u);
    ASSERT_TRUE(oOther.AddEntry(u"Bob", u"2", u"", u"", u"", u"", false));
    // The first object has not opened the file again and still must see Bob.
    EXPECT_EQ(Load().size(), 2u);
    EXPECT_FALSE(Add(u"Bob", u"2"));  // the other's entry is known here
}

}  // namespace
