/*
 * Checks the yes/no answers of `FeaturePolicies` against features whose policies the test itself
 * chooses. A `Policies` value is turned into a new dictionary feature by `MakeFeature`, the
 * feature id is wrapped in a path, and the path is put to policies built for a given model mode.
 * Single features are asked about in a table of cases, nested ones in two further tests that show
 * what an enclosing collection changes, and the last test uses features the dictionary already
 * has. The name counter and the feature dictionary outlive a test, but each test builds its own
 * features, so their order does not matter.
 */
#include "datamodel/attributes/featurepolicies.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies_testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using namespace DataModelIds;

using TestPolicies = DictionaryFeaturePolicies;

/// The policies of a feature made for a case; every field starts at the code
/// of "takes part in nothing".
struct Policies
{
    // A plain value. A feature that is to enclose others in a path is given
    // `AVTE_LISTOFATTRIBUTES` instead.
    AttributeValueEnum eSyntax = AVTE_OPTION;
    // Document mode unless a case says otherwise, so a case about a mismatch of modes has to set
    // the feature's mode, the model's mode or both.
    DataModelModeEnum eMode = DM_MODE_DOCUMENT;
    CapabilitySourceEnum eSource = E_CAPSOURCE_OTHER;
    StatusFlagEnum eStatus = E_NOT_STATUS;
    ImmutablePolicyEnum eImmutable = E_IMMUTABLE_NEVER;
    VpifParticipationEnum eVpif = E_VPIF_NO_PARTICIPATION;
    CodeDrivenFlagEnum eCodeDriven = E_NOT_CODE_DRIVEN;
    DevmodeParticipationEnum eDevmode = E_DEVMODE_NO_PARTICIPATION;
    SavedSettingsParticipationEnum eSaved = E_SAVED_SETTINGS_NO_PARTICIPATION;
    DefaultSettingsParticipationEnum eDefault = E_DEFAULT_SETTINGS_NO_PARTICIPATION;
    DriverDefaultsParticipationEnum eDriver = E_DRIVER_DEFAULTS_NO_PARTICIPATION;
    StockListParticipateEnum eStock = E_STOCK_LIST_NO_PARTICIPATION;
    // Validation is on by default, so the validation cases work by lowering it, each in a
    // different respect.
    CapabilitiesValidationPolicyEnum eValidation = E_CAPABILITIES_FULLY_VALIDATED;
    StateOnlyFlagEnum eStateOnly = E_NOT_STATE_ONLY;
    ParentTypeEnum eParent = E_NOT_A_PARENT;
};

// Shared by all tests of the process and not reset between them, so that two calls of
// `MakeFeature` do not ask for the same name.
int g_iNextName = 0;

// Adds a new feature to the dictionary with the policies of `o` as they are at the call; changing
// `o` afterwards has no effect on the feature. What a case cannot choose is fixed here: not
// CPSS-defined, maybe required, no children and no default of its own.
FeatureId MakeFeature(const Policies& o)
{
    const CVString sName = CVString::Format(u"test-policy-feature-%d", g_iNextName++);
    // The arguments follow the parameter order of `CreateNewFeature`, which differs from the field
    // order of `Policies`: the immutable policy, for one, goes before the status flag. A new field
    // needs its place here too, or the cases that set it would change nothing.
    return FeatureId::CreateNewFeature(
        sName, o.eSyntax, o.eMode, o.eSource, E_NOT_CPSS_DEFINED, E_REQUIRED_MAYBE, o.eImmutable,
        o.eStatus, o.eVpif, o.eCodeDriven, o.eDevmode, o.eSaved, o.eDefault, o.eDriver, o.eStock,
        o.eValidation, o.eStateOnly, o.eParent, E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(),
        CpssSyntax::ECPSS_UNDEFINED, FEAT_ANY, nullptr);
}

/// The path of `oChild` below `oParent` (a collection).
FeatureIdWithContext Below(const FeatureId& oParent, const FeatureId& oChild)
{
    // Paths are built from the outside in: the constructor sets the outermost feature, and each
    // push makes its argument the new leaf, which is the feature the question is about.
    FeatureIdWithContext oPath(oParent);
    oPath.PushFeature(oChild);
    return oPath;
}

// One row of the table: the feature to make, the model to ask, the question and the answer due.
// Two modes can play a part, that of the model in `eModelMode` and the one some questions take as
// an argument, which the row's lambda supplies.
struct PolicyCase
{
    // Printed with a failure through `SCOPED_TRACE`; the rows share one `EXPECT_EQ`, so this text
    // is what tells them apart.
    const char* pszCase;
    Policies oFeature;
    DataModelModeEnum eModelMode;
    // A wrapper rather than a member pointer, because some questions take a second argument, such
    // as a mode or a kind of stock list, and the lambda can fill it in.
    std::function<bool(const FeaturePolicies&, const FeatureIdWithContext&)> fnQuestion;
    bool fExpected;
};

TEST(FeaturePoliciesTest, QuestionsAboutOneFeature)
{
    using P = const FeaturePolicies&;
    using F = const FeatureIdWithContext&;
    // These have to stay constants with constant initializers: the lambdas below capture nothing,
    // yet some of them pass `Both`, which compiles only because its value is known at compile
    // time.
    const auto Device = DM_MODE_DEVICE;
    const auto Document = DM_MODE_DOCUMENT;
    const auto Both = DM_MODE_DOC_AND_DEVICE;
    // "Maybe" leaves the answer to the modes: this device feature is immutable when a document
    // model asks and changeable when a device model does.
    Policies oMaybeDevice;
    oMaybeDevice.eMode = Device;
    oMaybeDevice.eImmutable = E_IMMUTABLE_MAYBE;
    // Status is combined with "always immutable" and a device source to show which policy wins.
    // The status flag overrides both the immutability and the saving in the device capabilities,
    // while the device defaults still include the feature.
    Policies oStatus;
    oStatus.eStatus = E_IS_STATUS;
    oStatus.eImmutable = E_IMMUTABLE_ALWAYS;
    oStatus.eSource = E_CAPSOURCE_DEVICE;
    Policies oAlways;
    oAlways.eImmutable = E_IMMUTABLE_ALWAYS;
    // Differs from the default policies in the source alone, so the pair of rows that use the two
    // shows that the source decides the loading from device capabilities.
    Policies oDeviceSource;
    oDeviceSource.eSource = E_CAPSOURCE_DEVICE;
    // A device feature, asked about through a document model, to show that the mode passed to the
    // question counts and not the model's. Asked for document the answer is no, for device yes,
    // and for both modes yes.
    Policies oSaveOnly;
    oSaveOnly.eSaved = E_SAVED_SETTINGS_SAVE_ONLY;
    oSaveOnly.eMode = Device;
    Policies oLoadOnly;
    oLoadOnly.eSaved = E_SAVED_SETTINGS_LOAD_ONLY;
    oLoadOnly.eMode = Device;
    // A feature of both modes matches whichever single mode is asked: the rows ask for device when
    // saving and for document when loading, and both answers are yes.
    Policies oDefaultsBoth;
    oDefaultsBoth.eDefault = E_DEFAULT_SETTINGS_SAVE_AND_LOAD;
    oDefaultsBoth.eMode = Both;
    Policies oDevmodeSave;
    oDevmodeSave.eDevmode = E_DEVMODE_SAVE_ONLY;
    Policies oDevmodeLoad;
    oDevmodeLoad.eDevmode = E_DEVMODE_LOAD_ONLY;
    // Full participation is not enough by itself; the mode asked must cover the feature's. Device
    // and both modes give yes, document gives no, although the model is a document model in all
    // three rows.
    Policies oDriver;
    oDriver.eDriver = E_DRIVER_DEFAULTS_FULL_PARTICIPATION;
    oDriver.eMode = Device;
    // Code-driven here and state-only below are each set alone, and each by itself stops a feature
    // from being transactable; the row with default policies is the counterpart that is
    // transactable.
    Policies oCodeDriven;
    oCodeDriven.eCodeDriven = E_IS_CODE_DRIVEN;
    Policies oStateOnly;
    oStateOnly.eStateOnly = E_IS_STATE_ONLY;
    Policies oVpifPrintExport;
    oVpifPrintExport.eVpif = E_VPIF_PRINT_AND_EXPORT_ONLY;
    Policies oNotValidated;
    oNotValidated.eValidation = E_CAPABILITIES_NOT_VALIDATED;
    // The counterpart of `oChildrenOnly`: here the support is validated and the values are not,
    // there the values are and the support is not. Mixing up the two questions would fail on both
    // features.
    Policies oAllButValue;
    oAllButValue.eValidation = E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED;
    Policies oChildrenOnly;
    oChildrenOnly.eValidation = E_CAPABILITIES_ONLY_CHILDREN_VALIDATED;
    // The policy states which lists a feature joins, the question names one list. "Any" covers the
    // user list, while "user only" covers the user list but not the printer list.
    Policies oStockAny;
    oStockAny.eStock = E_STOCK_LIST_ANY;
    Policies oStockUser;
    oStockUser.eStock = E_STOCK_LIST_USER_ONLY;
    // Joins the printer list even at the top level, where no enclosing feature can contribute.
    Policies oStockIfPrinter;
    oStockIfPrinter.eStock = E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER;
    // Depends wholly on the enclosing features, so alone at the top level it joins no user list.
    Policies oStockIfParent;
    oStockIfParent.eStock = E_STOCK_LIST_ANY_IF_PARENT;

    const PolicyCase aCases[] = {
        {"maybe-immutable device feature, document model", oMaybeDevice, Document,
         [](P p, F f) { return p.IsImmutable(f); }, true},
        {"maybe-immutable device feature, device model", oMaybeDevice, Device,
         [](P p, F f) { return p.IsImmutable(f); }, false},
        {"always-immutable feature", oAlways, Device, [](P p, F f) { return p.IsImmutable(f); },
         true},
        {"status feature is never immutable", oStatus, Device,
         [](P p, F f) { return p.IsImmutable(f); }, false},
        {"status feature is not transactable", oStatus, Device,
         [](P p, F f) { return p.IsTransactable(f); }, false},
        {"status feature is not saved in device capabilities", oStatus, Device,
         [](P p, F f) { return p.IsSavedInDeviceCapabilties(f); }, false},
        {"status feature from the device is in the device defaults", oStatus, Device,
         [](P p, F f) { return p.IsSavedInDeviceDefaults(f); }, true},
        {"device capability source", oDeviceSource, Device,
         [](P p, F f) { return p.IsLoadedFromDeviceCapabilties(f); }, true},
        {"other capability source", Policies(), Device,
         [](P p, F f) { return p.IsLoadedFromDeviceCapabilties(f); }, false},
        {"code-driven feature is not transactable", oCodeDriven, Document,
         [](P p, F f) { return p.IsTransactable(f); }, false},
        {"state-only feature is not transactable", oStateOnly, Document,
         [](P p, F f) { return p.IsTransactable(f); }, false},
        {"plain feature is transactable", Policies(), Document,
         [](P p, F f) { return p.IsTransactable(f); }, true},
        {"state-only question", oStateOnly, Document,
         [](P p, F f) { return p.IsStateOnlyFeature(f); }, true},
        {"saved-only feature of another mode, any mode asked", oSaveOnly, Document,
         [](P p, F f) { return p.IsSavedInSavedSettings(f, Both); }, true},
        {"saved-only feature of another mode", oSaveOnly, Document,
         [](P p, F f) { return p.IsSavedInSavedSettings(f, DM_MODE_DOCUMENT); }, false},
        {"saved-only feature of its own mode", oSaveOnly, Document,
         [](P p, F f) { return p.IsSavedInSavedSettings(f, DM_MODE_DEVICE); }, true},
        {"saved-only feature is not loaded", oSaveOnly, Document,
         [](P p, F f) { return p.IsLoadedFromSavedSettings(f, DM_MODE_DEVICE); }, false},
        {"load-only feature is loaded", oLoadOnly, Document,
         [](P p, F f) { return p.IsLoadedFromSavedSettings(f, DM_MODE_DEVICE); }, true},
        {"load-only feature is not saved", oLoadOnly, Document,
         [](P p, F f) { return p.IsSavedInSavedSettings(f, DM_MODE_DEVICE); }, false},
        {"defaults of a feature of both modes", oDefaultsBoth, Document,
         [](P p, F f) { return p.IsSavedInDefaultSettings(f, DM_MODE_DEVICE); }, true},
        {"defaults loaded for a feature of both modes", oDefaultsBoth, Document,
         [](P p, F f) { return p.IsLoadedFromDefaultSettings(f, DM_MODE_DOCUMENT); }, true},
        {"DEVMODE save only: saved", oDevmodeSave, Document,
         [](P p, F f) { return p.IsSavedInDevMode(f); }, true},
        {"DEVMODE save only: not loaded", oDevmodeSave, Document,
         [](P p, F f) { return p.IsLoadedFromDevMode(f); }, false},
        {"DEVMODE load only: loaded", oDevmodeLoad, Document,
         [](P p, F f) { return p.IsLoadedFromDevMode(f); }, true},
        {"driver defaults of a device feature in a device model", oDriver, Document,
         [](P p, F f) { return p.IsAffectedByDriverDefaults(f, DM_MODE_DEVICE); }, true},
        {"driver defaults of a device feature in a document model", oDriver, Document,
         [](P p, F f) { return p.IsAffectedByDriverDefaults(f, DM_MODE_DOCUMENT); }, false},
        {"driver defaults, every mode asked", oDriver, Document,
         [](P p, F f) { return p.IsAffectedByDriverDefaults(f, Both); }, true},
        {"device feature goes to the device settings", oMaybeDevice, Document,
         [](P p, F f) { return p.IsSavedInDeviceSettings(f); }, false},
        {"Vpif print and export: exported", oVpifPrintExport, Document,
         [](P p, F f) { return p.IsExportVpifCapable(f); }, true},
        {"Vpif print and export: not imported", oVpifPrintExport, Document,
         [](P p, F f) { return p.IsImportVpifCapable(f); }, false},
        {"Vpif print and export: printed", oVpifPrintExport, Document,
         [](P p, F f) { return p.IsPrintedVpifCapable_ThisDoesNotConsiderCapabilities(f); }, true},
        {"no validation: support not validated", oNotValidated, Document,
         [](P p, F f) { return p.IsSupportForFeatureValidated(f); }, false},
        {"all but value: support validated", oAllButValue, Document,
         [](P p, F f) { return p.IsSupportForFeatureValidated(f); }, true},
        {"all but value: values not validated", oAllButValue, Document,
         [](P p, F f) { return p.AreValuesForFeatureValidated(f); }, false},
        {"only children: values validated", oChildrenOnly, Document,
         [](P p, F f) { return p.AreValuesForFeatureValidated(f); }, true},
        {"only children: support not validated", oChildrenOnly, Document,
         [](P p, F f) { return p.IsSupportForFeatureValidated(f); }, false},
        {"stock list any, user list", oStockAny, Document,
         [](P p, F f) { return p.IsParticipatingInStockList(f, E_STOCK_LIST_USER_ONLY); }, true},
        {"stock list user, user list", oStockUser, Document,
         [](P p, F f) { return p.IsParticipatingInStockList(f, E_STOCK_LIST_USER_ONLY); }, true},
        {"stock list user, printer list", oStockUser, Document,
         [](P p, F f) { return p.IsParticipatingInStockList(f, E_STOCK_LIST_PRINTER_ONLY); },
         false},
        {"any-if-parent-or-printer, printer list", oStockIfPrinter, Document,
         [](P p, F f) { return p.IsParticipatingInStockList(f, E_STOCK_LIST_PRINTER_ONLY); }, true},
        {"any-if-parent at the top level", oStockIfParent, Document,
         [](P p, F f) { return p.IsParticipatingInStockList(f, E_STOCK_LIST_USER_ONLY); }, false},
        {"no stock list", Policies(), Document,
         [](P p, F f) { return p.IsParticipatingInStockList(f, E_STOCK_LIST_ANY); }, false},
    };
    for (const PolicyCase& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // Built anew for each row, since the model's mode is fixed at construction.
        const TestPolicies oPolicies(oCase.eModelMode);
        // A path of one feature, so no collection affects the answers of this table.
        const FeatureIdWithContext oPath(MakeFeature(oCase.oFeature));
        EXPECT_EQ(oCase.fnQuestion(oPolicies, oPath), oCase.fExpected);
    }
}

// A member of both modes is placed below a device collection and below a document collection. Its
// own policies stay the same throughout, so differing answers come from the collection or from the
// model's mode.
TEST(FeaturePoliciesTest, AFeatureOfBothModesTakesTheModeOfItsCollection)
{
    Policies oDeviceCollection;
    oDeviceCollection.eSyntax = AVTE_LISTOFATTRIBUTES;
    oDeviceCollection.eMode = DM_MODE_DEVICE;
    // Copied after the syntax is set, so that this is a collection too and the two differ only in
    // their mode.
    Policies oDocumentCollection = oDeviceCollection;
    oDocumentCollection.eMode = DM_MODE_DOCUMENT;
    Policies oBoth;
    oBoth.eMode = DM_MODE_DOC_AND_DEVICE;
    // With "maybe", immutability hangs on the modes, which is what the checks below vary.
    oBoth.eImmutable = E_IMMUTABLE_MAYBE;
    const FeatureId oDevice = MakeFeature(oDeviceCollection);
    const FeatureId oDocument = MakeFeature(oDocumentCollection);
    const FeatureId oMember = MakeFeature(oBoth);

    const TestPolicies oDocumentModel(DM_MODE_DOCUMENT);
    const TestPolicies oDeviceModel(DM_MODE_DEVICE);
    EXPECT_TRUE(oDocumentModel.IsDeviceOnly(Below(oDevice, oMember)));
    EXPECT_FALSE(oDocumentModel.IsDocumentOnly(Below(oDevice, oMember)));
    EXPECT_TRUE(oDocumentModel.IsDocumentOnly(Below(oDocument, oMember)));
    // At the top level the job-level feature encloses it: neither.
    EXPECT_FALSE(oDocumentModel.IsDeviceOnly(FeatureIdWithContext(oMember)));
    EXPECT_FALSE(oDocumentModel.IsDocumentOnly(FeatureIdWithContext(oMember)));
    // Immutable when the mode taken from the collection is not the model's: device below a
    // document model yes, device below a device model no, document below a device model yes.
    EXPECT_TRUE(oDocumentModel.IsImmutable(Below(oDevice, oMember)));
    EXPECT_FALSE(oDeviceModel.IsImmutable(Below(oDevice, oMember)));
    EXPECT_TRUE(oDeviceModel.IsImmutable(Below(oDocument, oMember)));
    // Constraints follow the same comparison the other way round: refused where the modes differ,
    // allowed where they agree.
    EXPECT_FALSE(oDeviceModel.AreConstraintsInvolvingFeatureAllowed(Below(oDocument, oMember)));
    EXPECT_TRUE(oDocumentModel.AreConstraintsInvolvingFeatureAllowed(Below(oDocument, oMember)));
    EXPECT_TRUE(oDeviceModel.IsDocumentOnlyFeatureInDeviceMode(Below(oDocument, oMember)));
    EXPECT_TRUE(oDocumentModel.IsDeviceOnlyFeatureInDocumentMode(Below(oDevice, oMember)));
    EXPECT_TRUE(oDocumentModel.IsNonDocumentFeatureInDocumentMode(Below(oDevice, oMember)));
    EXPECT_FALSE(oDeviceModel.IsNonDeviceFeatureInDeviceMode(Below(oDevice, oMember)));
    // Created at run time, numbered 2000 and up: never in the device settings.
    EXPECT_FALSE(oDocumentModel.IsSavedInDeviceSettings(Below(oDevice, oMember)));
    EXPECT_FALSE(oDocumentModel.IsLoadedFromDeviceSettings(Below(oDevice, oMember)));
}

// "Any if parent" passes the question outwards through the path, possibly over several levels,
// until an enclosing feature settles it.
TEST(FeaturePoliciesTest, StockListsThroughTheEnclosingFeatures)
{
    Policies oUserCollection;
    oUserCollection.eSyntax = AVTE_LISTOFATTRIBUTES;
    oUserCollection.eStock = E_STOCK_LIST_USER_ONLY;
    Policies oPlainCollection = oUserCollection;
    oPlainCollection.eStock = E_STOCK_LIST_ANY_IF_PARENT;
    Policies oMember;
    oMember.eStock = E_STOCK_LIST_ANY_IF_PARENT;
    const FeatureId oUser = MakeFeature(oUserCollection);
    const FeatureId oPlain = MakeFeature(oPlainCollection);
    const FeatureId oLeaf = MakeFeature(oMember);
    const TestPolicies oPolicies(DM_MODE_DOCUMENT);

    // The leaf defers to `oPlain`, which defers to `oUser`, which joins the user list only. The
    // path therefore gives yes for the user list and no for the printer list.
    FeatureIdWithContext oDeep(oUser);
    oDeep.PushFeature(oPlain);
    oDeep.PushFeature(oLeaf);
    EXPECT_TRUE(oPolicies.IsParticipatingInStockList(oDeep, E_STOCK_LIST_USER_ONLY));
    EXPECT_FALSE(oPolicies.IsParticipatingInStockList(oDeep, E_STOCK_LIST_PRINTER_ONLY));
    // Without `oUser` at the top, both levels defer and nothing settles the question, so the
    // answer is no.
    EXPECT_FALSE(
        oPolicies.IsParticipatingInStockList(Below(oPlain, oLeaf), E_STOCK_LIST_USER_ONLY));
    // An empty path counts as taking part, unlike in the restrictions question, where it gives no.
    EXPECT_TRUE(
        oPolicies.IsParticipatingInStockList(FeatureIdWithContext(), E_STOCK_LIST_USER_ONLY));
}

TEST(FeaturePoliciesTest, CompiledInFeatures)
{
    const TestPolicies oPolicies(DM_MODE_DOCUMENT);
    // "vdrv-job" (2) is transactable; "web-link-user-restrictions" (915) and
    // the paths below "context-based-restrictions" (609) go to the restrictions.
    EXPECT_TRUE(
        oPolicies.IsTransactable(FeatureIdWithContext::GetConstantFeatureIdWithContext(FEAT_JOB)));
    EXPECT_TRUE(
        oPolicies.IsSavedInCbrs(FeatureIdWithContext(FeatureId(FEAT_WEB_LINK_USER_RESTRICTIONS))));
    // The path goes on into a list item, so this asks about something below 609 and not about 609
    // itself.
    FeatureIdWithContext oBelow(FeatureId(FEAT_CONTEXT_BASED_RESTRICTIONS), ListOfValuesItemId(0));
    EXPECT_TRUE(oPolicies.IsLoadedFromCbrs(oBelow));
    EXPECT_FALSE(oPolicies.IsSavedInCbrs(FeatureIdWithContext(FeatureId(CVString(u"media-col")))));
    // 609 counts with everything below it, 915 only alone, and neither deeper
    // in a path.
    EXPECT_TRUE(
        oPolicies.IsSavedInCbrs(FeatureIdWithContext(FeatureId(FEAT_CONTEXT_BASED_RESTRICTIONS))));
    // The braces are needed: with parentheses the line would declare a function that takes a
    // `FeatureId` parameter, and the push below would not compile.
    FeatureIdWithContext oBelow915{FeatureId(FEAT_WEB_LINK_USER_RESTRICTIONS)};
    oBelow915.PushFeature(FeatureId(CVString(u"media-col")));
    EXPECT_FALSE(oPolicies.IsSavedInCbrs(oBelow915));
    FeatureIdWithContext oDeeper(FeatureId(CVString(u"media-col")));
    oDeeper.PushFeature(FeatureId(FEAT_CONTEXT_BASED_RESTRICTIONS));
    EXPECT_FALSE(oPolicies.IsSavedInCbrs(oDeeper));
    EXPECT_FALSE(oPolicies.IsSavedInCbrs(FeatureIdWithContext()));
    // "printer-name" is a driver-version attribute of kind 4: a restrictions root.
    EXPECT_TRUE(oPolicies.IsSpecialCbrRootFeature(
        FeatureIdWithContext(FeatureId(CVString(u"printer-name")))));
    // The same feature is asked about with three kinds: it belongs to 6, not to 4, and to 1
    // because that kind holds them all.
    EXPECT_TRUE(
        FeaturePolicies::IsDriverVersionAttributeFeature(FeatureId(CVString(u"vdrv-inbox")), 6));
    EXPECT_FALSE(
        FeaturePolicies::IsDriverVersionAttributeFeature(FeatureId(CVString(u"vdrv-inbox")), 4));
    EXPECT_TRUE(
        FeaturePolicies::IsDriverVersionAttributeFeature(FeatureId(CVString(u"vdrv-inbox")), 1));
    EXPECT_FALSE(FeaturePolicies::IsDriverVersionAttributeFeature(
        FeatureId(CVString(u"document-format")), 2));
    // A capability setting instead of a feature id: even kind 1 answers no.
    EXPECT_FALSE(FeaturePolicies::IsDriverVersionAttributeFeature(
        CapabilityId(FEAT_VDRV_JOB, CAPTYPE_SUPPORTED_FEATURES), 1));
    // Every feature with saved-settings policy 81 or 83 is saved when every mode is asked.
    const FeatureId oMediaType(CVString(u"media-type"));
    // A precondition of the next check, hence `ASSERT`: if the dictionary's policy for this
    // feature changed, the test should stop here rather than fail on the consequence.
    ASSERT_EQ(oMediaType.GetSavedSettingsParticipationEnum(), E_SAVED_SETTINGS_SAVE_AND_LOAD);
    EXPECT_TRUE(
        oPolicies.IsSavedInSavedSettings(FeatureIdWithContext(oMediaType), DM_MODE_DOC_AND_DEVICE));
    // Needs a feature the dictionary already has, as `MakeFeature` marks its own as not
    // CPSS-defined.
    EXPECT_TRUE(oPolicies.IsCpssSetting(oMediaType));
    EXPECT_EQ(oPolicies.GetRequiredPolicyEnum(oMediaType), oMediaType.GetRequiredPolicyEnum());
}

}  // namespace
