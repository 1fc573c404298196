// The installed source of value texts.
#include "filterpipeline/filterutilities/ivaluetextsource.h"

#include <atomic>

namespace
{

std::atomic<IValueTextSource*> g_poSource{nullptr};

}  // namespace

IValueTextSource* IValueTextSource::Get()
{
    return g_poSource.load();
}

void IValueTextSource::Set(IValueTextSource* poSource)
{
    g_poSource.store(poSource);
}
