#include "datamodel/namedpaper/namedpaperservices.h"

NamedPaperServices::NamedPaperServices(const FeatureRefComponents& oComponents)
    : m_oComponents(oComponents)
{
}
