// XpsPdevAdjustmentInterface: the plug-in's object that adjusts the imageable
// area of pages on the XPS path, by the private block's margins setting.
#pragma once

#include "complugins/workflow/workflowobject.h"
#include "datamodel/attributes/datamodelids.h"
#include "platform/exports.h"
#include "platform/printsystem/printoeminterfaces.h"

#include <atomic>

/// The feature of the private block that chooses the margins, and its values
/// that keep the paper's standard margins.
inline constexpr int kMarginsFeature = DataModelIds::FEAT_VDRV_MARGINS;  ///< "vdrv-margins"
inline constexpr int kStandardMarginsValue =
    DataModelIds::VAL_VDRV_MARGINS_STANDARD;  ///< "vdrv-margins-standard"
inline constexpr int kUnspecifiedMarginsValue = DataModelIds::VAL_UNSPECIFIED;  ///< "unspecified"

/// Made by the class factory for IPrintOemUIMXDC, counted among the library's
/// live objects while it lives. Its workflow object binds to the printer on
/// the first adjustment and gives its library back when the object goes.
/// One caller at a time; the reference count is atomic.
class QDUI_API XpsPdevAdjustmentInterface final : public IPrintOemUIMXDC
{
public:
    XpsPdevAdjustmentInterface();
    XpsPdevAdjustmentInterface(const XpsPdevAdjustmentInterface&) = delete;
    XpsPdevAdjustmentInterface& operator=(const XpsPdevAdjustmentInterface&) = delete;

    /// IUnknown and IPrintOemUIMXDC; otherwise null and E_NOINTERFACE.
    HRESULT QueryInterface(const GUID& riid, void** ppvObject) noexcept override;
    ULONG AddRef() noexcept override;
    /// At zero the workflow library is given back and the object freed.
    ULONG Release() noexcept override;

    /// With the margins "vdrv-margins-standard" (or unspecified) the
    /// rectangle loses the four margins of the DEVMODE's paper; any other
    /// margins keep it. E_FAIL without a DEVMODE or on any failure (reported),
    /// the rectangle then unchanged.
    HRESULT AdjustImageableArea(HANDLE hPrinter, DWORD cbDevmode, const DEVMODEW* poDevmode,
                                DWORD cbPrivate, const void* pvPrivate,
                                RECT* poImageableArea) noexcept override;
    /// E_NOTIMPL, the arguments unread.
    HRESULT AdjustImageCompression(HANDLE, DWORD, const DEVMODEW*, DWORD, const void*,
                                   LONG*) noexcept override
    {
        return E_NOTIMPL;
    }
    /// E_NOTIMPL, the arguments unread.
    HRESULT AdjustDPI(HANDLE, DWORD, const DEVMODEW*, DWORD, const void*, LONG*) noexcept override
    {
        return E_NOTIMPL;
    }

private:
    ~XpsPdevAdjustmentInterface() override;

    std::atomic<ULONG> m_uRefCount{1};
    WorkflowObject m_oWorkflow;  ///< unbound until the first adjustment
};
