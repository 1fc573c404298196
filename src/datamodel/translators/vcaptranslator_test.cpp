/*
 * Checks which groups of a capabilities document each content kind writes and reads, and what the
 * run that fills the capability contexts does afterwards. Small string builders assemble
 * documents, which go through the model's import or straight into a translator, and the results
 * are read back from the capabilities, default and current stores or from a second export.
 * Observers registered before a change record what is reported, so pending notifications are
 * flushed first where the import itself must not be counted. The transformer tests import without
 * full population and then run the transformer by hand, which keeps the two effects apart.
 */
#include "datamodel/translators/vcaptranslator.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings_testsupport.h"
#include "datamodel/translators/capabilitiestransformer.h"
#include "datamodel/translators/vcaptranslator_testsupport.h"
#include "platform/registry/registryapi.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace vcaptest;

namespace
{

// Unlike an exported document, this one has no line end between the XML declaration and the root,
// so the imports here also cover the one-line form.
const std::string c_sRoot =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<vcap cpss-version=\"2.07\" version=\"3.0\" xml:lang=\"en-US\">";

// The body lands directly under the root. Pass it through Group() first for a grouped document, or
// leave it bare for the form that device-description answers use.
std::string Document(const std::string& sBody)
{
    return c_sRoot + sBody + "</vcap>";
}

std::string Group(const std::string& sName, const std::string& sBody)
{
    return "<" + sName + ">" + sBody + "</" + sName + ">";
}

// The setting, as opposed to the capability that CopiesRange() builds: Copies(7) is a chosen value
// of 7 and says nothing about which values are allowed.
std::string Copies(int i)
{
    return "<copies syntax=\"integer\">" + std::to_string(i) + "</copies>";
}

// The lower bound is fixed at 1, so the upper bound alone identifies which document a range came
// from. CopiesRange(50) is later read back as 50 by CopiesUpperBound().
std::string CopiesRange(int iUpper)
{
    return "<copies-supported syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">1"
           "</lower-bound><upper-bound syntax=\"integer\">" +
           std::to_string(iUpper) + "</upper-bound></copies-supported>";
}

// An empty list of keywords gives an element with no values in it, which is still present in the
// document and so differs from leaving the call out.
std::string Keywords(const std::string& sName, std::initializer_list<const char*> apsz)
{
    std::string s = "<" + sName + " syntax=\"1setOf\">";
    for (const char* psz : apsz)
        s += std::string("<value syntax=\"keyword\">") + psz + "</value>";
    return s + "</" + sName + ">";
}

/// The small printer's job-level features: a capabilities group replaces the
/// capabilities, so it names them again.
std::string JobFeatures()
{
    return Keywords("job-creation-attributes-supported", {"copies", "media-col", "sides"});
}

// The order matters: GroupsOf() pairs entry i with letter i of "CDSPU", so a group moved here has
// to move there as well.
const char* const c_apszGroups[] = {"capabilities-attributes", "default-settings-attributes",
                                    "supplemental-defaults", "printer-defaults",
                                    "current-settings"};

/// The groups that a document holds, as a five-character mask ("CDSPU").
std::string GroupsOf(const std::string& sDocument)
{
    // Presence is tested and order is not. The search includes the closing ">" of the start tag,
    // so a group written as an empty element would count as absent. A document with the first
    // three groups gives "CDS--", and one with the first and last gives "C---U".
    std::string s;
    const char acLetters[] = "CDSPU";
    for (int i = 0; i < 5; ++i)
        s += sDocument.find(std::string("<") + c_apszGroups[i] + ">") != std::string::npos
                 ? acLetters[i]
                 : '-';
    return s;
}

// Returns -1 when the store does not specify the setting, which keeps "not set" apart from any
// count the tests write. A store nobody has filled, such as the printer defaults of the small
// printer, therefore reads as -1.
std::int32_t CopiesOf(const Settings& oSettings)
{
    std::uint32_t u = 0;
    if (oSettings.GetIntegerValue(Path({FEAT_COPIES}), u) != SETTING_SPECIFIED)
        return -1;
    return static_cast<std::int32_t>(u);
}

// Asks the capabilities manager and not the raw store, and drops the minimum. The result is -1
// when no range is known; 999 is what the small printer reports before any import, so 999 after an
// import means that the range was left alone.
int CopiesUpperBound(Model& oModel)
{
    int iMin = 0;
    int iMax = 0;
    if (!oModel.m_oModel.GetCapabilitiesManagerRef().GetIntegerRange(Path({FEAT_COPIES}), iMin,
                                                                     iMax))
        return -1;
    return iMax;
}

/// The small printer, with a supplemental default and a stock in the current
/// settings.
class VcapTranslatorTest : public testing::Test
{
protected:
    // Runs anew for each test. The supplemental defaults get 2 copies while the standard defaults
    // and the current settings hold 1, so a value read back tells which store it came from.
    VcapTranslatorTest()
    {
        m_oModel.Defaults(DEFAULT_SETTINGS_SUPPLEMENTAL).SetIntegerValue(Path({FEAT_COPIES}), 2);
        m_oModel.Current().SetStringValue(Path({FEAT_MEDIA_INFO}), CVString(u"plain stock"));
    }

    // Declared before the model because members are built in this order: the model's initialiser
    // takes the source, which must already exist then and is destroyed after the model.
    SmallPrinterSource m_oSource;
    Model m_oModel{m_oSource};
};

TEST_F(VcapTranslatorTest, EachContentWritesItsOwnGroups)
{
    struct Row
    {
        VcapContentsOfInterestEnum eContents;
        const char* pszGroups;
    };
    for (const Row& o : {Row{EVCAP_DRIVER, "CDS--"}, Row{EVCAP_PRINTER, "C--P-"},
                         Row{EVCAP_PRINTER_STOCKS, "----U"}, Row{EVCAP_USER_STOCKS, "----U"},
                         Row{EVCAP_VSDF, "C---U"}})
    {
        // The trace shows the length of the enumerator's name, which differs in all five rows: 12
        // for EVCAP_DRIVER, 10 for EVCAP_VSDF.
        SCOPED_TRACE(VcapTranslator::GetDebugDisplayString(o.eContents).GetView().size());
        const std::string s = m_oModel.Export(o.eContents);
        EXPECT_EQ(GroupsOf(s), o.pszGroups) << s;
        // rfind() with start position 0 can match at the very beginning and nowhere else, so this
        // is a prefix test. It pins the CR LF that the writer puts between the declaration and the
        // root, although the template has no line end.
        EXPECT_EQ(s.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vcap ", 0), 0u);
    }
    // The stock lists carry the stock-list features only.
    const std::string sStocks = m_oModel.Export(EVCAP_USER_STOCKS);
    EXPECT_NE(sStocks.find("<media-info syntax=\"text\" xml:space=\"preserve\">plain stock"),
              std::string::npos);
    // The tag is left open on purpose: "<copies" also matches "<copies-supported", so neither the
    // setting nor its capability may appear in a stock list.
    EXPECT_EQ(sStocks.find("<copies"), std::string::npos);
}

TEST_F(VcapTranslatorTest, TemplateIsOneLineAndEmptyStoresWriteTheBareRoot)
{
    EXPECT_EQ(std::string(VcapTranslator::GetTemplateText()).size(), 103u);
    // A model without a printer source has nothing to write, so no group element is created and
    // the root closes itself. A group element made ahead of its first attribute would show up
    // here.
    Model oEmpty;
    EXPECT_EQ(oEmpty.Export(EVCAP_DRIVER),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<vcap cpss-version=\"2.07\" version=\"3.0\" xml:lang=\"en-US\"/>");
    EXPECT_EQ(VcapTranslator::GetDebugDisplayString(static_cast<VcapContentsOfInterestEnum>(9)),
              u"UNKNOWN!");
    EXPECT_EQ(VcapTranslator::GetDebugDisplayStringForFullyPopulatePolicy(
                  EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT),
              u"EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT");
}

TEST_F(VcapTranslatorTest, ImportReadsOnlyTheGroupsOfItsContent)
{
    // Every group carries its own number (50, 11, 12, 13, 14), so a value that ends up in the
    // wrong store can be traced to the group it was read from.
    const std::string sAll = Document(
        Group("capabilities-attributes", JobFeatures() + CopiesRange(50)) +
        Group("default-settings-attributes", Copies(11)) +
        Group("supplemental-defaults", Copies(12)) + Group("printer-defaults", Copies(13)) +
        Group("current-settings",
              Copies(14) + "<media-info syntax=\"text\" xml:space=\"preserve\">new</media-info>"));
    struct Row
    {
        VcapContentsOfInterestEnum eContents;
        int iUpper, iDefault, iSupplemental, iPrinter, iCurrent;
        const char16_t* pszStock;
    };
    // The columns are the values expected after the import. The driver row takes 50, 11 and 12 and
    // leaves the printer defaults at -1. The printer row takes 50 and 13 and keeps the older 1 and
    // 2. In the stock rows the text becomes "new" but the 14 copies in the same group are dropped,
    // since copies is not a stock-list feature, so the current count stays 1.
    for (const Row& o : {
             Row{EVCAP_DRIVER, 50, 11, 12, -1, 1, u"plain stock"},
             Row{EVCAP_PRINTER, 50, 1, 2, 13, 1, u"plain stock"},
             Row{EVCAP_PRINTER_STOCKS, 999, 1, 2, -1, 1, u"new"},
             Row{EVCAP_USER_STOCKS, 999, 1, 2, -1, 1, u"new"},
         })
    {
        SCOPED_TRACE(static_cast<int>(o.eContents));
        // A fresh model for each row, given the same two extra settings as the fixture's own.
        // Reusing one model would let the import of an earlier row satisfy the expectations of a
        // later one.
        Model oModel(m_oSource);
        oModel.Defaults(DEFAULT_SETTINGS_SUPPLEMENTAL).SetIntegerValue(Path({FEAT_COPIES}), 2);
        oModel.Current().SetStringValue(Path({FEAT_MEDIA_INFO}), CVString(u"plain stock"));
        oModel.Import(o.eContents, sAll);
        EXPECT_EQ(CopiesUpperBound(oModel), o.iUpper);
        EXPECT_EQ(CopiesOf(oModel.Defaults()), o.iDefault);
        EXPECT_EQ(CopiesOf(oModel.Defaults(DEFAULT_SETTINGS_SUPPLEMENTAL)), o.iSupplemental);
        EXPECT_EQ(CopiesOf(oModel.Defaults(DEFAULT_SETTINGS_PRINTER)), o.iPrinter);
        EXPECT_EQ(CopiesOf(oModel.Current()), o.iCurrent);
        CVString sStock;
        oModel.Current().GetStringValue(Path({FEAT_MEDIA_INFO}), sStock);
        EXPECT_EQ(sStock, o.pszStock);
    }
}

// A value is the whole text of its element: comments and processing
// instructions are passed over, the pieces around CDATA sections joined, in
// the capabilities (a range's bounds, the keywords of a list), the defaults
// and the stock lists' texts.
TEST_F(VcapTranslatorTest, AValueIsTheWholeTextOfItsElement)
{
    // The pieces join to "copies", "media" + "-col" = "media-col", an upper bound of "4" + "2" =
    // 42 and a default of "1" + "7" = 17. Reading just the first text node would give 4 and 1
    // instead.
    const std::string sPieces = Document(
        Group("capabilities-attributes",
              "<job-creation-attributes-supported syntax=\"1setOf\"><value "
              "syntax=\"keyword\"><!--c-->copies</value><value syntax=\"keyword\">media<?p?>"
              "<![CDATA[-col]]></value><value syntax=\"keyword\">sides</value>"
              "</job-creation-attributes-supported><copies-supported "
              "syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\"><!--l-->1</lower-bound>"
              "<upper-bound syntax=\"integer\"><?u?>4<![CDATA[2]]></upper-bound>"
              "</copies-supported>") +
        Group("default-settings-attributes",
              "<copies syntax=\"integer\"><!--d-->1<!--e-->7</copies>") +
        Group("current-settings",
              "<media-info syntax=\"text\" xml:space=\"preserve\">"
              "<?p?>glossy <![CDATA[<card>]]><!--w--> stock</media-info>"));
    Model oModel(m_oSource);
    oModel.Import(EVCAP_DRIVER, sPieces);
    EXPECT_EQ(CopiesUpperBound(oModel), 42);
    EXPECT_EQ(CopiesOf(oModel.Defaults()), 17);
    // A second model is needed because a driver import does not read the current settings, where
    // the stock text is. The brackets of "<card>" survive because they stand inside a CDATA
    // section and are text, not markup.
    Model oStocks(m_oSource);
    oStocks.Import(EVCAP_USER_STOCKS, sPieces);
    CVString sStock;
    EXPECT_EQ(oStocks.Current().GetStringValue(Path({FEAT_MEDIA_INFO}), sStock), SETTING_SPECIFIED);
    EXPECT_EQ(sStock, u"glossy <card> stock");
}

TEST_F(VcapTranslatorTest, AnAbsentGroupLeavesItsStoreUntouchedAndUnreported)
{
    // The recorder listens to the default settings alone, for any feature and any kind of change.
    // The new capability range is thus not counted, and even a rewrite of the defaults with equal
    // values would be, if it were reported.
    settingstest::RecordingObserver oRecorder;
    m_oModel.m_oModel.RegisterObserver(
        oRecorder, SETTINGS_DEFAULT, FeatureIdWithContext(FeatureId(FEAT_ANY)),
        FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
    // Driver content also covers the defaults and the supplemental defaults, but this document
    // holds neither. Their values must therefore still be those of the small printer (1 copy,
    // two-sided long) and of the fixture (2 copies), not cleared to unspecified.
    m_oModel.Import(EVCAP_DRIVER,
                    Document(Group("capabilities-attributes", JobFeatures() + CopiesRange(40))));
    EXPECT_EQ(CopiesUpperBound(m_oModel), 40);
    EXPECT_EQ(CopiesOf(m_oModel.Defaults()), 1);
    ValueId oSides;
    EXPECT_EQ(m_oModel.Defaults().GetOptionValue(Path({FEAT_SIDES}), oSides), SETTING_SPECIFIED);
    EXPECT_EQ(oSides.GetValueEnum(), VAL_TWO_SIDED_LONG);
    EXPECT_EQ(CopiesOf(m_oModel.Defaults(DEFAULT_SETTINGS_SUPPLEMENTAL)), 2);
    EXPECT_EQ(oRecorder.Size(), 0u);
}

TEST_F(VcapTranslatorTest, ExportImportExportGivesTheSameBytes)
{
    for (VcapContentsOfInterestEnum e : {EVCAP_DRIVER, EVCAP_PRINTER, EVCAP_USER_STOCKS})
    {
        SCOPED_TRACE(static_cast<int>(e));
        const std::string sFirst = m_oModel.Export(e);
        // Starts without a printer source, so whatever the second export contains must have come
        // in through the import.
        Model oOther;
        // Population is switched off because it may add copies of capabilities to nested contexts,
        // and the second export would then hold more than the first.
        oOther.Import(e, sFirst, EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
        EXPECT_EQ(oOther.Export(e), sFirst);
        EXPECT_EQ(oOther.Export(e, false), m_oModel.Export(e, false));
    }
}

TEST_F(VcapTranslatorTest, AStockFileRoundTrips)
{
    const CVString sPath(u"C:\\ProgramData\\user-stocks.vcp");
    // Goes through the model's file functions instead of an in-memory buffer. The text "plain
    // stock" is set by the fixture in its own model, so the other model can get it from nowhere
    // but this file.
    m_oModel.m_oModel.ExportVcapFile(sPath, EVCAP_USER_STOCKS, DEFAULT_SETTINGS_STANDARD);
    Model oOther(m_oSource);
    oOther.m_oModel.ImportVcapFile(sPath, EVCAP_USER_STOCKS, E_ACTION_REPLACE,
                                   DEFAULT_SETTINGS_STANDARD, EVCAP_FULLY_POPULATE_ON_IMPORT);
    CVString sStock;
    EXPECT_EQ(oOther.Current().GetStringValue(Path({FEAT_MEDIA_INFO}), sStock), SETTING_SPECIFIED);
    EXPECT_EQ(sStock, u"plain stock");
    EXPECT_EQ(oOther.Export(EVCAP_USER_STOCKS), m_oModel.Export(EVCAP_USER_STOCKS));
}

TEST_F(VcapTranslatorTest, ARegistryValueRoundTripsAndAMissingOneChangesNothing)
{
    RegistryKey oHive(HKEY_CURRENT_USER, false);
    RegistryKey oKey = RegistryKey::CreateRegistryKey(oHive, u"Software\\VcapTranslatorTest",
                                                      platform::KEY_ALL_ACCESS, false);
    m_oModel.m_oModel.ExportVcapXmlToRegistryKey(oKey, u"Printer", EVCAP_PRINTER,
                                                 DEFAULT_SETTINGS_STANDARD);
    Model oOther;
    // A missing value must leave the model as it was even with full population requested: the
    // copies range is still unknown, hence -1. The same empty model then takes the real value, so
    // 999 below is the effect of the second import alone.
    oOther.m_oModel.ImportVcapXmlFromRegistryKey(oKey, u"No such value", EVCAP_PRINTER,
                                                 E_ACTION_REPLACE, DEFAULT_SETTINGS_STANDARD,
                                                 EVCAP_FULLY_POPULATE_ON_IMPORT);
    EXPECT_EQ(CopiesUpperBound(oOther), -1);
    // Population is off here so that the closing comparison of the two exports sees the imported
    // capabilities without added copies.
    oOther.m_oModel.ImportVcapXmlFromRegistryKey(oKey, u"Printer", EVCAP_PRINTER, E_ACTION_REPLACE,
                                                 DEFAULT_SETTINGS_STANDARD,
                                                 EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
    EXPECT_EQ(CopiesUpperBound(oOther), 999);
    EXPECT_EQ(oOther.Export(EVCAP_PRINTER), m_oModel.Export(EVCAP_PRINTER));
}

TEST_F(VcapTranslatorTest, TheNamedPaperServicesHoldTheTwoStockTranslators)
{
    NamedPaperServices& oPaper = m_oModel.m_oModel.GetNamedPaperServices();
    ASSERT_NE(oPaper.GetUserStocksTranslator(), nullptr);
    ASSERT_NE(oPaper.GetPrinterStocksTranslator(), nullptr);
    EXPECT_EQ(oPaper.GetUserStocksTranslator()->GetContentsOfInterest(), EVCAP_USER_STOCKS);
    EXPECT_EQ(oPaper.GetPrinterStocksTranslator()->GetContentsOfInterest(), EVCAP_PRINTER_STOCKS);
}

// ---- Device-description answers

TEST_F(VcapTranslatorTest, AVsdfAnswerIsReadByItsOperation)
{
    // The attributes stand directly under the root, with no group around them. Capabilities and
    // settings are mixed, and the reader has to sort them: the range goes to the capabilities
    // store and the 7 copies to the current settings.
    const std::string sAnswer = Document(JobFeatures() + CopiesRange(20) + Copies(7));
    struct Row
    {
        tagValueEnum eOperation;
        std::vector<CVString> vsRequested;
        int iUpper;
        int iCurrent;
    };
    const auto eJobs = DataModelIds::VAL_10;
    const auto ePrinter = DataModelIds::VAL_11;
    // With no operation, or with one that is neither of the two queries, both parts are read: 20
    // and 7. For the printer-attributes query the requested names decide: "copies-supported" lets
    // the range through and leaves the setting at 1, "copies" does the reverse and leaves the
    // range at 999, and "all" selects neither of the two.
    for (const Row& o : {
             Row{VAL_UNSPECIFIED, {}, 20, 7},
             Row{DataModelIds::VAL_OPERATIONS_9, {}, 20, 7},
             // The job list reads job objects only.
             Row{eJobs, {CVString(u"copies")}, 999, 1},
             Row{ePrinter, {CVString(u"copies-supported")}, 20, 1},
             Row{ePrinter, {CVString(u"copies")}, 999, 7},
             Row{ePrinter, {CVString(u"all")}, 999, 1},
         })
    {
        SCOPED_TRACE(static_cast<int>(o.eOperation));
        Model oModel(m_oSource);
        // Recording has to be on before the import, or there would be no transaction to undo
        // below.
        oModel.m_oModel.RecordTransactions();
        oModel.m_oModel.ImportVsdfDocument(Bytes(sAnswer), false, o.vsRequested,
                                           ValueId(o.eOperation),
                                           E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        EXPECT_EQ(CopiesUpperBound(oModel), o.iUpper);
        EXPECT_EQ(CopiesOf(oModel.Current()), o.iCurrent);
        // One undoable change.
        if (o.iCurrent == 7)
        {
            // Checked just for the rows that change the current settings. A single undo must lead
            // from 7 back to 1, which fails if the import is split into several transactions.
            ASSERT_TRUE(oModel.m_oModel.CanUndo());
            oModel.m_oModel.UndoLastTransaction();
            EXPECT_EQ(CopiesOf(oModel.Current()), 1);
        }
    }
}

TEST_F(VcapTranslatorTest, AFailingVsdfImportIsReportedAndLeavesNoTransactionOpen)
{
    m_oModel.m_oModel.RecordTransactions();
    // The root and its child are not closed, so parsing fails. The call sits in no try block: an
    // exception that got out would fail the test, so the error has to be handled inside the
    // import.
    m_oModel.m_oModel.ImportVsdfDocument(Bytes("<vcap><unclosed"), true, {}, ValueId(),
                                         E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    EXPECT_EQ(CopiesOf(m_oModel.Current()), 1);
    // Later changes are undo steps of their own.
    m_oModel.m_oModel.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(5);
    ASSERT_TRUE(m_oModel.m_oModel.CanUndo());
    // Takes the count from 5 back to 1, the value from before the failed import. That works when
    // the change formed a step of its own instead of joining a transaction the import had left
    // open.
    m_oModel.m_oModel.UndoLastTransaction();
    EXPECT_EQ(CopiesOf(m_oModel.Current()), 1);
}

// ---- Full population

/// A capabilities group in which "media-col" supports "media-type", whose
/// capability only the job level holds.
std::string PopulationDocument()
{
    // There is no "media-col-context" element, so the document itself gives "media-col" no
    // capability for "media-type". One found there after an import is a copy from the job level.
    return Document(Group(
        "capabilities-attributes",
        Keywords("job-creation-attributes-supported", {"copies", "media-col", "media-type"}) +
            CopiesRange(9) + Keywords("media-type-supported", {"stationery", "transparency"}) +
            Keywords("media-col-supported", {"media-type"})));
}

/// The capability list of "media-col" in the store, null when none.
const ListValue* MediaColList(Model& oModel)
{
    // An entry may be missing, may have no value yet or may hold something other than a list, and
    // each case is ruled out before the list is taken. The pointer leads into the store, so fetch
    // it again after an import or a population run instead of keeping it.
    const Attribute* po =
        oModel.Capabilities().GetRootListOfAttributes().GetAttribute(FeatureId(FEAT_MEDIA_COL));
    return po != nullptr && po->GetAttributeValuePtr() != nullptr &&
                   po->GetAttributeValuePtr()->IsList()
               ? &po->GetAttributeValuePtr()->GetListValue()
               : nullptr;
}

bool HasCapability(const ListValue* po, tagFeatureEnum e, CapabilityTypeEnum eType)
{
    // A null list counts as "not there", so the result of MediaColList() can be passed in
    // unchecked. Only the presence of the entry is tested; use FeatureList() to compare its
    // contents.
    return po != nullptr && po->GetAttribute(CapabilityId(e, eType)) != nullptr;
}

TEST(VcapPopulationTest, FullPopulationFollowsThePolicy)
{
    for (auto [ePolicy, fCopied] : {std::pair{EVCAP_FULLY_POPULATE_ON_IMPORT, true},
                                    std::pair{EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT, false}})
    {
        SCOPED_TRACE(static_cast<int>(ePolicy));
        Model oModel;
        // The import runs the population itself here. The job level's "media-type-supported"
        // reaches "media-col" under the first policy and stays at the job level under the second.
        oModel.Import(EVCAP_PRINTER, PopulationDocument(), ePolicy);
        EXPECT_EQ(HasCapability(MediaColList(oModel), FEAT_MEDIA_TYPE, CAPTYPE_SUPPORTED_VALUES),
                  fCopied);
    }
}

/// Makes the model's filters; the defaults' filter tells, at each question,
/// whether "media-col" already holds its copy of the job-level capability.
class ProbingFilterCreator final : public IAttributeFilterCreator
{
public:
    explicit ProbingFilterCreator(Model& oModel) : m_oModel(oModel) {}
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(
        FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
        IncludeOrExcludeFeaturesEnum eFeatures) override
    {
        std::unique_ptr<AttributeFilter> po =
            m_oModel.m_oModel.CreateAttributeFilter(eChannel, eContexts, eFeatures);
        // Just the channel of the default settings is wrapped. Questions about the capabilities
        // would come while those are still being read and would blur the order that the test wants
        // to see.
        if (eChannel != FPE_DEVDEFAULTS_FEATURES)
            return po;
        return std::make_unique<Probe>(std::move(po), *this);
    }
    // One entry for each import question, in the order asked. The probe and its clones write to
    // this one list, so the first and last entries span preparation and import together.
    std::vector<bool> m_vfPopulated;

private:
    class Probe final : public AttributeFilter
    {
    public:
        // The base class is initialised before the members, so it reads its four values from the
        // inner filter while the parameter still owns it; the move into the member comes
        // afterwards.
        Probe(std::unique_ptr<AttributeFilter> poInner, ProbingFilterCreator& oOwner)
            : AttributeFilter(poInner->GetPolicies(), poInner->GetContextsFilter(),
                              poInner->GetFeaturesFilter(), poInner->GetSpecifiedValuesMode()),
              m_poInner(std::move(poInner)),
              m_oOwner(oOwner)
        {
        }
        // Passed on without a record: export questions say nothing about the order of the import
        // steps.
        bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                            bool fIsList) const override
        {
            return m_poInner->DoesSettingParticipateInExport(oPath, fIsList);
        }
        bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                            bool fIsList) const override
        {
            // The state is noted before the inner filter answers, so it is the state at the moment
            // of the question, whatever the answer turns out to be.
            m_oOwner.m_vfPopulated.push_back(m_oOwner.Populated());
            return m_poInner->DoesSettingParticipateInImport(oPath, fIsList);
        }
        // An import state works on a clone of its destination's filter. The clone must therefore
        // be a probe with the same owner; returning the bare inner clone would lose the questions
        // asked during the import.
        std::unique_ptr<AttributeFilter> Clone() const override
        {
            return std::make_unique<Probe>(m_poInner->Clone(), m_oOwner);
        }

    private:
        std::unique_ptr<AttributeFilter> m_poInner;
        // A reference, so the creator must outlive every probe and clone. The test ensures this by
        // declaring the creator before the translator, which is destroyed first.
        ProbingFilterCreator& m_oOwner;
    };

    bool Populated() const;
    Model& m_oModel;
};

TEST(VcapPopulationTest, FullPopulationRunsAfterTheCapabilitiesAndBeforeTheDefaults)
{
    for (auto [ePolicy, fPopulated] : {std::pair{EVCAP_FULLY_POPULATE_ON_IMPORT, true},
                                       std::pair{EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT, false}})
    {
        SCOPED_TRACE(static_cast<int>(ePolicy));
        Model oModel;
        ProbingFilterCreator oCreator(oModel);
        DefaultSettings& oSets = oModel.m_oModel.GetDefaultSettingsRef();
        // Puts an existing value into the destination. It differs from the 3 in the document, so
        // the last expectation cannot be met by a store that was left alone.
        oSets.GetSettings(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(Path({FEAT_COPIES}), 1);
        // Built by hand and not taken from the model, because the probing creator has to be handed
        // in. The stores are still the model's, which is why Populated() can look at the
        // capabilities while this translator works.
        VcapTranslator oTranslator(EVCAP_DRIVER, {}, ValueId(), ePolicy,
                                   &oModel.m_oModel.GetTranslatorUpgradeServicesRef(), nullptr,
                                   oCreator, oModel.m_oModel.GetFeaturePolicies(),
                                   oModel.Capabilities(),
                                   oSets.GetSettings(DEFAULT_SETTINGS_STANDARD),
                                   oSets.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
                                   oSets.GetSettings(DEFAULT_SETTINGS_PRINTER), oModel.Current());
        std::string sDocument = PopulationDocument();
        // Adds the defaults as a second group just before the root's end tag, so one import has
        // both a capabilities and a defaults step whose order can be observed.
        sDocument.insert(sDocument.rfind("</vcap>"),
                         Group("default-settings-attributes", Copies(3)));
        oTranslator.ImportFromBuffer(Bytes(sDocument), E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                     E_ACTION_REPLACE);
        // Preparation asks first, before anything is imported; the defaults'
        // own import asks last.
        ASSERT_GE(oCreator.m_vfPopulated.size(), 2u);
        // The first answer is false under both policies, as nothing has been imported yet. The
        // last is true just when population ran between the two steps; a run after the defaults
        // would leave it false. At least two entries are required so that first and last are
        // separate questions.
        EXPECT_FALSE(oCreator.m_vfPopulated.front());
        EXPECT_EQ(oCreator.m_vfPopulated.back(), fPopulated);
        EXPECT_EQ(CopiesOf(oModel.Defaults()), 3);
    }
}

TEST(VcapPopulationTest, NewlySupportedMembersOfACollectionAreReportedAtTheirOwnPaths)
{
    // Full population gives "media-col" its own supported list, copied from
    // the job level: the members it newly supports are reported at their
    // paths in the collection, where an observer of that one path hears them.
    SmallPrinterSource oSource;
    Model oModel(oSource);
    // Imported without population, so the copying happens later, in the explicit run, when both
    // observers are already listening.
    oModel.Import(EVCAP_PRINTER, PopulationDocument(), EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
    // Delivers the changes of the import before anyone is registered, so that they do not add to
    // the counts below.
    oModel.m_oModel.NotifyObservers();
    const FeatureIdWithContext oMember = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    // One observer hears every path and serves to inspect the paths reported; the other is
    // registered for the member's path alone and shows that a narrow registration is enough.
    settingstest::RecordingObserver oAnywhere;
    settingstest::RecordingObserver oSingle;
    const FeatureIdWithContext oAny{FeatureId(FEAT_ANY)};
    const FeatureChangeId oSupported(FEAT_CHANGE_SUPPORTED_CHANGED);
    oModel.m_oModel.RegisterObserver(oAnywhere, SETTINGS_CAPABILITIES, oAny, oSupported,
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
    oModel.m_oModel.RegisterObserver(oSingle, SETTINGS_CAPABILITIES, oMember, oSupported,
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
    CapabilitiesTransformer(oModel.m_oModel.GetFeaturePolicies(), oModel.Capabilities())
        .FullyPopulateCapabilities();
    oModel.m_oModel.NotifyObservers();

    EXPECT_TRUE(
        oModel.m_oModel.GetCapabilitiesManagerRef().IsFeatureSupported(oMember, false, false));
    EXPECT_EQ(oSingle.Count(oMember, FEAT_CHANGE_SUPPORTED_CHANGED), 1u);
    // Guards against a path built by adding the collection's name to a path that already ends in
    // it, which would read media-col/media-col/media-type. The trace prints the levels as numbers
    // parted by slashes.
    for (const settingstest::Change& o : oAnywhere.Changes())
    {
        std::string sPath;
        for (std::uint32_t u : o.vuiLevels)
            sPath += std::to_string(u) + "/";
        SCOPED_TRACE(sPath);
        EXPECT_FALSE(o.vuiLevels.size() >= 2 && o.vuiLevels[0] == FEAT_MEDIA_COL &&
                     o.vuiLevels[1] == FEAT_MEDIA_COL)
            << "the collection is named once";
    }
    // Both observers are locals declared after the model and so are destroyed before it. They are
    // taken out with the same arguments they were registered with.
    oModel.m_oModel.UnregisterObserver(oAnywhere, SETTINGS_CAPABILITIES, oAny, oSupported,
                                       OBSERVER_PRIORITY_FEATURE_SYNC);
    oModel.m_oModel.UnregisterObserver(oSingle, SETTINGS_CAPABILITIES, oMember, oSupported,
                                       OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Looks into the store afresh at each call and keeps no result, since the answer is meant to
// change during the import.
bool ProbingFilterCreator::Populated() const
{
    return HasCapability(MediaColList(m_oModel), FEAT_MEDIA_TYPE, CAPTYPE_SUPPORTED_VALUES);
}

// ---- The transformer

/// Runs the transformer alone on the capabilities of a document.
void Populate(Model& oModel, const std::string& sCapabilities)
{
    // The import must not populate by itself; otherwise the run below would work on a store
    // already filled and the test would not show what the run does.
    oModel.Import(EVCAP_PRINTER, Document(Group("capabilities-attributes", sCapabilities)),
                  EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
    CapabilitiesTransformer oTransformer(oModel.m_oModel.GetFeaturePolicies(),
                                         oModel.Capabilities());
    oTransformer.FullyPopulateCapabilities();
}

std::vector<std::string> FeatureList(const ListValue* poList, const CapabilityId& oId)
{
    std::vector<std::string> vs;
    const Attribute* po = poList != nullptr ? poList->GetAttribute(oId) : nullptr;
    if (po == nullptr || po->GetAttributeValuePtr() == nullptr)
        return {"<none>"};
    // The casts are unchecked: the capability asked for must hold a list of values whose items are
    // option values, as the supported-values and required-features lists used here do.
    const auto& oValues = static_cast<const ListOfValues&>(*po->GetAttributeValuePtr());
    for (std::uint32_t u = 0; u < oValues.GetNumberOfAttributes(); ++u)
    {
        const AttributeId& oValue =
            static_cast<const OptionValue*>(oValues.GetAttributeValueByIndex(u))->GetValue();
        // An item may name a feature or a value, and each kind has its own name function. In a
        // required-features list "copies" is a feature; in the supported media types "labels" is a
        // value.
        vs.push_back(oValue.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE
                         ? static_cast<const FeatureId&>(oValue).GetUniqueName().ToUtf8()
                         : static_cast<const ValueId&>(oValue).GetValueName().ToUtf8());
    }
    return vs;
}

TEST(CapabilitiesTransformerTest, TheNearestEnclosingCopyWins)
{
    Model oModel;
    // Two levels offer the media types: the job level has three and "media-col" has "labels"
    // alone. "media-size", nested in "media-col", supports "media-type" but brings no list of its
    // own, so it must inherit the one item of its direct parent and not the three from further
    // out.
    Populate(oModel,
             Keywords("job-creation-attributes-supported", {"media-col", "media-type"}) +
                 Keywords("media-type-supported", {"stationery", "transparency", "labels"}) +
                 Keywords("media-col-supported", {"media-size", "media-type"}) +
                 "<media-col-context syntax=\"collection\">" +
                 Keywords("media-type-supported", {"labels"}) +
                 Keywords("media-size-supported", {"media-type"}) + "</media-col-context>");
    const ListValue* poMediaCol = MediaColList(oModel);
    ASSERT_NE(poMediaCol, nullptr);
    const Attribute* poSize = poMediaCol->GetAttribute(FeatureId(FEAT_MEDIA_SIZE));
    ASSERT_NE(poSize, nullptr);
    const ListValue& oSize = poSize->GetAttributeValuePtr()->GetListValue();
    EXPECT_EQ(FeatureList(&oSize, CapabilityId(FEAT_MEDIA_TYPE, CAPTYPE_SUPPORTED_VALUES)),
              (std::vector<std::string>{"labels"}));
}

TEST(CapabilitiesTransformerTest, RequiredListsAreCutToTheSupportedFeatures)
{
    // The same identifier serves at both levels, although it names the job feature: it finds the
    // job's own "attributes-required" as well as the one inside "media-col".
    const CapabilityId oRequired(FEAT_JOB, CAPTYPE_REQUIRED_FEATURES);
    struct Row
    {
        const char* pszName;
        std::string sMediaColRequired;  ///< media-col's own list, empty for none
        std::vector<std::string> vsExpected;
    };
    // "media-col" supports just "media-type". Without its own list it first inherits {copies,
    // media-type} and then loses "copies". Its own list is cut in the same way, and one that
    // already fits stays as it is.
    for (const Row& o : {
             Row{"inherited, then cut", "", {"media-type"}},
             Row{"own, cut",
                 Keywords("attributes-required", {"copies", "media-type"}),
                 {"media-type"}},
             Row{"own, kept", Keywords("attributes-required", {"media-type"}), {"media-type"}},
         })
    {
        SCOPED_TRACE(o.pszName);
        Model oModel;
        Populate(oModel, Keywords("job-creation-attributes-supported", {"copies", "media-col"}) +
                             Keywords("attributes-required", {"copies", "media-type"}) +
                             Keywords("media-col-supported", {"media-type"}) +
                             (o.sMediaColRequired.empty()
                                  ? std::string()
                                  : "<media-col-context syntax=\"collection\">" +
                                        o.sMediaColRequired + "</media-col-context>"));
        EXPECT_EQ(FeatureList(MediaColList(oModel), oRequired), o.vsExpected);
        // The job level supports "copies" and, through "media-col", "media-type".
        EXPECT_EQ(FeatureList(&oModel.Capabilities().GetRootListOfAttributes(), oRequired),
                  (std::vector<std::string>{"copies", "media-type"}));
    }
}

TEST(CapabilitiesTransformerTest, AnUnchangedListIsNeitherRewrittenNorReported)
{
    Model oModel;
    // The collection's own required list is exactly what cutting it to the supported features
    // would give, so the run has no reason to touch it.
    oModel.Import(EVCAP_PRINTER,
                  Document(Group("capabilities-attributes",
                                 Keywords("job-creation-attributes-supported", {"media-col"}) +
                                     Keywords("media-col-supported", {"media-type"}) +
                                     "<media-col-context syntax=\"collection\">" +
                                     Keywords("attributes-required", {"media-type"}) +
                                     "</media-col-context>")),
                  EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
    const Attribute* poBefore =
        MediaColList(oModel)->GetAttribute(CapabilityId(FEAT_JOB, CAPTYPE_REQUIRED_FEATURES));
    ASSERT_NE(poBefore, nullptr);
    const AttributeValue* poValueBefore = poBefore->GetAttributeValuePtr();
    settingstest::RecordingObserver oRecorder;
    oModel.m_oModel.RegisterObserver(
        oRecorder, SETTINGS_CAPABILITIES, FeatureIdWithContext(FeatureId(FEAT_ANY)),
        FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
    CapabilitiesTransformer(oModel.m_oModel.GetFeaturePolicies(), oModel.Capabilities())
        .FullyPopulateCapabilities();
    oModel.m_oModel.NotifyObservers();
    const Attribute* poAfter =
        MediaColList(oModel)->GetAttribute(CapabilityId(FEAT_JOB, CAPTYPE_REQUIRED_FEATURES));
    // Compares addresses, not contents: a new value object with equal items would fail. A rewrite
    // within the same object would pass here and is left to the observer count below.
    EXPECT_EQ(poAfter->GetAttributeValuePtr(), poValueBefore);
    const std::unique_ptr<SettingIdWithContext> poPath =
        oModel.Capabilities().GetSettingIdWithContextForChild(
            Path({FEAT_MEDIA_COL}), CapabilityId(FEAT_JOB, CAPTYPE_REQUIRED_FEATURES), false);
    ASSERT_NE(poPath, nullptr);
    // Counts this one path. The run may still report changes elsewhere in the capabilities without
    // failing the test.
    EXPECT_EQ(oRecorder.Count(*poPath), 0u);
}

TEST(CapabilitiesTransformerTest, AContextOfParentType134GetsNoCopies)
{
    Model oModel;
    // The job level lists this context as supported, which for "media-col" is enough to have an
    // entry made. Here no entry may appear, while the job level's own range of 1 to 5 stays in
    // force.
    Populate(oModel, Keywords("job-creation-attributes-supported",
                              {"copies", "adjust-custom-color-col-context"}) +
                         CopiesRange(5));
    const ListValue& oRoot = oModel.Capabilities().GetRootListOfAttributes();
    EXPECT_EQ(oRoot.GetAttribute(FeatureId(DataModelIds::FEAT_ADJUST_CUSTOM_COLOR_COL_CONTEXT)),
              nullptr);
    EXPECT_EQ(CopiesUpperBound(oModel), 5);
}

TEST(CapabilitiesTransformerTest, AContextHeldInAListIsItsFirstItem)
{
    // "insert-sheet" is a list of collections: its context is item 0 of the
    // list, made on import when missing, and it gets the copies there, where
    // a path through the list's item reads them.
    Model oModel;
    oModel.Import(EVCAP_PRINTER,
                  Document(Group("capabilities-attributes",
                                 Keywords("job-creation-attributes-supported",
                                          {"copies", "insert-sheet", "media-type"}) +
                                     Keywords("media-type-supported", {"stationery", "labels"}) +
                                     Keywords("insert-sheet-supported", {"media-type"}))),
                  EVCAP_FULLY_POPULATE_ON_IMPORT);
    const Attribute* poEntry =
        oModel.Capabilities().GetRootListOfAttributes().GetAttribute(FeatureId(FEAT_INSERT_SHEET));
    ASSERT_NE(poEntry, nullptr);
    // Must hold before the list is read as items: a plain list of attributes would also answer
    // GetListValue(), but its entries would be attributes and not collections.
    ASSERT_EQ(poEntry->GetAttributeValuePtr()->GetAttributeValueType(),
              AttributeValue::AVTE_LISTOFVALUES);
    const ListValue& oItems = poEntry->GetAttributeValuePtr()->GetListValue();
    ASSERT_EQ(oItems.GetNumberOfAttributes(), 1u);
    const AttributeValue* poFirst = oItems.FindAttributeByIndex(0)->GetAttributeValuePtr();
    ASSERT_EQ(poFirst->GetAttributeValueType(), AttributeValue::AVTE_LISTOFATTRIBUTES);
    EXPECT_TRUE(HasCapability(&poFirst->GetListValue(), FEAT_MEDIA_TYPE, CAPTYPE_SUPPORTED_VALUES));

    // Builds the path as the feature followed by item 0. It must reach a value in the store, which
    // shows that the copies lie where a lookup through the list finds them and not beside the
    // item.
    FeatureIdWithContext oItem{FeatureId(FEAT_INSERT_SHEET)};
    oItem.PushListOfValuesItemId(ListOfValuesItemId(0));
    const std::unique_ptr<SettingIdWithContext> poPath =
        oModel.Capabilities().GetSettingIdWithContextForChild(
            oItem, CapabilityId(FEAT_MEDIA_TYPE, CAPTYPE_SUPPORTED_VALUES), false);
    ASSERT_NE(poPath, nullptr);
    const AttributeValue* poSupported = oModel.Capabilities().FindValue(*poPath);
    ASSERT_NE(poSupported, nullptr);
    EXPECT_EQ(FeatureList(&poFirst->GetListValue(),
                          CapabilityId(FEAT_MEDIA_TYPE, CAPTYPE_SUPPORTED_VALUES)),
              (std::vector<std::string>{"stationery", "labels"}));
}

// "media-col" names itself among its supported features. A walk that entered it again at each
// level would not end, so the test passes by returning at all, and "media-type" must still get its
// copy.
TEST(CapabilitiesTransformerTest, AContextNamingItselfIsWalkedOnce)
{
    Model oModel;
    Populate(oModel, Keywords("job-creation-attributes-supported", {"media-col"}) +
                         Keywords("media-col-supported", {"media-col", "media-type"}) +
                         Keywords("media-type-supported", {"labels"}));
    EXPECT_TRUE(HasCapability(MediaColList(oModel), FEAT_MEDIA_TYPE, CAPTYPE_SUPPORTED_VALUES));
}

}  // namespace

TEST(CapabilitiesTransformerTest, AContextItMakesIsReportedAtItsOwnPath)
{
    // "media-col" is supported at the job level but the document gives it no
    // context of its own: the run makes its entry and reports that entry,
    // never the job level that holds it.
    Model oModel;
    oModel.Import(
        EVCAP_PRINTER,
        Document(Group("capabilities-attributes",
                       Keywords("job-creation-attributes-supported", {"media-col", "media-type"}) +
                           Keywords("media-col-supported", {"media-type"}))),
        EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
    // Flushes the import's own changes, so what the recorder holds afterwards stems from the
    // transformer run.
    oModel.m_oModel.NotifyObservers();
    settingstest::RecordingObserver oRecorder;
    const FeatureIdWithContext oAny{FeatureId(FEAT_ANY)};
    oModel.m_oModel.RegisterObserver(oRecorder, SETTINGS_CAPABILITIES, oAny,
                                     FeatureChangeId(FEAT_CHANGE_ANY),
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
    CapabilitiesTransformer(oModel.m_oModel.GetFeaturePolicies(), oModel.Capabilities())
        .FullyPopulateCapabilities();
    oModel.m_oModel.NotifyObservers();
    ASSERT_NE(MediaColList(oModel), nullptr);
    const FeatureIdWithContext oMediaCol = Path({FEAT_MEDIA_COL});
    EXPECT_GE(oRecorder.Count(oMediaCol, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED), 1u);
    // An empty path stands for the job level. Neither kind of change may be reported there, or
    // observers of the whole level would be told of a change that concerns one entry in it.
    EXPECT_EQ(oRecorder.Count(FeatureIdWithContext(), FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED), 0u);
    EXPECT_EQ(oRecorder.Count(FeatureIdWithContext(), FEAT_CHANGE_VALUE_CHANGED), 0u);
    oModel.m_oModel.UnregisterObserver(oRecorder, SETTINGS_CAPABILITIES, oAny,
                                       FeatureChangeId(FEAT_CHANGE_ANY),
                                       OBSERVER_PRIORITY_FEATURE_SYNC);
}
