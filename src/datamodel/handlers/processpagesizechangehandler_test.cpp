// The page-size change handler over a real data model: an option gives its
// collection the size's dimensions, dimensions choose the option, mixed
// sizes and missing dimensions, and a standard size that the job does not
// offer becoming a transient size that joins the offered values.
#include "datamodel/handlers/processpagesizechangehandler.h"

#include "datamodel/handlers/sizechain_testsupport.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesizedictionary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace handlerstest
{
namespace
{

const FeatureIdWithContext kJobCol = KwPath({u"media-col"});
const FeatureIdWithContext kJobOption = KwPath({u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kJobSize = KwPath({u"media-col", u"media-size"});

/// The handler alone on the model.
class ProcessPageSizeChangeHandlerTest : public SizeChainTest
{
protected:
    ProcessPageSizeChangeHandlerTest()
        : SizeChainTest(SizeChainScript(), false), m_oHandler(m_poApp.get())
    {
        AttachAlone(m_oHandler);
    }
    // The model goes first. The handler is a member of this class and would otherwise be destroyed
    // before the base class's model, to which it is still attached.
    ~ProcessPageSizeChangeHandlerTest() override { m_poModel.reset(); }

    ProcessPageSizeChangeHandler m_oHandler;
};

TEST_F(ProcessPageSizeChangeHandlerTest, AnOptionGivesItsCollectionTheSizesDimensions)
{
    const struct
    {
        const char16_t* pszSize;
        // Width and length in tenths of a millimetre, so 2159 stands for 215.9 mm and whole
        // numbers can be compared exactly.
        std::pair<int, int> oTenths;
    } aoCases[] = {
        {u"iso-a4", {2100, 2970}}, {u"na-letter", {2159, 2794}}, {u"iso-a3", {2970, 4200}}};
    // The cases share one model, so each later one also shows that the dimensions of the size
    // before it are replaced.
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(CVString(o.pszSize).ToUtf8());
        SetSize(kJobOption, o.pszSize);
        EXPECT_EQ(DimsOf(kJobCol), o.oTenths);
        EXPECT_TRUE(Specified(kJobSize));
        EXPECT_EQ(SizeOf(kJobOption), CVString(o.pszSize).ToUtf8());
    }
}

TEST_F(ProcessPageSizeChangeHandlerTest, MixedSizesLeaveTheDimensionsNotSpecified)
{
    // A4 comes first so that there are dimensions to lose; without it the check after the mixed
    // sizes would hold from the start.
    SetSize(kJobOption, u"iso-a4");
    ASSERT_TRUE(Specified(kJobSize));
    SetSize(kJobOption, u"Mixed_Sizes");
    EXPECT_FALSE(Specified(kJobSize));
    EXPECT_EQ(SizeOf(kJobOption), "Mixed_Sizes");
}

TEST_F(ProcessPageSizeChangeHandlerTest, DimensionsChooseTheOption)
{
    const struct
    {
        double dWidth;
        double dLength;
        const char* pszExpected;
    } aoCases[] = {{297, 420, "iso-a3"}, {210, 297, "iso-a4"}, {215.9, 279.4, "na-letter"}};
    // From the second row on, the option still holds the previous row's size. It does not fit the
    // new dimensions and must give way to them.
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszExpected);
        SetDims(kJobCol, o.dWidth, o.dLength);
        EXPECT_EQ(SizeOf(kJobOption), o.pszExpected);
    }
}

TEST_F(ProcessPageSizeChangeHandlerTest, OneChangedDimensionIsAChangeOfTheSize)
{
    SetSize(kJobOption, u"iso-a4");
    // Only the length is written; the width of 210 mm remains from A4.
    m_poModel->GetDimensionFeature(KwBelow(kJobSize, {u"y-dimension"}))->SetValue(Mm(420));
    m_poModel->NotifyObservers();
    // 210 x 420 mm is no filed size: a transient size of those dimensions.
    const ValueId oChosen = OptionOf(kJobOption);
    EXPECT_NE(Keyword(oChosen), "iso-a4");
    EXPECT_EQ(DimsOf(kJobCol), std::make_pair(2100, 4200));
    const std::vector<std::string> vs = Offered(kJobOption);
    EXPECT_NE(std::find(vs.begin(), vs.end(), Keyword(oChosen)), vs.end());
}

TEST_F(ProcessPageSizeChangeHandlerTest, AStandardSizeNotOfferedBecomesATransientOfferedSize)
{
    // 215.9 x 355.6 mm is 8.5 x 14 inches. The size is known to the dictionary but is not among
    // the sizes offered by the job.
    SetDims(kJobCol, 215.9, 355.6);
    ASSERT_EQ(SizeOf(kJobOption), "na-legal");
    // The reference is kept to the end of the test, so the later form-number check reads the same
    // dictionary entry again.
    const PageSizeDictionaryEntry& oEntry =
        m_poApp->GetPageSizeDictionary(true)->GetPageSizeEntryRef(SizeValue(u"na-legal"));
    EXPECT_EQ(oEntry.GetType(), DataModelIds::PST_TRANSIENT);
    EXPECT_GE(oEntry.GetMsId(), PageSizeDictionary::s_iFirstCustomFormId);
    // Counting, rather than finding, also catches a value that was added twice.
    std::vector<std::string> vs = Offered(kJobOption);
    EXPECT_EQ(std::count(vs.begin(), vs.end(), "na-legal"), 1);

    // A repeat finds it offered and adds nothing.
    const int iMsId = oEntry.GetMsId();
    // Going back to A4 first makes the second write of the legal dimensions a real change.
    SetSize(kJobOption, u"iso-a4");
    SetDims(kJobCol, 215.9, 355.6);
    EXPECT_EQ(SizeOf(kJobOption), "na-legal");
    EXPECT_EQ(oEntry.GetMsId(), iMsId);
    vs = Offered(kJobOption);
    EXPECT_EQ(std::count(vs.begin(), vs.end(), "na-legal"), 1);
}

TEST_F(ProcessPageSizeChangeHandlerTest, AChangeWithoutDimensionsUnspecifiesAPlainOption)
{
    SetSize(kJobOption, u"iso-a4");
    // With the collection withdrawn, its lengths no longer count. The option did not change
    // itself, so nothing is left to choose a size by and the option is withdrawn as well.
    m_poModel->GetFeature(kJobSize)->SetIsSpecified(false, false);
    m_poModel->NotifyObservers();
    // The option is not required here, so it is left not specified.
    EXPECT_FALSE(Specified(kJobOption));
}

TEST_F(ProcessPageSizeChangeHandlerTest, EveryMediaCollectionIsKeptInStep)
{
    // A media collection nested in another collection: its option must set the dimensions beside
    // it, not those of the job's own media-col.
    const FeatureIdWithContext oEffective = KwPath({u"vdrv-effective-col", u"media-col"});
    SetSize(KwBelow(oEffective, {u"vdrv-media-size-option"}), u"iso-a3");
    EXPECT_EQ(DimsOf(oEffective), std::make_pair(2970, 4200));
}

TEST_F(ProcessPageSizeChangeHandlerTest, NothingIsServedBeforeTheCurrentSettingsArrive)
{
    // This second handler receives its source interfaces but no current settings, and the
    // notification is delivered to it directly. Only the missing settings can therefore account
    // for the untouched size.
    ProcessPageSizeChangeHandler oFresh(m_poApp.get());
    oFresh.IntegrateSourceData(*m_poModel);
    Deliver(oFresh, {kJobOption}, OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_FALSE(Specified(kJobSize));
}

}  // namespace
}  // namespace handlerstest
