/*
 * Tests how attributes, their values and the lists that hold them keep track of the observing
 * transactor. The first group attaches a counting transactor to lists and scalars, and checks that
 * brackets close after refused edits as well as after successful ones. The second group follows
 * ownership: copies are independent, a value has one observer, and nodes in a tree are linked to
 * their parents.
 */
#include "datamodel/attributes/attribute.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Lets a test use a bare number such as 10 as an id where the feature itself does not matter.
FeatureId F(std::int32_t i)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i));
}

/// A transactor that counts the brackets its values open and close.
class BracketCountingTransactor final : public Transactor
{
public:
    BracketCountingTransactor() : Transactor(nullptr, nullptr, nullptr) {}
    void BeginChange() override
    {
        // Counted before the base runs, so a begin is recorded even if the base call were to
        // throw.
        ++m_nBegins;
        Transactor::BeginChange();
    }
    void EndChange() override
    {
        ++m_nEnds;
        Transactor::EndChange();
    }
    int m_nBegins = 0;
    int m_nEnds = 0;
};

/// Every failing change of a value leaves the brackets of its observer
/// balanced, so that later changes are still recorded for undo.
class BalancedBracketsTest : public testing::Test
{
protected:
    void ExpectBalanced(const char* pszCase)
    {
        SCOPED_TRACE(pszCase);
        EXPECT_EQ(m_oObserver.GetChangeDepth(), 0);
        // The depth shows that nothing is open now; the equal totals show that each begin met its
        // own end.
        EXPECT_EQ(m_oObserver.m_nBegins, m_oObserver.m_nEnds);
    }
    // A fresh one exists for each test, but within a test the totals keep growing, so checks
    // compare them with earlier values or with running sums.
    BracketCountingTransactor m_oObserver;
};

TEST_F(BalancedBracketsTest, AThrowingAddClosesEveryBracket)
{
    using Edit = std::function<void(ListOfValues&, ListOfAttributes&)>;
    // Each edit must throw. It gets both containers and uses the one its case is about.
    const struct
    {
        const char* pszCase;
        Edit fnEdit;
    } s_aCases[] = {
        {"a string into a list of integers", [](ListOfValues& o, ListOfAttributes&)
         { o.AddAttributeValue(std::make_unique<StringValue>(CVString(u"x"))); }},
        {"an attribute copy of another kind", [](ListOfValues& o, ListOfAttributes&)
         { o.AddAttribute(Attribute(ListOfValuesItemId(0), StringValue(CVString(u"x")))); }},
        {"an attribute without a value",
         [](ListOfValues& o, ListOfAttributes&)
         {
             o.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(0),
                                                        std::unique_ptr<AttributeValue>()));
         }},
        {"shared values with a stranger in the middle",
         [](ListOfValues& o, ListOfAttributes&)
         {
             // The stranger comes second, after a value the list can take, so the failure falls in
             // the middle of the work.
             std::vector<SharedPtr<AttributeValue>> vpo;
             vpo.emplace_back(new IntegerValue(1));
             vpo.emplace_back(new StringValue(CVString(u"x")));
             o.AddSharedAttributeValues(vpo);
         }},
        {"a merge of five with a stranger",
         [](ListOfValues& o, ListOfAttributes&)
         {
             std::vector<SharedPtr<AttributeValue>> vpo;
             vpo.reserve(4);
             for (int i = 0; i < 4; ++i)
                 vpo.emplace_back(new IntegerValue(i + 10));
             // Four integers, 10 to 13, come before the string, which makes the fifth value the
             // one refused.
             vpo.emplace_back(new StringValue(CVString(u"x")));
             o.MergeValues(vpo);
         }},
        {"an index past the end",
         [](ListOfValues& o, ListOfAttributes&) { o.DeleteAttributeByIndex(9); }},
        {"a nested list of a kind that is no list",
         [](ListOfValues& o, ListOfAttributes&)
         {
             ListOfValuesItemId oId(0);
             o.AddListAttribute(oId, AVTE_INTEGER);
         }},
        {"a duplicate id",
         [](ListOfValues&, ListOfAttributes& o)
         {
             // This first set succeeds; the refusal comes from adding the same id again below.
             o.SetAttributeValue(F(DataModelIds::FEAT_VDRV_DELAY_PRINT_MINUTE),
                                 std::make_unique<IntegerValue>(2));
             o.AddAttribute(
                 Attribute(F(DataModelIds::FEAT_VDRV_DELAY_PRINT_MINUTE), IntegerValue(3)));
         }},
        {"a list item id in a collection", [](ListOfValues&, ListOfAttributes& o)
         { o.SetAttributeValue(ListOfValuesItemId(1), std::make_unique<IntegerValue>(2)); }},
    };
    for (const auto& oCase : s_aCases)
    {
        // New containers for each case keep the leftovers of one failed edit out of the next.
        ListOfValues oValues;
        // Added before the observer is attached, so it is not counted. It also gives the list one
        // element, which puts index 9 past its end.
        oValues.AddAttributeValue(std::make_unique<IntegerValue>(1));
        ListOfAttributes oCollection;
        oValues.ProcessTransactorChange(&m_oObserver);
        oCollection.ProcessTransactorChange(&m_oObserver);
        EXPECT_THROW(oCase.fnEdit(oValues, oCollection), VelkorException) << oCase.pszCase;
        ExpectBalanced(oCase.pszCase);
        // The lists still report their changes.
        const int nBegins = m_oObserver.m_nBegins;
        // An integer is accepted after any of the failures. A bracket left open or an observer
        // lost by the failed edit would show up here.
        oValues.AddAttributeValue(std::make_unique<IntegerValue>(2));
        // How many brackets an add opens is left open; it only has to report at least one.
        EXPECT_GT(m_oObserver.m_nBegins, nBegins) << oCase.pszCase;
        ExpectBalanced(oCase.pszCase);
        // The containers end with this round while the observer serves the next one, so the link
        // is cut first.
        oValues.ProcessTransactorChange(nullptr);
        oCollection.ProcessTransactorChange(nullptr);
    }
}

TEST_F(BalancedBracketsTest, EveryChangeOfAScalarIsOneBracket)
{
    IntegerValue oInteger(1);
    oInteger.ProcessTransactorChange(&m_oObserver);
    EXPECT_TRUE(oInteger.Assign(IntegerValue(2)));
    // The running total over the three values is 1 for the assignment, then 1 + 2 = 3 for the
    // range with its nested bracket, and still 3 after the refused option change.
    EXPECT_EQ(m_oObserver.m_nBegins, 1);
    RangeOfIntegerValue oRange(1, 2);
    oRange.ProcessTransactorChange(&m_oObserver);
    oRange.SetValue(9, 3);  // opens a nested bracket for the flag
    EXPECT_EQ(m_oObserver.m_nBegins, 3);
    OptionValue oOption;
    oOption.ProcessTransactorChange(&m_oObserver);
    oOption.SetIsSpecified(true);  // refused: no bracket
    EXPECT_EQ(m_oObserver.m_nBegins, 3);
    ExpectBalanced("scalars");
    oInteger.ProcessTransactorChange(nullptr);
    oRange.ProcessTransactorChange(nullptr);
    oOption.ProcessTransactorChange(nullptr);
}

TEST(AttributeTest, ACopySharesNothingWithItsSource)
{
    const Attribute oSource(F(10), IntegerValue(1));
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
    Attribute oCopy(oSource);
    // Written through the copy: if the two shared one value, the source would read "2" below
    // instead of "1".
    oCopy.GetAttributeValuePtr()->Assign(IntegerValue(2));
    EXPECT_EQ(oSource.GetAttributeValuePtr()->GetAsCpssString().ToUtf8(), "1");
    EXPECT_NE(&oCopy.GetAttributeId(), &oSource.GetAttributeId());
    // The copy is a transactor of its own, although its base is copy-constructed from the source.
    EXPECT_NE(oCopy.GetTransactorId(), oSource.GetTransactorId());
}

TEST(AttributeTest, AValueHasOneObserverAtATime)
{
    Attribute oFirst(F(10), std::make_unique<IntegerValue>(1));
    // Construction alone does not make the attribute observe its value; setting one, as in the
    // next step, does.
    EXPECT_EQ(oFirst.GetAttributeValuePtr()->GetTransactor(), nullptr);
    oFirst.SetAttributeValue(std::make_unique<IntegerValue>(2));
    EXPECT_EQ(oFirst.GetAttributeValuePtr()->GetTransactor(), &oFirst);

    // A value still observed by another attribute is taken away from it.
    auto poValue = std::make_unique<IntegerValue>(3);
    // Names the first attribute as observer without giving it the value, which still belongs to
    // the local pointer.
    poValue->ProcessTransactorChange(&oFirst);
    const Attribute oSecond(F(DataModelIds::FEAT_VDRV_MS_TRUE_TYPE_OPT), std::move(poValue));
    EXPECT_EQ(oSecond.GetAttributeValuePtr()->GetTransactor(), nullptr);

    SharedPtr<AttributeValue> poDetached = oFirst.DetachAttributeValue();
    EXPECT_EQ(oFirst.GetAttributeValuePtr(), nullptr);
    EXPECT_EQ(poDetached->GetTransactor(), nullptr);
    // The attribute dropped its own reference, so the pointer returned is the last one.
    EXPECT_EQ(poDetached.GetReferenceCount(), 1u);
    // Setting null where no value is left must work too: there is nothing to observe, and the
    // attribute stays empty.
    oFirst.SetAttributeValue(nullptr);
    EXPECT_EQ(oFirst.GetAttributeValuePtr(), nullptr);
}

TEST(AttributeTest, ElementsOfATreeObserveTheirValuesAndFollowTheirParent)
{
    Attribute oRoot(F(DataModelIds::FEAT_VDRV_JOB), std::make_unique<ListOfAttributes>());
    auto& oCollection = static_cast<ListOfAttributes&>(*oRoot.GetAttributeValuePtr());
    // The constructor left the list unobserved, so the root is linked by hand. This has to come
    // before the child is added for the child to find its parent.
    oRoot.GetAttributeValuePtr()->ProcessTransactorChange(&oRoot);
    oCollection.SetAttributeValue(F(10), std::make_unique<ListOfValues>());
    Attribute* poChild = oCollection.GetAttribute(F(10));
    // The parent is the attribute that owns the list, not the list itself, which is a value.
    EXPECT_EQ(poChild->GetParentTransactorPtr(), &oRoot);
    auto& oValues = static_cast<ListOfValues&>(*poChild->GetAttributeValuePtr());
    // Being told its parent made the child observe its value, with no separate call for it.
    EXPECT_EQ(oValues.GetTransactor(), poChild);
    Attribute* poElement = oValues.AddAttributeValue(std::make_unique<IntegerValue>(1));
    // The same linking one level further down: the element hangs below the child, and its integer
    // reports to the element.
    EXPECT_EQ(poElement->GetParentTransactorPtr(), poChild);
    EXPECT_EQ(poElement->GetAttributeValuePtr()->GetTransactor(), poElement);
}

}  // namespace
