// Execution contexts and throw sites once the per-thread storage has been
// cleaned up for process exit: a program of its own, since the clean-up
// cannot be undone.
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

/// Counts how often contexts of this class are destroyed.
class CountedContext final : public ExecutionContextBase
{
public:
    explicit CountedContext(int* piDestroyed)
        : ExecutionContextBase(ECIE_NOT_SPECIFIED, u"f", u"F", 1, false, u""),
          m_piDestroyed(piDestroyed)
    {
    }
    ~CountedContext() override { ++*m_piDestroyed; }
    std::unique_ptr<ExecutionContextBase> Clone() const override
    {
        return std::make_unique<CountedContext>(m_piDestroyed);
    }
    bool IsEqual(const ExecutionContextBase&) const override { return false; }
    bool LessThan(const ExecutionContextBase&) const override { return false; }
    CVString GetDumpDisplayString(bool) const override { return CVString(); }
    void Dump(bool) const override {}

private:
    int* m_piDestroyed;
};

void ThrowRegistryRequest()
{
    QD_THROW(ExceptionRegistryRequest, u"key %s", u"Printers");
}

}  // namespace

TEST(ContextsAfterExitTest, LifetimesFailCleanlyAndThrowSitesStillThrowTheirOwnException)
{
    {
        // Before the clean-up a thread opens contexts normally.
        QD_OPEN_EXECUTION_CONTEXT(ECIE_PROCESS_NOTIFICATION);
        EXPECT_EQ(UtilitiesDllPerThreadStorage::GetExecutionContextStack().GetSize(), 1u);
    }
    UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach();
    ASSERT_EQ(UtilitiesDllPerThreadStorage::GetStorageState(),
              UtilitiesDllPerThreadStorage::kStorageNone);

    // The first throw site finds no stack at all: its exception has none.
    try
    {
        ThrowRegistryRequest();
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const ExceptionRegistryRequest& e)
    {
        EXPECT_EQ(e.GetExceptionMesage().ToUtf8(), "key Printers");
        EXPECT_TRUE(e.GetExecutionContextStack().IsEmpty());
    }

    // A context handed to a lifetime that cannot be kept is destroyed, and the
    // storage's exception passes.
    int iDestroyed = 0;
    EXPECT_THROW(ExecutionContextLifetime(std::make_unique<CountedContext>(&iDestroyed)),
                 ExceptionAccessPriorToInitialization);
    EXPECT_EQ(iDestroyed, 1);

    // Later throw sites get the fallback stack and still throw their own class.
    EXPECT_THROW(ThrowRegistryRequest(), ExceptionRegistryRequest);
}
