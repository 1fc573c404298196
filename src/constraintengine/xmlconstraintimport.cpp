/*
 * Passes the collected definitions on in stored order, choosing the integrator call by each
 * entry's removal flag; the entries stay stored, so a second Commit repeats them.
 */
#include "constraintengine/xmlconstraintimport.h"

#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintsintegratormkii.h"

bool XmlConstraintImport::Commit() const
{
    for (const Entry& oEntry : m_voEntries)
    {
        if (oEntry.fRemoval)
            m_oServices.poConstraints->AddConstraintRemovalDefinition(oEntry.poDefinition);
        else
            m_oServices.poConstraints->AddConstraintDefinition(oEntry.poDefinition);
    }
    return !m_voEntries.empty();
}
