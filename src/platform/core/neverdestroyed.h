// NeverDestroyed<T>: an object that is built in place on first use and never
// destroyed, for state that code may still reach while a library's or the
// process's objects go. The object lives in the holder's own storage, not on
// the heap, so that it leaves nothing behind when the library that holds it
// is unloaded: the leak checker finds no allocation whose pointer went away
// with the library.
#pragma once

#include <new>
#include <utility>

namespace platform
{

template <typename T>
class NeverDestroyed final
{
public:
    template <typename... Args>
    explicit NeverDestroyed(Args&&... args)
    {
        ::new (static_cast<void*>(m_abStorage)) T(std::forward<Args>(args)...);
    }
    ~NeverDestroyed() = default;  // the object itself stays
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& Get() { return *std::launder(reinterpret_cast<T*>(m_abStorage)); }

private:
    alignas(T) unsigned char m_abStorage[sizeof(T)];
};

}  // namespace platform
