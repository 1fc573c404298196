// VFolder: the folder test's answers, and the child listings.
#include "utilities/utilitiesdll/vfolder.h"

#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const CVString kBase = u"C:\\VFolderTest";

void Touch(const CVString& sPath)
{
    platform::File oFile;
    ASSERT_EQ(platform::File::Open(sPath.GetView(), platform::GENERIC_WRITE,
                                   platform::CREATE_ALWAYS, oFile),
              ERROR_SUCCESS);
}

class VFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::CreateDirectoryTree((kBase + u"\\Beta").GetView()), ERROR_SUCCESS);
        ASSERT_EQ(platform::CreateDirectoryTree((kBase + u"\\alpha").GetView()), ERROR_SUCCESS);
        Touch(kBase + u"\\zeta.txt");
        Touch(kBase + u"\\Gamma.dat");
    }
};

TEST_F(VFolderTest, FolderTestAnswers)
{
    static const struct
    {
        const char16_t* pszPath;
        int iExpected;
    } s_aCases[] = {
        {u"C:\\VFolderTest", 1},
        {u"C:\\VFolderTest\\", 1},
        {u"c:\\vfoldertest\\BETA", 1},
        {u"C:\\VFolderTest\\zeta.txt", 0},  // a file
        {u"", 0},
        {u"C:\\VFolderTest\\missing", 0},
        {u"C:\\VFolderTest\\missing\\deeper", 0},  // the path is not found
        {u"relative\\name", -1},                   // a bad name
        {u"C:\\VFolderTest\\a|b", -1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(platform::Utf16ToUtf8(oCase.pszPath));
        EXPECT_EQ(VFolder::DoesFolderExist(oCase.pszPath), oCase.iExpected);
    }
    EXPECT_EQ(VFolder::DoesFolderExist(nullptr), 0);
}

TEST_F(VFolderTest, ChildListingsInListingOrder)
{
    std::vector<CVString> vsFiles = {u"left over"};
    ASSERT_TRUE(VFolder::EnumChildFiles(kBase + u"\\", vsFiles));
    const std::vector<CVString> vsExpectedFiles = {kBase + u"\\Gamma.dat", kBase + u"\\zeta.txt"};
    EXPECT_EQ(vsFiles, vsExpectedFiles);  // a single backslash between folder and name

    std::vector<CVString> vsFolders;
    ASSERT_TRUE(VFolder::EnumChildFolders(kBase, vsFolders));
    const std::vector<CVString> vsExpectedFolders = {kBase + u"\\alpha", kBase + u"\\Beta"};
    EXPECT_EQ(vsFolders, vsExpectedFolders);

    vsFolders = {u"left over"};
    EXPECT_FALSE(VFolder::EnumChildFolders(kBase + u"\\missing", vsFolders));
    EXPECT_TRUE(vsFolders.empty());
    EXPECT_FALSE(VFolder::EnumChildFiles(kBase + u"\\zeta.txt", vsFiles));
    EXPECT_TRUE(vsFiles.empty());
}

TEST_F(VFolderTest, CreateAndDeleteWholeTrees)
{
    const CVString sDeep = kBase + u"\\made\\one\\two";
    EXPECT_TRUE(VFolder::CreateFolderAndItsAncestors(sDeep));
    EXPECT_EQ(VFolder::DoesFolderExist(sDeep), 1);
    Touch(sDeep + u"\\file.txt");
    EXPECT_EQ(VFolder::DeleteFolderAndItsContents(kBase + u"\\made", true), 1);
    EXPECT_EQ(VFolder::DoesFolderExist(kBase + u"\\made"), 0);
    EXPECT_EQ(VFolder::DeleteFolderAndItsContents(u"C:\\", true), 0);  // a drive root
    VFolder().Dump();
}

}  // namespace
