/*
 * Ties the services to a data source held by address, which must outlive them.
 */
#include "datamodel/cbrs/cbrs.h"

CbrServices::CbrServices(CbrDataSource& oSource) : m_poSource(&oSource) {}
