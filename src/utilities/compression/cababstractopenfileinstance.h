// CabAbstractOpenFileInstance: one open instance of a cabinet pseudo-file.
#pragma once

#include <cstdint>
#include <memory>

/// One opening of a pseudo-file of the cabinet contexts, named by its handle.
/// Owned by the file that lists it (CabAbstractFile). One thread at a time.
class CabAbstractOpenFileInstance
{
public:
    explicit CabAbstractOpenFileInstance(std::int64_t llHandle) : m_llHandle(llHandle) {}
    virtual ~CabAbstractOpenFileInstance() = default;
    CabAbstractOpenFileInstance(const CabAbstractOpenFileInstance&) = delete;
    CabAbstractOpenFileInstance& operator=(const CabAbstractOpenFileInstance&) = delete;

    /// A new instance of the same handle, as a file lists it.
    virtual std::unique_ptr<CabAbstractOpenFileInstance> Clone() const = 0;
    /// Whether `oOther` is the same kind of instance in the same state.
    virtual bool IsEqual(const CabAbstractOpenFileInstance& oOther) const = 0;
    /// Does nothing.
    virtual void Dump() const {}

    std::int64_t GetHandle() const { return m_llHandle; }

private:
    std::int64_t m_llHandle;  ///< -1 for an opening that failed
};
