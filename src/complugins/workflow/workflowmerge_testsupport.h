// A small printer's DEVMODE feature manager and a stand-in DEVMODE, for the
// tests and the benchmark of a DEVMODE merged through the workflow library.
#pragma once

#include "complugins/vdevmode/vdevmode.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "driverpackage/qdstep/workflowcontract.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/sharedptr.h"

namespace workflowmergetest
{

using namespace DataModelIds;

constexpr auto VAL_ONE_SIDED = VAL_SIDES_ONE_SIDED;
constexpr auto VAL_TWO_SIDED_LONG = VAL_TWO_SIDED_LONG_EDGE;

/// The DEVMODE feature manager of a small printer: "sides" (one-sided,
/// two-sided-long-edge) and "output-bin" (stacker, stacker-1), both required,
/// with the constraint sides = two-sided-long-edge => output-bin != stacker;
/// it writes dmDuplex from "sides" and reads nothing of the DEVMODE.
class PrinterFeatureManager final : public IWorkflowFeatureManager, public DataSource
{
public:
    // The manager keeps a reference to the `VDevmode` and does not own it, so the `VDevmode` has
    // to outlive the manager.
    explicit PrinterFeatureManager(VDevmode& oDevmode) : m_oDevmode(oDevmode) {}

    // The data model's "sides" value goes straight into the public DEVMODE. The mode and the flag
    // are ignored, so the outcome depends on the data model alone.
    void SetCurrentMsSettingsFromDataModel(FeatureServices& oServices, int, bool) override
    {
        // Counted before the null check, so `m_iWrites` tells how often the call came, even when
        // there was no DEVMODE to write to.
        ++m_iWrites;
        DEVMODEW* poDevmode = m_oDevmode.GetPublicDevmode();
        if (poDevmode == nullptr)
            return;
        // The feature is dereferenced unchecked, so "sides" must be in the data model, as
        // `IntegrateSourceData` declares it.
        const ValueId oSides =
            oServices.GetOptionFeature(FeatureIdWithContext(FeatureId(FEAT_SIDES)))->GetValue();
        // In a DEVMODE, 1 is simplex and 2 is duplex along the long edge. Any value other than
        // two-sided-long-edge ends up as 1.
        poDevmode->dmDuplex = oSides == ValueId(VAL_TWO_SIDED_LONG) ? 2 : 1;
    }
    // Only the call is counted. The data model gets no value from here, so a "sides" value in it
    // must have another source.
    void SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices&, int) override
    {
        ++m_iReads;
    }
    // Manager and data source are one object, so the reference is good for exactly as long as the
    // manager lives.
    DataSource& GetDataSourcePart() override { return *this; }

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        // One list serves both calls below, so a feature added to it becomes supported and
        // required at once and then needs options and a default too.
        FeatureIdList oRoot;
        oRoot.AddFeature(FEAT_SIDES);
        oRoot.AddFeature(FEAT_OUTPUT_BIN);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddOptionsCapability(FeatureIdWithContext(FeatureId(FEAT_SIDES)),
                                   {ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG)}, false);
        oCaps.AddOptionsCapability(FeatureIdWithContext(FeatureId(FEAT_OUTPUT_BIN)),
                                   {ValueId(VAL_STACKER), ValueId(VAL_STACKER1)}, false);
        // The defaults, one-sided with stacker, keep the constraint below, because its first
        // condition does not hold for one-sided.
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(FeatureIdWithContext(FeatureId(FEAT_SIDES)),
                                 ValueId(VAL_ONE_SIDED));
        oDefaults.SetOptionValue(FeatureIdWithContext(FeatureId(FEAT_OUTPUT_BIN)),
                                 ValueId(VAL_STACKER));
        // The first condition is the "if", the second the "then". Two-sided with stacker breaks
        // the rule, two-sided with stacker-1 keeps it, and one-sided goes with either bin.
        oInterfaces.GetConstraintsIntegrator().AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(FEAT_SIDES, EQUAL_TO, ValueId(VAL_TWO_SIDED_LONG), ConditionOptions()),
                Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, ValueId(VAL_STACKER), ConditionOptions()),
                ConstraintMkIIOptions())));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

    VDevmode& m_oDevmode;
    // Both counters start at 0 with the object and are never reset by it, so compare differences
    // when one manager serves several merges.
    int m_iReads = 0;
    int m_iWrites = 0;
};

/// A DEVMODE whose private block holds entry 1 with the document properties
/// sides = two-sided-long-edge and output-bin = stacker.
inline ByteBuffer MakeStandInDevmode()
{
    namespace Block = PrivateDevmodeBlock;
    // The layout is 220 public bytes, 24 bytes of private header, then the block, which therefore
    // starts at byte 244.
    constexpr std::size_t kPublic = 220;
    constexpr std::size_t kBlockAt = 24;
    // The buffer starts zeroed, so DEVMODE fields not set below read as 0.
    ByteBuffer oBytes(static_cast<DWORD>(kPublic + kBlockAt + Block::kBlockSize), 0);
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    poDevmode->dmSize = kPublic;
    // `dmDriverExtra` counts the bytes behind `dmSize`, so header and block together; the two
    // sizes then add up to the buffer's size. The sum must fit a 16-bit WORD.
    poDevmode->dmDriverExtra = static_cast<WORD>(kBlockAt + Block::kBlockSize);
    // The block's offset is counted from the start of the private part, not of the DEVMODE: 24 is
    // stored at byte 228 and leads to byte 244.
    Block::WriteU16(oBytes.data() + kPublic + 8, kBlockAt);
    Block::WriteEmptyBlock(oBytes.data() + kPublic + kBlockAt);
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_SIDES),
                            AttributeBytesOptionValue(AttributeBytesValueId(VAL_TWO_SIDED_LONG)));
    // Together with two-sided-long-edge this breaks the constraint that `PrinterFeatureManager`
    // declares, so the stored settings cannot all survive a merge that enforces it.
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_OUTPUT_BIN),
                            AttributeBytesOptionValue(AttributeBytesValueId(VAL_STACKER)));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    VDevmode oDevmode(poDevmode, static_cast<DWORD>(oBytes.size()), true);
    oDevmode.SetAttributeBytes(Block::kPersistedAttributes,
                               PersistentAttributes(oNameSpaces).GetPersistentAttributesState());
    // Encoding has to come before the return, since the caller gets the bytes and `oDevmode` ends
    // with this function.
    oDevmode.EncodePropertyBag();
    return oBytes;
}

/// The option value of a feature in entry 1's document properties; 0 when absent.
inline int DocumentProperty(ByteBuffer& oBytes, int iFeature)
{
    VDevmode oDevmode(reinterpret_cast<DEVMODEW*>(oBytes.data()),
                      static_cast<DWORD>(oBytes.size()));
    // Switched off before the first lookup, so that the answer does not come through a per-thread
    // cache.
    oDevmode.SetUsePerThreadCaches(false);
    const AttributeBytes* po = oDevmode.GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(
        AttributeBytesFeatureId(iFeature));
    // An absent feature and a stored value id of 0 look the same to the caller.
    if (po == nullptr)
        return 0;
    // The cast is unchecked, so ask only for features stored as option values, as "sides" and
    // "output-bin" are above.
    return static_cast<const AttributeBytesOptionValue&>(po->GetAttributeBytesValue())
        .GetValueIdValue()
        .GetValueId();
}

}  // namespace workflowmergetest
