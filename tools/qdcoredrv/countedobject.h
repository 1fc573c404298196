// The counted identity of the stand-in core driver's own objects: each answers
// IUnknown and one interface, and deletes itself at its last release.
#pragma once

#include "platform/com/unknown.h"

#include <atomic>

namespace qdcoredrv
{

/// An object of `TInterface` (whose identifier is `riid`) made with one
/// reference. The count is atomic: the print system may release from any
/// thread.
template <class TInterface>
class CountedObject : public TInterface
{
public:
    explicit CountedObject(const GUID& riid) : m_oInterfaceId(riid) {}
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    HRESULT QueryInterface(const GUID& riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid != IID_IUnknown && riid != m_oInterfaceId)
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<TInterface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_uRefs; }
    ULONG Release() override
    {
        const ULONG u = --m_uRefs;
        if (u == 0)
            delete this;
        return u;
    }

protected:
    ~CountedObject() override = default;

private:
    const GUID m_oInterfaceId;
    std::atomic<ULONG> m_uRefs{1};
};

}  // namespace qdcoredrv
