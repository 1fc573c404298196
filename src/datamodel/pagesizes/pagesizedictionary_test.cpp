/*
 * Checks the page-size dictionary through its public queries and updates and through the registry
 * data it reads and writes. The fixture-based tests start from a user key without named custom
 * sizes or paper numbers, so numbering begins at 10000 and no custom entry is filed unless the
 * test adds one. A dictionary reads stored sizes while it is being built, so a test writes them
 * first. The keys belong to the calling user, so two runs for the same user must not overlap.
 * Dictionaries are built without a string loader, which leaves built-in sizes with the text
 * derived from their dimensions.
 */
#include "datamodel/pagesizes/pagesizedictionary.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/pagesizes/metriclocale_testsupport.h"
#include "environment/user.h"
#include "platform/registry/registryapi.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{

using DataModelIds::tagValueEnum;

// The number is cast unchecked, so a test can name a built-in value directly by its number, or one
// that is no page size.
ValueId V(std::int32_t i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

Dimension Mm(double d)
{
    return Dimension(d, Dimension::UNITS_MILLIMETERS);
}

// Keeps the order of the query result, so comparing with an expected vector checks the order of
// the entries as well as which ones were found. The pointers must not be null.
std::vector<std::int32_t> Values(const std::vector<const PageSizeDictionaryEntry*>& vpo)
{
    std::vector<std::int32_t> vi;
    vi.reserve(vpo.size());
    for (const PageSizeDictionaryEntry* po : vpo)
        vi.push_back(po->GetValueId().GetValueEnum());
    return vi;
}

/// The driver's per-user key of the calling user, emptied of page-size data.
class UserPageSizeDataTest : public testing::Test
{
protected:
    // googletest builds a new fixture for each test, so the deletion runs before every test body
    // that uses it. Without it, numbers handed out by one test would shift the ones expected by
    // the next.
    UserPageSizeDataTest() : m_oHive(User().GetHKEY(), false)
    {
        m_sBase = User().GetCurrentUserBasePath(false);
        RegistryKey oBase =
            RegistryKey::CreateRegistryKey(m_oHive, m_sBase, platform::KEY_ALL_ACCESS, false);
        oBase.DeleteKeyAndSubkeys(PageSizeDictionary::s_pszCustomPaperSizesKey);
        oBase.DeleteKeyAndSubkeys(PageSizeDictionary::s_pszGeneratedCustomFormIdsKey);
    }

    // The sub-key is appended directly, so the base path has to end in a backslash of its own.
    RegistryKey OpenKey(const CVString& sSubKey)
    {
        return RegistryKey::CreateRegistryKey(m_oHive, m_sBase + sSubKey, platform::KEY_ALL_ACCESS,
                                              false);
    }
    RegistryKey FormIds() { return OpenKey(PageSizeDictionary::s_pszGeneratedCustomFormIdsKey); }
    // Writes the three values the dictionary reads for a named size, with lengths in thousandths
    // of a millimetre: 100000 is 100 mm. The key name is used as given, so a size name with
    // special characters has to go through GetCustomSizeKeyName first.
    void StoreCustomSize(const CVString& sKeyName, LONG lWidth, LONG lLength, bool fMetric)
    {
        RegistryKey oKey =
            OpenKey(CVString(PageSizeDictionary::s_pszCustomPaperSizesKey) + u"\\" + sKeyName);
        oKey.SetLongValue(PageSizeDictionary::s_pszWidthValue, lWidth);
        oKey.SetLongValue(PageSizeDictionary::s_pszLengthValue, lLength);
        oKey.SetBooleanValue(PageSizeDictionary::s_pszIsMetricUnitsValue, fMetric);
    }

    RegistryKey m_oHive;
    CVString m_sBase;
};

using PageSizeDictionaryTest = UserPageSizeDataTest;

using pagesizetest::MetricLocale;

// Runs without the fixture, so the user's own custom sizes may be loaded too. That does not affect
// the checks, which look up built-in values only.
TEST(PageSizeCatalogueTest, TheBuiltInValuesAreTheVocabularysPageSizes)
{
    // The table is the driver's own list of built-in sizes: each QD_PAGE_SIZE_ROW in the included
    // file expands to one initializer, and the columns not needed here are dropped.
    static const struct
    {
        std::int32_t iValue;
        const char* pszKeyword;
        std::int32_t iWidth;
        std::int32_t iLength;
        std::int32_t iType;
    } s_aRows[] = {
#define QD_PAGE_SIZE_ROW(value, keyword, width, length, units, type, adobe, option, predefined, \
                         msid)                                                                  \
    {value, keyword, width, length, type},
#include "datamodel/pagesizes/builtinpagesizes.def"
#undef QD_PAGE_SIZE_ROW
    };
    // Has to be changed together with the list when a built-in size is added or removed.
    ASSERT_EQ(std::size(s_aRows), 98u);
    PageSizeDictionary oDictionary(nullptr, true);
    std::set<std::int32_t> setValues;
    for (const auto& oRow : s_aRows)
    {
        SCOPED_TRACE(oRow.pszKeyword);
        // insert reports false for a value that is already in the set, so two rows sharing a value
        // fail here.
        EXPECT_TRUE(setValues.insert(oRow.iValue).second);
        EXPECT_EQ(V(oRow.iValue).GetValueName().ToUtf8(), oRow.pszKeyword);
        EXPECT_TRUE(V(oRow.iValue)
                        .IsAssociatedWithThisFeature(
                            FeatureId(PageSizeDictionary::s_eMediaSizeOptionFeature)));
        // The list gives the short side first; the width check at the end of the loop relies on
        // it, because entries report their short side as width.
        EXPECT_LE(oRow.iWidth, oRow.iLength);
        EXPECT_TRUE(oRow.iType == 25001 || oRow.iType == 25002);
        const PageSizeDictionaryEntry& oEntry = oDictionary.GetPageSizeEntryRef(V(oRow.iValue));
        // An unfiled value would be answered with Letter, so getting an entry proves nothing by
        // itself. Only the entry's own value shows that the row was filed.
        EXPECT_EQ(oEntry.GetValueId().GetValueEnum(), oRow.iValue);
        EXPECT_EQ(oEntry.GetWidth(),
                  Dimension(oRow.iWidth, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS));
    }
}

TEST_F(PageSizeDictionaryTest, TheSmallCatalogueHoldsLetterAndA4)
{
    PageSizeDictionary oDictionary(nullptr, false);
    EXPECT_TRUE(oDictionary.Exists(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER)));
    EXPECT_TRUE(oDictionary.Exists(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4)));
    EXPECT_FALSE(oDictionary.Exists(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_LEDGER)));
    const PageSizeDictionaryEntry& oLetter =
        oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER));
    const PageSizeDictionaryEntry& oA4 =
        oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4));
    // With no loader there is no product text, so the shown name comes from the size and its
    // units. Letter is 215.9 mm wide, 215.9 / 25.4 = 8.5, and inch sizes carry no unit suffix,
    // while metric ones end in "mm".
    EXPECT_TRUE(oLetter.GetOverrideDisplayString().IsEmpty());
    EXPECT_EQ(oLetter.GetDefaultDisplayString().ToUtf8(), "8.5 x 11");
    EXPECT_EQ(oA4.GetDefaultDisplayString().ToUtf8(), "210 x 297 mm");
    EXPECT_EQ(oA4.GetMsId(), 9);
    EXPECT_EQ(oA4.GetAdobeNameString().ToUtf8(), "A4");
    EXPECT_EQ(oA4.GetMsPageMediaSizeOptionName().ToUtf8(), "ISOA4");
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(DataModelIds::PST_VELKOR_STANDARD)).size(),
              2u);
}

TEST_F(PageSizeDictionaryTest, QueriesByDimensionsKindNumberAndName)
{
    PageSizeDictionary oDictionary(nullptr, true);
    // 12 x 18 inches in millimetres. Two built-in sizes share these dimensions, and both come
    // back.
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(Mm(304.8), Mm(457.2))),
              (std::vector<std::int32_t>{6451, 6515}));
    // A4 asked for in landscape: the orientation of the query does not matter.
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(Mm(297), Mm(210))),
              (std::vector<std::int32_t>{6436}));
    // Dimensions are compared in whole millimetres, here 111 x 146. The first of the two, 6506, is
    // the one a merge picks in the AddNewEntry test.
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(Mm(111.125), Mm(146.05))),
              (std::vector<std::int32_t>{6506, 6529}));
    EXPECT_FALSE(oDictionary.AnyExist(Mm(1), Mm(1)));
    EXPECT_TRUE(oDictionary.GetPageSizeEntryRefs(Mm(1), Mm(1)).empty());

    // Zero stands for "no paper number", so it matches nothing, even if entries without a number
    // are filed.
    EXPECT_FALSE(oDictionary.AnyExist(0));
    EXPECT_TRUE(oDictionary.GetPageSizeEntryRefs(0).empty());
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(20)), (std::vector<std::int32_t>{6441}));
    EXPECT_FALSE(oDictionary.AnyExist(12345));

    EXPECT_TRUE(oDictionary.AnyExist(DataModelIds::PST_VELKOR_ENVELOPE));
    // Holds because the fixture removed the user's stored sizes before the dictionary was built.
    EXPECT_FALSE(oDictionary.AnyExist(DataModelIds::PST_VELKOR_CUSTOM));
    // The private custom-size entry has this kind but is never filed, so a query by kind cannot
    // find it.
    EXPECT_FALSE(oDictionary.AnyExist(DataModelIds::PST_PRIVATE));

    // The display-name index also covers the text derived from the dimensions, not just names that
    // were set explicitly.
    EXPECT_TRUE(oDictionary.AnyExist(CVString(u"210 x 297 mm")));
    EXPECT_FALSE(oDictionary.AnyExist(CVString(u"nothing")));
    EXPECT_TRUE(oDictionary.GetPageSizeEntryRefs(CVString(u"nothing")).empty());
}

TEST_F(PageSizeDictionaryTest, UnknownValuesGiveLetterAndTheCustomValueItsOwnEntry)
{
    // Must be in force before the custom entry is first requested, because that entry is made on
    // first need and starts from the user's units.
    const MetricLocale oMetric;
    PageSizeDictionary oDictionary(nullptr, true);
    // A value of a different feature, so it is not filed as a page size and the query falls back
    // to Letter, 6430.
    EXPECT_EQ(oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_COLORANT_NAME_NONE))
                  .GetValueId()
                  .GetValueEnum(),
              6430);
    // True although the entry has not been made yet; the query that follows creates it.
    EXPECT_TRUE(oDictionary.Exists(V(DataModelIds::VAL_VELKORCUSTOM)));
    const PageSizeDictionaryEntry& oCustom =
        oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_VELKORCUSTOM));
    // A metric user's custom size starts as A4.
    EXPECT_EQ(oCustom.GetType(), DataModelIds::PST_PRIVATE);
    EXPECT_EQ(oCustom.GetWidth(), Mm(210));
    EXPECT_EQ(oCustom.GetDisplayUnits().GetValueEnum(),
              PageSizeDictionaryEntry::s_eUnitsMillimeters);
    // It is filed nowhere and cannot be changed through the store.
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(Mm(210), Mm(297))),
              (std::vector<std::int32_t>{6436}));
    // Updates look up the entry's value in the store. The custom entry is not there, so they
    // throw, including SetMargins, which does no refiling.
    EXPECT_THROW(oDictionary.SetMsId(oCustom, 5), ExceptionUnknownKeyRequest);
    EXPECT_THROW(oDictionary.SetMargins(oCustom, Mm(1), Mm(1), Mm(1), Mm(1)),
                 ExceptionUnknownKeyRequest);
    oDictionary.DefaultCustomSizeUnitsChanged(V(PageSizeDictionaryEntry::s_eUnitsInches));
    // The entry is requested again because the units change replaced the object, and oCustom no
    // longer refers to a live entry. The new one is Letter: 8.5 x 25.4 = 215.9 mm.
    EXPECT_EQ(oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_VELKORCUSTOM)).GetWidth(),
              Mm(215.9));
}

TEST_F(PageSizeDictionaryTest, AddNewEntryMergesNamedSizesAndNumbersNewOnes)
{
    PageSizeDictionary oDictionary(nullptr, true);
    // The kind is not a custom one and A4 has the same dimensions, so the call changes A4 instead
    // of adding an entry. Only what is given is taken over: the name becomes "N", while paper
    // number 0 and the empty form name leave A4's number at 9. The kind of the stored entry stays
    // as well.
    const PageSizeDictionaryEntry& oMerged =
        oDictionary.AddNewEntry(Mm(210), Mm(297), V(DataModelIds::VAL_DRV_UNITS_MILLIMETERS),
                                DataModelIds::PST_MS_STANDARD, CVString(u"N"), 0, CVString());
    EXPECT_EQ(oMerged.GetValueId().GetValueEnum(), 6436);
    EXPECT_EQ(&oMerged,
              &oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4)));
    EXPECT_EQ(oMerged.GetOverrideDisplayString().ToUtf8(), "N");
    EXPECT_EQ(oMerged.GetType(), DataModelIds::PST_VELKOR_STANDARD);
    EXPECT_EQ(oMerged.GetMsId(), 9);
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(CVString(u"N"))),
              (std::vector<std::int32_t>{6436}));

    // A custom kind never merges, so both calls add an entry although A4 has these dimensions. A4
    // is displayed as "N", but its value has another name, so the first new value can still be
    // called "N" and the second becomes "N 2".
    const PageSizeDictionaryEntry& oFirst =
        oDictionary.AddNewEntry(Mm(210), Mm(297), V(DataModelIds::VAL_DRV_UNITS_MILLIMETERS),
                                DataModelIds::PST_MS_CUSTOM, CVString(u"N"), 0, CVString());
    const PageSizeDictionaryEntry& oSecond =
        oDictionary.AddNewEntry(Mm(210), Mm(297), V(DataModelIds::VAL_DRV_UNITS_MILLIMETERS),
                                DataModelIds::PST_MS_CUSTOM, CVString(u"N"), 0, CVString());
    EXPECT_EQ(oFirst.GetValueId().GetValueName().ToUtf8(), "N");
    EXPECT_EQ(oSecond.GetValueId().GetValueName().ToUtf8(), "N 2");
    // The number is added to the value's name only; the display text stays as the caller gave it.
    EXPECT_EQ(oSecond.GetOverrideDisplayString().ToUtf8(), "N");
    // A4, renamed by the merge, and the two new entries.
    EXPECT_EQ(oDictionary.GetPageSizeEntryRefs(CVString(u"N")).size(), 3u);
    EXPECT_EQ(oDictionary.GetPageSizeEntryRefs(Mm(210), Mm(297)).size(), 3u);

    // Of two sizes of the same dimensions only the first is renamed.
    oDictionary.AddNewEntry(Mm(111.125), Mm(146.05), V(DataModelIds::VAL_DRV_UNITS_INCHES),
                            DataModelIds::PST_MS_STANDARD, CVString(u"E"), 0, CVString(u"Form E"));
    EXPECT_EQ(oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_NA_4_375X6_5_ENVELOPE_5_5))
                  .GetOverrideDisplayString()
                  .ToUtf8(),
              "E");
    EXPECT_EQ(oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_NA_4_375X6_5_ENVELOPE_5_5))
                  .GetMsFormName()
                  .ToUtf8(),
              "Form E");
    EXPECT_TRUE(oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_NA_4_375X5_75_ENVELOPE_5_5))
                    .GetOverrideDisplayString()
                    .IsEmpty());
    // Found by its form name too.
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(CVString(u"Form E"))),
              (std::vector<std::int32_t>{6506}));
}

TEST_F(PageSizeDictionaryTest, UpdatesRefileTheEntryInPlace)
{
    PageSizeDictionary oDictionary(nullptr, true);
    const PageSizeDictionaryEntry& oA3 =
        oDictionary.GetPageSizeEntryRef(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A3));
    EXPECT_FALSE(oDictionary.AnyExist(4242));  // makes the late index before the change
    // The address is unchanged: the update works on the stored object, so the oA3 reference sees
    // each later change in this test.
    EXPECT_EQ(&oDictionary.SetMsId(oA3, 4242), &oA3);
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(4242)), (std::vector<std::int32_t>{6435}));
    // A3's former Windows paper number must be gone from the index too; otherwise the entry would
    // be found under both numbers.
    EXPECT_FALSE(oDictionary.AnyExist(8));

    // Passed long side first, stored short side first: 400 x 300 becomes width 300 and length 400.
    oDictionary.SetDimensions(oA3, Mm(400), Mm(300));
    EXPECT_EQ(oA3.GetWidth(), Mm(300));
    EXPECT_FALSE(oDictionary.AnyExist(Mm(297), Mm(420)));
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(Mm(300), Mm(400))),
              (std::vector<std::int32_t>{6435}));

    oDictionary.SetPageSizeType(oA3, DataModelIds::PST_TRANSIENT);
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(DataModelIds::PST_TRANSIENT)),
              (std::vector<std::int32_t>{6435}));

    // The copy keeps A3's value, and that value is how ReplaceEntry finds the stored entry to
    // overwrite.
    PageSizeDictionaryEntry oMarked(oA3);
    oMarked.SetFlagForDeletion(true);
    oDictionary.ReplaceEntry(oA3, oMarked);
    EXPECT_TRUE(oA3.IsFlaggedForDeletion());
    EXPECT_EQ(oA3.GetAdobeNameString().ToUtf8(), "A3");

    // The copy's value is already filed, so adding it throws. It also has the 300 x 400
    // dimensions, so a half-finished add would show up in the next query as a second 6435.
    EXPECT_THROW(oDictionary.AddNewEntry(oMarked), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(Values(oDictionary.GetPageSizeEntryRefs(Mm(300), Mm(400))),
              (std::vector<std::int32_t>{6435}));
}

TEST_F(PageSizeDictionaryTest, FormNumbersAreHandedOutOncePerName)
{
    // The first name gets 10000 and the counter moves to 10001, the next free number. Asking again
    // for the same name returns the stored number and leaves the counter alone.
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CVString(u"Photo")), 10000);
    EXPECT_EQ(FormIds().GetLongValue(PageSizeDictionary::s_pszNextCustomFormIdValue, 0), 10001);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CVString(u"Photo")), 10000);
    EXPECT_EQ(FormIds().GetLongValue(PageSizeDictionary::s_pszNextCustomFormIdValue, 0), 10001);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CVString(u"Card")), 10001);

    // A size named like the counter gets a number of its own and cannot reset it.
    FormIds().SetLongValue(CVString(u"Reset"), 3);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CVString(u"Next Custom Form Id")), 10002);
    // Registry value names ignore case, so the upper-case spelling finds the same stored number
    // and does not advance the counter.
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CVString(u"NEXT CUSTOM FORM ID")), 10002);
    EXPECT_EQ(FormIds().GetLongValue(PageSizeDictionary::s_pszNextCustomFormIdValue, 0), 10003);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CVString(u"Reset")), 10003);

    // A counter below the first number starts at it.
    FormIds().SetLongValue(PageSizeDictionary::s_pszNextCustomFormIdValue, 17);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CVString(u"Low")), 10000);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CVString()), 0);
}

// Needs no fixture: the functions under test only convert strings and touch no registry data.
TEST(PageSizeDictionaryNamesTest, UserTypedNamesStayInsideTheirKey)
{
    const struct
    {
        // A view with an explicit length can carry an embedded null character; a plain pointer
        // would end the name "a\0b" after its first letter.
        std::u16string_view sName;
        const char16_t* pszKeyName;
    } s_aCases[] = {
        {u"Photo 10x15", u"Photo 10x15"},
        {u"a\\b", u"a%5Cb"},
        {u"..\\..\\Software", u"..%5C..%5CSoftware"},
        {u"..", u"%2E%2E"},
        {u".", u"%2E"},
        {u"...", u"..."},
        {std::u16string_view(u"a\0b", 3), u"a%00b"},
        {u"tab\there", u"tab%09here"},
        {u"50% smaller", u"50%25 smaller"},
        {u"", u""},
    };
    // Two names sharing a key would overwrite each other's size. Escaping the percent sign itself,
    // as in "50%25 smaller", keeps a typed "%5C" distinct from an escaped backslash.
    std::set<std::u16string> setKeyNames;
    for (const auto& oCase : s_aCases)
    {
        const CVString sName(oCase.sName);
        SCOPED_TRACE(sName.ToUtf8());
        const CVString sKeyName = PageSizeDictionary::GetCustomSizeKeyName(sName);
        EXPECT_EQ(sKeyName.ToUtf8(), CVString(oCase.pszKeyName).ToUtf8());
        EXPECT_EQ(sKeyName.GetView().find(u'\\'), std::u16string_view::npos);
        EXPECT_EQ(sKeyName.GetView().find(u'\0'), std::u16string_view::npos);
        EXPECT_TRUE(setKeyNames.insert(std::u16string(sKeyName.GetView())).second);
        if (!sName.IsEmpty())
        {
            // Views are compared so that characters after an embedded null count too.
            EXPECT_EQ(PageSizeDictionary::GetCustomSizeNameFromKeyName(sKeyName).GetView(),
                      sName.GetView());
        }
    }
    // Registry value names ignore case, so either spelling would hit the counter if used
    // unchanged. The comparison is therefore made in upper case.
    for (const char16_t* pszName : {u"Next Custom Form Id", u"next custom form id"})
    {
        const CVString sValueName = PageSizeDictionary::GetCustomSizeFormIdValueName(pszName);
        EXPECT_NE(CVString(sValueName).MakeUpper().ToUtf8(), "NEXT CUSTOM FORM ID");
    }
    // A name that already begins with a percent sign must not end up on the value reserved for the
    // counter-like name, or the two sizes would share one paper number.
    EXPECT_NE(PageSizeDictionary::GetCustomSizeFormIdValueName(u"%Next Custom Form Id").ToUtf8(),
              PageSizeDictionary::GetCustomSizeFormIdValueName(u"Next Custom Form Id").ToUtf8());
}

TEST_F(PageSizeDictionaryTest, TheUsersCustomSizesLoadAndAMalformedOneIsSkipped)
{
    StoreCustomSize(CVString(u"Photo"), 100000, 150000, true);
    // 127000 and 177800 are 5 and 7 inches. Unescaped, the backslash would make the registry open
    // a key "b" below "a" instead of a single key for this size.
    StoreCustomSize(PageSizeDictionary::GetCustomSizeKeyName(CVString(u"a\\b")), 127000, 177800,
                    false);
    // A width of zero is no usable size, so this key must not become an entry.
    StoreCustomSize(CVString(u"Broken"), 0, 150000, true);
    {
        RegistryKey oShort =
            OpenKey(CVString(PageSizeDictionary::s_pszCustomPaperSizesKey) + u"\\Short");
        // Stores the width as a single byte where a LONG is expected; the bad value must cost only
        // this size, not the whole load.
        oShort.SetBytesValue(PageSizeDictionary::s_pszWidthValue, ByteBuffer{0x01});
        oShort.SetLongValue(PageSizeDictionary::s_pszLengthValue, 150000);
    }
    // Built after the keys are written, since the constructor reads them. The small catalogue
    // loads the user's sizes as well.
    PageSizeDictionary oDictionary(nullptr, false);

    const std::vector<const PageSizeDictionaryEntry*> vpoCustom =
        oDictionary.GetPageSizeEntryRefs(DataModelIds::PST_VELKOR_CUSTOM);
    ASSERT_EQ(vpoCustom.size(), 2u);
    // at() throws on an empty result, so a size that was not loaded fails the test instead of
    // reading past the vector.
    const PageSizeDictionaryEntry* poPhoto =
        oDictionary.GetPageSizeEntryRefs(CVString(u"Photo")).at(0);
    EXPECT_EQ(poPhoto->GetType(), DataModelIds::PST_VELKOR_CUSTOM);
    EXPECT_EQ(poPhoto->GetWidth(), Mm(100));
    EXPECT_EQ(poPhoto->GetDisplayUnits().GetValueEnum(),
              PageSizeDictionaryEntry::s_eUnitsMillimeters);
    // Only the lower bound is checked: which of the two sizes gets 10000 depends on the order in
    // which they are loaded.
    EXPECT_GE(poPhoto->GetMsId(), 10000);
    EXPECT_EQ(poPhoto->GetValueId().GetValueName().ToUtf8(), "custom_size[Photo]");
    // Found under the name the user typed, so the loader turned "a%5Cb" back into it.
    const PageSizeDictionaryEntry* poEscaped =
        oDictionary.GetPageSizeEntryRefs(CVString(u"a\\b")).at(0);
    EXPECT_EQ(poEscaped->GetDisplayUnits().GetValueEnum(), PageSizeDictionaryEntry::s_eUnitsInches);
    EXPECT_NE(poEscaped->GetMsId(), poPhoto->GetMsId());
    EXPECT_FALSE(oDictionary.AnyExist(CVString(u"Broken")));
    EXPECT_FALSE(oDictionary.AnyExist(CVString(u"Short")));

    // A second dictionary finds the same numbers.
    PageSizeDictionary oAgain(nullptr, false);
    EXPECT_EQ(oAgain.GetPageSizeEntryRefs(CVString(u"Photo")).at(0)->GetMsId(), poPhoto->GetMsId());

    // Refused because the name is already in use; the different dimensions make no difference.
    EXPECT_FALSE(oDictionary.AddCustomSize(CVString(u"Photo"), Mm(1), Mm(2),
                                           PageSizeDictionaryEntry::s_eUnitsMillimeters, 0));
    EXPECT_FALSE(oDictionary.AddCustomSize(CVString(), Mm(1), Mm(2),
                                           PageSizeDictionaryEntry::s_eUnitsMillimeters, 0));
    EXPECT_TRUE(oDictionary.AddCustomSize(CVString(u"New"), Mm(1), Mm(2),
                                          PageSizeDictionaryEntry::s_eUnitsMillimeters, 0));
    // Two loaded sizes plus "New"; the two refused calls filed nothing.
    EXPECT_EQ(oDictionary.GetPageSizeEntryRefs(DataModelIds::PST_VELKOR_CUSTOM).size(), 3u);
}

}  // namespace
