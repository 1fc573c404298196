// The record of the group of constraints that a thread is adding (its
// constraint execution context), the ids of the groups, and the compare type
// of shared pointers to such contexts. The twin of `ExecutionContextBase`
// with its own id table and lock.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/contextrecord.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>

/// Ids of the constraint groups, numbered from 31500 like the execution
/// contexts' ids but a table of their own. Never renumber. `CECIE_NO_MORE_ENUMS`
/// only marks the end.
enum ConstraintExecutionContextIdEnum : std::int32_t
{
#define QD_CONSTRAINT_EXECUTION_CONTEXT_ID(id, name) name = (id),
#include "utilities/debuggingandexceptions/constraintexecutioncontextids.def"
#undef QD_CONSTRAINT_EXECUTION_CONTEXT_ID
};

/// Which group of constraints is being added, where the code that opened the
/// context is, and an optional comment. Same fields, rules and printed forms
/// as `ExecutionContextBase`, with names beginning "CECIE_". Belongs to one
/// thread; nothing here throws except the standard out-of-memory exception.
class QDSUPPORT_API ConstraintExecutionContextBase : public ContextRecord
{
public:
    ConstraintExecutionContextBase(std::int32_t iContextId, const CVString& sFileWhereConstructed,
                                   const CVString& sFunctionWhereConstructed,
                                   std::int32_t iLineWhereConstructed, bool fLocationEmbeddedInMsg,
                                   const CVString& sMessage);
    /// Empty file and function, line 0, flag false.
    ConstraintExecutionContextBase(std::int32_t iContextId, const CVString& sMessage);
    virtual ~ConstraintExecutionContextBase();

    virtual std::unique_ptr<ConstraintExecutionContextBase> Clone() const = 0;
    virtual bool IsEqual(const ConstraintExecutionContextBase& oOther) const = 0;
    virtual bool LessThan(const ConstraintExecutionContextBase& oOther) const = 0;
    virtual CVString GetDumpDisplayString(bool fIncludeMessage) const = 0;
    virtual void Dump(bool fVerbose) const = 0;

    // Accessors; the other fields' are the record's.
    std::int32_t GetConstraintExecutionContextIdType() const { return GetRecordedContextId(); }
    std::int32_t GetContext() const { return GetRecordedContextId(); }
    /// True when the message is not empty.
    bool HasMessage() const { return !GetMessageW().IsEmpty(); }

    CVString GetContextDebugDisplayString(bool fWithPrefix) const;
    /// "CECIE_ADD_UI_COMMON_CONSTRAINTS" with the prefix, without it the name
    /// less "CECIE_"; empty outside the table. Takes the lock
    /// "ConstraintExecutionContextIdStringMapResource".
    static CVString GetDebugDisplayString(std::int32_t iContextId, bool fWithPrefix, bool fUnused);
    /// The name of `iContextId` joined with this context's message by
    /// "::COMMENT:: ". With the prefix a blank message is left out; without it
    /// only an empty one is. Empty (message too) for an id outside the table.
    CVString GetContextAndMessage(std::int32_t iContextId, bool fWithPrefix, bool fUnused) const;

protected:
    ConstraintExecutionContextBase(const ConstraintExecutionContextBase& oOther);
    ConstraintExecutionContextBase& operator=(const ConstraintExecutionContextBase& oOther);
    // operator== and operator< are the record's.

    /// True for 31500 to 31513.
    static bool AssertValidContextIdType(std::int32_t iContextId);
};

/// Compare type of `SharedPtr<ConstraintExecutionContextBase, ...>`, through
/// `IsEqual` and `LessThan`.
struct ConstraintExecutionContextBaseCompare
{
    static bool IsEqual(const ConstraintExecutionContextBase& o1,
                        const ConstraintExecutionContextBase& o2)
    {
        return o1.IsEqual(o2);
    }
    static bool IsLess(const ConstraintExecutionContextBase& o1,
                       const ConstraintExecutionContextBase& o2)
    {
        return o1.LessThan(o2);
    }
};
