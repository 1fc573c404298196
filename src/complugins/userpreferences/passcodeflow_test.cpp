// The secret rule over the merge path: a remembered passcode that the data
// model of the user interface holds never reaches a merged DEVMODE, either
// cache level, saved defaults, a named setting or any stored byte of the
// machine. (The print-time side, the renderer's copy of a job, is tested
// through the document events.)
#include "complugins/savedsettings/savedsettingsmgr.h"
#include "complugins/userpreferences/jobpasscodeattributes.h"
#include "complugins/userpreferences/secretscan_testsupport.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/devmode1stlevelcache.h"
#include "complugins/velkorui/devmodemergecache.h"
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

namespace
{

using namespace DataModelIds;
using namespace workflowmergetest;
using Ds = DataSourceProviderWithDataSources;
using secretscantest::Ansi;
using secretscantest::Contains;
using secretscantest::DocumentProperties;
using secretscantest::Utf16;

// Tests that passcodes are used by the data model but do not get into what is stored. The seeded
// printer stands behind a real workflow object, whose secure-print data source is replaced by
// SecurePrintSource; that source also hands the feature services out to the test. The merge tests
// first remember a passcode, then run the merge, then look at the data model on one side and at
// the DEVMODE, caches and saved settings on the other. The last test needs no printer and
// exercises the removal on a state built by hand.
constexpr const char* kFixture = R"([driver "Flow A"]
"Driver"="qdui.dll"
"Data File"="flow.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;qdstepa.dll"
[port "Local Port" "FLOW:"]
[printer "Secure"]
"Driver"="Flow A"
"Port"="FLOW:"
[printerdata "Secure" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
)";

// Eight digits, the longest passcode the 4 to 8 range of SecurePrintSource allows, so the length
// rule gives no reason to refuse it.
constexpr const char16_t* kSecret = u"73190264";

/// The secure-print part of the printer: "job-password" of 4 to 8 digits;
/// with a product code, also the printer's product uid and its secure-print
/// setting, on. Keeps the feature services, to look at what the data model
/// holds.
class SecurePrintSource final : public DataSource
{
public:
    // Both pointers are borrowed: the services variable and the product string have to outlive the
    // data source.
    explicit SecurePrintSource(FeatureServices** ppoServices, const char16_t* pszProduct = nullptr)
        : m_ppoServices(ppoServices), m_pszProduct(pszProduct)
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        const FeatureIdWithContext oPath{FeatureId(FEAT_JOB_PASSWORD)};
        FeatureIdList oJob;
        oJob.AddFeature(FEAT_JOB_PASSWORD);
        // The two product features are declared under the same condition under which
        // UpdateCurrentSettings sets them; the two conditions have to stay in step.
        if (m_pszProduct != nullptr)
        {
            oJob.AddFeature(FEAT_VDRV_PRINTER_PRODUCT_UID);
            oJob.AddFeature(FEAT_VDRV_DEVICE_SECURE_PRINT);
        }
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        // The range is 4 to 8 whatever the product, so a different length seen by a test cannot
        // come from this capability.
        oCaps.AddIntegerRangeCapability(oPath, 4, 8);
        oCaps.AddSupportedCharactersCapability(oPath, CVString(u"0123456789"));
    }
    // Passes the services out to the test's variable, which stays null until the merge gets here.
    // Tests therefore check it for null before they use it.
    void UpdateCurrentSettings(FeatureServices& oServices) override
    {
        *m_ppoServices = &oServices;
        if (m_pszProduct == nullptr)
            return;
        oServices.GetStringFeature(FeatureIdWithContext(FeatureId(FEAT_VDRV_PRINTER_PRODUCT_UID)))
            ->SetValue(CVString(m_pszProduct));
        oServices.GetBooleanFeature(FeatureIdWithContext(FeatureId(FEAT_VDRV_DEVICE_SECURE_PRINT)))
            ->SetValue(true);
    }

private:
    FeatureServices** m_ppoServices;
    const char16_t* m_pszProduct;
};

/// The document properties of a stored set, decoded.
AttributeBytesRawList StoredSet(const ByteBuffer& oState)
{
    // Reads only the document property name space; features in other name spaces of the state do
    // not show up in the result.
    AttributeBytesRawList oList;
    PersistentAttributes(oState, false, nullptr)
        .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oList);
    return oList;
}

/// What must hold of any stored or returned DEVMODE: neither the passcode's
/// bytes nor one of the three features.
void ExpectNoSecret(const ByteBuffer& oDevmode, const char* pszWhat)
{
    SCOPED_TRACE(pszWhat);
    const AttributeBytesRawList oList = DocumentProperties(oDevmode);
    // An empty list would pass each check below without proving anything, so the properties must
    // first be shown to be there.
    EXPECT_FALSE(oList.IsEmpty());
    EXPECT_FALSE(JobPasscodeAttributes::IsHeldIn(oList));
    // The passcode is looked for in both encodings, since it may be stored as a byte blob or as a
    // string value.
    for (const ByteBuffer& oNeedle : {Ansi(kSecret), Utf16(kSecret)})
    {
        EXPECT_FALSE(Contains(oDevmode, oNeedle));
        // The decoded list is searched as well, so the check does not depend on how the attributes
        // are packed inside the DEVMODE block.
        EXPECT_FALSE(Contains(oList.GetAttributeBytesRawListState(), oNeedle));
    }
    EXPECT_FALSE(Devmode1stLevelCache::HoldsPasscode(
        reinterpret_cast<const DEVMODEW*>(oDevmode.data()), static_cast<DWORD>(oDevmode.size())));
}

/// A copy of a DEVMODE whose document properties get `fnChange`.
template <class Change>
ByteBuffer WithDocumentProperties(const ByteBuffer& oMerged, Change&& fnChange)
{
    // oDevmode works on the memory of oBytes, and oBytes is what gets returned. The buffer must
    // therefore not be resized while oDevmode is in use.
    ByteBuffer oBytes = oMerged;
    VDevmode oDevmode(reinterpret_cast<DEVMODEW*>(oBytes.data()),
                      static_cast<DWORD>(oBytes.size()));
    oDevmode.SetUsePerThreadCaches(false);
    // The DEVMODE passed in must already have this entry, as the pointer is dereferenced directly.
    const PersistentAttributes oOld(
        *oDevmode.GetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes), false, nullptr);
    AttributeBytesRawList oRaw;
    oOld.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oRaw);
    // The callback gets an indexed list because it sets values by feature id; the name space takes
    // a raw list, hence the conversion there and back.
    AttributeBytesIndexedList oList;
    oList.ImportFromRawList(oRaw);
    fnChange(oList);
    oRaw.ImportFromIndexedList(oList);
    // Copied from the old state so that only the document properties differ from those of the
    // DEVMODE passed in.
    AttributeBytesNameSpaces oNameSpaces = oOld.GetAttributeBytesNameSpaces();
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    oDevmode.SetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes,
                               PersistentAttributes(oNameSpaces).GetPersistentAttributesState());
    // Comes after SetAttributeBytes, so that the block written back to the buffer includes the new
    // entry.
    oDevmode.EncodePropertyBag();
    return oBytes;
}

// Gives each test a freshly seeded printer, an open handle to it and an empty in-memory cache. The
// order in SetUp matters: the printer has to be seeded before it can be opened by name.
class PasscodeFlowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper only leaves the helper; this wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(kFixture));
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        // OpenPrinter returns an error code here, with 0 for success, not a BOOL.
        ASSERT_EQ(platform::OpenPrinter(u"Secure", &m_hPrinter, &oDefaults), 0u);
        // The cache is a single instance shared by the whole process, so entries from an earlier
        // test would otherwise be seen here, for example in the entry count.
        DevmodeInMemoryCache::GetInstance().ResetForTesting();
    }
    void TearDown() override
    {
        DevmodeInMemoryCache::GetInstance().ResetForTesting();
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        platform::ClosePrinter(m_hPrinter);
    }

    // Starts as null because GoogleTest runs TearDown even when SetUp stopped before the printer
    // was opened.
    HANDLE m_hPrinter = nullptr;
};

TEST_F(PasscodeFlowTest, TheRememberedPasscodeStaysOutOfTheMergeTheCachesAndTheSavedSettings)
{
    // Saved before the workflow exists, so that the merge finds a remembered passcode to fill in.
    UserPreferenceVerticalFeature(5001).SavePasscode(kSecret,
                                                     PasscodeRules{nullptr, nullptr, m_hPrinter});

    // An application's DEVMODE from before the rule, with the passcode in
    // its settings.
    const ByteBuffer oIncoming = WithDocumentProperties(
        MakeStandInDevmode(),
        [](AttributeBytesIndexedList& oList)
        {
            // The passcode goes in under two features and as two value types, a blob and a string,
            // which shows that the removal goes by feature and not by the kind of value.
            oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_JOB_PASSWORD),
                                    AttributeBytesDataBlobValue(Ansi(kSecret), true));
            oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_VDRV_JOB_PASSWORD_BACKUP),
                                    AttributeBytesStringValue(CVString(kSecret), true));
        });
    // Proves that the input really holds the passcode; otherwise its absence after the merge would
    // mean nothing.
    ASSERT_TRUE(JobPasscodeAttributes::IsHeldIn(DocumentProperties(oIncoming)));
    // The merge changes this copy in place through poDevmode, while oIncoming stays as it was for
    // the cache call further down. oMerged must not be resized from here on.
    ByteBuffer oMerged = oIncoming;
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oMerged.data());
    WorkflowObjectWithReusableDataModel oWorkflow;
    oWorkflow.SetFeatureManagerMaker(
        [](HANDLE, VDevmode& oDevmode, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
        { return std::unique_ptr<IWorkflowFeatureManager>(new PrinterFeatureManager(oDevmode)); });
    FeatureServices* poServices = nullptr;
    oWorkflow.SetDataSourceMaker(Ds::DS_SECURE_PRINT, [&poServices]
                                 { return std::make_unique<SecurePrintSource>(&poServices); });
    // Declared after the workflow, so it is destroyed first and the lock covers each later use of
    // the data model.
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    ASSERT_TRUE(oWorkflow.PrepareForMode(2, m_hPrinter, poDevmode,
                                         static_cast<DWORD>(oMerged.size()), nullptr));
    oWorkflow.CreateSavedSettingsMgr(u"winword.exe", m_hPrinter, 1, true);
    ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(oWorkflow, m_hPrinter,
                                                                              2, 0, nullptr, true));
    ASSERT_NE(oWorkflow.GetUserPreferenceVerticalFeature(), nullptr) << "data source 5";

    // The data model of the user interface holds the remembered passcode...
    ASSERT_NE(poServices, nullptr);
    // The counterpart of the absence checks: the passcode must have arrived in the data model, or
    // a merge that simply lost it would pass too.
    ByteBuffer oHeld;
    poServices->GetBytesFeature(FeatureIdWithContext(FeatureId(FEAT_JOB_PASSWORD)))
        ->GetValue(oHeld, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    EXPECT_EQ(oHeld, Ansi(kSecret));
    // ...the DEVMODE the merge returns does not.
    ExpectNoSecret(oMerged, "the merged DEVMODE");

    // Both cache levels take the merged DEVMODE.
    Devmode1stLevelCache oFirst(m_hPrinter);
    // The incoming DEVMODE, which still contains the passcode, supplies the hash and is handed
    // over beside the merged one. The entry check below thus also shows that it is not what ends
    // up in oBytes.
    oFirst.WriteDevmodeToCache(
        ComputeDevmodeCacheHash(reinterpret_cast<const DEVMODEW*>(oIncoming.data()),
                                static_cast<DWORD>(oIncoming.size())),
        reinterpret_cast<const DEVMODEW*>(oIncoming.data()), static_cast<DWORD>(oIncoming.size()),
        poDevmode, static_cast<DWORD>(oMerged.size()));
    const auto mEntries =
        DevmodeInMemoryCache::GetInstance().GetEntriesForTesting(oFirst.GetBucketKey());
    // Has to be fatal, since begin() is dereferenced on the next line.
    ASSERT_EQ(mEntries.size(), 1u);
    ExpectNoSecret(mEntries.begin()->second.oBytes, "the first level");
    DevmodeMergeCache oSecond(m_hPrinter);
    // The lookup below repeats 0x5678 and the size but not 0x1234, because it asks for the merged
    // DEVMODE independent of the application.
    ASSERT_EQ(
        oSecond.WriteDevmodeToCache(0x1234, 0x5678, poDevmode, static_cast<DWORD>(oMerged.size())),
        1);
    ByteBuffer oSlot;
    ASSERT_TRUE(oSecond.TryToGetAppIndependentMergedDevmodeFromCache(
        static_cast<DWORD>(oMerged.size()), 0x5678, oSlot));
    ExpectNoSecret(oSlot, "the second level");

    // Saved defaults and a named setting, with the passcode typed in the
    // user interface.
    poServices->GetBytesFeature(FeatureIdWithContext(FeatureId(FEAT_JOB_PASSWORD)))
        ->SetValue(Ansi(kSecret));
    SavedSettingsMgr* poSaved = oWorkflow.GetSavedSettingsMgr();
    ASSERT_NE(poSaved, nullptr);
    ASSERT_TRUE(poSaved->SaveUserDefaultsByPrinter());
    EXPECT_FALSE(JobPasscodeAttributes::IsHeldIn(StoredSet(poSaved->GetUserDefaults())));
    // The named setting is not decoded here; the scan of the machine's stored bytes at the end
    // covers it.
    ASSERT_TRUE(poSaved->SaveNamedSetting(u"Mine", FEAT_VDRV_SAVED_SETTINGS, false));

    // No stored byte of the machine holds the passcode: every file as it
    // lies, and each registry store as sqlite3 dumps it.
    secretscantest::ExpectNotStoredOnTheMachine(kSecret);
}

// Runs the same merge for three products and compares the length rules and the filled-in passcode.
// With limits of 6 and 6 the remembered "1234" is too short and is refused; with 4 and 8 it is
// valid and reaches the data model.
TEST_F(PasscodeFlowTest, ASixCharacterProductTakesSixCharactersAndFillsInNoShorterPasscode)
{
    // A passcode of four digits, remembered before the printer's rules were
    // known.
    UserPreferenceVerticalFeature(5001).SavePasscode(u"1234",
                                                     PasscodeRules{nullptr, nullptr, m_hPrinter});
    // The data source declares 4 to 8 for each of these products, so limits of 6 and 6 can only
    // come from the product code.
    const struct
    {
        const char16_t* pszProduct;
        int iMinimum;
        int iMaximum;
        const char16_t* pszFilledIn;
    } aoCases[] = {
        {u"VLK-M4350", 6, 6, u""},
        {u"VLK-C5525", 6, 6, u""},
        {u"VLK-M4000", 4, 8, u"1234"},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(CVString(oCase.pszProduct).ToUtf8());
        DevmodeInMemoryCache::GetInstance().ResetForTesting();
        ByteBuffer oMerged = MakeStandInDevmode();
        auto* poDevmode = reinterpret_cast<DEVMODEW*>(oMerged.data());
        WorkflowObjectWithReusableDataModel oWorkflow;
        oWorkflow.SetFeatureManagerMaker(
            [](HANDLE, VDevmode& oDevmode, IPrintCoreHelper*, ApplicationFeatureServicesBase*) {
                return std::unique_ptr<IWorkflowFeatureManager>(
                    new PrinterFeatureManager(oDevmode));
            });
        FeatureServices* poServices = nullptr;
        // The maker captures the pointer by value; it refers to a string literal and so stays
        // valid however late the maker runs.
        const char16_t* pszProduct = oCase.pszProduct;
        oWorkflow.SetDataSourceMaker(
            Ds::DS_SECURE_PRINT, [&poServices, pszProduct]
            { return std::make_unique<SecurePrintSource>(&poServices, pszProduct); });
        WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
        ASSERT_TRUE(oWorkflow.PrepareForMode(2, m_hPrinter, poDevmode,
                                             static_cast<DWORD>(oMerged.size()), nullptr));
        ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
            oWorkflow, m_hPrinter, 2, 0, nullptr, true));
        ASSERT_NE(poServices, nullptr);

        // Unlike the rules used for saving above, these have the feature services, through which
        // the product and its capabilities can be consulted.
        const PasscodeRules oRules{poServices, nullptr, m_hPrinter};
        bool fFound = false;
        EXPECT_EQ(oRules.GetMinimumPasscodeLength(FEAT_JOB_PASSWORD, fFound), oCase.iMinimum);
        EXPECT_TRUE(fFound);
        EXPECT_EQ(oRules.GetMaximumPasscodeLength(FEAT_JOB_PASSWORD, fFound), oCase.iMaximum);
        // Four characters are valid exactly when the minimum allows them: 4 <= 4 holds for the
        // last product, 6 <= 4 fails for the first two.
        EXPECT_EQ(oRules.IsPasscodeValid(FEAT_JOB_PASSWORD, CVString(u"1234")),
                  oCase.iMinimum <= 4);
        // Six characters lie within both ranges, 6 to 6 and 4 to 8, so this holds in each round.
        EXPECT_TRUE(oRules.IsPasscodeValid(FEAT_JOB_PASSWORD, CVString(u"123456")));
        // The remembered passcode reaches the data model only where the
        // printer's rules take it.
        ByteBuffer oHeld;
        poServices->GetBytesFeature(FeatureIdWithContext(FeatureId(FEAT_JOB_PASSWORD)))
            ->GetValue(oHeld, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        EXPECT_EQ(oHeld, Ansi(oCase.pszFilledIn));
    }
}

// Builds a state with one harmless and two passcode features, removes the latter and checks what
// is left, then tries a state with nothing to remove and one that is damaged.
TEST(JobPasscodeAttributesTest, AStoredStateLosesThePasscodeFeaturesAndKeepsTheRest)
{
    AttributeBytesIndexedList oList;
    // The harmless feature, there to show that the removal keeps other settings together with
    // their values.
    oList.SetAttributeBytes(
        AttributeBytesFeatureId(FEAT_SIDES),
        AttributeBytesOptionValue(AttributeBytesValueId(VAL_TWO_SIDED_LONG_EDGE)));
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_JOB_PASSWORD),
                            AttributeBytesDataBlobValue(Ansi(kSecret), true));
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_VDRV_JOB_PASSWORD_BACKUP),
                            AttributeBytesDataBlobValue(Ansi(kSecret), true));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    ByteBuffer oState = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    // Makes sure the features survived encoding, so the later absence is due to the removal.
    ASSERT_TRUE(JobPasscodeAttributes::IsHeldIn(StoredSet(oState)));
    EXPECT_TRUE(JobPasscodeAttributes::RemoveFromPersistentState(oState));
    const AttributeBytesRawList oLeft = StoredSet(oState);
    EXPECT_FALSE(JobPasscodeAttributes::IsHeldIn(oLeft));
    AttributeBytesIndexedList oIndexed;
    oIndexed.ImportFromRawList(oLeft);
    // Three features went in and two are passcode features, which leaves one.
    EXPECT_EQ(oIndexed.GetNumberOfAttributeBytes(), 1u);
    EXPECT_EQ(oIndexed.GetOptionValue(AttributeBytesFeatureId(FEAT_SIDES)),
              VAL_TWO_SIDED_LONG_EDGE);
    // A second run finds nothing and has to say so, since callers take true as the sign that the
    // state changed.
    EXPECT_FALSE(JobPasscodeAttributes::RemoveFromPersistentState(oState))
        << "nothing left to remove";
    // Three bytes that form no valid state: the function has to return false without throwing and
    // leave the buffer exactly as it was.
    ByteBuffer oDamaged{1, 2, 3};
    EXPECT_FALSE(JobPasscodeAttributes::RemoveFromPersistentState(oDamaged));
    EXPECT_EQ(oDamaged, (ByteBuffer{1, 2, 3}));
}

}  // namespace
