// The record of one operation that a thread is running (its execution
// context), the ids that name the operations, and the compare type through
// which shared pointers to contexts are compared.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/contextrecord.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>

/// Ids of the execution contexts, numbered from 31500. Printed by name in
/// diagnostics ("ECIE_OEMDM_MERGE"); the numbers are kept in exceptions and
/// compared by callers; never renumber. `ECIE_NO_MORE_ENUMS` only marks the
/// end and is no valid context id.
enum ExecutionContextIdEnum : std::int32_t
{
#define QD_EXECUTION_CONTEXT_ID(id, name) name = (id),
#include "utilities/debuggingandexceptions/executioncontextids.def"
#undef QD_EXECUTION_CONTEXT_ID
};

/// Which operation a thread is running: a context id, the source file,
/// function and line where the operation opened the context, whether the
/// message already says where, and an optional message. Contexts are made on
/// the heap, handed to an `ExecutionContextLifetime` and shared by the
/// thread's `ExecutionContextStack` and by every exception that copied it; no
/// operation changes a field afterwards. A context belongs to one thread.
/// Nothing here throws except the standard out-of-memory exception.
class QDSUPPORT_API ExecutionContextBase : public ContextRecord
{
public:
    /// The id is not checked (see `AssertValidContextIdType`).
    ExecutionContextBase(std::int32_t iContextId, const CVString& sFileWhereConstructed,
                         const CVString& sFunctionWhereConstructed,
                         std::int32_t iLineWhereConstructed, bool fLocationEmbeddedInMsg,
                         const CVString& sMessage);
    virtual ~ExecutionContextBase();

    /// A new copy of the same concrete class.
    virtual std::unique_ptr<ExecutionContextBase> Clone() const = 0;
    /// Equality with a context of any concrete class (false across classes).
    virtual bool IsEqual(const ExecutionContextBase& oOther) const = 0;
    /// Order with a context of any concrete class.
    virtual bool LessThan(const ExecutionContextBase& oOther) const = 0;
    /// The context as one line of text, with its message when asked for.
    virtual CVString GetDumpDisplayString(bool fIncludeMessage) const = 0;
    /// Does nothing.
    virtual void Dump(bool fVerbose) const = 0;

    // Accessors; the other fields' are the record's.
    std::int32_t GetExecutionContextIdType() const { return GetRecordedContextId(); }

    /// The name of this context's id, as `GetDebugDisplayString` gives it.
    CVString GetContextDebugDisplayString(bool fWithPrefix) const;
    /// The name of any id: "ECIE_OEMDM_MERGE" with the prefix, "OEMDM_MERGE"
    /// without; empty for an id outside the table. The third argument has no
    /// effect. Takes the lock "ExecutionContextIdStringMapResource".
    static CVString GetDebugDisplayString(std::int32_t iContextId, bool fWithPrefix, bool fUnused);

protected:
    ExecutionContextBase(const ExecutionContextBase& oOther);
    ExecutionContextBase& operator=(const ExecutionContextBase& oOther);

    // operator== and operator< are the record's.

    /// True for 31500 to 31651, the ids of real operations.
    static bool AssertValidContextIdType(std::int32_t iContextId);
};

/// Compare type of `SharedPtr<ExecutionContextBase, ...>`: two shared pointers
/// are equal or ordered as their contexts are, through `IsEqual` and
/// `LessThan`. Both must hold contexts.
struct ExecutionContextBaseCompare
{
    static bool IsEqual(const ExecutionContextBase& o1, const ExecutionContextBase& o2)
    {
        return o1.IsEqual(o2);
    }
    static bool IsLess(const ExecutionContextBase& o1, const ExecutionContextBase& o2)
    {
        return o1.LessThan(o2);
    }
};
