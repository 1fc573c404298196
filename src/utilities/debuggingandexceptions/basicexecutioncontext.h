// The execution context that operations open, with its printed form.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/executioncontextbase.h"

/// The concrete execution context. Printed as "OEMDM_MERGE: message
/// (Printer::Open line 12)": the id's name without prefix, the message when
/// asked for and not empty, and the location unless the message embeds it.
class QDSUPPORT_API BasicExecutionContext final : public ExecutionContextBase
{
public:
    BasicExecutionContext(std::int32_t iContextId, const CVString& sFileWhereConstructed,
                          const CVString& sFunctionWhereConstructed,
                          std::int32_t iLineWhereConstructed, bool fLocationEmbeddedInMsg,
                          const CVString& sMessage);
    BasicExecutionContext(const BasicExecutionContext& oOther);
    BasicExecutionContext& operator=(const BasicExecutionContext& oOther);
    ~BasicExecutionContext() override;

    bool operator==(const BasicExecutionContext& oOther) const
    {
        return ExecutionContextBase::operator==(oOther);
    }
    bool operator<(const BasicExecutionContext& oOther) const
    {
        return ExecutionContextBase::operator<(oOther);
    }

    std::unique_ptr<ExecutionContextBase> Clone() const override;
    /// False when the other is not a `BasicExecutionContext`.
    bool IsEqual(const ExecutionContextBase& oOther) const override;
    bool LessThan(const ExecutionContextBase& oOther) const override;
    CVString GetDumpDisplayString(bool fIncludeMessage) const override;
    void Dump(bool fVerbose) const override;
};
