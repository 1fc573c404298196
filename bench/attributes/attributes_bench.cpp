// Pooled allocation of the small data-model objects against the general heap,
// and the deep clone of a settings tree.
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/pools/coredllmemory.h"

#include <benchmark/benchmark.h>

#include <new>
#include <vector>

namespace
{

// Each pass takes this many blocks or objects before it gives the first one back, so an allocator
// has to supply 1000 live at once and cannot keep handing out the block just released.
// SetItemsProcessed multiplies by the same constant, which makes the reported rate one per object,
// not per pass.
constexpr int s_nBatch = 1000;

// Lets the loops below count through features as plain numbers. The cast is unchecked here, so the
// caller picks numbers that the enumeration can hold.
FeatureId F(std::int32_t i)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i));
}

// The object's own block only: the pool against operator new of the same size.

void BM_OptionValueBlock_Pool(benchmark::State& oState)
{
    std::vector<void*> vpv(s_nBatch);
    for (auto _ : oState)
    {
        // Calling the class's operator new directly yields raw storage and runs no constructor.
        // The blocks must therefore go back through the matching operator delete; a delete
        // expression would run a destructor on an object that was never made.
        for (void*& pv : vpv)
            pv = OptionValue::operator new(sizeof(OptionValue));
        // Lets the array of pointers escape, so that the compiler has to treat the blocks as used
        // between taking and releasing them.
        benchmark::DoNotOptimize(vpv.data());
        for (void* pv : vpv)
            OptionValue::operator delete(pv);
    }
    oState.SetItemsProcessed(oState.iterations() * s_nBatch);
}
BENCHMARK(BM_OptionValueBlock_Pool);

void BM_OptionValueBlock_NewDelete(benchmark::State& oState)
{
    std::vector<void*> vpv(s_nBatch);
    for (auto _ : oState)
    {
        // The same size as in the pool variant and the same two loops, so the allocator is the
        // only difference between the two results.
        for (void*& pv : vpv)
            pv = ::operator new(sizeof(OptionValue));
        benchmark::DoNotOptimize(vpv.data());
        for (void* pv : vpv)
            ::operator delete(pv);
    }
    oState.SetItemsProcessed(oState.iterations() * s_nBatch);
}
BENCHMARK(BM_OptionValueBlock_NewDelete);

void BM_AttributeBlock_Pool(benchmark::State& oState)
{
    std::vector<void*> vpv(s_nBatch);
    for (auto _ : oState)
    {
        for (void*& pv : vpv)
            pv = Attribute::operator new(sizeof(Attribute));
        benchmark::DoNotOptimize(vpv.data());
        for (void* pv : vpv)
            Attribute::operator delete(pv);
    }
    oState.SetItemsProcessed(oState.iterations() * s_nBatch);
}
BENCHMARK(BM_AttributeBlock_Pool);

void BM_AttributeBlock_NewDelete(benchmark::State& oState)
{
    std::vector<void*> vpv(s_nBatch);
    for (auto _ : oState)
    {
        for (void*& pv : vpv)
            pv = ::operator new(sizeof(Attribute));
        benchmark::DoNotOptimize(vpv.data());
        for (void* pv : vpv)
            ::operator delete(pv);
    }
    oState.SetItemsProcessed(oState.iterations() * s_nBatch);
}
BENCHMARK(BM_AttributeBlock_NewDelete);

// Whole objects: constructed in a pool block, or in a heap block of the same
// size (their identifiers and counts come from the pools either way).

template <bool fPooled>
void BM_OptionValueObject(benchmark::State& oState)
{
    const ValueId oValue(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER);
    std::vector<OptionValue*> vpo(s_nBatch);
    for (auto _ : oState)
    {
        for (OptionValue*& po : vpo)
        {
            // A plain new expression finds the class's own operator new. The other branch takes a
            // block from the global heap and constructs in it; since a class-level operator new
            // hides the global ones, that placement form also has to be found in the class.
            if constexpr (fPooled)
                po = new OptionValue(oValue);
            else
                po = new (::operator new(sizeof(OptionValue))) OptionValue(oValue);
        }
        benchmark::DoNotOptimize(vpo.data());
        for (OptionValue* po : vpo)
        {
            if constexpr (fPooled)
            {
                delete po;
            }
            else
            {
                // The object sits in a block from the global heap, so it is destroyed by hand and
                // the block released globally. A delete expression would pass the block to the
                // class's own operator delete, which did not supply it.
                po->~OptionValue();
                ::operator delete(po);
            }
        }
    }
    oState.SetItemsProcessed(oState.iterations() * s_nBatch);
}
BENCHMARK(BM_OptionValueObject<true>)->Name("BM_OptionValueObject_Pool");
BENCHMARK(BM_OptionValueObject<false>)->Name("BM_OptionValueObject_NewDelete");

template <bool fPooled>
void BM_AttributeObject(benchmark::State& oState)
{
    const FeatureId oFeature = F(DataModelIds::FEAT_MEDIA_COL);
    std::vector<Attribute*> vpo(s_nBatch);
    for (auto _ : oState)
    {
        for (Attribute*& po : vpo)
        {
            // Made inside the timed loop and in the same way for both variants, so its cost weighs
            // equally on both and the difference left is the Attribute's own block.
            auto poValue = std::unique_ptr<AttributeValue>(new IntegerValue(1));
            if constexpr (fPooled)
                po = new Attribute(oFeature, std::move(poValue));
            else
                po =
                    new (::operator new(sizeof(Attribute))) Attribute(oFeature, std::move(poValue));
        }
        benchmark::DoNotOptimize(vpo.data());
        for (Attribute* po : vpo)
        {
            if constexpr (fPooled)
            {
                delete po;
            }
            else
            {
                po->~Attribute();
                ::operator delete(po);
            }
        }
    }
    oState.SetItemsProcessed(oState.iterations() * s_nBatch);
}
BENCHMARK(BM_AttributeObject<true>)->Name("BM_AttributeObject_Pool");
BENCHMARK(BM_AttributeObject<false>)->Name("BM_AttributeObject_NewDelete");

/// A settings tree of 1,300 attributes: 900 scalar features at the root, and
/// 50 collections of 7 features each (400 attributes with the collections).
std::unique_ptr<ListOfAttributes> MakeTree()
{
    auto poRoot = std::make_unique<ListOfAttributes>();
    // Runs on through both loops without being reset, so the 950 root attributes get 950 different
    // features: the scalars use the first 900 numbers from here, the collections the next 50.
    std::int32_t iFeature = DataModelIds::FEAT_VDRV_JOB;
    for (int i = 0; i < 900; ++i, ++iFeature)
    {
        // The remainder shares the 900 scalars out evenly, 300 each of integers, options and
        // strings, so a clone has to copy three kinds of value.
        switch (i % 3)
        {
            case 0:
                poRoot->SetAttributeValue(F(iFeature), std::make_unique<IntegerValue>(i));
                break;
            case 1:
                poRoot->SetAttributeValue(
                    F(iFeature), std::make_unique<OptionValue>(
                                     ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER)));
                break;
            default:
                poRoot->SetAttributeValue(
                    F(iFeature), std::make_unique<StringValue>(CVString(u"a setting text")));
                break;
        }
    }
    for (int c = 0; c < 50; ++c, ++iFeature)
    {
        auto poCollection = std::make_unique<ListOfAttributes>();
        // Every collection uses the same seven features, 2000 to 2006. They do not meet, because
        // each collection is a list of its own.
        for (int m = 0; m < 7; ++m)
            poCollection->SetAttributeValue(F(2000 + m), std::make_unique<IntegerValue>(m));
        poRoot->SetAttributeValue(F(iFeature), std::move(poCollection));
    }
    return poRoot;
}

// Counts the attributes of a list and, by recursion, those of the lists it holds. An attribute
// whose value is a list counts itself as well as its members: a collection of 7 adds 8, so the
// tree gives 900 + 50 * 8 = 1300. An empty list gives 0.
std::uint32_t CountAttributes(const ListValue& oList)
{
    std::uint32_t n = 0;
    for (auto po = oList.GetIterator(); oList.IsValid(*po); oList.Increment(*po))
    {
        ++n;
        const AttributeValue* poValue = oList.GetAttribute(*po)->GetAttributeValuePtr();
        // An attribute may have no value, so the pointer is tested first; IsList then has to hold
        // before the cast to ListValue.
        if (poValue != nullptr && poValue->IsList())
            n += CountAttributes(static_cast<const ListValue&>(*poValue));
    }
    return n;
}

void BM_DeepCloneOfATreeOf1300Attributes(benchmark::State& oState)
{
    const std::unique_ptr<ListOfAttributes> poTree = MakeTree();
    // Once an error is reported the timed loop runs no pass, so no figure appears for a tree of
    // another size. The 1300 here and in the item count below must follow any change to MakeTree.
    if (CountAttributes(*poTree) != 1300)
        oState.SkipWithError("the tree does not hold 1,300 attributes");
    for (auto _ : oState)
    {
        // The clone dies at the end of each pass, so the time covers releasing the copy as well as
        // making it.
        std::unique_ptr<AttributeValue> poClone = poTree->Clone();
        benchmark::DoNotOptimize(poClone.get());
    }
    oState.SetItemsProcessed(oState.iterations() * 1300);
}
BENCHMARK(BM_DeepCloneOfATreeOf1300Attributes);

void BM_ShallowCloneOfATreeOf1300Attributes(benchmark::State& oState)
{
    const std::unique_ptr<ListOfAttributes> poTree = MakeTree();
    for (auto _ : oState)
    {
        // No item count is set for this one: its result reads as time per clone, while the deep
        // clone also reports a rate per attribute.
        std::unique_ptr<AttributeValue> poClone = poTree->ShallowClone();
        benchmark::DoNotOptimize(poClone.get());
    }
}
BENCHMARK(BM_ShallowCloneOfATreeOf1300Attributes);

}  // namespace
