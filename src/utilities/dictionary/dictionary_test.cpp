#include "utilities/dictionary/dictionary.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/dictionary/cvstringhashtraits.h"
#include "utilities/dictionary/dictionaryindexwithduplicate.h"
#include "utilities/dictionary/dictionaryindexwithunique.h"
#include "utilities/dictionary/enumhashtraits.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

// An entry with a number, any number of names and a group, counting how many
// entries are alive so that tests see what the dictionary destroys.
struct TestEntry
{
    TestEntry(int i, std::vector<CVString> vs, int iGroupOf, int iPayloadOf = 0)
        : iNumber(i), vsNames(std::move(vs)), iGroup(iGroupOf), iPayload(iPayloadOf)
    {
        ++s_nAlive;
    }
    TestEntry(const TestEntry& o)
        : iNumber(o.iNumber), vsNames(o.vsNames), iGroup(o.iGroup), iPayload(o.iPayload)
    {
        ++s_nAlive;
    }
    TestEntry& operator=(const TestEntry&) = default;
    ~TestEntry() { --s_nAlive; }

    int iNumber;
    std::vector<CVString> vsNames;
    int iGroup;
    int iPayload;
    static inline int s_nAlive = 0;
};

class NumberIndex final : public DictionaryIndexWithUnique<int, TestEntry, EnumHashTraits<int>>
{
public:
    int GetKeyOfEntry(const TestEntry& o, int, bool& fMore) const override
    {
        fMore = false;
        return o.iNumber;
    }
    CVString GetKeyAsText(const int& i) const override { return CVString::Format(u"%ld", i); }
};

/// One key per name: an entry with two names is filed twice.
class NameIndex final : public DictionaryIndexWithUnique<CVString, TestEntry, CVStringHashTraits>
{
public:
    CVString GetKeyOfEntry(const TestEntry& o, int iKey, bool& fMore) const override
    {
        fMore = static_cast<std::size_t>(iKey) + 1 < o.vsNames.size();
        return o.vsNames[static_cast<std::size_t>(iKey)];
    }
    CVString GetKeyAsText(const CVString& s) const override { return s; }
};

class GroupIndex final : public DictionaryIndexWithDuplicate<int, TestEntry, EnumHashTraits<int>>
{
public:
    int GetKeyOfEntry(const TestEntry& o, int, bool& fMore) const override
    {
        fMore = false;
        return o.iGroup;
    }
    CVString GetKeyAsText(const int& i) const override { return CVString::Format(u"%ld", i); }
};

std::unique_ptr<TestEntry> MakeEntry(int iNumber, std::vector<CVString> vsNames, int iGroup = 0,
                                     int iPayload = 0)
{
    return std::make_unique<TestEntry>(iNumber, std::move(vsNames), iGroup, iPayload);
}

class DictionaryTest : public testing::Test
{
protected:
    void SetUp() override { m_nAliveBefore = TestEntry::s_nAlive; }
    void TearDown() override { EXPECT_EQ(TestEntry::s_nAlive, m_nAliveBefore); }

    int m_nAliveBefore = 0;
};

TEST_F(DictionaryTest, AnEntryWhosePrimaryKeyIsFiledIsRefusedAndDestroyed)
{
    Dictionary<TestEntry> oDictionary;
    NumberIndex* poNumbers = oDictionary.AddIndex(std::make_unique<NumberIndex>());
    oDictionary.AddEntry(MakeEntry(7, {u"seven"}, 0, 1));
    const int nAlive = TestEntry::s_nAlive;
    EXPECT_THROW(oDictionary.AddEntry(MakeEntry(7, {u"other"}, 0, 2)),
                 ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(TestEntry::s_nAlive, nAlive);
    EXPECT_EQ(oDictionary.GetNumberOfEntries(), 1u);
    EXPECT_EQ(poNumbers->GetEntryRef(7).iPayload, 1);
}

TEST_F(DictionaryTest, AnIndexAddedLateFindsEveryEntry)
{
    Dictionary<TestEntry> oDictionary;
    oDictionary.AddIndex(std::make_unique<NumberIndex>());
    for (int i = 0; i < 100; ++i)
        oDictionary.AddEntry(MakeEntry(i, {CVString::Format(u"n%d", i)}, i % 3));
    NameIndex* poNames = oDictionary.AddIndex(std::make_unique<NameIndex>());
    GroupIndex* poGroups = oDictionary.AddIndex(std::make_unique<GroupIndex>());
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(poNames->GetEntryRef(CVString::Format(u"n%d", i)).iNumber, i);
    }
    EXPECT_EQ(poGroups->GetNonConstEntryRefs(0).size(), 34u);
    EXPECT_EQ(poGroups->GetNonConstEntryRefs(2).size(), 33u);
    // An entry added now goes into every index at once.
    oDictionary.AddEntry(MakeEntry(100, {u"late"}, 2));
    EXPECT_EQ(poNames->GetEntryRef(CVString(u"late")).iNumber, 100);
    EXPECT_EQ(poGroups->GetNonConstEntryRefs(2).size(), 34u);
}

TEST_F(DictionaryTest, AnEntryWithTwoKeysIsFiledTwiceAndRemovedWhole)
{
    Dictionary<TestEntry> oDictionary;
    oDictionary.AddIndex(std::make_unique<NumberIndex>());
    NameIndex* poNames = oDictionary.AddIndex(std::make_unique<NameIndex>());
    TestEntry* poEntry = oDictionary.AddEntry(MakeEntry(1, {u"media-col", u"media-col-default"}));
    EXPECT_EQ(&poNames->GetEntryRef(CVString(u"media-col")), poEntry);
    EXPECT_EQ(&poNames->GetEntryRef(CVString(u"media-col-default")), poEntry);
    EXPECT_EQ(poNames->GetNumberOfIndexEntries(), 2u);
    poNames->RemoveIndexEntries(*poEntry);
    EXPECT_EQ(poNames->GetNumberOfIndexEntries(), 0u);
    EXPECT_THROW(poNames->GetEntryRef(CVString(u"media-col-default")), ExceptionUnknownKeyRequest);
    EXPECT_THROW(poNames->RemoveIndexEntries(*poEntry), ExceptionUnknownKeyRequest);
}

TEST_F(DictionaryTest, ARefusalByALaterIndexUndoesTheFilingAndDestroysTheEntry)
{
    static const struct
    {
        const char* pszCase;
        std::vector<CVString> vsNames;
        int iGroup;
    } s_aCases[] = {
        {"first key taken", {u"taken", u"free"}, 5},
        {"second key taken", {u"free", u"taken"}, 5},
        {"second key repeats the first", {u"free", u"free"}, 5},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const int nAliveBefore = TestEntry::s_nAlive;
        {
            Dictionary<TestEntry> oDictionary;
            NumberIndex* poNumbers = oDictionary.AddIndex(std::make_unique<NumberIndex>());
            GroupIndex* poGroups = oDictionary.AddIndex(std::make_unique<GroupIndex>());
            NameIndex* poNames = oDictionary.AddIndex(std::make_unique<NameIndex>());
            oDictionary.AddEntry(MakeEntry(1, {u"taken"}, 5));
            const int nAlive = TestEntry::s_nAlive;

            EXPECT_THROW(oDictionary.AddEntry(MakeEntry(2, oCase.vsNames, oCase.iGroup)),
                         ExceptionDuplicateDictionaryIndexEntry);

            // Nothing of the refused entry is left in any index.
            EXPECT_EQ(TestEntry::s_nAlive, nAlive);
            EXPECT_EQ(poNumbers->FindEntry(2), nullptr);
            EXPECT_EQ(poNumbers->GetNumberOfIndexEntries(), 1u);
            EXPECT_EQ(poGroups->GetNonConstEntryRefs(5).size(), 1u);
            EXPECT_EQ(poNames->GetNumberOfIndexEntries(), 1u);
            EXPECT_EQ(poNames->FindEntry(CVString(u"free")), nullptr);
            EXPECT_EQ(poNames->GetEntryRef(CVString(u"taken")).iNumber, 1);
            // And the number can be used again.
            oDictionary.AddEntry(MakeEntry(2, {u"fine"}, 5));
            EXPECT_EQ(poGroups->GetNonConstEntryRefs(5).size(), 2u);
        }
        EXPECT_EQ(TestEntry::s_nAlive, nAliveBefore);
    }
}

TEST_F(DictionaryTest, AnIndexThatCannotFileTheEntriesIsNotKept)
{
    Dictionary<TestEntry> oDictionary;
    oDictionary.AddIndex(std::make_unique<NumberIndex>());
    oDictionary.AddEntry(MakeEntry(1, {u"same"}));
    oDictionary.AddEntry(MakeEntry(2, {u"same"}));
    EXPECT_THROW(oDictionary.AddIndex(std::make_unique<NameIndex>()),
                 ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(oDictionary.GetNumberOfIndexes(), 1u);
    EXPECT_EQ(oDictionary.GetNumberOfEntries(), 2u);
}

TEST_F(DictionaryTest, EntriesOfOneKeyComeInFilingOrder)
{
    Dictionary<TestEntry> oDictionary;
    oDictionary.AddIndex(std::make_unique<NumberIndex>());
    GroupIndex* poGroups = oDictionary.AddIndex(std::make_unique<GroupIndex>());
    for (int i : {30, 10, 20})
        oDictionary.AddEntry(MakeEntry(i, {}, 4));
    const std::vector<TestEntry*> vpoEntries = poGroups->GetNonConstEntryRefs(4);
    ASSERT_EQ(vpoEntries.size(), 3u);
    EXPECT_EQ(vpoEntries[0]->iNumber, 30);
    EXPECT_EQ(vpoEntries[1]->iNumber, 10);
    EXPECT_EQ(vpoEntries[2]->iNumber, 20);
    EXPECT_THROW(poGroups->GetNonConstEntryRefs(9), ExceptionUnknownKeyRequest);
}

TEST_F(DictionaryTest, ReplacingAnEntryChangesItsContentsInPlace)
{
    Dictionary<TestEntry> oDictionary;
    NumberIndex* poNumbers = oDictionary.AddIndex(std::make_unique<NumberIndex>());
    NameIndex* poNames = oDictionary.AddIndex(std::make_unique<NameIndex>());
    TestEntry* poStored = oDictionary.AddEntry(MakeEntry(3, {u"three"}, 0, 1));

    TestEntry oNew(3, {u"three"}, 0, 2);
    EXPECT_EQ(oDictionary.ReplaceEntry(oNew), poStored);
    EXPECT_EQ(poStored->iPayload, 2);
    EXPECT_EQ(&poNames->GetEntryRef(CVString(u"three")), poStored);
    EXPECT_EQ(&poNumbers->GetEntryRef(3), poStored);

    // Contents whose key is unknown are given back, and nothing is stored.
    TestEntry oUnknown(4, {u"four"}, 0, 3);
    EXPECT_EQ(oDictionary.ReplaceEntry(oUnknown), &oUnknown);
    EXPECT_EQ(oDictionary.GetNumberOfEntries(), 1u);
    // Replacing an entry with itself changes nothing.
    EXPECT_EQ(oDictionary.ReplaceEntry(*poStored), poStored);
}

TEST_F(DictionaryTest, WithoutAnIndexAnAddedEntryIsDestroyed)
{
    Dictionary<TestEntry> oDictionary;
    const int nAlive = TestEntry::s_nAlive;
    EXPECT_EQ(oDictionary.AddEntry(MakeEntry(1, {})), nullptr);
    EXPECT_EQ(TestEntry::s_nAlive, nAlive);
}

TEST_F(DictionaryTest, UnknownKeysNameTheIndexAndTheOperation)
{
    Dictionary<TestEntry> oDictionary;
    NumberIndex* poNumbers = oDictionary.AddIndex(std::make_unique<NumberIndex>());
    try
    {
        static_cast<void>(poNumbers->GetEntryRef(42));
        FAIL() << "no exception";
    }
    catch (const ExceptionUnknownKeyRequest& oException)
    {
        EXPECT_TRUE(oException.GetExceptionMesage().IsEmpty());
        const std::u16string_view sFunction =
            oException.GetExceptionLocationFunctionName().GetView();
        EXPECT_TRUE(sFunction.starts_with(u"DictionaryIndexWithUnique<int,")) << oException.what();
        EXPECT_NE(sFunction.find(u"TestEntry,EnumHashTraits<int>"), sFunction.npos);
        EXPECT_TRUE(sFunction.ends_with(u">::GetEntryRef"));
        EXPECT_GE(oException.GetExceptionLocationFileName().Find(u"dictionaryindexwithunique"), 0);
    }
}

TEST_F(DictionaryTest, HaveSameKeysComparesEveryKeyInOrder)
{
    const NameIndex oNames;
    const TestEntry oA(1, {u"a", u"b"}, 0);
    const TestEntry oB(2, {u"a", u"b"}, 0);
    const TestEntry oC(3, {u"b", u"a"}, 0);
    const TestEntry oD(4, {u"a"}, 0);
    EXPECT_TRUE(oNames.HaveSameKeys(oA, oB));
    EXPECT_FALSE(oNames.HaveSameKeys(oA, oC));
    EXPECT_FALSE(oNames.HaveSameKeys(oA, oD));
}

}  // namespace
