// A data model of the real settings store, capabilities manager and observer
// managers with the constraint engine and its host over it, for the tests of
// the engine, its conditions and its feature states. Two option features are
// supported and required at the job: sides and output-bin.
#pragma once

#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/featureinfo.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/datamodeldll/constraintenginemkiihost.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/featureref/optionfeatureref.h"

#include <gtest/gtest.h>

namespace constraintenginetest
{
using namespace DataModelIds;

constexpr tagValueEnum VAL_ONE_SIDED = VAL_SIDES_ONE_SIDED;
constexpr tagValueEnum VAL_TWO_SIDED_LONG = VAL_TWO_SIDED_LONG_EDGE;
constexpr tagValueEnum VAL_TWO_SIDED_SHORT = VAL_TWO_SIDED_SHORT_EDGE;

inline FeatureIdWithContext Top(tagFeatureEnum eFeature)
{
    return FeatureIdWithContext(FeatureId(eFeature));
}

/// A data model with sides and output-bin supported at the job, and the
/// engine and its host over it.
class ConstraintEngineTest : public ::testing::Test
{
protected:
    explicit ConstraintEngineTest(bool fOutputBinRequired = true)
        : m_poHost(new ConstraintEngineMkIIHost(m_oModel, m_oModel.m_oFeatureChanges)),
          m_oEngine(m_poHost.StaticCast<IConstraintEngineMkIIHost>())
    {
        FeatureIdList oList;
        oList.AddFeature(FEAT_SIDES);
        oList.AddFeature(FEAT_OUTPUT_BIN);
        m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList,
                                                                      true);
        m_oModel.m_oCapabilities.AddOptionsCapability(
            Top(FEAT_SIDES),
            {ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG), ValueId(VAL_TWO_SIDED_SHORT)},
            false);
        m_oModel.m_oCapabilities.AddOptionsCapability(
            Top(FEAT_OUTPUT_BIN),
            {ValueId(VAL_STACKER), ValueId(VAL_STACKER1), ValueId(VAL_STACKER2)}, false);
        m_oModel.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(), FeatureId(FEAT_SIDES),
                                                    true);
        if (fOutputBinRequired)
            m_oModel.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(),
                                                        FeatureId(FEAT_OUTPUT_BIN), true);
    }

    void Add(const Condition& oTrigger, const Condition& oTarget,
             const ConstraintMkIIOptions& oOptions = ConstraintMkIIOptions())
    {
        m_oEngine.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(oTrigger, oTarget, oOptions)));
    }
    void Start()
    {
        m_poHost->FillFeatureOrder(m_oEngine);
        m_oEngine.Initialize();
    }
    /// sides = two-sided-long-edge => output-bin != stacker, started, with
    /// stacker chosen; `oAtOnce` hears output-bin's value changes at once
    /// (so, when sides is set, the constraint's own write, inside its run).
    void StartStackerRestrictionHeardAtOnceBy(IObserver& oAtOnce)
    {
        Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
            Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
        Start();
        Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER));
        m_oModel.RegisterObserver(oAtOnce, SETTINGS_CURRENT, Top(FEAT_OUTPUT_BIN),
                                  FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                  OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    }
    /// The host as while the constraints run after the user's changes, when
    /// the states record previous values: for tests that drive a state
    /// directly, outside a run.
    void AsInAConstraintRun() { m_poHost->RunConstraintsAtPriority(OBSERVER_PRIORITY_CONSTRAINTS); }
    OptionFeatureRef Ref(tagFeatureEnum eFeature)
    {
        return OptionFeatureRef(m_oModel.GetFeatureRefComponents(), Top(eFeature));
    }
    /// The engine's state of a top-level feature, made when missing.
    SharedPtr<FeatureInfo> State(tagFeatureEnum eFeature)
    {
        SharedPtr<FeatureInfo> poState;
        m_poHost->GetFeatureInfo(poState, Top(eFeature), true);
        return poState;
    }
    ValueId Current(tagFeatureEnum eFeature)
    {
        ValueId oValue;
        if (m_oModel.m_oCurrent.GetOptionValue(Top(eFeature), oValue) != SETTING_SPECIFIED)
            return ValueId(VAL_UNSPECIFIED);
        return oValue;
    }

    TestDataModel m_oModel;
    SharedPtr<ConstraintEngineMkIIHost> m_poHost;
    ConstraintEngineMkII m_oEngine;
};

}  // namespace constraintenginetest
