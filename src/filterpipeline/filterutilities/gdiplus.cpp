// The drawing library's start and stop: the library itself needs no set-up
// on this platform, so a start hands out a token and counts it.
#include "filterpipeline/filterutilities/gdiplus.h"

#include <atomic>

namespace
{

std::atomic<int> g_iStarted{0};
std::atomic<std::uintptr_t> g_uNextToken{1};

}  // namespace

GDIPlus::GDIPlus()
{
    m_uToken = g_uNextToken++;
    ++g_iStarted;
    m_eStatus = Ok;
}

GDIPlus::GDIPlus(const GDIPlus& oOther) : m_uToken(oOther.m_uToken), m_eStatus(oOther.m_eStatus)
{
    if (m_uToken != 0)
        ++g_iStarted;
}

GDIPlus& GDIPlus::operator=(const GDIPlus& oOther)
{
    if (this != &oOther)
    {
        if (oOther.m_uToken != 0)
            ++g_iStarted;
        if (m_uToken != 0)
            --g_iStarted;
        m_uToken = oOther.m_uToken;
        m_eStatus = oOther.m_eStatus;
    }
    return *this;
}

GDIPlus::~GDIPlus()
{
    if (m_uToken != 0)
        --g_iStarted;
    m_uToken = 0;
    m_eStatus = GdiplusNotInitialized;
}

int GDIPlus::GetStartedCount()
{
    return g_iStarted.load();
}
