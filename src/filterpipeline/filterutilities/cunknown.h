// The library's counted COM identity, the base of its filter, SAX handler and
// stream objects.
#pragma once

#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"

#include <atomic>

/// Implements the counted identity of one interface `Interface`: the count
/// starts at 1, `QueryInterface` answers IUnknown and the stored interface
/// id, `Release` deletes the object at 0. Copies take the count and both ids
/// (a copy starts with the source's count). The count is atomic.
template <typename Interface>
class CUnknown : public Interface
{
public:
    explicit CUnknown(const GUID& oIid) : m_oIid(oIid) {}
    CUnknown(const GUID& oClsid, const GUID& oIid) : m_oIid(oIid), m_oClsid(oClsid) {}
    CUnknown(const CUnknown& oOther)
        : Interface(oOther),
          m_iReferences(oOther.m_iReferences.load()),
          m_oIid(oOther.m_oIid),
          m_oClsid(oOther.m_oClsid)
    {
    }
    CUnknown& operator=(const CUnknown& oOther)
    {
        m_iReferences.store(oOther.m_iReferences.load());
        m_oIid = oOther.m_oIid;
        m_oClsid = oOther.m_oClsid;
        return *this;
    }
    ~CUnknown() override = default;

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override
    {
        if (ppvObject == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == m_oIid)
        {
            *ppvObject = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_iReferences); }
    ULONG Release() override
    {
        const int iCount = --m_iReferences;
        if (iCount == 0)
            delete this;
        return static_cast<ULONG>(iCount);
    }

    void SetCLSID(const GUID& oClsid) { m_oClsid = oClsid; }
    const GUID& GetCLSID() const { return m_oClsid; }
    void SetIID(const GUID& oIid) { m_oIid = oIid; }
    const GUID& GetIID() const { return m_oIid; }

private:
    std::atomic<int> m_iReferences{1};
    GUID m_oIid;
    GUID m_oClsid{};
};
