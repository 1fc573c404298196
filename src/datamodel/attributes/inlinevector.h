// InlineVector: a sequence that holds its first N elements inside itself and
// moves to the heap only when it grows beyond them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

/// The part of the `std::vector` interface that setting paths use, with room
/// for `N` elements inside the object: most paths have a handful of levels,
/// so copying or building one does not allocate. The heap block's address
/// shares the room of the inline elements, so that the object is no larger
/// than they are and two counts. Iterators are pointers; as with a vector, a
/// change of the size may invalidate them.
template <typename T, std::size_t N>
class InlineVector
{
    static_assert(N > 0, "an inline vector holds at least one element inside");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    InlineVector() noexcept {}
    InlineVector(std::initializer_list<T> aoValues) { assign(aoValues.begin(), aoValues.end()); }
    /// A copy of a sequence beyond the inline room takes room for one more
    /// element: a copy made to be extended (the path of a child element)
    /// then takes it without a second block. A shorter copy is inline.
    InlineVector(const InlineVector& oOther)
    {
        if (oOther.m_uSize > N)
            reserve(size_type{oOther.m_uSize} + 1);
        assign(oOther.begin(), oOther.end());
    }
    InlineVector(InlineVector&& oOther) noexcept(std::is_nothrow_move_constructible_v<T>)
    {
        TakeFrom(oOther);
    }
    ~InlineVector() { Release(); }

    InlineVector& operator=(const InlineVector& oOther)
    {
        if (&oOther != this)
            assign(oOther.begin(), oOther.end());
        return *this;
    }
    InlineVector& operator=(InlineVector&& oOther) noexcept(std::is_nothrow_move_constructible_v<T>)
    {
        if (&oOther != this)
        {
            Release();
            TakeFrom(oOther);
        }
        return *this;
    }

    size_type size() const noexcept { return m_uSize; }
    bool empty() const noexcept { return m_uSize == 0; }
    size_type capacity() const noexcept { return m_uCapacity; }

    T* data() noexcept { return IsInline() ? Inline() : m_oStorage.po; }
    const T* data() const noexcept { return IsInline() ? Inline() : m_oStorage.po; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + m_uSize; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + m_uSize; }

    T& operator[](size_type u) { return data()[u]; }
    const T& operator[](size_type u) const { return data()[u]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[m_uSize - 1]; }
    const T& back() const { return data()[m_uSize - 1]; }

    void reserve(size_type uCapacity)
    {
        if (uCapacity > m_uCapacity)
            Grow(uCapacity);
    }

    void clear() noexcept
    {
        std::destroy(begin(), end());
        m_uSize = 0;
    }

    void push_back(const T& oValue)
    {
        if (m_uSize == m_uCapacity)
        {
            // `oValue` may be an element of this one: copy it before growing.
            T oCopy(oValue);
            Grow(size_type{m_uCapacity} * 2);
            ::new (static_cast<void*>(end())) T(std::move(oCopy));
        }
        else
            ::new (static_cast<void*>(end())) T(oValue);
        ++m_uSize;
    }

    void push_back(T&& oValue)
    {
        if (m_uSize == m_uCapacity)
            Grow(size_type{m_uCapacity} * 2);
        ::new (static_cast<void*>(end())) T(std::move(oValue));
        ++m_uSize;
    }

    void pop_back()
    {
        --m_uSize;
        std::destroy_at(end());
    }

    iterator insert(const_iterator itPosition, const T& oValue)
    {
        const auto uIndex = static_cast<size_type>(itPosition - begin());
        T oCopy(oValue);
        push_back(std::move(oCopy));
        std::rotate(begin() + uIndex, end() - 1, end());
        return begin() + uIndex;
    }

    iterator erase(const_iterator itPosition) { return erase(itPosition, itPosition + 1); }

    iterator erase(const_iterator itFirst, const_iterator itLast)
    {
        T* poFirst = begin() + (itFirst - begin());
        T* poLast = begin() + (itLast - begin());
        if (poFirst != poLast)
        {
            T* poNewEnd = std::move(poLast, end(), poFirst);
            std::destroy(poNewEnd, end());
            m_uSize = static_cast<std::uint32_t>(poNewEnd - begin());
        }
        return poFirst;
    }

    /// Replaces the elements by copies of [first, last), which must not be
    /// elements of this one.
    template <typename It>
    void assign(It itFirst, It itLast)
    {
        clear();
        reserve(static_cast<size_type>(std::distance(itFirst, itLast)));
        T* po = data();
        for (; itFirst != itLast; ++itFirst)
        {
            ::new (static_cast<void*>(po + m_uSize)) T(*itFirst);
            ++m_uSize;
        }
    }

    void swap(InlineVector& oOther) noexcept(std::is_nothrow_move_constructible_v<T>)
    {
        InlineVector oTemporary(std::move(oOther));
        oOther = std::move(*this);
        *this = std::move(oTemporary);
    }

    friend bool operator==(const InlineVector& a, const InlineVector& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    /// A heap block is always larger than the inline room.
    bool IsInline() const noexcept { return m_uCapacity == N; }
    T* Inline() noexcept { return reinterpret_cast<T*>(m_oStorage.ab); }
    const T* Inline() const noexcept { return reinterpret_cast<const T*>(m_oStorage.ab); }

    /// Moves the elements into a heap block of `uCapacity` (more than `N`)
    /// elements.
    void Grow(size_type uCapacity)
    {
        T* poNew = std::allocator<T>().allocate(uCapacity);
        std::uninitialized_move(begin(), end(), poNew);
        std::destroy(begin(), end());
        if (!IsInline())
            std::allocator<T>().deallocate(m_oStorage.po, m_uCapacity);
        m_oStorage.po = poNew;
        m_uCapacity = static_cast<std::uint32_t>(uCapacity);
    }

    /// Destroys the elements and gives back a heap block; leaves this one
    /// empty and inline.
    void Release() noexcept
    {
        clear();
        if (!IsInline())
            std::allocator<T>().deallocate(m_oStorage.po, m_uCapacity);
        m_uCapacity = N;
    }

    /// Takes the elements of `oOther` (this one empty and inline), which
    /// is left empty and inline.
    void TakeFrom(InlineVector& oOther)
    {
        if (oOther.IsInline())
        {
            std::uninitialized_move(oOther.begin(), oOther.end(), Inline());
            m_uSize = oOther.m_uSize;
            oOther.clear();
            return;
        }
        m_oStorage.po = oOther.m_oStorage.po;
        m_uSize = oOther.m_uSize;
        m_uCapacity = oOther.m_uCapacity;
        oOther.m_uSize = 0;
        oOther.m_uCapacity = N;
    }

    union Storage
    {
        alignas(T) unsigned char ab[N * sizeof(T)];
        T* po;
    };
    Storage m_oStorage;
    std::uint32_t m_uSize = 0;
    std::uint32_t m_uCapacity = N;
};
