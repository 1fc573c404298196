// The record of the group of constraints that a thread is adding (its
// constraint execution context), the ids of the groups, and the compare type
// of shared pointers to such contexts. The twin of `ExecutionContextBase`
// with its own id table and lock.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>

/// Ids of the constraint groups, numbered from 31500 like the execution
/// contexts' ids but a table of their own. Never renumber. `CECIE_NO_MORE_ENUMS`
/// only marks the end.
enum ConstraintExecutionContextIdEnum : std::int32_t
{
#define QD_CONSTRAINT_EXECUTION_CONTEXT_ID(id, name) name = id,
#include "utilities/debuggingandexceptions/constraintexecutioncontextids.def"
#undef QD_CONSTRAINT_EXECUTION_CONTEXT_ID
};

/// Which group of constraints is being added, where the code that opened the
/// context is, and an optional comment. Same fields, rules and printed forms
/// as `ExecutionContextBase`, with names beginning "CECIE_". Belongs to one
/// thread; nothing here throws except the standard out-of-memory exception.
class QDSUPPORT_API ConstraintExecutionContextBase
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

    // Accessors.
    std::int32_t GetConstraintExecutionContextIdType() const { return m_iContextId; }
    std::int32_t GetContext() const { return m_iContextId; }
    const CVString& GetFileWhereConstructed() const { return m_sFileWhereConstructed; }
    const CVString& GetFunctionWhereConstructed() const { return m_sFunctionWhereConstructed; }
    std::uint32_t GetLineNumWhereConstructed() const
    {
        return static_cast<std::uint32_t>(m_iLineWhereConstructed);
    }
    bool IsLocationEmbeddedInMsg() const { return m_fLocationEmbeddedInMsg; }
    const CVString& GetMessageW() const { return m_sMessage; }
    /// True when the message is not empty.
    bool HasMessage() const { return !m_sMessage.IsEmpty(); }

    /// As `ExecutionContextBase::GetSingleLineLocationString`.
    CVString GetSingleLineLocationString() const;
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
    bool operator==(const ConstraintExecutionContextBase& oOther) const;
    bool operator<(const ConstraintExecutionContextBase& oOther) const;

    /// True for 31500 to 31513.
    static bool AssertValidContextIdType(std::int32_t iContextId);

private:
    std::int32_t m_iContextId;
    CVString m_sFileWhereConstructed;
    CVString m_sFunctionWhereConstructed;
    std::int32_t m_iLineWhereConstructed;
    bool m_fLocationEmbeddedInMsg;
    CVString m_sMessage;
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
