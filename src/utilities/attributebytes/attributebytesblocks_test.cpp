// Where the parts of an attribute-bytes setting live: items, identifiers and
// values of at most 16 bytes in the calling thread's 16-byte pool, larger
// values on the heap, each block given back where it came from when the
// object is destroyed through its base class.
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/utilitiesdll/smallblockpool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace
{

bool OnCallingThreadsFreeList(const void* pvBlock)
{
    return UtilitiesDllPerThreadStorage::GetCallingThreadPool().IsOnFreeList(pvBlock);
}

TEST(SmallBlockPoolTest, SmallBlocksComeFromThePoolAndLargerOnesFromTheHeap)
{
    void* pvSmall = SmallBlockPool::Allocate(SmallBlockPool::kBlockSize);
    EXPECT_FALSE(OnCallingThreadsFreeList(pvSmall));
    SmallBlockPool::Release(pvSmall, SmallBlockPool::kBlockSize);
    EXPECT_TRUE(OnCallingThreadsFreeList(pvSmall));

    // The heap's block never reaches the pool (the sanitizer build checks
    // that it goes back to the heap with its size).
    void* pvLarge = SmallBlockPool::Allocate(SmallBlockPool::kBlockSize + 1);
    SmallBlockPool::Release(pvLarge, SmallBlockPool::kBlockSize + 1);
    EXPECT_FALSE(OnCallingThreadsFreeList(pvLarge));

    SmallBlockPool::Release(nullptr, SmallBlockPool::kBlockSize);
}

TEST(SmallBlockPoolTest, SettingPartsAreDestroyedThroughTheirBaseIntoTheBlockTheyCameFrom)
{
    struct Case
    {
        const char* pszName;
        std::function<AttributeBytesValue*()> fnMakeValue;
        bool fPooled;
    };
    const Case aCases[] = {
        {"integer", [] { return new AttributeBytesIntegerValue(7); }, true},
        {"flag", [] { return new AttributeBytesBooleanValue(true); }, true},
        {"option (it holds an identifier of its own)",
         [] { return new AttributeBytesOptionValue(AttributeBytesValueId(5001)); }, false},
        {"text", [] { return new AttributeBytesStringValue(CVString(u"text")); }, false},
        {"block",
         [] { return new AttributeBytesDataBlobValue(ByteBuffer(CVString(u"a block of bytes"))); },
         false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        AttributeBytesValue* poValue = o.fnMakeValue();
        const void* pvValue = poValue;
        delete poValue;
        EXPECT_EQ(o.fPooled, OnCallingThreadsFreeList(pvValue));
    }

    AttributeBytesId* poId = new AttributeBytesFeatureId(1000);
    const void* pvId = poId;
    delete poId;
    EXPECT_TRUE(OnCallingThreadsFreeList(pvId));

    // The item, its identifier and its value, released with the item.
    auto* poItem =
        new AttributeBytes(new AttributeBytesFeatureId(1000), new AttributeBytesIntegerValue(3));
    const void* apvParts[] = {poItem, &poItem->GetAttributeBytesId(),
                              &poItem->GetAttributeBytesValue()};
    delete poItem;
    for (const void* pv : apvParts)
        EXPECT_TRUE(OnCallingThreadsFreeList(pv));
}

TEST(SmallBlockPoolTest, ADecodedListReleasedOnAnotherThreadGivesItsBlocksToThatThread)
{
    ByteBuffer oState;
    {
        AttributeBytesIndexedList oList;
        for (int i = 0; i < 50; ++i)
            oList.SetAttributeBytes(AttributeBytesFeatureId(1000 + i),
                                    AttributeBytesIntegerValue(i));
        oList.GetAttributeBytesIndexedListState(oState);
    }
    auto poDecoded = std::make_unique<AttributeBytesIndexedList>(oState);
    const AttributeBytes* poFirst = poDecoded->GetAttributeBytesPtr(AttributeBytesFeatureId(1000));
    ASSERT_NE(poFirst, nullptr);
    const void* pvFirstValue = &poFirst->GetAttributeBytesValue();
    EXPECT_EQ(poDecoded->GetIntegerValue(AttributeBytesFeatureId(1049)), 49);

    bool fOnReleasersList = false;
    std::thread oReleaser(
        [&]
        {
            poDecoded.reset();
            fOnReleasersList = OnCallingThreadsFreeList(pvFirstValue);
        });
    oReleaser.join();
    EXPECT_TRUE(fOnReleasersList);
    EXPECT_FALSE(OnCallingThreadsFreeList(pvFirstValue));
}

}  // namespace
