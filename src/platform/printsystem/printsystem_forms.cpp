// The print system: forms.
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printsystem_internal.h"

namespace platform
{

using namespace printsystem_internal;

// ---------------------------------------------------------------------------
// Forms
// ---------------------------------------------------------------------------

DWORD EnumForms(HANDLE hPrinter, DWORD dwLevel, BYTE* pForm, DWORD cbBuf, DWORD* pcbNeeded,
                DWORD* pcReturned)
{
    if (!Lookup(hPrinter))
        return Fail(ERROR_INVALID_HANDLE);
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumForms, {}, dwLevel))
        return Fail(dw);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    auto vo = AllForms();
    return Fail(
        CopyList(vo, sizeof(FORM_INFO_1W), LayoutForm, pForm, cbBuf, pcbNeeded, pcReturned));
}

DWORD GetForm(HANDLE hPrinter, const WCHAR* pFormName, DWORD dwLevel, BYTE* pForm, DWORD cbBuf,
              DWORD* pcbNeeded)
{
    if (!Lookup(hPrinter))
        return Fail(ERROR_INVALID_HANDLE);
    if (DWORD dw = Injected(PrintSystemCallEnum::GetForm, {}, dwLevel, View(pFormName)))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    for (const auto& o : AllForms())
        if (Same(o.sName, View(pFormName)))
        {
            Layout oLayout(sizeof(FORM_INFO_1W));
            LayoutForm(oLayout, 0, o);
            return Fail(oLayout.CopyTo(pForm, cbBuf, pcbNeeded, ERROR_INSUFFICIENT_BUFFER));
        }
    return Fail(ERROR_INVALID_FORM_NAME);
}

DWORD AddForm(HANDLE hPrinter, DWORD dwLevel, const BYTE* pForm)
{
    if (!Lookup(hPrinter))
        return Fail(ERROR_INVALID_HANDLE);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pForm)
        return Fail(ERROR_INVALID_PARAMETER);
    const auto& r = *reinterpret_cast<const FORM_INFO_1W*>(pForm);
    if (DWORD dw = Injected(PrintSystemCallEnum::AddForm, {}, dwLevel, View(r.pName)))
        return Fail(dw);
    if (!r.pName || !*r.pName || r.Size.cx <= 0 || r.Size.cy <= 0)
        return Fail(ERROR_INVALID_PARAMETER);
    for (const auto& o : AllForms())
        if (Same(o.sName, r.pName))
            return Fail(ERROR_FILE_EXISTS);
    LONG al[7] = {r.Size.cx, r.Size.cy, r.ImageableArea.left, r.ImageableArea.top,
                  r.ImageableArea.right, r.ImageableArea.bottom,
                  // A driver's form stays the printer's; anything else,
                  // a claimed built-in one included, is the user's.
                  static_cast<LONG>(r.Flags == FORM_PRINTER ? FORM_PRINTER : FORM_USER)};
    std::vector<std::uint8_t> vb(sizeof al);
    std::memcpy(vb.data(), al, sizeof al);
    return Fail(static_cast<DWORD>(
        IRegistryStore::Default().SetValue(FormsKey(), r.pName, REG_BINARY, vb)));
}

DWORD DeleteForm(HANDLE hPrinter, const WCHAR* pFormName)
{
    if (!Lookup(hPrinter))
        return Fail(ERROR_INVALID_HANDLE);
    if (DWORD dw = Injected(PrintSystemCallEnum::DeleteForm, {}, 0, View(pFormName)))
        return Fail(dw);
    for (const auto& o : AllForms())
        if (Same(o.sName, View(pFormName)))
        {
            if (o.dwFlags == FORM_BUILTIN)
                return Fail(ERROR_ACCESS_DENIED);
            return Fail(
                static_cast<DWORD>(IRegistryStore::Default().DeleteValue(FormsKey(), o.sName)));
        }
    return Fail(ERROR_INVALID_FORM_NAME);
}

}  // namespace platform
