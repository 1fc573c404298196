// The system's reference-counted pointer. Its count block comes from the pool
// of the calling thread and goes back to the pool of the releasing thread.
#pragma once

#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <cstdint>
#include <new>
#include <type_traits>

/// The count block that every `SharedPtr` points to. Every library lays it out
/// the same way and takes it from pools of 16-byte blocks.
struct SharedPtrInfoStruct
{
    void* pvObject;         ///< may be null
    std::uint32_t uiCount;  ///< holders of this block; a plain integer
    bool fOwns;             ///< delete the object when the count reaches 0
};
static_assert(sizeof(SharedPtrInfoStruct) == 16, "count blocks are 16 bytes");

/// Compare type that uses the object type's own `operator==` and `operator<`.
/// Other compare types offer the same two static members.
struct SharedPtrCompare
{
    template <class T>
    static bool IsEqual(const T& o1, const T& o2)
    {
        return o1 == o2;
    }
    template <class T>
    static bool IsLess(const T& o1, const T& o2)
    {
        return o1 < o2;
    }
};

/// The tag of the getters that hand out a shared copy of a pointer as a
/// pointer to a derived class, without a check of the object's kind.
enum SharedPtrStaticCastEnum
{
    SharedPtrStaticCast,
};

/// A counted pointer to a T. Never without a count block once constructed; an
/// empty one holds a block whose object is null. The count is a plain integer:
/// a SharedPtr, its copies and its object are used by one thread at a time
/// (handing them to another thread requires that the first no longer touches
/// them). Releasing the last holder deletes the object when the block owns it
/// (through a virtual destructor where T has one) and returns the block to the
/// releasing thread's pool. Construction throws what the pool throws
/// (std::bad_alloc, or the per-thread storage's exceptions); nothing else
/// throws. Comparison and dereference require an object.
template <class T, class Compare = SharedPtrCompare>
class SharedPtr
{
public:
    /// Takes a fresh block {object, count 1, owns} from the calling thread's pool.
    /// When no block can be had the exception leaves and the object stays the
    /// caller's.
    explicit SharedPtr(T* poObject = nullptr, bool fOwns = true)
        : m_poInfo(NewInfo(poObject, fOwns))
    {
    }
    /// Shares the other's block.
    SharedPtr(const SharedPtr& oOther) : m_poInfo(oOther.m_poInfo) { ++m_poInfo->uiCount; }
    ~SharedPtr() { Unshare(); }

    /// Shares the other's block; assigning a pointer to itself changes nothing.
    SharedPtr& operator=(const SharedPtr& oOther)
    {
        if (&oOther != this)
        {
            ++oOther.m_poInfo->uiCount;  // first: `oOther` may be held only through this one
            Unshare();
            m_poInfo = oOther.m_poInfo;
        }
        return *this;
    }

    /// Holds `poObject` in a fresh block; does nothing (not even to the
    /// ownership flag) when `poObject` is the object already held. When no
    /// block can be had, this one is unchanged and the object stays the
    /// caller's.
    void Reset(T* poObject = nullptr, bool fOwns = true)
    {
        if (poObject == Get())
            return;
        SharedPtrInfoStruct* poInfo = NewInfo(poObject, fOwns);
        Unshare();
        m_poInfo = poInfo;
    }
    /// Clears the block's ownership and returns the object: every holder keeps
    /// pointing at it and no release deletes it.
    T* ReleaseOwnership()
    {
        m_poInfo->fOwns = false;
        return Get();
    }

    // Accessors.
    T* Get() const { return static_cast<T*>(m_poInfo->pvObject); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    /// True when this is the only holder of the block.
    bool IsUnshared() const { return m_poInfo->uiCount <= 1; }
    std::uint32_t GetReferenceCount() const { return m_poInfo->uiCount; }
    bool OwnsObject() const { return m_poInfo->fOwns; }
    const SharedPtrInfoStruct* GetInfo() const { return m_poInfo; }

    /// A pointer to the same object as a U, sharing this one's count block (the
    /// count goes up by one). No check of the object's kind is made, and the
    /// object is not touched. Requires: U and T are classes of one
    /// single-inheritance chain, so that both name the object at one address.
    template <class U, class UCompare = SharedPtrCompare>
    SharedPtr<U, UCompare> StaticCast() const
    {
        static_assert(std::is_base_of_v<T, U> || std::is_base_of_v<U, T>,
                      "a shared pointer is cast only along its class chain");
        return SharedPtr<U, UCompare>(m_poInfo);
    }

    /// The two objects compared through Compare. Requires: both hold objects.
    bool operator==(const SharedPtr& oOther) const { return Compare::IsEqual(**this, *oOther); }
    bool operator<(const SharedPtr& oOther) const { return Compare::IsLess(**this, *oOther); }

private:
    friend struct SharedPtrTestAccess;
    template <class U, class UCompare>
    friend class SharedPtr;

    /// Shares `poInfo`; without a block, takes a fresh one {null, count 1, owns}
    /// for this one holder.
    explicit SharedPtr(SharedPtrInfoStruct* poInfo)
    {
        if (poInfo == nullptr)
        {
            m_poInfo = NewInfo(nullptr, true);
            return;
        }
        m_poInfo = poInfo;
        ++m_poInfo->uiCount;
    }

    static SharedPtrInfoStruct* NewInfo(T* poObject, bool fOwns)
    {
        void* pvBlock = UtilitiesDllPerThreadStorage::GetCallingThreadPool().AllocateFromPool(
            sizeof(SharedPtrInfoStruct));
        return new (pvBlock) SharedPtrInfoStruct{poObject, 1, fOwns};
    }

    /// Releases this holder: at count 0 deletes an owned object and gives the
    /// block to the calling thread's pool.
    void Unshare()
    {
        SharedPtrInfoStruct* poInfo = m_poInfo;
        m_poInfo = nullptr;
        if (--poInfo->uiCount != 0)
            return;
        if (poInfo->fOwns && poInfo->pvObject != nullptr)
            delete static_cast<T*>(poInfo->pvObject);
        UtilitiesDllPerThreadStorage::GetCallingThreadPool().ReturnToPool(
            poInfo, sizeof(SharedPtrInfoStruct));
    }

    SharedPtrInfoStruct* m_poInfo;
};
