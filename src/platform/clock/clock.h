// The wall clock of the process: the present instant in seconds since the
// epoch. Tests install a fixed clock so that "now" is known.
#pragma once

#include "platform/exports.h"

#include <cstdint>

namespace platform
{

class QDPLATFORM_API IClock
{
public:
    virtual ~IClock() = default;

    /// The present instant, seconds since 1970-01-01 00:00:00 UTC.
    virtual std::int64_t Now() const = 0;

    /// The clock of this process: the one set for testing, else the system's.
    static IClock& Default();

    /// Installs `poClock` for the whole process; nullptr restores the system
    /// clock. The caller keeps ownership and keeps it alive.
    static void SetForTesting(IClock* poClock);
    /// The clock that `SetForTesting` installed, or null.
    static IClock* GetForTesting();
};

}  // namespace platform
