// The XPS imageable-area object.
#include "complugins/xpspdevadjustmentinterface.h"

#include "complugins/layout/layoutfeaturemanager.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/oemcf.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <array>
#include <cstdint>
#include <exception>

namespace
{

// Both catch blocks of AdjustImageableArea end here. That method is noexcept, so an exception
// escaping from the reporting itself would terminate the process; the catch-all below drops it
// instead. `po` is null when what was caught is not a std::exception.
void Report(const std::exception* po, int iLine) noexcept
{
    try
    {
        VelkorException::DisplayExceptionMessage(
            false, false, po, CVString(u"xpspdevadjustmentinterface"), iLine,
            CVString(u"XpsPdevAdjustmentInterface::AdjustImageableArea"),
            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
            CVString());
    }
    catch (...)
    {
    }
}

}  // namespace

// Pairs with the count in the destructor. The reference count starts at 1, so the creator owns a
// reference from the outset and must release it.
XpsPdevAdjustmentInterface::XpsPdevAdjustmentInterface()
{
    LibraryCounts::ObjectConstructed();
}

XpsPdevAdjustmentInterface::~XpsPdevAdjustmentInterface()
{
    LibraryCounts::ObjectDestroyed();
}

HRESULT XpsPdevAdjustmentInterface::QueryInterface(const GUID& riid, void** ppvObject) noexcept
{
    if (ppvObject == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPrintOemUIMXDC)
    {
        *ppvObject = static_cast<IPrintOemUIMXDC*>(this);
        // The pointer handed out carries its own reference, which the receiver gives back through
        // Release.
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG XpsPdevAdjustmentInterface::AddRef() noexcept
{
    return ++m_uRefCount;
}

ULONG XpsPdevAdjustmentInterface::Release() noexcept
{
    // The result is kept in a local because, once the count has dropped, another holder's Release
    // may free the object; the member must not be read again.
    const ULONG uCount = --m_uRefCount;
    if (uCount != 0)
        return uCount;
    try
    {
        // Done ahead of the delete so that a std::exception from it is caught here and the object
        // is still freed.
        m_oWorkflow.ReleaseWorkflowLibrary();
    }
    catch (const std::exception&)
    {
        // The library is unloaded all the same; the object goes.
    }
    delete this;
    return 0;
}

HRESULT XpsPdevAdjustmentInterface::AdjustImageableArea(HANDLE hPrinter, DWORD cbDevmode,
                                                        const DEVMODEW* poDevmode, DWORD,
                                                        const void*, RECT* poImageableArea) noexcept
{
    try
    {
        // Binding precedes the argument checks, so it also happens on a call that then returns
        // E_FAIL for a null DEVMODE or rectangle.
        m_oWorkflow.BindToPrinter(hPrinter);
        if (poDevmode == nullptr || poImageableArea == nullptr)
            return E_FAIL;
        // The DEVMODE is read in a copy of the bytes the caller passed.
        const auto* pb = reinterpret_cast<const BYTE*>(poDevmode);
        ByteBuffer oCopy(pb, pb + PrivateDevmodeBlock::GetReadableSize(pb, cbDevmode));
        // dmPaperSize is read from the copy further down, so a copy shorter than the public
        // structure is refused first.
        if (oCopy.size() < sizeof(DEVMODEW))
            return E_FAIL;
        auto* poCopy = reinterpret_cast<DEVMODEW*>(oCopy.data());
        VDevmode oDevmode(poCopy, static_cast<DWORD>(oCopy.size()), true);
        const int iMargins = static_cast<int>(
            oDevmode.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kMarginsFeature)));
        // Margins other than these two count as success, not failure: the caller gets S_OK and its
        // rectangle as it was.
        if (iMargins != kStandardMarginsValue && iMargins != kUnspecifiedMarginsValue)
            return S_OK;
        const std::array<std::int32_t, 4> aiPaper = {poImageableArea->left, poImageableArea->top,
                                                     poImageableArea->right,
                                                     poImageableArea->bottom};
        std::array<std::int32_t, 4> aiMargins{};
        LayoutFeatureManager::GetImageableAreaMarginsForPaper(
            m_oWorkflow.GetProductDataObj(), hPrinter, poCopy->dmPaperSize, aiPaper, aiMargins);
        // The rectangle is first written here, after the calls that may throw, which is what keeps
        // it unchanged on failure. Margins come in the order left, top, right, bottom and each
        // moves its edge inwards: (0, 0, 150000, 200000) with margins 5292, 4064, 0 and 25400
        // becomes (5292, 4064, 150000, 174600).
        poImageableArea->left += aiMargins[0];
        poImageableArea->top += aiMargins[1];
        poImageableArea->right -= aiMargins[2];
        poImageableArea->bottom -= aiMargins[3];
        return S_OK;
    }
    catch (const std::exception& e)
    {
        // __LINE__ identifies the catch block that was reached, not the place of the throw.
        Report(&e, __LINE__);
    }
    catch (...)
    {
        Report(nullptr, __LINE__);
    }
    return E_FAIL;
}
