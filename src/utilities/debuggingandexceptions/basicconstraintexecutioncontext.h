// The constraint execution context that constraint-building code opens.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/constraintexecutioncontextbase.h"

/// The concrete constraint execution context; printed as
/// `BasicExecutionContext` is, with this family's names.
class QDSUPPORT_API BasicConstraintExecutionContext final : public ConstraintExecutionContextBase
{
public:
    // Takes a full location. Set the embedded flag when the message already contains it, as the
    // flag is handed on to the code that builds the printed text.
    BasicConstraintExecutionContext(std::int32_t iContextId, const CVString& sFileWhereConstructed,
                                    const CVString& sFunctionWhereConstructed,
                                    std::int32_t iLineWhereConstructed, bool fLocationEmbeddedInMsg,
                                    const CVString& sMessage);
    // For a context without a known location.
    BasicConstraintExecutionContext(std::int32_t iContextId, const CVString& sMessage);
    BasicConstraintExecutionContext(const BasicConstraintExecutionContext& oOther);
    BasicConstraintExecutionContext& operator=(const BasicConstraintExecutionContext& oOther);
    ~BasicConstraintExecutionContext() override;

    // Both sides are known to be of this final class, so the base's comparison is enough and no
    // type check is needed, unlike in IsEqual.
    bool operator==(const BasicConstraintExecutionContext& oOther) const
    {
        return ConstraintExecutionContextBase::operator==(oOther);
    }
    bool operator<(const BasicConstraintExecutionContext& oOther) const
    {
        return ConstraintExecutionContextBase::operator<(oOther);
    }

    // Returns a new, independent object that the caller owns.
    std::unique_ptr<ConstraintExecutionContextBase> Clone() const override;
    /// False when the other is not a `BasicConstraintExecutionContext`.
    bool IsEqual(const ConstraintExecutionContextBase& oOther) const override;
    // Accepts any context of the family and, unlike IsEqual, does not look at the concrete type.
    bool LessThan(const ConstraintExecutionContextBase& oOther) const override;
    CVString GetDumpDisplayString(bool fIncludeMessage) const override;
    // Does nothing in this class.
    void Dump(bool fVerbose) const override;
};
