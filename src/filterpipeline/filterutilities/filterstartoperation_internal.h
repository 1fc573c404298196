// What the start of every filter's operation shares: the execution context
// of the call and the thread's single-threaded apartment.
#pragma once

#include "platform/xps/xpsinterfaces.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

#include <memory>

/// The execution context id of a filter's operation,
/// "ECIE_XPS_FILTER_START_OPERATION".
inline constexpr std::int32_t kXpsFilterStartOperationContext = 31641;

inline std::unique_ptr<ExecutionContextBase> MakeStartOperationContext(const char16_t* pszFunction,
                                                                       int iLine)
{
    return std::make_unique<BasicExecutionContext>(kXpsFilterStartOperationContext,
                                                   CVString(u"" __FILE__), CVString(pszFunction),
                                                   iLine, false, CVString());
}

/// Enters the apartment on construction and leaves it at `Leave` or at the
/// end of the scope, whichever comes first; leaves only what it entered.
class ScopedApartment
{
public:
    ScopedApartment()
        : m_bEntered(
              SUCCEEDED(platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED)))
    {
    }
    ScopedApartment(const ScopedApartment&) = delete;
    ScopedApartment& operator=(const ScopedApartment&) = delete;
    ~ScopedApartment() { Leave(); }
    void Leave()
    {
        if (m_bEntered)
            platform::CoUninitialize();
        m_bEntered = false;
    }

private:
    bool m_bEntered;
};
