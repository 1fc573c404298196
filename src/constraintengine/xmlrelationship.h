// XmlRelationship: one relationship of a constraint file on its way to a
// definition, built the same way by both readers while they walk its
// children.
#pragma once

#include "constraintengine/condition.h"
#include "constraintengine/conditionbuilder.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/disablecondition.h"
#include "constraintengine/xmlconstraintimport.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// One relationship on its way to a definition: the trigger, the target and
/// the options, as both readers build them while they walk its children.
class QDENGINE_API XmlRelationship
{
public:
    /// `iLine` is where the relationship starts (0 when not known).
    XmlRelationship(const CVString& sType, const CVString& sId, const CVString& sSource,
                    std::int64_t iLine);

    bool IsUiStateRestriction() const { return m_sType == u"ui-state-restriction"; }
    /// An `if`: the built condition joins the trigger; the keywords are not used.
    void AddIf(ConditionBuilder& oBuilder);
    void AddAlways();
    /// A `then`: replaces the target, and merges the collected keywords.
    void SetThen(ConditionBuilder& oBuilder);
    ConstraintMkIIOptions& GetOptions() { return m_oOptions; }
    /// The relationship makes no definition; the first reason is logged.
    void Skip(const CVString& sReason);
    /// Logs a reading of the relationship that the file may not have meant.
    void Warn(const CVString& sText) const;
    /// A side named by a feature name the dictionary does not know is read
    /// as the unknown feature; logged.
    void ReadUnknownFeature(FeatureId& oFeature, const CVString& sName) const;
    /// Merges the type (a type that is not one of the format makes a
    /// restriction), and adds the definition to the import; a relationship
    /// without trigger or target, or one skipped, is logged with its id and
    /// adds nothing.
    void Finish(XmlConstraintImport& oImport);

    /// The always-true condition of `always`.
    static Condition AlwaysTrue();

private:
    CVString m_sType;
    CVString m_sId;
    CVString m_sSource;
    std::int64_t m_iLine;
    Condition m_oTrigger;
    Condition m_oTarget;
    SharedPtr<DisableCondition> m_poDisableTarget;
    ConstraintMkIIOptions m_oOptions;
    CVString m_sSkipReason;
};
