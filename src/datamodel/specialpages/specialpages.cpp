#include "datamodel/specialpages/specialpages.h"

SpecialPagesServices::SpecialPagesServices(const FeatureRefComponents& oComponents)
    : m_oComponents(oComponents)
{
}
