// Exceptions become HRESULTs at the COM boundary.
#include "utilities/debuggingandexceptions/comboundary.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

#include <new>

namespace
{

// Turns the exception being handled into an HRESULT. The public handler rethrows it to learn its
// type, shows it if the options ask for that, and then either maps it by kind or returns E_FAIL.
HRESULT MapByKind(const std::exception& oException)
{
    // A success code such as S_FALSE would tell the caller that the call had worked, so it becomes
    // E_FAIL.
    if (const auto* poCom = dynamic_cast<const VelkorComException*>(&oException))
        return FAILED(poCom->GetHresult()) ? poCom->GetHresult() : E_FAIL;
    if (dynamic_cast<const ExceptionOutOfMemory*>(&oException) != nullptr ||
        dynamic_cast<const std::bad_alloc*>(&oException) != nullptr)
        return E_OUTOFMEMORY;
    if (dynamic_cast<const ExceptionInvalidArgument*>(&oException) != nullptr)
        return E_INVALIDARG;
    if (dynamic_cast<const ExceptionInvalidArgumentNullPointer*>(&oException) != nullptr)
        return E_POINTER;
    return E_FAIL;
}

/// Shows the exception (null for one that is no standard exception) as the
/// options ask; a failure to show it is not reported.
void Report(const ComBoundaryOptions& oOptions, const std::exception* poException) noexcept
{
    if (!oOptions.fDisplay)
        return;
    // The function is noexcept, so an exception leaving the display code would end the process.
    try
    {
        VelkorException::DisplayExceptionMessage(false, oOptions.fSuppressDisplay, poException,
                                                 CVString(), 0, CVString(oOptions.pszFunction),
                                                 nullptr, oOptions.hOwner, CVString(), CVString());
    }
    catch (...)
    {
    }
}

}  // namespace

HRESULT HandleExceptionAtComBoundary(const ComBoundaryOptions& oOptions) noexcept
{
    try
    {
        // Rethrows the exception in flight; with none in flight this calls std::terminate.
        throw;
    }
    catch (const std::exception& oException)
    {
        Report(oOptions, &oException);
        return oOptions.eMapping == ComBoundaryMappingEnum::ByKind ? MapByKind(oException) : E_FAIL;
    }
    catch (...)
    {
        // A thrown value such as an int has no standard interface, so it is shown as null and
        // cannot be mapped by kind.
        Report(oOptions, nullptr);
        return E_FAIL;
    }
}
