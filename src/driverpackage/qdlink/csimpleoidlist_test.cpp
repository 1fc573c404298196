// The entry list of multi-object SNMP requests: entries, indexing and who
// deletes what (the sanitizers report a double delete or a leak).
#include "driverpackage/qdlink/csimpleoidlist.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(CSimpleOIDListTest, AddedIdentifiersStartWithoutValue)
{
    CSimpleOIDList oList(TRUE);
    SimpleOID* poFirst = oList.AddOID(u"1.3.6.1.2.1.1.2.0");
    SimpleOID* poSecond = oList.AddOID(u".1.3.6.1.2.1.1.1.0");
    ASSERT_NE(poFirst, nullptr);
    ASSERT_EQ(oList.GetSize(), 2);
    EXPECT_EQ(oList[0], poFirst);
    EXPECT_EQ(oList.GetAt(1), poSecond);
    EXPECT_EQ(std::u16string(poFirst->wszOID), u"1.3.6.1.2.1.1.2.0");
    EXPECT_EQ(poFirst->wszValue[0], 0);
    EXPECT_EQ(poFirst->dwValueType, SIMPLEOID_TYPE_NONE);
    EXPECT_EQ(poFirst->dwValueLength, 0u);
    EXPECT_EQ(oList[2], nullptr);
    EXPECT_EQ(oList[-1], nullptr);
    EXPECT_EQ(oList.AddOID(nullptr), nullptr);
    EXPECT_EQ(oList.GetSize(), 2);
}

TEST(CSimpleOIDListTest, OverlongIdentifiersAreCutAndTerminated)
{
    const std::u16string sLong(700, u'1');
    CSimpleOIDList oList;
    SimpleOID* poEntry = oList.AddOID(sLong.c_str());
    EXPECT_EQ(std::u16string(poEntry->wszOID), sLong.substr(0, SimpleOID::s_cchOID - 1));
}

TEST(CSimpleOIDListTest, OnlyAnOwningListDeletesTheCallersEntries)
{
    SimpleOID oOnStack;
    {
        CSimpleOIDList oBorrowing(FALSE);
        oBorrowing.AddItem(&oOnStack);
        oBorrowing.AddItem(nullptr);
        oBorrowing.AddOID(u"1.3.6.1");  // made by the list: deleted by it
        EXPECT_EQ(oBorrowing.GetSize(), 2);
    }
    {
        CSimpleOIDList oOwning(TRUE);
        oOwning.AddItem(new SimpleOID);
        oOwning.RemoveAll();
        EXPECT_EQ(oOwning.GetSize(), 0);
        oOwning.AddItem(new SimpleOID);
    }
}

}  // namespace
