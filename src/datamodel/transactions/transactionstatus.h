// TransactionStatus: the state of one level of a transaction manager.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// How many `BeginTransaction` calls are still open at the level, and whether
/// the changes are to be kept (true until one close asks to undo them).
class QDENGINE_API TransactionStatus
{
public:
    TransactionStatus() = default;
    virtual ~TransactionStatus() = default;
    TransactionStatus(const TransactionStatus&) = default;
    TransactionStatus& operator=(const TransactionStatus&) = default;

    /// "TransactionStatus(0x..): Transaction is OPEN|CLOSED with N
    /// BeginTransaction calls still in play. Expecting to KEEP|UNDO changes".
    virtual CVString GetDumpDisplayString() const;
    /// Does nothing.
    virtual void Dump() const {}

    std::uint32_t GetOpenCount() const { return m_uiOpenCount; }
    bool IsOpen() const { return m_uiOpenCount > 0; }
    bool GetKeep() const { return m_fKeep; }
    void Open() { ++m_uiOpenCount; }
    void Close() { --m_uiOpenCount; }
    void SetKeep(bool fKeep) { m_fKeep = fKeep; }
    /// Count 0, keep.
    void Reset()
    {
        m_uiOpenCount = 0;
        m_fKeep = true;
    }

private:
    std::uint32_t m_uiOpenCount = 0;
    bool m_fKeep = true;
};
