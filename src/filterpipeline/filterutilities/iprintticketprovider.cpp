// The installed print ticket API.
#include "filterpipeline/filterutilities/iprintticketprovider.h"

#include <atomic>

namespace
{

std::atomic<IPrintTicketProvider*> g_poProvider{nullptr};

}  // namespace

IPrintTicketProvider* IPrintTicketProvider::Get()
{
    return g_poProvider.load();
}

void IPrintTicketProvider::Set(IPrintTicketProvider* poProvider)
{
    g_poProvider.store(poProvider);
}
