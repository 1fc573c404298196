/*
 * Tests the fax data file from both sides: the feature writing it from the settings of a job, and
 * the feature and the print filters reading it back. One fixture helper fills the settings with a
 * complete fax job, which the tests save by pressing button 0. Another writes the ini entries by
 * hand, so that old versions, wrong counts and odd type indexes can be read too. What links writer
 * and reader is the path, which is derived from the printer name, so both have to use the same
 * name. Further tests cover the persistence preferences, the file's permissions and a symbolic
 * link in its place.
 */
#include "complugins/lanfax/lanfaxjob_testsupport.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/utf8ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace
{

using namespace faxtest;

// The file path is in Windows form. The tests that look at links and permission bits need the host
// path it maps to.
std::filesystem::path Real(const CVString& sPath)
{
    std::filesystem::path o;
    platform::MapWindowsPath(std::u16string_view(sPath.GetView()), o);
    return o;
}

// Lengths are counted in UTF-16 units and doubled into bytes. The NUL is not copied, since the
// zeroed record already supplies it, so the text has to be shorter than its field. The type is a
// table index as stored in the file, not an option value such as 10645.
FAX_RECIPIENT Record(const char16_t* pszName, const char16_t* pszNumber, std::int32_t iTypeIndex)
{
    FAX_RECIPIENT o{};
    o.id = 7;
    std::memcpy(o.name, pszName, std::char_traits<char16_t>::length(pszName) * 2);
    std::memcpy(o.faxNumber, pszNumber, std::char_traits<char16_t>::length(pszNumber) * 2);
    o.recipientType = iTypeIndex;
    return o;
}

class LanFaxDataFileTest : public testing::Test
{
protected:
    /// A fax job in the current settings with the note and recipients.
    LanFaxVerticalFeature& FaxJob(const CVString& sNote = CVString(u"Please call"))
    {
        LanFaxVerticalFeature& o = m_oModel.Build(true);
        // This value makes the job a fax job. The test that leaves it out expects no file at all.
        m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_JOB_TYPE}), 7894);
        m_oModel.Services()
            .GetStringFeature(
                Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                      DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_NOTES}))
            ->SetValue(sNote);
        m_oModel.Services()
            .GetStringFeature(
                Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_CONFIRMATION_SHEET_EMAIL}))
            ->SetValue(CVString(u"a@b.example"));
        // The list's default entry gives way to the job's recipients.
        m_oModel.Services()
            .GetListOfValues(
                Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_RECIPIENTS_COL}))
            ->DeleteAllItems();
        // Ada has a comma in her number and a mailbox, and Bob has neither. The read-back tests
        // rely on this to check that the comma survives and that a missing mailbox stays
        // unspecified.
        m_oModel.AddRecipient(11, CVString(u"Ada"), CVString(u"555,1"), 10446, 42);
        m_oModel.AddRecipient(12, CVString(u"Bob"), CVString(u"555-2"), 10645);
        return o;
    }
    /// Writes a raw file of the given version with `iRecipients` announced.
    void WriteRaw(const CVString& sPath, int iVersion, unsigned int uRecipients,
                  const std::vector<FAX_RECIPIENT>& vo)
    {
        // Goes around FaxDataFile::Write so that the announced count can differ from the number of
        // records, and the version can be one that the writer does not produce.
        const UTF8Ini oIni;
        // The folder is everything before the last backslash, and it has to exist before the first
        // entry is written.
        const int iSlash = sPath.ReverseFind(u'\\');
        OperatingSystem::CreateDirectoryW(sPath.Left(iSlash));
        oIni.WritePrivateProfileInt(u"General", u"Version", iVersion, sPath.GetString());
        oIni.WritePrivateProfileStringW(u"General", u"Recipients",
                                        CVString::Format(u"%u", uRecipients).GetString(),
                                        sPath.GetString());
        // Sizes are in bytes and include the NUL: "note" takes (4 + 1) * 2 = 10, and "x@y" below
        // takes (3 + 1) * 2 = 8.
        const char16_t achNote[] = u"note";
        oIni.WritePrivateProfileInt(u"Cover Sheet Note", u"Size", 10, sPath.GetString());
        oIni.WritePrivateProfileStructW(u"Cover Sheet Note", u"Text", achNote, 10,
                                        sPath.GetString());
        const char16_t achMail[] = u"x@y";
        oIni.WritePrivateProfileInt(u"Confirmation Email", u"EmailLength", 8, sPath.GetString());
        oIni.WritePrivateProfileStructW(u"Confirmation Email", u"EmailRecipients", achMail, 8,
                                        sPath.GetString());
        // The keys count from 1, so vo[0] becomes Recipient_1.
        for (std::size_t i = 0; i < vo.size(); ++i)
            oIni.WritePrivateProfileStructW(
                u"Recipients",
                CVString::Format(u"Recipient_%d", static_cast<int>(i + 1)).GetString(), &vo[i],
                sizeof(FAX_RECIPIENT), sPath.GetString());
    }

    FaxModel m_oModel;
};

// Two names that differ just in case give two files, so the name must not be folded to one case
// before the path is built.
TEST_F(LanFaxDataFileTest, ThePathIsTheChecksumOfTheExactName)
{
    LanFaxVerticalFeature o;
    o.BuildFaxDataFilePath(CVString(u"Office Fax"));
    const CVString sUpper = o.GetFaxDataFilePath();
    o.BuildFaxDataFilePath(CVString(u"office fax"));
    const CVString sLower = o.GetFaxDataFilePath();
    EXPECT_NE(sUpper, sLower);
    const CVString sFolder =
        User(u"PrinterDriver").GetUserApplicationDirectory() + u"\\Velkor\\vfd";
    EXPECT_EQ(sUpper.Left(sFolder.GetLength()), sFolder);
    EXPECT_EQ(sUpper.Right(4), CVString(u".fax"));
}

TEST_F(LanFaxDataFileTest, OkWritesTheFaxJobAndAChangeToFaxAppliesIt)
{
    LanFaxVerticalFeature& o = FaxJob();
    // Button 0 is the dialog's OK, which writes the file. The path is copied right after it,
    // before the model is built again.
    o.OnUiButton(0);
    const CVString sPath = o.GetFaxDataFilePath();
    ASSERT_TRUE(OperatingSystem::FileExists(sPath));
    const UTF8Ini oIni;
    // The entries are read straight from the ini file, so a mistake shared by the writer and
    // reader of the class would still show here.
    EXPECT_EQ(oIni.GetPrivateProfileIntW(u"General", u"Version", 0, sPath.GetString()), 6u);
    EXPECT_EQ(oIni.GetPrivateProfileIntW(u"General", u"Recipients", 0, sPath.GetString()), 2u);
    FAX_RECIPIENT oFirst{};
    ASSERT_TRUE(oIni.GetPrivateProfileStructW(u"Recipients", u"Recipient_1", &oFirst, sizeof oFirst,
                                              sPath.GetString()));
    EXPECT_EQ(oFirst.id, 11);
    EXPECT_EQ(oFirst.mailboxNumber, 42);
    EXPECT_EQ(oFirst.recipientType, 3);  // the shared entry's index

    // The next model of the printer takes them up when the job type becomes fax.
    m_oModel.Build(true);
    m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_JOB_TYPE}), 7894);
    EXPECT_TRUE(
        m_oModel.Services().GetFeature(Path({DataModelIds::FEAT_FAX_OUT_COL}))->IsSpecified());
    ASSERT_EQ(m_oModel.Services()
                  .GetListOfValues(
                      Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_RECIPIENTS_COL}))
                  ->GetNumItems(),
              2u);
    EXPECT_EQ(m_oModel.String(Recipient(0, 379)), CVString(u"Ada"));
    // The comma is still there, so taking up the data this way does not turn it into a dash.
    EXPECT_EQ(m_oModel.String(Recipient(0, 380)), CVString(u"555,1"));
    EXPECT_EQ(m_oModel.Integer(Recipient(0, 384)), 42);
    EXPECT_EQ(m_oModel.Option(Recipient(0, 2317)), 10446);
    EXPECT_EQ(m_oModel.Option(Recipient(1, 2317)), 10645);
    // Bob's mailbox was stored as 0 and comes back as not specified, not as the number 0.
    EXPECT_FALSE(m_oModel.Services().GetFeature(Recipient(1, 384))->IsSpecified());
    EXPECT_EQ(m_oModel.String(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_NOTES})),
              CVString(u"Please call"));
    EXPECT_EQ(m_oModel.String(Path(
                  {DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_CONFIRMATION_SHEET_EMAIL})),
              CVString(u"a@b.example"));
}

TEST_F(LanFaxDataFileTest, TheFiltersReadTheSameNamesAndNote)
{
    LanFaxVerticalFeature& o = FaxJob();
    o.OnUiButton(0);
    XpsFilterPrintTicket oTicket;
    // The filter is given just the printer name and has to arrive at the same path by itself. With
    // a different rule for the path, it would not find the recipients.
    oTicket.Initialize(kPTJobScope, nullptr, nullptr, nullptr, nullptr, nullptr,
                       CVString(u"Fax Printer"), nullptr);
    EXPECT_EQ(oTicket.GetLanfaxDataINIPath(), o.GetFaxDataFilePath());
    CVString sNames;
    CVString sNote;
    ASSERT_TRUE(oTicket.ImportDataFile(&sNames, &sNote));
    // Each name is followed by a semicolon, the last one included, with a space between entries.
    EXPECT_EQ(sNames, CVString(u"Ada; Bob;"));
    EXPECT_EQ(sNote, CVString(u"Please call"));
}

// A note is set, but the job type is left alone. A filled-in fax value by itself must not lead to
// a file.
TEST_F(LanFaxDataFileTest, OkOutsideAFaxJobWritesNothing)
{
    LanFaxVerticalFeature& o = m_oModel.Build(true);
    m_oModel.Services()
        .GetStringFeature(
            Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                  DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_NOTES}))
        ->SetValue(CVString(u"n"));
    o.OnUiButton(0);
    EXPECT_FALSE(OperatingSystem::FileExists(o.GetFaxDataFilePath()));
}

TEST_F(LanFaxDataFileTest, ALongNoteIsCutToTheLargestSize)
{
    CVString sNote;
    // The alternating letters make the text comparison below notice a copy that is shifted by one
    // unit, which a run of equal letters would hide.
    for (int i = 0; i < 20000; ++i)
        sNote += (i % 2 == 0) ? u"x" : u"y";
    LanFaxVerticalFeature& o = FaxJob(sNote);
    o.OnUiButton(0);
    const CVString sPath = o.GetFaxDataFilePath();
    // The limit is in bytes and counts the NUL: 16382 units of text plus one make 16383, and twice
    // that is 32766.
    EXPECT_EQ(UTF8Ini().GetPrivateProfileIntW(u"Cover Sheet Note", u"Size", 0, sPath.GetString()),
              32766u);
    ASSERT_TRUE(o.ReadFaxDataFile(true, false));
    EXPECT_EQ(o.GetLoadedNote().GetLength(), 16382);
    EXPECT_EQ(o.GetLoadedNote(), sNote.Left(16382));
}

TEST_F(LanFaxDataFileTest, FilesOfEachVersionAndRecordReadAsTheTableSays)
{
    // One file to write and what reading it must give. uAnnounced goes into the header
    // independently of the number of records in vo.
    struct Row
    {
        const char* pszCase;
        int iVersion;
        unsigned int uAnnounced;
        std::vector<FAX_RECIPIENT> vo;
        bool fRead;
        std::vector<std::int32_t> viTypes;  // of the recipients read back
        const char16_t* pszEmail;
    };
    // The last argument is the stored index. 5 reads back as 10645, while 9 and -1 lie outside the
    // table and both read back as 10444. The record without a number is dropped, whatever its
    // type.
    const FAX_RECIPIENT oAda = Record(u"Ada", u"1,2", 5);
    const FAX_RECIPIENT oNoNumber = Record(u"Bob", u"", 1);
    const FAX_RECIPIENT oOdd = Record(u"Cy", u"3", 9);
    const FAX_RECIPIENT oNegative = Record(u"Di", u"4", -1);
    // A refused or wrong count costs the recipients but not the read: the result stays true and
    // the note and e-mail arrive. An unreadable version fails as a whole and leaves all three
    // empty. 2147483648 is one more than a signed 32-bit integer can hold, so it shows whether the
    // count is handled as unsigned.
    const Row aRows[] = {
        {"version 6", 6, 1, {oAda}, true, {10645}, u"x@y"},
        {"version 5 has no e-mail", 5, 1, {oAda}, true, {10645}, u""},
        {"version 4 is not read", 4, 1, {oAda}, false, {}, u""},
        {"an empty number drops the record",
         6,
         3,
         {oAda, oNoNumber, oOdd},
         true,
         {10645, 10444},
         u"x@y"},
        {"indexes outside the table", 6, 2, {oOdd, oNegative}, true, {10444, 10444}, u"x@y"},
        {"a missing record is dropped", 6, 2, {oAda}, true, {10645}, u"x@y"},
        {"2^31 recipients are refused", 6, 2147483648u, {oAda}, true, {}, u"x@y"},
        {"10,001 recipients are refused", 6, 10001, {oAda}, true, {}, u"x@y"},
    };
    for (const Row& r : aRows)
    {
        SCOPED_TRACE(r.pszCase);
        LanFaxVerticalFeature o;
        o.SetPrinterName(CVString(u"Fax Printer"));
        o.BuildFaxDataFilePath(CVString(u"Fax Printer"));
        // Each row starts without a file. Otherwise a Recipient_2 left by an earlier row could
        // fill in for the record that the "missing record" row lacks.
        OperatingSystem::DeleteFileW(o.GetFaxDataFilePath());
        WriteRaw(o.GetFaxDataFilePath(), r.iVersion, r.uAnnounced, r.vo);
        ASSERT_EQ(o.ReadFaxDataFile(true, false), r.fRead);
        std::vector<std::int32_t> vi;
        for (const FAX_RECIPIENT& oRead : o.GetLoadedRecipients())
            vi.push_back(oRead.recipientType);
        EXPECT_EQ(vi, r.viTypes);
        EXPECT_EQ(o.GetLoadedEmail(), CVString(r.pszEmail));
        EXPECT_EQ(o.GetLoadedNote(), r.fRead ? CVString(u"note") : CVString());
        // The refused counts reserve nothing beyond the limit.
        EXPECT_LE(o.GetLoadedRecipients().capacity(), FaxDataFile::kMaxRecipients);
    }
}

TEST_F(LanFaxDataFileTest, CommasBecomeDashesOnlyForTullisWhenAsked)
{
    // The first row meets both conditions. The second lacks the request and the third has another
    // controller family, so the comma must stay in both.
    for (const auto& [iFamily, fReplace, pszNumber] :
         {std::tuple{8433, true, u"1-2"}, std::tuple{8433, false, u"1,2"},
          std::tuple{8431, true, u"1,2"}})
    {
        LanFaxVerticalFeature o;
        LanFaxProductFacts oFacts;
        oFacts.iControllerFamily = iFamily;
        o.SetProductFacts(oFacts);
        o.BuildFaxDataFilePath(CVString(u"Fax Printer"));
        WriteRaw(o.GetFaxDataFilePath(), 6, 1, {Record(u"Ada", u"1,2", 0)});
        ASSERT_TRUE(o.ReadFaxDataFile(true, fReplace));
        ASSERT_EQ(o.GetLoadedRecipients().size(), 1u);
        EXPECT_EQ(CVString(o.GetLoadedRecipients()[0].faxNumber), CVString(pszNumber));
    }
}

// Indexes 0 to 5 survive the way to a type and back. Values outside the table have fallbacks: type
// 5001 is stored as index 1, and index 6 reads as 10444.
TEST_F(LanFaxDataFileTest, TypeIndexesBothWays)
{
    for (std::int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(FaxDataFile::IndexOfType(FaxDataFile::TypeOfIndex(i)), i);
    EXPECT_EQ(FaxDataFile::IndexOfType(5001), 1);
    EXPECT_EQ(FaxDataFile::TypeOfIndex(6), 10444);
}

TEST_F(LanFaxDataFileTest, ThePersistencePreferencesDecideWhatOutlivesTheJob)
{
    // The three low bits of the mask are the three preferences, so the loop covers all eight
    // combinations. Mask 5, for example, keeps the recipients and the e-mail but drops the note.
    for (int iMask = 0; iMask < 8; ++iMask)
    {
        const bool fRecipients = (iMask & 1) != 0;
        const bool fNote = (iMask & 2) != 0;
        const bool fEmail = (iMask & 4) != 0;
        SCOPED_TRACE(iMask);
        LanFaxVerticalFeature& o = FaxJob();
        m_oModel.Services()
            .GetBooleanFeature(Path({DataModelIds::FEAT_VDRV_LANFAX_PERSIST_RECIPIENTS}))
            ->SetValue(fRecipients);
        m_oModel.Services()
            .GetBooleanFeature(Path({DataModelIds::FEAT_VDRV_LANFAX_PERSIST_COVERSHEET_NOTES}))
            ->SetValue(fNote);
        m_oModel.Services()
            .GetBooleanFeature(Path({DataModelIds::FEAT_VDRV_LANFAX_PERSIST_CONFIRMATION_EMAIL}))
            ->SetValue(fEmail);
        // The button writes the complete job, and the next call trims it by the preferences. With
        // this order, each piece missing below was removed by the trimming.
        o.OnUiButton(0);
        o.SaveOrDiscardFaxData();
        const CVString sPath = o.GetFaxDataFilePath();
        // With nothing to keep, the file itself is deleted and not left behind empty.
        if (iMask == 0)
        {
            EXPECT_FALSE(OperatingSystem::FileExists(sPath));
            continue;
        }
        ASSERT_TRUE(o.ReadFaxDataFile(true, false));
        EXPECT_EQ(o.GetLoadedRecipients().size(), fRecipients ? 2u : 0u);
        EXPECT_EQ(o.GetLoadedNote(), fNote ? CVString(u"Please call") : CVString());
        EXPECT_EQ(o.GetLoadedEmail(), fEmail ? CVString(u"a@b.example") : CVString());
        EXPECT_TRUE(OperatingSystem::FileIsReadOnly(sPath));
        // The file is left read-only, so the attribute is cleared before deletion. The next pass
        // then begins without a file.
        OperatingSystem::SetFileReadonlyHidden(sPath, false);
        OperatingSystem::DeleteFileW(sPath);
    }
}

TEST_F(LanFaxDataFileTest, TheFileIsTheUsersAloneAndNeverWrittenThroughALink)
{
    LanFaxVerticalFeature& o = FaxJob();
    const std::filesystem::path oFile = Real(o.GetFaxDataFilePath());
    std::filesystem::create_directories(oFile.parent_path());
    // The link is put where the data file belongs and points to this file. A write that followed
    // the link would replace the word "kept".
    const std::filesystem::path oVictim = oFile.parent_path() / "victim.txt";
    {
        std::FILE* p = std::fopen(oVictim.c_str(), "w");
        ASSERT_NE(p, nullptr);
        std::fputs("kept", p);
        std::fclose(p);
    }
    std::filesystem::create_symlink(oVictim, oFile);
    o.OnUiButton(0);
    // symlink_status looks at the entry itself, whereas status would follow the link and report on
    // its target.
    EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(oFile)));
    char ach[16] = {};
    std::FILE* p = std::fopen(oVictim.c_str(), "r");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(std::fgets(ach, sizeof ach, p), nullptr);
    std::fclose(p);
    EXPECT_STREQ(ach, "kept");
    struct stat oStat
    {
    };
    ASSERT_EQ(::stat(oFile.c_str(), &oStat), 0);
    // Read-only after the write, and never open to others.
    EXPECT_EQ(oStat.st_mode & 0777, 0400u);
    ASSERT_EQ(::stat(oFile.parent_path().c_str(), &oStat), 0);
    // The folder must give no rights to group or others either, so the file's name is hidden from
    // them as well as its contents.
    EXPECT_EQ(oStat.st_mode & 0077, 0u);
}

TEST_F(LanFaxDataFileTest, RecipientsAreFoundOnlyInAFileThatAnnouncesThem)
{
    // The steps go from no path to no file, then to a file that announces 0 recipients and one
    // that announces 1. The first three must answer false without an error reaching the caller.
    LanFaxVerticalFeature o;
    EXPECT_FALSE(o.CheckForRecipients());  // no path
    o.BuildFaxDataFilePath(CVString(u"Fax Printer"));
    EXPECT_FALSE(o.CheckForRecipients());  // no file
    WriteRaw(o.GetFaxDataFilePath(), 6, 0, {});
    EXPECT_FALSE(o.CheckForRecipients());
    WriteRaw(o.GetFaxDataFilePath(), 6, 1, {Record(u"Ada", u"1", 0)});
    EXPECT_TRUE(o.CheckForRecipients());
}

}  // namespace
