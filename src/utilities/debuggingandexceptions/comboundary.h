// The one wrapper through which every COM entry point and exported C function
// runs its body, so that no exception crosses into the caller: whatever the
// body throws becomes an HRESULT.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <exception>
#include <type_traits>

/// How an entry point turns an exception into its result.
enum class ComBoundaryMappingEnum
{
    /// `VelkorComException`: its HRESULT (E_FAIL when that is no failure);
    /// out of memory (`ExceptionOutOfMemory`, `std::bad_alloc`): E_OUTOFMEMORY;
    /// `ExceptionInvalidArgument`: E_INVALIDARG;
    /// `ExceptionInvalidArgumentNullPointer`: E_POINTER; anything else: E_FAIL.
    ByKind,
    /// Every exception gives E_FAIL.
    AlwaysFail,
};

/// What the boundary does besides returning the HRESULT.
struct ComBoundaryOptions
{
    ComBoundaryMappingEnum eMapping = ComBoundaryMappingEnum::ByKind;
    /// Show the exception to the user (`VelkorException::DisplayExceptionMessage`,
    /// not forced) before returning.
    bool fDisplay = false;
    /// Passed as the suppress flag of that display.
    bool fSuppressDisplay = false;
    /// The entry point's name ("VelkorUI::DevicePropertySheets") and the
    /// owner window of the box.
    const char16_t* pszFunction = u"";
    HWND hOwner = nullptr;
};

/// Maps the exception in flight to an HRESULT and reports it as the options
/// say. Call only from inside a handler (`catch (...)`). Never throws.
QDSUPPORT_API HRESULT HandleExceptionAtComBoundary(const ComBoundaryOptions& oOptions) noexcept;

/// Runs `fnBody` and returns its HRESULT (S_OK for a body that returns
/// nothing); an exception that leaves the body is mapped by
/// `HandleExceptionAtComBoundary`.
///     return CallAtComBoundary([&] { return m_poObject->DoWork(); });
template <typename Body>
HRESULT CallAtComBoundary(Body&& fnBody, const ComBoundaryOptions& oOptions = {}) noexcept
{
    try
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>)
        {
            fnBody();
            return S_OK;
        }
        else
        {
            return static_cast<HRESULT>(fnBody());
        }
    }
    catch (...)
    {
        return HandleExceptionAtComBoundary(oOptions);
    }
}
