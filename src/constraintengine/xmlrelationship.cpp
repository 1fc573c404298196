/*
 * Gathers the trigger, target and options of one relationship while a reader walks its children,
 * then turns them into at most one definition of an import. Conditions for the trigger accumulate,
 * while a later target of the plain kind replaces the earlier one. A problem met on the way does
 * not stop the walk: its reason is kept, and at the end it makes the relationship log that reason
 * and add nothing. The type decides both how the target is built and which option flags are merged
 * in last.
 */
#include "constraintengine/xmlrelationship.h"

#include "constraintengine/complexconditionoptions.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/xmlconstraintformat.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

using namespace DataModelIds;

XmlRelationship::XmlRelationship(const CVString& sType, const CVString& sId,
                                 const CVString& sSource, std::int64_t iLine)
    : m_sType(sType), m_sId(sId), m_sSource(sSource), m_iLine(iLine)
{
}

Condition XmlRelationship::AlwaysTrue()
{
    return Condition(ConstrainableFeature(FEAT_VDRV_DRIVER_PDL), NOT_EQUAL_TO, VAL_UNSPECIFIED,
                     ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED));
}

void XmlRelationship::AddIf(ConditionBuilder& oBuilder)
{
    const SharedPtr<Condition> poCondition = oBuilder.BuildCondition();
    if (poCondition.Get() == nullptr)
    {
        // A builder that yields no condition and names no problem leaves the trigger as it was;
        // only a named problem costs the relationship.
        if (!oBuilder.GetProblem().IsEmpty())
            Skip(oBuilder.GetProblem());
        return;
    }
    // The first condition becomes the trigger itself, because there is no left side to join yet.
    // Later ones nest to the left: conditions A, B and C give ((A, B), C).
    m_oTrigger = m_oTrigger.IsEmpty()
                     ? *poCondition
                     : Condition(m_oTrigger, *poCondition, ComplexConditionOptions());
}

void XmlRelationship::AddAlways()
{
    const Condition oAlways = AlwaysTrue();
    m_oTrigger =
        m_oTrigger.IsEmpty() ? oAlways : Condition(m_oTrigger, oAlways, ComplexConditionOptions());
}

void XmlRelationship::SetThen(ConditionBuilder& oBuilder)
{
    if (IsUiStateRestriction())
    {
        // Kept apart from the plain target, which stays empty for this type.
        m_poDisableTarget = oBuilder.BuildDisableCondition();
        // When the problem is empty no reason is recorded here, and Finish then reports "no
        // target".
        if (m_poDisableTarget.Get() == nullptr)
            Skip(oBuilder.GetProblem());
    }
    else
    {
        const SharedPtr<Condition> poCondition = oBuilder.BuildCondition();
        if (poCondition.Get() == nullptr && !oBuilder.GetProblem().IsEmpty())
            Skip(oBuilder.GetProblem());
        // A null result clears the target of an earlier call instead of keeping it.
        m_oTarget = poCondition.Get() != nullptr ? *poCondition : Condition();
    }
    oBuilder.ApplyUiStatesToOptions(m_oOptions);
}

void XmlRelationship::Skip(const CVString& sReason)
{
    // Later reasons are often consequences of the first, so the first one stays.
    if (m_sSkipReason.IsEmpty())
        m_sSkipReason = sReason;
}

void XmlRelationship::Warn(const CVString& sText) const
{
    xmlconstraintformat::Log(m_sSource, m_iLine,
                             CVString(u"relationship \"") + m_sId + u"\": " + sText);
}

void XmlRelationship::ReadUnknownFeature(FeatureId& oFeature, const CVString& sName) const
{
    oFeature = FeatureId(ConditionBuilder::UNKNOWN_FEATURE);
    Warn(CVString(u"unknown attribute-name \"") + sName + u"\" read as " +
         oFeature.GetAsCpssString());
}

void XmlRelationship::Finish(XmlConstraintImport& oImport)
{
    const bool fRemoval = m_sType == u"remove-constraint";
    if (m_sType == u"preference")
        m_oOptions =
            m_oOptions | ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE);
    else if (m_sType == u"default-restriction")
        m_oOptions = m_oOptions | ConstraintMkIIOptions(
                                      ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION);
    else if (m_sType == u"synchronization")
        m_oOptions = m_oOptions | ConstraintMkIIOptions(
                                      ConstraintMkIIOptions::CT_INTERATTRIBUTE_SYNCHRONIZATION);
    // Any other type, "restriction" or not, makes a restriction.

    Condition oTarget = m_oTarget;
    // A disable target takes precedence over the plain one.
    if (m_poDisableTarget.Get() != nullptr)
        oTarget = Condition(static_cast<const IConditionMkII&>(*m_poDisableTarget));
    // With both sides missing, the reason set here keeps the next check quiet, so the log says "no
    // trigger" only.
    if (m_sSkipReason.IsEmpty() && m_oTrigger.IsEmpty())
        Skip(u"no trigger");
    if (m_sSkipReason.IsEmpty() && oTarget.IsEmpty())
        Skip(u"no target");
    if (!m_sSkipReason.IsEmpty())
    {
        xmlconstraintformat::Log(
            m_sSource, m_iLine,
            CVString(u"relationship \"") + m_sId + u"\" skipped: " + m_sSkipReason);
        return;
    }
    try
    {
        SharedPtr<ConstraintMkIIDefinition> poDefinition(
            new ConstraintMkIIDefinition(m_oTrigger, oTarget, m_oOptions));
        // A removal goes into the import without this mark.
        if (!fRemoval)
            poDefinition->SetIsXmlConstraint();
        oImport.Add({poDefinition, fRemoval});
    }
    catch (const VelkorException&)
    {
        // What the definition refuses costs this relationship only.
        Warn(u"skipped: its definition cannot be made");
    }
}
