#include "lanfax/ldapphonebook/oldphonebook.h"

#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "platform/files/file.h"
#include "platform/profile/privateprofile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class OldPhonebookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sDocuments = User(u"PrinterDriver").GetPersonalFolder();
        m_sTemp = OperatingSystem::GetTempPathW();
        m_sWindows = OperatingSystem::GetWindowsDirectoryW();
        for (const CVString& s : {m_sDocuments, m_sTemp, m_sWindows})
            ASSERT_TRUE(OperatingSystem::CreateDirectoryW(s));
        for (const CVString& s :
             {Docs(u"default.pb"), Docs(u"default.vpb"), Docs(u"old.pb"), m_sTemp + u"default.pb",
              Docs(u"default.vpb2"), m_sWindows + u"\\faxsetup.ini", m_sTemp + u"old.pb"})
            OperatingSystem::DeleteFileW(s);
    }

    CVString Docs(const char16_t* psz) const { return m_sDocuments + u"\\" + psz; }

    static void Write(const CVString& sPath, const char* pszText)
    {
        platform::File oFile;
        ASSERT_EQ(platform::File::Open(sPath.GetView(), platform::GENERIC_WRITE,
                                       platform::CREATE_ALWAYS, oFile),
                  ERROR_SUCCESS);
        DWORD cb = 0;
        oFile.Write(pszText, static_cast<DWORD>(std::char_traits<char>::length(pszText)), cb);
    }
    static std::string Read(const CVString& sPath)
    {
        platform::File oFile;
        if (platform::File::Open(sPath.GetView(), platform::GENERIC_READ, platform::OPEN_EXISTING,
                                 oFile) != ERROR_SUCCESS)
            return "<missing>";
        char ach[256] = {};
        DWORD cb = 0;
        oFile.Read(ach, sizeof ach, cb);
        return std::string(ach, cb);
    }
    void NameInIni(const CVString& sPath) const
    {
        ASSERT_TRUE(
            platform::WritePrivateProfileStringW(u"Fax Setup", u"Phonebook", sPath.GetString(),
                                                 (m_sWindows + u"\\faxsetup.ini").GetString()));
    }

    CVString m_sDocuments, m_sTemp, m_sWindows;
};

TEST_F(OldPhonebookTest, ADocumentsPhonebookStopsTheSearchForOldFiles)
{
    Write(Docs(u"default.pb"), "vpd");
    Write(m_sTemp + u"default.pb", "temp");
    OldPhonebook o;
    EXPECT_TRUE(o.FoundVPDPhonebookFile());
    EXPECT_FALSE(o.FoundOldPhonebookFile());
    EXPECT_FALSE(o.FoundOldVPBPhonebookFile());
    EXPECT_EQ(o.GetNewPhonebook().Compare(Docs(u"default.vpb2").GetString()), 0);
}

TEST_F(OldPhonebookTest, TheOldFileIsFoundThroughTheSetupIniOrTheTemporaryFolder)
{
    static const struct
    {
        const char* pszName;
        bool bIniFileExists;
        bool bTempFileExists;
        const char16_t* pszFound;  // "ini", "temp" or empty
    } s_aCases[] = {
        {"named file", true, true, u"ini"},
        {"named file missing", false, true, u"temp"},
        {"nothing", false, false, u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        SetUp();
        const CVString sNamed = m_sTemp + u"old.pb";
        NameInIni(sNamed);
        if (oCase.bIniFileExists)
            Write(sNamed, "named");
        if (oCase.bTempFileExists)
            Write(m_sTemp + u"default.pb", "temp");
        OldPhonebook o;
        EXPECT_FALSE(o.FoundVPDPhonebookFile());
        const std::u16string sFound(oCase.pszFound);
        const CVString sExpected = sFound == u"ini"    ? sNamed
                                   : sFound == u"temp" ? m_sTemp + u"default.pb"
                                                       : CVString();
        EXPECT_EQ(o.GetOldPhonebookFile().Compare(sExpected.GetString()), 0);
        EXPECT_EQ(o.FoundOldPhonebookFile(), !sFound.empty());
        if (!sFound.empty())
        {
            EXPECT_EQ(o.GetOldPhonebookInNewLocation().Compare(
                          Docs(sFound == u"ini" ? u"old.pb" : u"default.pb").GetString()),
                      0);
        }
    }
}

TEST_F(OldPhonebookTest, CopyNeverReplacesAFile)
{
    Write(m_sTemp + u"default.pb", "old book");
    Write(Docs(u"default.vpb"), "vpb");
    {
        OldPhonebook o;
        EXPECT_TRUE(o.FoundOldVPBPhonebookFile());
        EXPECT_EQ(o.MoveOldFileToNewLocation().Compare(Docs(u"default.pb").GetString()), 0);
        EXPECT_EQ(Read(Docs(u"default.pb")), "old book");
        EXPECT_EQ(Read(m_sTemp + u"default.pb"), "old book");  // the old file stays
    }
    {
        // Its new location is taken now: the copy fails and answers the new phonebook.
        OldPhonebook o;
        OldPhonebook oCopy(o);
        EXPECT_EQ(oCopy.MoveOldFileToNewLocation().Compare(Docs(u"default.vpb2").GetString()), 0);
    }
    OperatingSystem::DeleteFileW(Docs(u"default.pb"));
    Write(Docs(u"default.pb"), "someone else's");
    OldPhonebook o;
    o.GetOldPhonebookFile();
    EXPECT_EQ(o.MoveOldFileToNewLocation().Compare(Docs(u"default.vpb2").GetString()), 0);
    EXPECT_EQ(Read(Docs(u"default.pb")), "someone else's");
}

}  // namespace
