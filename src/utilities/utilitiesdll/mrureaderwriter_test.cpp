// Recently used lists: moving a used value to the front, pushing the others
// down, case, features without a list, and clearing.
#include "utilities/utilitiesdll/mrureaderwriter.h"

#include "environment/user.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const auto s_eJobName = static_cast<DataModelIds::tagFeatureEnum>(2178);
const auto s_eMediaType = static_cast<DataModelIds::tagFeatureEnum>(175);

std::vector<std::string> Texts(const MRUReaderWriter& oLists, DataModelIds::tagFeatureEnum eFeature)
{
    std::vector<CVString> vsValues;
    oLists.GetMostRecentlyUsedStrings(eFeature, vsValues);
    std::vector<std::string> vsTexts;
    vsTexts.reserve(vsValues.size());
    for (const CVString& sValue : vsValues)
        vsTexts.push_back(sValue.ToUtf8());
    return vsTexts;
}

// The list "9 8 ... 0" with "0" most recent.
MRUReaderWriter FullList()
{
    MRUReaderWriter oLists;
    oLists.Initialize(CVString(u"Office"), nullptr);
    for (int i = 9; i >= 0; --i)
        oLists.UpdateMostRecentlyUsedValues(s_eJobName, CVString(std::to_string(i).c_str()));
    return oLists;
}

}  // namespace

TEST(MRUReaderWriterTest, UpdatesMoveAndPush)
{
    static const struct
    {
        const char* pszUsed;
        std::vector<std::string> vsAfter;
    } s_aCases[] = {
        {"0", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},      // already first
        {"4", {"4", "0", "1", "2", "3", "5", "6", "7", "8", "9"}},      // 5-9 stay
        {"new", {"new", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},  // 9 drops out
        {"9", {"9", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszUsed);
        User(CVString(u"PrinterDriver"))
            .DeleteUserKeyInRegistry(CVString(u"Office\\JobName"), true);
        MRUReaderWriter oLists = FullList();
        ASSERT_EQ(Texts(oLists, s_eJobName).size(), 10u);
        oLists.UpdateMostRecentlyUsedValues(s_eJobName, CVString::FromUtf8(oCase.pszUsed));
        EXPECT_EQ(Texts(oLists, s_eJobName), oCase.vsAfter);
    }
}

TEST(MRUReaderWriterTest, CaseMattersAndListsAreSeparate)
{
    MRUReaderWriter oLists;
    oLists.Initialize(CVString(u"Office"), nullptr);
    oLists.UpdateMostRecentlyUsedValues(s_eJobName, CVString(u"Report"));
    oLists.UpdateMostRecentlyUsedValues(s_eJobName, CVString(u"report"));
    EXPECT_EQ(Texts(oLists, s_eJobName), (std::vector<std::string>{"report", "Report"}));
    EXPECT_TRUE(Texts(oLists, s_eMediaType).empty());
    std::vector<CVString> vsKept{CVString(u"kept")};
    oLists.GetMostRecentlyUsedStrings(s_eJobName, vsKept);
    EXPECT_EQ(vsKept.size(), 3u);  // appended, not replaced
    // Another printer has lists of its own.
    MRUReaderWriter oOther;
    oOther.Initialize(CVString(u"Lobby"), nullptr);
    EXPECT_TRUE(Texts(oOther, s_eJobName).empty());
}

TEST(MRUReaderWriterTest, NoListNoInitialisationAndClearing)
{
    MRUReaderWriter oUninitialised;
    oUninitialised.UpdateMostRecentlyUsedValues(s_eJobName, CVString(u"x"));
    EXPECT_TRUE(Texts(oUninitialised, s_eJobName).empty());

    MRUReaderWriter oLists;
    oLists.Initialize(CVString(u"Office"), nullptr);
    EXPECT_TRUE(Texts(oLists, s_eJobName).empty());  // the uninitialised one wrote nothing
    const auto eNoList = static_cast<DataModelIds::tagFeatureEnum>(0);
    oLists.UpdateMostRecentlyUsedValues(eNoList, CVString(u"x"));
    EXPECT_TRUE(Texts(oLists, eNoList).empty());

    oLists.UpdateMostRecentlyUsedValues(s_eMediaType, CVString(u"Plain"));
    ASSERT_EQ(Texts(oLists, s_eMediaType).size(), 1u);
    oLists.ClearMostRecentlyUsedValues(s_eMediaType);
    EXPECT_TRUE(Texts(oLists, s_eMediaType).empty());
    EXPECT_FALSE(User(CVString(u"PrinterDriver"))
                     .DoesUserDataExistInRegistry(CVString(u"Office\\MediaType"), CVString(u"MRU0"),
                                                  true, false));
}
