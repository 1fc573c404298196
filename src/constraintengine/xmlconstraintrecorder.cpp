/*
 * Renders each definition to text on arrival, so later changes to it leave the recorded lines as
 * they were.
 */
#include "constraintengine/xmlconstraintrecorder.h"

#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/xmlconstraintdump.h"

void XmlConstraintRecorder::AddConstraintDefinition(
    const SharedPtr<ConstraintMkIIDefinition>& poDefinition)
{
    m_vsLines.push_back(xmlconstraintdump::GetCanonicalLine(*poDefinition, false));
}

void XmlConstraintRecorder::AddConstraintRemovalDefinition(
    const SharedPtr<ConstraintMkIIDefinition>& poDefinition)
{
    // Additions go into the same list; only the true passed here sets a removal apart.
    m_vsLines.push_back(xmlconstraintdump::GetCanonicalLine(*poDefinition, true));
}
