// Tests of the watermark store: identifier allocation, listing, types, the
// macro identifier, the typed readers, the defaults and the file attributes.
#include "renderingutilities/watermark/watermarkstore.h"

#include "platform/files/fileoperations.h"
#include "renderingutilities/watermark/cbmpwatermark.h"
#include "renderingutilities/watermark/ctxtwatermark.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "renderingutilities/watermark/watermarkenvironment_internal.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/utf8ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using watermarktest::FreshStorePath;
using watermarktest::ReadRaw;
using watermarktest::Text;
using watermarktest::WriteRaw;

namespace
{

CVString Str(const CVString& sFile, const char16_t* pszSection, const char16_t* pszKey)
{
    WCHAR achBuffer[512];
    UTF8Ini().GetPrivateProfileStringW(pszSection, pszKey, u"<none>", achBuffer, 512, sFile);
    return CVString(achBuffer);
}

bool IsReadOnly(const CVString& sFile)
{
    DWORD dwAttributes = 0;
    // A file that does not exist gives false, so a true result proves both that the file was
    // created and that it is protected.
    return platform::GetFileAttributes(sFile.GetView(), dwAttributes) == ERROR_SUCCESS &&
           (dwAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The names and next identifiers of a whole listing from identifier 0.
std::vector<std::pair<std::u16string, int>> ListStore(const CVString& sFile)
{
    std::vector<std::pair<std::u16string, int>> vList;
    int iId = 0;
    // The guard ends a listing whose identifiers never reach -2. Its last entry then lacks the -2,
    // so the comparison fails instead of the test hanging.
    for (int iGuard = 0; iGuard < 100; ++iGuard)
    {
        WCHAR achName[256];
        int iNext = 0;
        EXPECT_EQ(vWmFindWatermark(sFile, iId, achName, 256, &iNext), 1);
        // Each pair holds the name of the current identifier and the number after it. The first
        // pair belongs to 0, which has no section, so its name is empty and it only leads to the
        // first watermark.
        vList.emplace_back(achName, iNext);
        if (iNext == -2)
            break;
        iId = iNext;
    }
    return vList;
}

class WatermarkStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WatermarkEnvironment::SetForTesting(nullptr, [] { return true; });
    }
    void TearDown() override
    {
        // The overrides outlive the fixture object, so they are put back to null here or they
        // would reach the next test.
        WatermarkEnvironment::SetForTesting(nullptr, nullptr);
        TextResourceLoader::SetTextSourceForThisThread(nullptr);
    }
    // The test framework builds a new fixture object for each test, so this initialiser runs again
    // every time.
    CVString m_sFile = FreshStorePath();
};

}  // namespace

TEST_F(WatermarkStoreTest, FirstAllocationOfANewStoreIsOneAndLeavesTheFileReadOnly)
{
    EXPECT_EQ(WatermarkStore::AllocateId(m_sFile), 1);
    EXPECT_EQ(Text(Str(m_sFile, u"General", u"Version")), u"1");
    EXPECT_EQ(Text(Str(m_sFile, u"General", u"NextID")), u"2");
    EXPECT_TRUE(IsReadOnly(m_sFile));
    EXPECT_EQ(WatermarkStore::AllocateId(m_sFile), 2);  // the attribute step lets it write
    EXPECT_EQ(Text(Str(m_sFile, u"General", u"NextID")), u"3");
}

TEST_F(WatermarkStoreTest, AllocationFollowsNextIdAndStopsAtTheEndOfTheNumbering)
{
    // 65535 is the last number given out and leaves 65536, which the next case refuses. The
    // eleven-digit value saturates at 2147483647 and is refused as well, its text staying as it
    // was.
    static const struct
    {
        const char* pszNextId;
        int iExpected;
        const char16_t* pszNextAfter;  ///< "NextID" afterwards
    } s_aCases[] = {
        {"65535", 65535, u"65536"},
        {"65536", -2, u"65536"},
        {"0", 1, u"2"},
        {"abc", 1, u"2"},
        {"-3", -2, u"-3"},
        {" 41x", 41, u"42"},
        {"99999999999", -2, u"99999999999"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszNextId);
        const CVString sFile = FreshStorePath();
        WriteRaw(sFile, std::string("[General]\r\nNextID=") + oCase.pszNextId + "\r\n");
        EXPECT_EQ(WatermarkStore::AllocateId(sFile), oCase.iExpected);
        EXPECT_EQ(Text(Str(sFile, u"General", u"NextID")), oCase.pszNextAfter);
        if (oCase.iExpected == -2)
        {
            // A refusal returns before the write, which would have added Version along with
            // NextID; its absence shows that the write was not reached.
            EXPECT_EQ(Text(Str(sFile, u"General", u"Version")), u"<none>");
        }
    }
}

TEST_F(WatermarkStoreTest, TypeFollowsTheTextKeyAlone)
{
    WriteRaw(m_sFile,
             "[1]\r\nText=\r\n[2]\r\nBmpFile=C:\\a.bmp\r\n[3]\r\nText=!@*^%&$#\r\n"
             "[4]\r\nText=Draft\r\n");
    // Section 1 has an empty "Text" and still counts as text, section 3 holds the marker itself
    // and reads as if the key were missing, and 9 has no section at all.
    static const struct
    {
        int iId;
        VWMTYPE_ENUM eType;
    } s_aCases[] = {{1, VWMTYPE_TEXT}, {2, VWMTYPE_BITMAP}, {3, VWMTYPE_BITMAP},
                    {4, VWMTYPE_TEXT}, {9, VWMTYPE_BITMAP}, {0, VWMTYPE_NONE},
                    {-1, VWMTYPE_NONE}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iId);
        EXPECT_EQ(vWmGetType(m_sFile, oCase.iId), oCase.eType);
    }
    EXPECT_EQ(vWmGetType(nullptr, 1), VWMTYPE_NONE);
    EXPECT_EQ(vWmGetType(u"C:\\Users\\wmtest\\absent\\none.ini", 1), VWMTYPE_BITMAP);
}

TEST_F(WatermarkStoreTest, ListingShowsNamesSkipsNewerVersionsAndEndsWithMinusTwo)
{
    WriteRaw(m_sFile,
             "[General]\r\nNextID=7\r\n[1]\r\nName=Draft\r\nVersion=4\r\n[2]\r\nName=\r\n"
             "[3]\r\nName=Future\r\nVersion=5\r\n[5]\r\nName=Last\r\n");
    // Section 2 has an empty name and shows as a blank. Section 3 is of version 5, so its name is
    // withheld, yet it is still linked as the successor of 2. There is no section 4, so 3 leads
    // straight to 5, and nothing lies between 5 and the limit of 7.
    const std::vector<std::pair<std::u16string, int>> vExpected = {
        {u"", 1}, {u"Draft", 2}, {u" ", 3}, {u"", 5}, {u"Last", -2}};
    EXPECT_EQ(ListStore(m_sFile), vExpected);
}

TEST_F(WatermarkStoreTest, FindRefusesSmallBuffersAndMissingPointers)
{
    WriteRaw(m_sFile, "[General]\r\nNextID=3\r\n[1]\r\nName=A\r\n[2]\r\nName=B\r\n");
    // The old content shows that a refused call really clears the name.
    WCHAR achName[300] = u"junk";
    int iNext = 0;
    // 255 is the largest size refused; the call with 256 below is the smallest accepted.
    EXPECT_EQ(vWmFindWatermark(m_sFile, 1, achName, 255, &iNext), 0);
    EXPECT_EQ(achName[0], 0);
    EXPECT_EQ(iNext, -2);
    EXPECT_EQ(vWmFindWatermark(m_sFile, 1, achName, 300, nullptr), 0);
    EXPECT_EQ(vWmFindWatermark(m_sFile, 1, achName, 256, &iNext), 1);
    EXPECT_EQ(std::u16string(achName), u"A");
    EXPECT_EQ(iNext, 2);
}

TEST_F(WatermarkStoreTest, TheReservedEntryIsFoundInAStoreWithoutNumbering)
{
    // Without a "General" section NextID reads as 0, which takes the path where only the reserved
    // entry is looked up.
    WriteRaw(m_sFile, "[65537]\r\nName=Fax cover\r\n");
    WCHAR achName[256];
    int iNext = 0;
    EXPECT_EQ(vWmFindWatermark(m_sFile, 65537, achName, 256, &iNext), 1);
    EXPECT_EQ(std::u16string(achName), u"Fax cover");
    EXPECT_EQ(iNext, -2);
    // An ordinary identifier in such a store still gives 1, with an empty name.
    EXPECT_EQ(vWmFindWatermark(m_sFile, 1, achName, 256, &iNext), 1);
    EXPECT_EQ(std::u16string(achName), u"");
}

TEST_F(WatermarkStoreTest, MacroIdDefaultsAndLimits)
{
    EXPECT_EQ(vWmGetMacroId(m_sFile), 23456);
    EXPECT_EQ(vWmGetMacroId(nullptr), 23456);
    // 32767 is the highest number stored unchanged; values beyond either end turn into the
    // default.
    static const struct
    {
        int iSet;
        int iStored;
    } s_aCases[] = {{100, 100}, {40000, 23456}, {0, 23456}, {-5, 23456}, {32767, 32767}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iSet);
        vWmSetMacroId(m_sFile, oCase.iSet);
        EXPECT_EQ(vWmGetMacroId(m_sFile), oCase.iStored);
    }
    // Writing the file directly gets past the range test of vWmSetMacroId and shows that the
    // getter passes a negative number through.
    WriteRaw(m_sFile, "[General]\r\nMacroID=-7\r\n");
    EXPECT_EQ(vWmGetMacroId(m_sFile), -7);
}

TEST_F(WatermarkStoreTest, TypedReadersOfTheUserInterface)
{
    WriteRaw(m_sFile, "[4]\r\nRed=300\r\nText=Hello\r\nEmpty=\r\n");
    EXPECT_EQ(vWmGetIntFromIni(u"Red", 4, m_sFile), 300);  // not cut: no field width here
    EXPECT_EQ(vWmGetIntFromIni(u"Green", 4, m_sFile), 0);
    EXPECT_EQ(vWmGetIntFromIni(u"Red", 0, m_sFile), -1);
    // The text reader has three distinct results: the value, an empty string for an empty key, and
    // the marker for an absent one. An identifier of 0 also gives an empty string, without a read.
    EXPECT_EQ(Text(vWmGetStrFromIni(u"Text", 4, m_sFile)), u"Hello");
    EXPECT_EQ(Text(vWmGetStrFromIni(u"Empty", 4, m_sFile)), u"");
    EXPECT_EQ(Text(vWmGetStrFromIni(u"Nothing", 4, m_sFile)), u"!@*^%&$#");
    EXPECT_EQ(Text(vWmGetStrFromIni(u"Text", 0, m_sFile)), u"");
}

TEST_F(WatermarkStoreTest, LongTextsAreReadWhole)
{
    // 1000 characters do not fit the first buffers of 256 and 512, so the value is whole only if
    // ReadText keeps doubling to 1024.
    const std::string sLong(1000, 'x');
    WriteRaw(m_sFile, "[1]\r\nBmpFile=" + sLong + "\r\n");
    EXPECT_EQ(vWmGetStrFromIni(u"BmpFile", 1, m_sFile).GetLength(), 1000);
}

TEST_F(WatermarkStoreTest, DeleteRemovesTheSectionAndKeepsNextId)
{
    WriteRaw(m_sFile, "[General]\r\nNextID=3\r\n[1]\r\nText=A\r\n[2]\r\nText=B\r\n");
    EXPECT_EQ(vWmDelete(m_sFile, 1), 1);
    EXPECT_EQ(vWmDelete(m_sFile, 0), 0);
    EXPECT_EQ(vWmDelete(nullptr, 1), 0);
    // With its section gone, 1 has no "Text" key and therefore reports the bitmap type, not
    // VWMTYPE_NONE.
    EXPECT_EQ(vWmGetType(m_sFile, 1), VWMTYPE_BITMAP);
    EXPECT_EQ(vWmGetType(m_sFile, 2), VWMTYPE_TEXT);
    // The freed number 1 is not given out again; allocation goes on from NextID.
    EXPECT_EQ(WatermarkStore::AllocateId(m_sFile), 3);
}

TEST_F(WatermarkStoreTest, ThreeDefaultWatermarksTakeTheProductTextsOrEnglishOnes)
{
    TextResourceLoader::SetTextSourceForThisThread(
        [](std::uint64_t uiId) { return uiId == 3053 ? CVString(u"Entwurf") : CVString(); });
    EXPECT_EQ(Add3PreExistingWm(m_sFile), 3);
    EXPECT_EQ(Add3PreExistingWm(CVString()), 0);
    const std::vector<std::pair<std::u16string, int>> vExpected = {
        {u"", 1}, {u"CONFIDENTIAL", 2}, {u"Entwurf", 3}, {u"COPY", -2}};
    EXPECT_EQ(ListStore(m_sFile), vExpected);

    CTxtWaterMark oLoaded(2, m_sFile, nullptr, 1);
    EXPECT_EQ(Text(oLoaded.GetText()), u"Entwurf");
    EXPECT_EQ(oLoaded.GetDensity(), 25);
    // Add3PreExistingWm sets no colour, so these values come from the record class itself.
    EXPECT_EQ(oLoaded.GetRed(), 128);
    EXPECT_EQ(oLoaded.GetGreen(), 128);
    EXPECT_EQ(oLoaded.GetBlue(), 128);
    EXPECT_EQ(oLoaded.GetStoredFont().lfHeight, 72);
    EXPECT_EQ(oLoaded.GetStoredFont().lfEscapement, 450);
    EXPECT_EQ(std::u16string(oLoaded.GetStoredFont().lfFaceName), u"Arial");
    EXPECT_EQ(oLoaded.GetPaperId(), 1);
    EXPECT_EQ(oLoaded.GetPaperWidth(), 2159u);
    EXPECT_EQ(oLoaded.GetPaperHeight(), 2794u);
    EXPECT_EQ(oLoaded.GetVersion(), 4);
}

TEST_F(WatermarkStoreTest, DefaultsWriteNothingIntoAFullStore)
{
    WriteRaw(m_sFile, "[General]\r\nNextID=65536\r\n");
    // The return value is 3 even though nothing is stored, so the byte comparison below is what
    // proves that neither a key nor a section was added.
    EXPECT_EQ(Add3PreExistingWm(m_sFile), 3);
    EXPECT_EQ(ReadRaw(m_sFile), "[General]\r\nNextID=65536\r\n");
}
