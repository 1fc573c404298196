// A scoped start and stop of the drawing library for a filter that draws.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>

/// Started by the constructor and shut down by the destructor. A copy takes
/// the token and status as they stand and counts as a start of its own, so
/// that every object's shutdown is matched.
class QDTICKET_API GDIPlus
{
public:
    /// The drawing library's status codes used here.
    enum Status : std::int32_t
    {
        Ok = 0,
        GdiplusNotInitialized = 18,
    };

    GDIPlus();
    GDIPlus(const GDIPlus& oOther);
    GDIPlus& operator=(const GDIPlus& oOther);
    virtual ~GDIPlus();

    Status GetGDIPlusStartStatus() const { return m_eStatus; }
    /// How many starts have not been shut down in this process (tests).
    static int GetStartedCount();

private:
    std::uintptr_t m_uToken = 0;
    Status m_eStatus = GdiplusNotInitialized;
};
