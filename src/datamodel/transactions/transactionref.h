// TransactionRef: the bracket around a change that makes it one undo step,
// or undoes it at once.
#pragma once

#include "platform/exports.h"

class TransactionManager;

/// Opens a transaction (or, with a new level, a group) on construction;
/// `Close` ends it once, keeping or undoing the changes. The destructor
/// closes nothing: a reference never closed leaves its level open, which then
/// reports no undo. The manager must outlive the reference.
class QDENGINE_API TransactionRef
{
public:
    TransactionRef(TransactionManager& oManager, bool fNewLevel);
    TransactionRef(const TransactionRef&) = delete;
    TransactionRef& operator=(const TransactionRef&) = delete;
    virtual ~TransactionRef();

    /// Does nothing.
    virtual void Dump() const {}

    /// The first call ends the transaction or group with `fKeep`; later
    /// calls do nothing.
    void Close(bool fKeep);
    bool IsClosed() const { return m_fClosed; }

private:
    TransactionManager& m_oManager;
    bool m_fClosed = false;
    bool m_fNewLevel;
};
