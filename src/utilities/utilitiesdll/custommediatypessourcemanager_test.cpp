// The custom media types source: the document's rules (numbers 1 to 150
// once each, a name, visibility, order), the list kept in the registry and
// read from it until the expiration passes, a changed file read anew, a
// file that disappears, another source, and hostile documents.
#include "utilities/utilitiesdll/custommediatypessourcemanager.h"

#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "platform/testing/fixedclock.h"
#include "support/hostilexml.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

const CVString s_sSource(u"C:\\ProgramData\\Velkor\\CustomMediaTypes.xml");

// Puts a list into one line for comparison, in list order, so that a wrong order fails as well as
// a wrong type: "1:One,5:Five(hidden)".
std::string Names(const std::vector<_CustomMediaType>& vo)
{
    std::string s;
    for (const _CustomMediaType& o : vo)
        s += (s.empty() ? "" : ",") + std::to_string(o.iNumber) + ":" + o.sName.ToUtf8() +
             (o.fVisible ? "" : "(hidden)");
    return s;
}

ByteBuffer Bytes(const std::string& s)
{
    return ByteBuffer(reinterpret_cast<const BYTE*>(s.data()), static_cast<DWORD>(s.size()));
}

class CustomMediaTypesSourceManagerTest : public ::testing::Test
{
protected:
    // Writes the text at a Windows-form path. The path is mapped to the real file system first,
    // because the parent directory has to exist before the write.
    static void WriteSource(const std::string& sText, const CVString& sPath = s_sSource)
    {
        std::filesystem::path oFile;
        ASSERT_EQ(platform::MapWindowsPath(sPath.GetView(), oFile), ERROR_SUCCESS);
        std::filesystem::create_directories(oFile.parent_path());
        SimpleFile(sPath, kCharacterEncodingAsStored)
            .WriteTheFile(Bytes(sText), kFileAttributeActionNone);
    }
    static std::string Document(const std::string& sTypes)
    {
        return "<?xml version=\"1.0\"?><custom-media-types>" + sTypes + "</custom-media-types>";
    }

    User m_oUser{HKEY_CURRENT_USER, CVString(u"PrinterDriver")};
    // Time stands still at this second until a test calls Advance, which makes the expiration
    // exact.
    platform::FixedClock m_oClock{1800000000};
};

TEST_F(CustomMediaTypesSourceManagerTest, TheDocumentsRulesDecideWhichTypesCount)
{
    CVString sSource;
    const std::vector<_CustomMediaType> vo = CustomMediaTypesSourceManager::ParseCustomMediaTypes(
        Bytes(Document("<type number=\"3\" name=\"Blue\" order=\"1\"/>"
                       "<type number=\"150\" name=\"Last\" visible=\"false\" order=\"0\"/>"
                       "<type number=\"151\" name=\"Too far\"/>"
                       "<type number=\"0\" name=\"Too low\"/>"
                       "<type number=\"3\" name=\"Taken\"/>"
                       "<type number=\"x\" name=\"Not a number\"/>"
                       "<type number=\"9\" name=\"\"/>"
                       "<type number=\"2\" name=\"Gr\xC3\xBCn\"/>")),
        sSource);
    // 150 leads with order 0, 3 follows with order 1, and 2 has no order and so takes its number,
    // 2. The types numbered 151, 0 and x, the second 3 and the nameless 9 are dropped.
    EXPECT_EQ(Names(vo), "150:Last(hidden),3:Blue,2:Grün");
    EXPECT_EQ(vo[1].GetKeyword(), CVString(u"custom-media-type-3"));
    EXPECT_TRUE(sSource.IsEmpty());

    // An empty document, one that is not well formed, and a well-formed one whose root has another
    // name.
    for (const char* psz :
         {"", "<custom-media-types>", "<other><type number=\"1\" name=\"A\"/></other>"})
        EXPECT_TRUE(
            CustomMediaTypesSourceManager::ParseCustomMediaTypes(Bytes(psz), sSource).empty())
            << psz;
}

TEST_F(CustomMediaTypesSourceManagerTest, HostileDocumentsGiveNoTypes)
{
    // The cases are given the root name that the parser accepts.
    for (const hostilexml::Case& o : hostilexml::Cases("custom-media-types"))
    {
        CVString sSource;
        EXPECT_TRUE(
            CustomMediaTypesSourceManager::ParseCustomMediaTypes(Bytes(o.sXml), sSource).empty())
            << o.sName;
    }
}

TEST_F(CustomMediaTypesSourceManagerTest, TheKeptListServesUntilTheExpirationThenAChangeIsRead)
{
    WriteSource(Document("<type number=\"1\" name=\"One\"/>"));
    {
        // Nothing is kept for this source yet, so the file is read without waiting, and that
        // counts as a change.
        const CustomMediaTypesSourceManager o(m_oUser, s_sSource);
        EXPECT_TRUE(o.HasCustomMediaTypesChanged());
        EXPECT_EQ(Names(o.GetCustomMediaTypes()), "1:One");
    }
    // Changed, but not yet due: the kept list.
    WriteSource(Document("<type number=\"1\" name=\"One\"/><type number=\"2\" name=\"Two\"/>"));
    // 60 of the default 86400 seconds have passed, so the longer file is not looked at.
    m_oClock.Advance(60);
    {
        const CustomMediaTypesSourceManager o(m_oUser, s_sSource);
        EXPECT_FALSE(o.HasCustomMediaTypesChanged());
        EXPECT_EQ(Names(o.GetCustomMediaTypes()), "1:One");
    }
    // Due after a day: read anew.
    m_oClock.Advance(std::int64_t{1440} * 60);
    {
        // 86460 seconds after the first check. The second document is longer than the first, so
        // the size shows the change even if the two write times were equal.
        const CustomMediaTypesSourceManager o(m_oUser, s_sSource);
        EXPECT_TRUE(o.HasCustomMediaTypesChanged());
        EXPECT_EQ(Names(o.GetCustomMediaTypes()), "1:One,2:Two");
        EXPECT_EQ(o.GetNumberOfCustomTypesVisible(), 2);
    }
    // Due again, unchanged: the kept list, not changed.
    m_oClock.Advance(std::int64_t{1441} * 60);
    {
        // The check is due and is made, but time and size match the stored stamps, so the kept
        // list is used and no change is reported.
        const CustomMediaTypesSourceManager o(m_oUser, s_sSource);
        EXPECT_FALSE(o.HasCustomMediaTypesChanged());
        EXPECT_EQ(Names(o.GetCustomMediaTypes()), "1:One,2:Two");
    }
    // Gone: no types, and that is a change.
    std::filesystem::path oFile;
    ASSERT_EQ(platform::MapWindowsPath(s_sSource.GetView(), oFile), ERROR_SUCCESS);
    std::filesystem::remove(oFile);
    // Without this step the kept list would still be served and the missing file would go
    // unnoticed.
    m_oClock.Advance(std::int64_t{1441} * 60);
    {
        // The kept list was of this source and not empty, which is what makes the loss count as a
        // change.
        const CustomMediaTypesSourceManager o(m_oUser, s_sSource);
        EXPECT_TRUE(o.HasCustomMediaTypesChanged());
        EXPECT_FALSE(o.HasCustomMediaTypes());
    }
}

TEST_F(CustomMediaTypesSourceManagerTest, AnotherSourceIsReadAtOnce)
{
    const CVString sOther(u"C:\\ProgramData\\Velkor\\OtherTypes.xml");
    WriteSource(Document("<type number=\"1\" name=\"One\"/>"));
    WriteSource(Document("<type number=\"5\" name=\"Five\" visible=\"false\"/>"), sOther);
    // Leaves the list of the first source in the registry, which the next construction must not
    // take for its own.
    EXPECT_EQ(Names(CustomMediaTypesSourceManager(m_oUser, s_sSource).GetCustomMediaTypes()),
              "1:One");
    // No time has passed since the last check; the different source alone makes the file due.
    const CustomMediaTypesSourceManager o(m_oUser, sOther);
    EXPECT_EQ(Names(o.GetCustomMediaTypes()), "5:Five(hidden)");
    EXPECT_TRUE(o.HasCustomMediaTypes());
    // A hidden type counts as a type but not as a visible one.
    EXPECT_FALSE(o.HasCustomMediaTypesVisible());
    // The list of the other source is kept at this point, yet an empty path must not receive it.
    EXPECT_TRUE(CustomMediaTypesSourceManager(m_oUser, CVString()).GetCustomMediaTypes().empty());
}

}  // namespace
