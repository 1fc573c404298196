// Constraint execution contexts: their own id table, names with comments, and
// the stack string that constraint diagnostics print.
#include "utilities/debuggingandexceptions/constraintexecutioncontextstack.h"

#include "utilities/debuggingandexceptions/basicconstraintexecutioncontext.h"
#include "utilities/debuggingandexceptions/constraintexecutioncontextlifetime.h"
#include "utilities/debuggingandexceptions/executioncontextbase.h"
#include "utilities/debuggingandexceptions/executioncontextstack.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

// Tests constraint contexts from the single record up to the thread's own stack. The first group
// builds contexts directly and checks names, joined comments, equality and order; the fixture
// tests push onto a private stack and compare its printed forms literally; the last test goes
// through the macro and the per-thread storage. Strings are converted to UTF-8 here so that they
// can be compared with plain literals.
std::string Narrow(const CVString& s)
{
    return s.ToUtf8();
}

// The using-declaration makes the protected static check public for the tests. The pure virtual
// methods stay unimplemented, so the struct is abstract and can only be used through its static
// members.
struct ValidityProbe : ConstraintExecutionContextBase
{
    using ConstraintExecutionContextBase::AssertValidContextIdType;
};

}  // namespace

// The rows sit on the edges of the table: 31500 and 31513 are the first and last valid ids, 31514
// has a name but is not valid, and 31499 and 31515 have neither.
TEST(ConstraintExecutionContextBaseTest, IdsAreNamedFromTheirOwnTable)
{
    static const struct
    {
        std::int32_t iId;
        const char* pszWithPrefix;
        const char* pszWithoutPrefix;
        bool fValid;
    } s_aCases[] = {
        {31500, "CECIE_NOT_SPECIFIED", "NOT_SPECIFIED", true},
        {31502, "CECIE_ADD_DI_KEST_CONSTRAINTS", "ADD_DI_KEST_CONSTRAINTS", true},
        {31508, "CECIE_ADD_UI_COMMON_CONSTRAINTS", "ADD_UI_COMMON_CONSTRAINTS", true},
        {31513, "CECIE_ADD_UI_QUORIN_CONSTRAINTS", "ADD_UI_QUORIN_CONSTRAINTS", true},
        {31514, "CECIE_NO_MORE_ENUMS", "NO_MORE_ENUMS", false},
        {31515, "", "", false},  // named in the other table, not in this one
        {31499, "", "", false},
    };
    for (const auto& oCase : s_aCases)
    {
        // The rows share the same assertions, so the trace puts the id into a failure message to
        // show which row failed.
        SCOPED_TRACE(oCase.iId);
        EXPECT_EQ(
            Narrow(ConstraintExecutionContextBase::GetDebugDisplayString(oCase.iId, true, false)),
            oCase.pszWithPrefix);
        EXPECT_EQ(
            Narrow(ConstraintExecutionContextBase::GetDebugDisplayString(oCase.iId, false, false)),
            oCase.pszWithoutPrefix);
        EXPECT_EQ(ValidityProbe::AssertValidContextIdType(oCase.iId), oCase.fValid);
    }
    // The same number means another name in the execution contexts' table.
    EXPECT_EQ(Narrow(ExecutionContextBase::GetDebugDisplayString(31515, true, false)),
              "ECIE_INSTANTIATE_WALKUP_DM");
}

TEST(ConstraintExecutionContextBaseTest, ShortContextHasNoLocation)
{
    const BasicConstraintExecutionContext oContext(31501, u"x");
    EXPECT_TRUE(oContext.GetFileWhereConstructed().IsEmpty());
    EXPECT_TRUE(oContext.GetFunctionWhereConstructed().IsEmpty());
    EXPECT_EQ(oContext.GetLineNumWhereConstructed(), 0u);
    EXPECT_FALSE(oContext.IsLocationEmbeddedInMsg());
    EXPECT_TRUE(oContext.HasMessage());
    EXPECT_EQ(oContext.GetContext(), 31501);
    EXPECT_EQ(oContext.GetConstraintExecutionContextIdType(), 31501);
    EXPECT_EQ(Narrow(oContext.GetSingleLineLocationString()), ",  line 0");
    EXPECT_EQ(Narrow(oContext.GetDumpDisplayString(true)),
              "ADD_DI_COMMON_CONSTRAINTS: x (,  line 0)");
    EXPECT_FALSE(BasicConstraintExecutionContext(31501, u"").HasMessage());
}

TEST(ConstraintExecutionContextBaseTest, NameIsJoinedWithTheComment)
{
    // In the blank-comment row the text without prefix ends in two spaces: one closes the
    // separator "::COMMENT:: ", the other is the comment itself.
    static const struct
    {
        std::int32_t iId;
        const char16_t* pszMessage;
        const char* pszWithPrefix;
        const char* pszWithoutPrefix;
    } s_aCases[] = {
        {31508, u"x", "CECIE_ADD_UI_COMMON_CONSTRAINTS::COMMENT:: x",
         "ADD_UI_COMMON_CONSTRAINTS::COMMENT:: x"},
        {31508, u"", "CECIE_ADD_UI_COMMON_CONSTRAINTS", "ADD_UI_COMMON_CONSTRAINTS"},
        // A blank comment: dropped with the prefix, kept without it.
        {31508, u" ", "CECIE_ADD_UI_COMMON_CONSTRAINTS", "ADD_UI_COMMON_CONSTRAINTS::COMMENT::  "},
        // A tab is no blank.
        {31500, u"\t", "CECIE_NOT_SPECIFIED::COMMENT:: \t", "NOT_SPECIFIED::COMMENT:: \t"},
        // An id outside the table gives nothing, not even the comment.
        {31515, u"x", "", ""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszWithPrefix);
        // The id asked for is not necessarily the context's own.
        const BasicConstraintExecutionContext oContext(31500, oCase.pszMessage);
        // The last argument is false in this call and true in the next; the expected texts do not
        // depend on it.
        EXPECT_EQ(Narrow(oContext.GetContextAndMessage(oCase.iId, true, false)),
                  oCase.pszWithPrefix);
        EXPECT_EQ(Narrow(oContext.GetContextAndMessage(oCase.iId, false, true)),
                  oCase.pszWithoutPrefix);
    }
}

// Order looks at fewer fields than equality does, so contexts can be unequal while neither is less
// than the other.
TEST(ConstraintExecutionContextBaseTest, EqualityAndOrderFollowTheExecutionContexts)
{
    const BasicConstraintExecutionContext oA(31502, u"f", u"A::B", 3, false, u"x");
    const BasicConstraintExecutionContext oOtherMessage(31502, u"f", u"A::B", 3, false, u"y");
    // Only the message differs: it breaks equality but has no part in the order. A container
    // sorted by `LessThan` would take these two for the same key.
    EXPECT_FALSE(oA.IsEqual(oOtherMessage));
    EXPECT_FALSE(oA.LessThan(oOtherMessage));
    EXPECT_FALSE(oOtherMessage.LessThan(oA));
    // The temporary that `Clone` returns lives until the end of the full expression, so the
    // reference taken from it is valid throughout the comparison.
    EXPECT_TRUE(oA.IsEqual(*oA.Clone()));
    // Id and file are equal here, so the line decides: 3 is less than 4.
    EXPECT_TRUE(oA < BasicConstraintExecutionContext(31502, u"f", u"A::B", 4, false, u"x"));
    // The id decides before the file is looked at: 31502 is less than 31503, although the empty
    // file name on the right would sort before "f".
    EXPECT_TRUE(oA < BasicConstraintExecutionContext(31503, u""));
}

// Gives each test a new, empty stack of its own, so the literal texts and depths do not depend on
// contexts that are already open on the running thread.
class ConstraintExecutionContextStackTest : public testing::Test
{
protected:
    ConstraintExecutionContextStack m_oStack;
};

TEST_F(ConstraintExecutionContextStackTest, EmptyStackPrintsNoEntries)
{
    EXPECT_EQ(Narrow(m_oStack.GetStackString()), "\r\n\t\t\t");
    EXPECT_EQ(m_oStack.GetMostRecentContext(), CECIE_NOT_SPECIFIED);
    EXPECT_EQ(Narrow(m_oStack.GetMostRecentContextDisplayString(true)), "<No Context>");
    // The header holds the id of the running thread, which differs from run to run, so the
    // expected text is built here with the same padding to four hex digits.
    char szHeader[128];
    std::snprintf(szHeader, sizeof szHeader,
                  "Constraint Execution context (Thread=0x%04x) (0 levels deep):\r\n",
                  static_cast<unsigned>(gettid()));
    EXPECT_EQ(Narrow(m_oStack.GetMultiLineDisplayString(true)), szHeader);
}

// Shows how a comment is added without changing the group: a second context repeats the id on top
// of the stack and carries the text as its message.
TEST_F(ConstraintExecutionContextStackTest, GroupStaysWhileCommentsAreAdded)
{
    const ConstraintExecutionContextLifetime oGroup(
        m_oStack, std::make_unique<BasicConstraintExecutionContext>(
                      CECIE_ADD_DI_KEST_CONSTRAINTS, u"src\\constraintengine\\kest.cpp",
                      u"KestConstraints::Add", 40, false, u""));
    {
        // `GetMostRecentContext` is evaluated as an argument, before the new context is pushed, so
        // it still reads the id of `oGroup`.
        const ConstraintExecutionContextLifetime oComment(
            m_oStack, std::make_unique<BasicConstraintExecutionContext>(
                          m_oStack.GetMostRecentContext(), u"duplex needs a finisher"));
        EXPECT_EQ(m_oStack.GetMostRecentContext(), CECIE_ADD_DI_KEST_CONSTRAINTS);
        // Each line has four tabs and then the indent: two spaces for the bottom entry, four for
        // the one above it. The bottom entry has an empty message and so no "::COMMENT:: ".
        EXPECT_EQ(Narrow(m_oStack.GetStackString()),
                  "\r\n"
                  "\t\t\t\t  CECIE_ADD_DI_KEST_CONSTRAINTS\r\n"
                  "\t\t\t\t    CECIE_ADD_DI_KEST_CONSTRAINTS::COMMENT:: duplex needs a finisher\r\n"
                  "\t\t\t");
        char szHeader[128];
        std::snprintf(szHeader, sizeof szHeader,
                      "Constraint Execution context (Thread=0x%04x) (2 levels deep):\r\n",
                      static_cast<unsigned>(gettid()));
        EXPECT_EQ(Narrow(m_oStack.GetMultiLineDisplayString(true)),
                  std::string(szHeader) +
                      "  ADD_DI_KEST_CONSTRAINTS (KestConstraints::Add line 40)\r\n"
                      "    ADD_DI_KEST_CONSTRAINTS: duplex needs a finisher (,  line 0)\r\n");
    }
    // Leaving the inner scope popped the comment alone; the group stays until `oGroup` goes out of
    // scope at the end of the test.
    EXPECT_EQ(m_oStack.GetSize(), 1u);
    EXPECT_EQ(m_oStack.GetMostRecentContext(), CECIE_ADD_DI_KEST_CONSTRAINTS);
}

// Uses the real per-thread stacks, which may already hold entries, so the sizes are compared with
// those read at the start instead of with fixed numbers.
TEST(ConstraintExecutionContextLifetimeTest, OpensOnTheCallingThreadsOwnConstraintStack)
{
    ConstraintExecutionContextStack& oThreadStack =
        UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
    const std::size_t nContexts =
        UtilitiesDllPerThreadStorage::GetExecutionContextStack().GetSize();
    const std::size_t nBefore = oThreadStack.GetSize();
    {
        // The macro declares a local object, so the context stays open up to the closing brace of
        // this block.
        QD_OPEN_CONSTRAINT_EXECUTION_CONTEXT(CECIE_ADD_UI_COMMON_CONSTRAINTS, u"common");
        // This has to be an ASSERT: `GetContextAt(nBefore)` below does not check its index and
        // would read past the end if the push had not happened.
        ASSERT_EQ(oThreadStack.GetSize(), nBefore + 1);
        EXPECT_EQ(oThreadStack.GetMostRecentContext(), CECIE_ADD_UI_COMMON_CONSTRAINTS);
        EXPECT_EQ(Narrow(oThreadStack.GetContextAt(nBefore).GetMessageW()), "common");
        // The execution-context stack is a separate one.
        EXPECT_EQ(UtilitiesDllPerThreadStorage::GetExecutionContextStack().GetSize(), nContexts);
    }
    // The count is back where it began, which shows that the macro's object popped its entry when
    // the block ended.
    EXPECT_EQ(oThreadStack.GetSize(), nBefore);
}
