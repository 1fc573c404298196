#include "datamodel/attributes/listvalueindexwalk.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

FeatureId F(std::int32_t i)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i));
}

/// A list of attributes over many buckets, or a list of values.
std::unique_ptr<ListValue> MakeList(bool fAttributes, std::int32_t nElements)
{
    if (fAttributes)
    {
        auto po = std::make_unique<ListOfAttributes>();
        for (std::int32_t i = 0; i < nElements; ++i)
            po->SetAttributeValue(F(2 + 3 * i), std::make_unique<IntegerValue>(i));
        return po;
    }
    auto po = std::make_unique<ListOfValues>();
    for (std::int32_t i = 0; i < nElements; ++i)
        po->AddAttributeValue(std::make_unique<IntegerValue>(i));
    return po;
}

}  // namespace

TEST(ListValueIndexWalkTest, AnswersAsFindingByIndexWhetherOrNotTheListChangesUnderIt)
{
    // At each step the walk answers what `FindAttributeByIndex` answers at
    // that moment: along the iterator while the list keeps its size, by the
    // index once a change of size (here at step 40) left the iterator behind.
    struct Case
    {
        const char* pszCase;
        bool fAttributes;
        std::function<void(ListValue&)> fnChange;  ///< at step 40; may be empty
    };
    const Case aCases[] = {
        {"attributes, unchanged", true, {}},
        {"values, unchanged", false, {}},
        {"attributes, one deleted", true,
         [](ListValue& o) { o.DeleteAttribute(o.FindAttributeByIndex(3)); }},
        {"attributes, one added", true,
         [](ListValue& o)
         {
             static_cast<ListOfAttributes&>(o).SetAttributeValue(
                 F(DataModelIds::FEAT_ANY), std::make_unique<IntegerValue>(-1));
         }},
        {"values, one deleted", false,
         [](ListValue& o) { o.DeleteAttribute(o.FindAttributeByIndex(50)); }},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        const std::unique_ptr<ListValue> poList = MakeList(o.fAttributes, 200);
        ListValueIndexWalk<ListValue> oWalk(*poList);
        for (std::uint32_t u = 0; u < poList->GetNumberOfAttributes(); ++u)
        {
            if (u == 40 && o.fnChange)
                o.fnChange(*poList);
            // Every third index is passed by, before and after the change.
            if (u % 3 == 1)
                oWalk.Skip(u);
            else
                ASSERT_EQ(oWalk.At(u), poList->FindAttributeByIndex(u)) << u;
        }
        // A const list is walked the same way.
        const ListValue& oConst = *poList;
        ListValueIndexWalk<const ListValue> oConstWalk(oConst);
        for (std::uint32_t u = 0; u < oConst.GetNumberOfAttributes(); ++u)
            ASSERT_EQ(oConstWalk.At(u), oConst.FindAttributeByIndex(u)) << u;
    }
}
