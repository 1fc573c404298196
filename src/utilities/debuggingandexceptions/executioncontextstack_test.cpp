// Execution contexts: names of the ids, the printed forms, comparison, and the
// stack as lifetimes push and pop it.
#include "utilities/debuggingandexceptions/executioncontextstack.h"

#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace
{

// Checks execution contexts from single ids up to whole stacks. The first tests cover id names,
// locations, dump texts and comparison on contexts built directly. The fixture tests then push and
// pop contexts on a stack of their own, by hand or through lifetimes, and compare the printed text
// and the moment a context is destroyed. The last test opens contexts with the macro on the
// calling thread's real stack. Expected texts are compared as UTF-8.
std::string Narrow(const CVString& s)
{
    return s.ToUtf8();
}

std::unique_ptr<BasicExecutionContext> MakeContext(std::int32_t iId, const char16_t* pszFunction,
                                                   const char16_t* pszMessage,
                                                   bool fEmbedded = false,
                                                   const char16_t* pszFile = u"printer",
                                                   std::int32_t iLine = 12)
{
    return std::make_unique<BasicExecutionContext>(iId, pszFile, pszFunction, iLine, fEmbedded,
                                                   pszMessage);
}

/// The header line that the calling thread's stacks print.
std::string Header(const char* pszFormat, int iDepth)
{
    char szHeader[128];
    // The thread id is the caller's, so this must run on the thread that prints the stack. An id
    // of 0x2a at depth 3 gives "Thread=0x002a" and "3 levels deep".
    std::snprintf(szHeader, sizeof szHeader, pszFormat, static_cast<unsigned>(gettid()), iDepth);
    return szHeader;
}

/// Opens the validity check that the base class offers its derived classes.
struct ValidityProbe : ExecutionContextBase
{
    using ExecutionContextBase::AssertValidContextIdType;
};

/// Another concrete class, to compare across classes; counts its destructions.
class OtherContext final : public ExecutionContextBase
{
public:
    OtherContext(std::int32_t iId, int* piDestroyed)
        : ExecutionContextBase(iId, u"printer", u"Printer::Open", 12, false, u"x"),
          m_piDestroyed(piDestroyed)
    {
    }
    ~OtherContext() override
    {
        // A null counter means that nobody is counting this object.
        if (m_piDestroyed != nullptr)
            ++*m_piDestroyed;
    }
    std::unique_ptr<ExecutionContextBase> Clone() const override
    {
        // The clone gets no counter, so its destruction does not disturb the count of the
        // original.
        return std::make_unique<OtherContext>(GetExecutionContextIdType(), nullptr);
    }
    bool IsEqual(const ExecutionContextBase& oOther) const override
    {
        // Looks at the class alone: two objects of this class are equal even when their ids
        // differ.
        return dynamic_cast<const OtherContext*>(&oOther) != nullptr;
    }
    bool LessThan(const ExecutionContextBase&) const override { return false; }
    CVString GetDumpDisplayString(bool) const override { return u"other"; }
    void Dump(bool) const override {}

private:
    int* m_piDestroyed;
};

}  // namespace

TEST(ExecutionContextBaseTest, IdsAreNamedWithAndWithoutPrefix)
{
    // The rows take both ends of the table, some ids between them, and ids just outside on either
    // side. The end marker separates having a name from being valid.
    static const struct
    {
        std::int32_t iId;
        const char* pszWithPrefix;
        const char* pszWithoutPrefix;
        bool fValid;
    } s_aCases[] = {
        {31500, "ECIE_NOT_SPECIFIED", "NOT_SPECIFIED", true},
        {31501, "ECIE_OEMDM_CONVERT", "OEMDM_CONVERT", true},
        {31502, "ECIE_OEMDM_MERGE", "OEMDM_MERGE", true},
        {31599, "ECIE_DEVICE_CAPABILITIES_HANDLER_PDEVMODE", "DEVICE_CAPABILITIES_HANDLER_PDEVMODE",
         true},
        {31641, "ECIE_XPS_FILTER_START_OPERATION", "XPS_FILTER_START_OPERATION", true},
        {31651, "ECIE_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT",
         "UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT", true},
        {31652, "ECIE_NO_MORE_ENUMS", "NO_MORE_ENUMS", false},  // named, but no valid id
        {31653, "", "", false},
        {31499, "", "", false},
        {0, "", "", false},
        {-31500, "", "", false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iId);
        EXPECT_EQ(Narrow(ExecutionContextBase::GetDebugDisplayString(oCase.iId, true, false)),
                  oCase.pszWithPrefix);
        // The unused third argument is true here and false in the call above, and neither result
        // may depend on it.
        EXPECT_EQ(Narrow(ExecutionContextBase::GetDebugDisplayString(oCase.iId, false, true)),
                  oCase.pszWithoutPrefix);
        EXPECT_EQ(ValidityProbe::AssertValidContextIdType(oCase.iId), oCase.fValid);
    }
    // Ties the enum constants themselves to their numbers, which the table above only uses as
    // literals.
    EXPECT_EQ(ECIE_OEMDM_MERGE, 31502);
    EXPECT_EQ(ECIE_NO_MORE_ENUMS, 31652);
}

TEST(ExecutionContextBaseTest, EveryIdOfTheTableHasItsOwnName)
{
    std::set<std::string> oNames;
    // The upper bound is inclusive, so the end marker is checked too: 31500 to 31652 are 153 ids.
    for (std::int32_t iId = 31500; iId <= 31652; ++iId)
    {
        SCOPED_TRACE(iId);
        const std::string sName =
            Narrow(ExecutionContextBase::GetDebugDisplayString(iId, true, true));
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix. It is an assertion because substr(5) below throws on a name shorter than five
        // characters.
        ASSERT_EQ(sName.rfind("ECIE_", 0), 0u);
        // The second member is false if the name was already in the set, which shows a duplicate
        // at the id where it occurs.
        EXPECT_TRUE(oNames.insert(sName).second) << sName;
        EXPECT_EQ(Narrow(ExecutionContextBase::GetDebugDisplayString(iId, false, true)),
                  sName.substr(5));
    }
    EXPECT_EQ(oNames.size(), 153u);
}

TEST(ExecutionContextBaseTest, LocationIsOneLine)
{
    // A function name qualified with "::" stands alone; the plain "Reset" below gets the file in
    // front.
    EXPECT_EQ(Narrow(MakeContext(31502, u"Printer::Open", u"")->GetSingleLineLocationString()),
              "Printer::Open line 12");
    EXPECT_EQ(Narrow(MakeContext(31502, u"Reset", u"")->GetSingleLineLocationString()),
              "printer, Reset line 12");
    // With file and function both empty the separators remain, which leaves two spaces before
    // "line".
    EXPECT_EQ(Narrow(MakeContext(31502, u"", u"", false, u"")->GetSingleLineLocationString()),
              ",  line 12");
    // The line is read back unsigned.
    EXPECT_EQ(MakeContext(31502, u"F", u"", false, u"f", -1)->GetLineNumWhereConstructed(),
              0xFFFFFFFFu);
}

TEST(BasicExecutionContextTest, DumpShowsNameMessageAndLocation)
{
    // The embedded flag removes the location in brackets, and leaving out the message removes the
    // ": x" part. With both, only the name is left.
    static const struct
    {
        std::int32_t iId;
        const char16_t* pszMessage;
        bool fEmbedded;
        bool fIncludeMessage;
        const char* pszExpected;
    } s_aCases[] = {
        {31502, u"x", false, true, "OEMDM_MERGE: x (Printer::Open line 12)"},
        {31502, u"x", false, false, "OEMDM_MERGE (Printer::Open line 12)"},
        {31502, u"x", true, true, "OEMDM_MERGE: x"},
        {31502, u"x", true, false, "OEMDM_MERGE"},
        {31502, u"", false, true, "OEMDM_MERGE (Printer::Open line 12)"},
        {31502, u"", true, true, "OEMDM_MERGE"},
        // An id outside the table has the empty name.
        {31653, u"x", false, true, ": x (Printer::Open line 12)"},
        {0, u"", false, true, " (Printer::Open line 12)"},
        // Format characters in the message are printed as they are.
        {31500, u"100% %s", false, true, "NOT_SPECIFIED: 100% %s (Printer::Open line 12)"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszExpected);
        const auto pContext =
            MakeContext(oCase.iId, u"Printer::Open", oCase.pszMessage, oCase.fEmbedded);
        EXPECT_EQ(Narrow(pContext->GetDumpDisplayString(oCase.fIncludeMessage)), oCase.pszExpected);
    }
}

TEST(BasicExecutionContextTest, EqualityNeedsEveryFieldOrderOnlyIdFileAndLine)
{
    // Each of the three contexts below differs from this one in exactly one field, so a failure
    // points at that field.
    const BasicExecutionContext oBase(31502, u"printer", u"Printer::Open", 12, false, u"x");
    const BasicExecutionContext oOtherFunction(31502, u"printer", u"Printer::Close", 12, false,
                                               u"x");
    const BasicExecutionContext oOtherMessage(31502, u"printer", u"Printer::Open", 12, false, u"y");
    const BasicExecutionContext oOtherFlag(31502, u"printer", u"Printer::Open", 12, true, u"x");
    for (const BasicExecutionContext* po : {&oOtherFunction, &oOtherMessage, &oOtherFlag})
    {
        EXPECT_FALSE(oBase.IsEqual(*po));
        // Neither is less than the other although they are unequal, so a set ordered by LessThan
        // would keep only one of them.
        EXPECT_FALSE(oBase.LessThan(*po));
        EXPECT_FALSE(po->LessThan(oBase));
    }
    EXPECT_TRUE(oBase.IsEqual(BasicExecutionContext(oBase)));
    // The clone is a temporary that lives until the end of this statement, long enough for the
    // comparison.
    EXPECT_TRUE(oBase.IsEqual(*oBase.Clone()));

    // Each row must sort before the next. Line -1 reads as 4294967295 and so follows 12, and the
    // unit 0xE9 follows "z", which is 0x7A.
    static const struct
    {
        std::int32_t iId;
        const char16_t* pszFile;
        std::int32_t iLine;
    } s_aAscending[] = {
        {-5, u"z", 99},                                    // the id counts first, signed
        {31502, u"", 99},                                  // then the file; the empty file first
        {31502, u"print", 99},                             // a prefix before the longer text
        {31502, u"printer", 3},                            // then the line
        {31502, u"printer", 12}, {31502, u"printer", -1},  // the line compares unsigned
        {31502, u"z", 1},        {31502, u"\u00e9", 1},    // units compare as unsigned numbers
        {31503, u"", 0},
    };
    // Compares neighbours only, so the nine rows give eight pairs and the index i + 1 stays inside
    // the table.
    for (std::size_t i = 0; i + 1 < std::size(s_aAscending); ++i)
    {
        SCOPED_TRACE(i);
        const BasicExecutionContext oLow(s_aAscending[i].iId, s_aAscending[i].pszFile, u"F",
                                         s_aAscending[i].iLine, false, u"");
        const BasicExecutionContext oHigh(s_aAscending[i + 1].iId, s_aAscending[i + 1].pszFile,
                                          u"F", s_aAscending[i + 1].iLine, false, u"");
        EXPECT_TRUE(oLow < oHigh);
        // Checking the reverse as well rules out an order that calls both sides less.
        EXPECT_FALSE(oHigh < oLow);
        EXPECT_TRUE(oLow.LessThan(oHigh));
    }
}

TEST(BasicExecutionContextTest, ContextsOfAnotherClassAreNeverEqual)
{
    const BasicExecutionContext oBasic(31502, u"printer", u"Printer::Open", 12, false, u"x");
    // Has the same id, file, function, line, flag and message as oBasic, so only the class can
    // make the two unequal.
    const OtherContext oOther(31502, nullptr);
    EXPECT_FALSE(oBasic.IsEqual(oOther));
    // The order applies across classes: same id, file and line.
    EXPECT_FALSE(oBasic.LessThan(oOther));
    // The larger id decides, even though the classes differ.
    EXPECT_TRUE(oBasic.LessThan(OtherContext(31503, nullptr)));

    ExecutionContextPtr p1(new BasicExecutionContext(oBasic));
    // A second copy at another address, so p1 == p2 holds only if the pointers compare their
    // contexts and not their addresses.
    ExecutionContextPtr p2(new BasicExecutionContext(oBasic));
    ExecutionContextPtr p3(new OtherContext(31502, nullptr));
    EXPECT_TRUE(p1 == p2);
    EXPECT_FALSE(p1 == p3);
}

class ExecutionContextStackTest : public testing::Test
{
protected:
    // Separate from the thread's own stack and new for each test, so sizes and printed depths
    // start from zero.
    ExecutionContextStack m_oStack;
};

TEST_F(ExecutionContextStackTest, EmptyStackPrintsItsHeaderOnly)
{
    EXPECT_EQ(Narrow(m_oStack.GetMultiLineDisplayString(true)),
              Header("Execution context (Thread=0x%04x) (%d levels deep):\r\n", 0));
    EXPECT_EQ(Narrow(m_oStack.GetMostRecentContextDisplayString(true)), "<No Context>");
    // Covers two edge cases at once: there is nothing to pop, and the pointer passed in is null.
    m_oStack.PopContext(ExecutionContextPtr());
    EXPECT_TRUE(m_oStack.IsEmpty());
}

TEST_F(ExecutionContextStackTest, NestedLifetimesPrintIndentedOldestFirst)
{
    const ExecutionContextLifetime oOuter(m_oStack, MakeContext(31502, u"Printer::Open", u"x"));
    const ExecutionContextLifetime oMiddle(m_oStack, MakeContext(31503, u"Reset", u""));
    {
        // Id 31653 is outside the table and the location is embedded, so this context prints no
        // name and no location, just ": done".
        const ExecutionContextLifetime oInner(m_oStack,
                                              MakeContext(31653, u"A::B", u"done", true, u"f", 7));
        EXPECT_EQ(Narrow(m_oStack.GetMultiLineDisplayString(true)),
                  Header("Execution context (Thread=0x%04x) (%d levels deep):\r\n", 3) +
                      "  OEMDM_MERGE: x (Printer::Open line 12)\r\n"
                      "    COMMON_UI_PROP (printer, Reset line 12)\r\n"
                      "      : done\r\n");
        // Without messages the innermost context has nothing left to print, so its line is only
        // the six spaces of the third level and the line end.
        EXPECT_EQ(Narrow(m_oStack.GetMultiLineDisplayString(false)),
                  Header("Execution context (Thread=0x%04x) (%d levels deep):\r\n", 3) +
                      "  OEMDM_MERGE (Printer::Open line 12)\r\n"
                      "    COMMON_UI_PROP (printer, Reset line 12)\r\n"
                      "      \r\n");
        EXPECT_EQ(Narrow(m_oStack.GetMostRecentContextDisplayString(true)), ": done");
    }
    // Leaving the inner block popped only the third context; the two outer lifetimes are still
    // open.
    EXPECT_EQ(m_oStack.GetSize(), 2u);
    EXPECT_EQ(Narrow(m_oStack.GetMostRecentContextDisplayString(false)),
              "COMMON_UI_PROP (printer, Reset line 12)");
}

TEST_F(ExecutionContextStackTest, CopyKeepsContextsAliveAfterTheLifetimesEnd)
{
    // Declared before the copy, so it outlives the last reference to the context that writes to
    // it.
    int iDestroyed = 0;
    ExecutionContextStack oCopy;
    std::string sWhileOpen;
    {
        const ExecutionContextLifetime o1(m_oStack, MakeContext(31501, u"A::One", u""));
        const ExecutionContextLifetime o2(m_oStack,
                                          std::make_unique<OtherContext>(31502, &iDestroyed));
        const ExecutionContextLifetime o3(m_oStack, MakeContext(31503, u"A::Three", u"m"));
        // Taken while all three are open, so each context is now held by the stack, its lifetime
        // and the copy.
        oCopy = m_oStack;
        sWhileOpen = Narrow(m_oStack.GetMultiLineDisplayString(true));
    }
    EXPECT_TRUE(m_oStack.IsEmpty());
    EXPECT_EQ(iDestroyed, 0);  // the copy still holds the context
    EXPECT_EQ(oCopy.GetSize(), 3u);
    // The text matches because the copy holds the same contexts and is printed on the same thread.
    EXPECT_EQ(Narrow(oCopy.GetMultiLineDisplayString(true)), sWhileOpen);
    // Assigning an empty stack drops the copy's references, which are the last ones.
    oCopy = ExecutionContextStack();
    EXPECT_EQ(iDestroyed, 1);  // the last reference went
}

TEST_F(ExecutionContextStackTest, PopRemovesTheTopWhateverItIsGiven)
{
    // Ownership passes from the unique pointer to the shared one, which deletes the context when
    // its last reference goes.
    ExecutionContextPtr pBottom(MakeContext(31501, u"A::One", u"").release());
    ExecutionContextPtr pTop(MakeContext(31502, u"A::Two", u"").release());
    m_oStack.PushContext(pBottom);
    m_oStack.PushContext(pTop);
    // Names the bottom entry on purpose: the top one, 31502, goes all the same, and 31501 stays.
    m_oStack.PopContext(pBottom);
    ASSERT_EQ(m_oStack.GetSize(), 1u);
    EXPECT_EQ(m_oStack.GetContextAt(0).GetExecutionContextIdType(), 31501);
}

TEST(ExecutionContextLifetimeTest, OpensOnTheCallingThreadsStackWithItsSite)
{
    ExecutionContextStack& oThreadStack = UtilitiesDllPerThreadStorage::GetExecutionContextStack();
    // The thread's stack is shared with whatever else runs on this thread, so the checks are
    // relative to its present size.
    const std::size_t nBefore = oThreadStack.GetSize();
    {
        // The statement that sets iLine must stay directly below this one, because it computes the
        // expected line as __LINE__ - 1. A line put between them would make the check fail.
        QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_VPIF_FILE, u"file a.xml");
        const int iLine = __LINE__ - 1;
        ASSERT_EQ(oThreadStack.GetSize(), nBefore + 1);
        const ExecutionContextBase& oTop = oThreadStack.GetContextAt(nBefore);
        EXPECT_EQ(oTop.GetExecutionContextIdType(), ECIE_IMPORT_VPIF_FILE);
        // The recorded path starts at "src" and uses backslashes, whatever separators the build
        // uses.
        EXPECT_EQ(Narrow(oTop.GetFileWhereConstructed()),
                  "src\\utilities\\debuggingandexceptions\\executioncontextstack_test.cpp");
        // GoogleTest turns the test into a class named after suite and test, with the body in its
        // TestBody method.
        EXPECT_EQ(Narrow(oTop.GetFunctionWhereConstructed()),
                  "ExecutionContextLifetimeTest_OpensOnTheCallingThreadsStackWithItsSite_Test::"
                  "TestBody");
        EXPECT_EQ(oTop.GetLineNumWhereConstructed(), static_cast<std::uint32_t>(iLine));
        EXPECT_EQ(Narrow(oTop.GetMessageW()), "file a.xml");
        EXPECT_FALSE(oTop.IsLocationEmbeddedInMsg());
        {
            // Given no message arguments, the macro records an empty message. Its variable names
            // contain the line number, so they differ from those of the outer use.
            QD_OPEN_EXECUTION_CONTEXT(ECIE_EXPORT_VPIF_FILE);
            EXPECT_EQ(oThreadStack.GetSize(), nBefore + 2);
            EXPECT_TRUE(oThreadStack.GetContextAt(nBefore + 1).GetMessageW().IsEmpty());
        }
        // The closing brace ended the inner lifetime, so only the outer context remains above the
        // starting size.
        EXPECT_EQ(oThreadStack.GetSize(), nBefore + 1);
    }
    EXPECT_EQ(oThreadStack.GetSize(), nBefore);
}
