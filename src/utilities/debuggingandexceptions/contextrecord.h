// The fields that both context families record about the code that opened a
// context, with the comparison and the location text they share.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// A context id, the source file, function and line where the context was
/// opened, whether the message already says where, and an optional message.
/// The common base of `ExecutionContextBase` and
/// `ConstraintExecutionContextBase`; never used on its own.
class QDSUPPORT_API ContextRecord
{
public:
    const CVString& GetFileWhereConstructed() const { return m_sFileWhereConstructed; }
    const CVString& GetFunctionWhereConstructed() const { return m_sFunctionWhereConstructed; }
    std::uint32_t GetLineNumWhereConstructed() const
    {
        return static_cast<std::uint32_t>(m_iLineWhereConstructed);
    }
    bool IsLocationEmbeddedInMsg() const { return m_fLocationEmbeddedInMsg; }
    const CVString& GetMessageW() const { return m_sMessage; }

    /// "Class::Method line 12" when the function name holds "::", otherwise
    /// "file, Function line 12".
    CVString GetSingleLineLocationString() const;

protected:
    ContextRecord(std::int32_t iContextId, const CVString& sFileWhereConstructed,
                  const CVString& sFunctionWhereConstructed, std::int32_t iLineWhereConstructed,
                  bool fLocationEmbeddedInMsg, const CVString& sMessage);
    ContextRecord(const ContextRecord& oOther);
    ContextRecord& operator=(const ContextRecord& oOther);
    ~ContextRecord();

    std::int32_t GetRecordedContextId() const { return m_iContextId; }

    /// All six fields equal, strings unit by unit.
    bool operator==(const ContextRecord& oOther) const;
    /// By id (signed), then file (units as unsigned 16-bit values, a prefix
    /// first), then line (unsigned); function, flag and message do not count.
    bool operator<(const ContextRecord& oOther) const;

private:
    std::int32_t m_iContextId;
    CVString m_sFileWhereConstructed;
    CVString m_sFunctionWhereConstructed;
    std::int32_t m_iLineWhereConstructed;
    bool m_fLocationEmbeddedInMsg;
    CVString m_sMessage;
};
