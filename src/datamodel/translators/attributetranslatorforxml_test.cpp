/*
 * Checks the XML form of settings by filling a store, exporting it, and comparing the text or
 * importing it into a second, new store. PlainXmlTranslator joins the two ends: export starts at
 * the root list of its Settings and import writes into that same root list, so an export after an
 * import shows what was read. Most round trips compare stored values as well as text, because some
 * steps of writing, such as dropping a wrapper, leave no trace in the text. The static functions
 * for ordering, syntax kinds and debug names are called directly, without a store. Features and
 * values are looked up by name and may be created on the way, so helpers either pick a fresh name
 * or reuse what exists.
 */
#include "datamodel/translators/attributetranslatorforxml.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/pagesizevalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/settings/settings_testsupport.h"
#include "datamodel/translators/velkordomdocument.h"
#include "platform/clock/clock.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utctime.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace DataModelIds;
using namespace settingstest;

namespace
{

constexpr auto FEAT_JOB = FEAT_VDRV_JOB;

// Constant answers, so what a test sees written or read does not depend on the policy of a single
// feature. The features of NewFeature are made with E_VPIF_NO_PARTICIPATION and are still expected
// in the output.
class Policies final : public FeaturePolicies
{
public:
    Policies() : FeaturePolicies(DM_MODE_DOC_AND_DEVICE) {}
    bool IsRequired(const SettingIdWithContext&, bool) const override { return false; }
    bool IsReadOnly(const SettingIdWithContext&, bool) const override { return false; }
    bool IsExportVpifCapable(const SettingIdWithContext&) const override { return true; }
    bool IsImportVpifCapable(const SettingIdWithContext&) const override { return true; }
    bool IsPrintedVpifCapable(const SettingIdWithContext&) const override { return true; }
};

/// A document type of the base's own behaviour: root "doc", no groups, every
/// setting let through.
class PlainXmlTranslator final : public AttributeTranslatorForXml
{
public:
    // Only a reference to the settings is kept, so they must outlive the translator; in return,
    // changes made to the store after construction show up in the next export. The behaviour
    // affects the export alone and by default converts nothing.
    PlainXmlTranslator(
        const FeaturePolicies& oPolicies, Settings& oSettings,
        CpssContextConversionBehaviorEnum eBehaviour = E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS)
        : AttributeTranslatorForXml(
              CreateChannelAttributeFilter(oPolicies, DM_MODE_DOC_AND_DEVICE,
                                           static_cast<FeaturesParticipatingInFormatEnum>(0),
                                           IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
              nullptr, oPolicies, nullptr, nullptr, true),
          m_oSettings(oSettings),
          m_eBehaviour(eBehaviour)
    {
    }

    std::unique_ptr<ImportState> CreateImportState(
        std::unique_ptr<AttributeFilter> poFilter) override
    {
        // Import targets the root list of the same Settings that ExportToDomDocument reads. That
        // is why a test can import and then call ExportBody on one translator to see the result.
        return std::make_unique<SingleSettingsImportState>(std::move(poFilter), this, m_oSettings,
                                                           m_oSettings.GetRootListOfAttributes());
    }
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(
        const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool) override
    {
        // The store works out the child's context from its parent; the first flag is handed on and
        // the second has no influence here.
        return m_oSettings.GetSettingIdWithContextForChild(oParent, oChild, f1);
    }

    // Returns the whole document, XML declaration included. Exceptions of the export pass through
    // to the caller, which the tests of failing exports depend on.
    std::string Export(bool fPretty = false) const
    {
        ByteBuffer oOut;
        ExportToBuffer(oOut, E_RAW_XML_OUTPUT, fPretty);
        return std::string(oOut.begin(), oOut.end());
    }
    /// The text between the root's tags.
    std::string ExportBody() const
    {
        // Holds only for a compact export whose root is a plain "doc" without attributes and with
        // nothing after its end tag. Tests that change the template therefore compare the result
        // of Export instead.
        const std::string s = Export();
        const std::size_t u = s.find("<doc");
        // A root without content is written as a single empty tag, which the cut below could not
        // handle.
        if (s.compare(u, 6, "<doc/>") == 0)
            return {};
        // Skips the 5 characters of the start tag and leaves out the 6 of the end tag. With
        // "<doc>ab</doc>" alone, u is 0 and the size 13, so 13 - 0 - 5 - 6 = 2 characters remain
        // from position 5: "ab".
        return s.substr(u + 5, s.size() - u - 5 - std::strlen("</doc>"));
    }
    void Import(const std::string& sBody)
    {
        // Puts back the root that ExportBody cuts off, so the body of one translator can be given
        // to another as it is. The body may hold several sibling elements or plain nothing.
        const std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><doc>" + sBody + "</doc>";
        ImportFromBuffer(
            ByteBuffer(reinterpret_cast<const BYTE*>(s.data()), static_cast<DWORD>(s.size())),
            E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
    }

protected:
    void ExportToDomDocument(VelkorDomDocument& oDocument, XmlDomElement& oRoot) const override
    {
        // The empty context makes the walk start at the top level. The stored behaviour is passed
        // on here, which is its one use.
        ExportAttributeList(m_oSettings, m_oSettings.GetRootListOfAttributes(), GetFilter(),
                            FeatureIdWithContext(), oDocument, oRoot, m_eBehaviour,
                            E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION, true, true);
    }
    void GetXmlValidationDetails(bool& fValidate, CVString& sPath) const override
    {
        // Without validation, elements that only a test knows, such as those named by NewFeature
        // or the misspelt "copie", get as far as the reading code.
        fValidate = false;
        sPath = CVString();
    }
    void GetXmlTemplate(ByteBuffer& oTemplate) const override
    {
        // Hands over the member's current text, so a test can change the template between two
        // exports of one translator.
        oTemplate.setWithLpbyte(reinterpret_cast<const BYTE*>(m_sTemplate.data()),
                                static_cast<DWORD>(m_sTemplate.size()));
    }
    KindOfDriverDataEnum GetKindOfDriverData() const override { return KIND_OF_DRIVER_DATA_VPIF; }
    bool IsDocumentCategory(const XmlDomNode&) const override { return false; }
    std::unique_ptr<VelkorDomDocument> CreateVelkorDomDocument(
        std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint) const override
    {
        return std::make_unique<VelkorDomDocument>(std::move(poDocument), u"  ", fPrettyPrint);
    }

public:
    // Public so that tests can replace it. The default root has to stay "doc" without attributes,
    // since ExportBody counts its characters.
    std::string m_sTemplate = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<doc></doc>";

private:
    Settings& m_oSettings;
    CpssContextConversionBehaviorEnum m_eBehaviour;
};

// Makes a feature of the wanted value kind and syntax; everything else is fixed. It serves kinds
// for which a test wants a feature of its own rather than a predefined one.
FeatureId NewFeature(AttributeValueEnum eSyntax, CpssSyntax::CpssSyntaxEnum eCpss)
{
    // The counter runs on through all tests of the process, giving names such as
    // test-xml-feature-0 and test-xml-feature-1. A test must therefore ask for GetUniqueName
    // instead of assuming a number. Features are written in the order of their names, so with
    // numbers of one digit the order of creation is also the order in the text.
    static int s_iNext = 0;
    return FeatureId::CreateNewFeature(
        CVString::Format(u"test-xml-feature-%d", s_iNext++), eSyntax, DM_MODE_DOC_AND_DEVICE,
        E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED, E_REQUIRED_MAYBE, E_IMMUTABLE_NEVER, E_NOT_STATUS,
        E_VPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN, E_DEVMODE_SAVE_AND_LOAD,
        E_SAVED_SETTINGS_SAVE_AND_LOAD, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
        E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION,
        E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY, E_NOT_A_PARENT,
        E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), eCpss, FEAT_ANY, nullptr);
}

ValueId Value(tagFeatureEnum eFeature, const char16_t* pszKeyword)
{
    const FeatureId oFeature(eFeature);
    // Asking first lets a keyword be used repeatedly: in WritesEqualItemsOnce "13" is wanted
    // twice, and the second call finds what the first found or made.
    if (ValueId::DoesValueIdExist(oFeature, pszKeyword))
        return ValueId(oFeature, pszKeyword);
    return ValueId::CreateNewValue(oFeature, pszKeyword, VAL_UNSPECIFIED);
}

// Builds one entry of a list: the number is its place in the list, and the value is handed over to
// the attribute.
Attribute ItemOf(std::uint32_t u, std::unique_ptr<AttributeValue> poValue)
{
    return Attribute(ListOfValuesItemId(u), std::move(poValue));
}

// Takes any attribute id because an option can name a feature as well as a value; the ordering
// test uses both.
std::unique_ptr<AttributeValue> Option(const AttributeId& oId)
{
    return std::make_unique<OptionValue>(oId);
}

// gtest builds a new object of this class for each test, so stored settings do not carry over from
// one test to the next.
class AttributeTranslatorForXmlTest : public testing::Test
{
protected:
    Policies m_oPolicies;
    SettingsFixture m_oFixture{false};
    // A reference into m_oFixture, so it must be declared after it: members are initialised in the
    // order of their declaration.
    Settings& m_oStore = m_oFixture.m_oSettings;
};

TEST_F(AttributeTranslatorForXmlTest, OrdersTheMembersOfAList)
{
    // The first three types are those that IsListOfFeaturesCapability accepts, the other two are
    // not. 24001 is the smallest number of all and still has to come after 24008, which shows that
    // the group counts before the number.
    const CapabilityId oSupported(FEAT_COPIES, static_cast<CapabilityTypeEnum>(24004));
    const CapabilityId oRequired(FEAT_COPIES, static_cast<CapabilityTypeEnum>(24007));
    const CapabilityId oUserDefinable(FEAT_COPIES, static_cast<CapabilityTypeEnum>(24008));
    const CapabilityId oOther(FEAT_COPIES, static_cast<CapabilityTypeEnum>(24001));
    const CapabilityId oOther2(FEAT_COPIES, static_cast<CapabilityTypeEnum>(24005));
    const auto Int = [](std::int32_t i) { return std::make_unique<IntegerValue>(i); };
    // Features and capabilities all carry the value 1, so only their ids can decide the order.
    const auto Feature = [&](tagFeatureEnum e) { return Attribute(FeatureId(e), *Int(1)); };
    const auto Cap = [&](const CapabilityId& o) { return Attribute(o, *Int(1)); };
    // Each row asks one direction only; the reverse needs a row of its own. Many list items have
    // places that contradict the expected answer, so the place cannot be what produced it.
    // Finishings 3 at place 1 goes before 13 at place 0, although the text "13" sorts before "3".
    // Integers 4 and 10 work the same way. For strings and ranges the place does decide, so "a" at
    // 2 is not before "b" at 1. The integer 4 against the string "3" is compared as text, hence
    // false.
    const struct
    {
        const char* pszName;
        Attribute oA;
        Attribute oB;
        bool fLess;
    } aCases[] = {
        {"vdrv-job before every feature", Feature(FEAT_JOB), Feature(FEAT_COPIES), true},
        {"others not before vdrv-job", Feature(FEAT_COPIES), Feature(FEAT_JOB), false},
        {"features by name: copies < job-name", Feature(FEAT_COPIES), Feature(FEAT_JOB_NAME), true},
        {"features by name, not number: sides > job-name", Feature(FEAT_SIDES),
         Feature(FEAT_JOB_NAME), false},
        {"a capability before its feature", Cap(oOther), Feature(FEAT_COPIES), true},
        {"a feature never before its capability", Feature(FEAT_COPIES), Cap(oOther), false},
        {"a feature is not before itself", Feature(FEAT_COPIES), Feature(FEAT_COPIES), false},
        {"supported features first", Cap(oSupported), Cap(oRequired), true},
        {"then required features", Cap(oRequired), Cap(oUserDefinable), true},
        {"then user definable", Cap(oUserDefinable), Cap(oOther), true},
        {"others by number", Cap(oOther), Cap(oOther2), true},
        {"equal types are equal", Cap(oOther2), Cap(oOther2), false},
        {"unspecified before every value", ItemOf(5, Option(ValueId(VAL_UNSPECIFIED))),
         ItemOf(0, Option(Value(FEAT_FINISHINGS, u"3"))), true},
        {"enum values by number: 3 < 13", ItemOf(1, Option(Value(FEAT_FINISHINGS, u"3"))),
         ItemOf(0, Option(Value(FEAT_FINISHINGS, u"13"))), true},
        {"keywords by text", ItemOf(1, Option(Value(FEAT_SIDES, u"one-sided"))),
         ItemOf(0, Option(Value(FEAT_SIDES, u"two-sided-long-edge"))), true},
        {"strings keep their order", ItemOf(1, std::make_unique<StringValue>(u"a")),
         ItemOf(2, std::make_unique<StringValue>(u"b")), true},
        {"strings keep their order, not the text", ItemOf(2, std::make_unique<StringValue>(u"a")),
         ItemOf(1, std::make_unique<StringValue>(u"b")), false},
        {"ranges keep their order", ItemOf(2, std::make_unique<RangeOfIntegerValue>(1, 2)),
         ItemOf(1, std::make_unique<RangeOfIntegerValue>(5, 6)), false},
        {"integers by value", ItemOf(2, Int(4)), ItemOf(1, Int(10)), true},
        {"named features by name", ItemOf(0, Option(FeatureId(FEAT_COPIES))),
         ItemOf(1, Option(FeatureId(FEAT_JOB_NAME))), true},
        {"mixed kinds by the texts", ItemOf(0, Int(4)),
         ItemOf(1, std::make_unique<StringValue>(u"3")), false},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(AttributeTranslatorForXml::LessThan(oCase.oA, oCase.oB), oCase.fLess);
    }
    // A bare value id is neither a feature, a capability nor a list item, so it has no place in
    // the order. Even two equal ones give the exception rather than false.
    EXPECT_THROW(AttributeTranslatorForXml::LessThan(Attribute(ValueId(VAL_ONE_SIDED), *Int(1)),
                                                     Attribute(ValueId(VAL_ONE_SIDED), *Int(1))),
                 ExceptionInappropriateAttributeId);
}

TEST_F(AttributeTranslatorForXmlTest, WritesEveryValueKindInItsForm)
{
    const FeatureId oBoolean = NewFeature(AVTE_BOOLEAN, CpssSyntax::ECPSS_BOOLEAN);
    const FeatureId oRange = NewFeature(AVTE_RANGEOFDIMENSION, CpssSyntax::ECPSS_RANGEOFDIMENSION);
    const FeatureId oText = NewFeature(AVTE_STRING, CpssSyntax::ECPSS_TEXT);
    m_oStore.SetBooleanValue(FeatureIdWithContext(oBoolean), true);
    // The bounds come in two units and with the larger one first. 2.0 mm is 200 hundredths of a
    // millimetre and 100.004 hundredths is written as 100, so the text has 100 as lower and 200 as
    // upper bound.
    m_oStore.SetRangeOfDimensionValue(
        FeatureIdWithContext(oRange), Dimension(2.0, Dimension::UNITS_MILLIMETERS),
        Dimension(100.004, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
    // An empty string counts as a value: the element is still expected, with its attributes and no
    // content.
    m_oStore.SetStringValue(FeatureIdWithContext(oText), u"");
    PlainXmlTranslator oTranslator(m_oPolicies, m_oStore);
    const std::string sBody = oTranslator.ExportBody();
    const std::string sB = oBoolean.GetUniqueName().ToUtf8();
    const std::string sR = oRange.GetUniqueName().ToUtf8();
    const std::string sT = oText.GetUniqueName().ToUtf8();
    EXPECT_EQ(sBody, "<" + sB + " syntax=\"boolean\">true</" + sB + "><" + sR +
                         " syntax=\"rangeOfInteger\"><lower-bound "
                         "syntax=\"integer\">100</lower-bound><upper-bound "
                         "syntax=\"integer\">200</upper-bound></" +
                         sR + "><" + sT + " syntax=\"text\" xml:space=\"preserve\"/>");

    // Read back: the same body.
    SettingsFixture oBack(false);
    // The reader starts from a store of its own, so the second body can come only from the
    // imported text. The bounds are already whole numbers by then, so writing them again changes
    // nothing.
    PlainXmlTranslator oReader(m_oPolicies, oBack.m_oSettings);
    oReader.Import(sBody);
    EXPECT_EQ(oReader.ExportBody(), sBody);
}

// Each export starts from its own template, whichever the thread's exports
// before it used; a template that does not parse fails its export only.
TEST_F(AttributeTranslatorForXmlTest, EachExportStartsFromItsOwnTemplate)
{
    // One setting is enough, as every expected text holds the same body and differs only by what
    // the template brings along.
    m_oStore.SetIntegerValue(FeatureIdWithContext(FeatureId(FEAT_COPIES)), 2);
    const std::string sBody = "<copies syntax=\"integer\">2</copies>";
    // Blanks alone between the root's tags vanish, while real text stays ahead of the new
    // elements. The namespace declaration is not expected in the result. The unclosed root stands
    // in the middle so that successful exports follow a failed one.
    const struct
    {
        const char* pszLabel;
        std::string sTemplate;
        std::string sExpected;  ///< empty: the export fails
    } aCases[] = {
        {"bare root", "<?xml version=\"1.0\"?>\r\n<doc a=\"1\" xml:lang=\"en\"></doc>",
         "<?xml version=\"1.0\"?>\r\n<doc a=\"1\" xml:lang=\"en\">" + sBody + "</doc>"},
        {"root holding blanks, which the parser drops", "<doc> </doc>", "<doc>" + sBody + "</doc>"},
        {"root holding text", "<doc>x &amp; y</doc>", "<doc>x &amp; y" + sBody + "</doc>"},
        {"root declaring a namespace", "<doc xmlns:p=\"urn:p\"/>", "<doc>" + sBody + "</doc>"},
        {"not a document", "<doc>", ""},
        {"bare root again", "<?xml version=\"1.0\"?>\r\n<doc a=\"1\" xml:lang=\"en\"></doc>",
         "<?xml version=\"1.0\"?>\r\n<doc a=\"1\" xml:lang=\"en\">" + sBody + "</doc>"},
        {"another bare root", "<other/>", "<other>" + sBody + "</other>"},
    };
    // One translator serves all rows, and the second round repeats them after other templates have
    // been used. "<other/>" ends the first round just before the bare "doc" root starts the
    // second, so a root kept from an earlier export would show up in the text.
    PlainXmlTranslator oTranslator(m_oPolicies, m_oStore);
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        for (const auto& oCase : aCases)
        {
            SCOPED_TRACE(std::string(oCase.pszLabel) + (iRound == 0 ? "" : ", again"));
            // Has to be set before Export, which fetches the template anew each time.
            oTranslator.m_sTemplate = oCase.sTemplate;
            if (oCase.sExpected.empty())
                EXPECT_THROW(oTranslator.Export(), VpifParseException);
            else
                EXPECT_EQ(oTranslator.Export(), oCase.sExpected);
        }
    }
}

TEST_F(AttributeTranslatorForXmlTest, WritesEqualItemsOnce)
{
    // Stored as 13, 3, 13 and written as 3, 13: the repeated value appears once, and the rest
    // follows the numeric order that LessThan gives to enum values.
    m_oStore.SetListOfOptionValues(Path({Feat(FEAT_FINISHINGS)}),
                                   {Value(FEAT_FINISHINGS, u"13"), Value(FEAT_FINISHINGS, u"3"),
                                    Value(FEAT_FINISHINGS, u"13")});
    EXPECT_EQ(PlainXmlTranslator(m_oPolicies, m_oStore).ExportBody(),
              "<finishings syntax=\"1setOf\"><value syntax=\"enum\">3</value><value "
              "syntax=\"enum\">13</value></finishings>");
}

TEST_F(AttributeTranslatorForXmlTest, APageSizeFailsTheExportWithCode6)
{
    // The feature is given an undefined syntax, as the XML form is expected to have no way of
    // writing a page size.
    const FeatureId oPageSize = NewFeature(AVTE_PAGESIZE, CpssSyntax::ECPSS_UNDEFINED);
    m_oStore.SetValue(FeatureIdWithContext(oPageSize),
                      std::make_unique<PageSizeValue>(
                          Dimension(21000.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS),
                          Dimension(29700.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS)));
    PlainXmlTranslator oTranslator(m_oPolicies, m_oStore);
    try
    {
        oTranslator.Export();
        // Reached only if the export returns normally. An exception of another type is not caught
        // below and makes gtest fail the test.
        ADD_FAILURE() << "a page size was written";
    }
    catch (const VpifParseException& o)
    {
        // The code is checked as well as the type, because a template that cannot be parsed raises
        // the same exception type.
        EXPECT_EQ(o.GetCode(), VpifParseException::DOMEXCEPTION_DURING_NODE_CREATION);
    }
}

// The entries of "media-col-database" lose their "media-col" wrapper on
// writing; reading puts it back.
TEST_F(AttributeTranslatorForXmlTest, MediaColDatabaseRoundTrips)
{
    // The stored path has four steps, with FEAT_MEDIA_COL between the item and the key. In the
    // expected text the key stands directly inside the item's value element.
    m_oStore.SetOptionValue(
        Path({Feat(FEAT_MEDIA_COL_DATABASE), Item(0), Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
        Value(FEAT_MEDIA_KEY, u"1"));
    PlainXmlTranslator oTranslator(m_oPolicies, m_oStore);
    const std::string sBody = oTranslator.ExportBody();
    EXPECT_EQ(sBody,
              "<media-col-database syntax=\"1setOf\"><value syntax=\"collection\"><media-key "
              "syntax=\"keyword\">1</media-key></value></media-col-database>");

    SettingsFixture oBack(false);
    PlainXmlTranslator oReader(m_oPolicies, oBack.m_oSettings);
    oReader.Import(sBody);
    ValueId oKey;
    // Comparing bodies alone would not prove that the wrapper came back, since writing removes it
    // again. Asking for the key by its full path does.
    EXPECT_EQ(oBack.m_oSettings.GetOptionValue(Path({Feat(FEAT_MEDIA_COL_DATABASE), Item(0),
                                                     Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
                                               oKey),
              SETTING_SPECIFIED);
    EXPECT_EQ(oKey.GetAsCpssString(), u"1");
    EXPECT_EQ(oReader.ExportBody(), sBody);
}

// An entry's effective media is written beside its members, and read back
// at the entry's level, not inside the "media-col" that reading puts back.
TEST_F(AttributeTranslatorForXmlTest, AnEntrysEffectiveMediaStaysAtTheEntrysLevel)
{
    const auto eEffective = FEAT_VDRV_EFFECTIVE_COL;
    const auto eType = FEAT_MEDIA_TYPE;
    const FeatureIdWithContext oKeyPath =
        Path({Feat(FEAT_MEDIA_COL_DATABASE), Item(0), Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)});
    // This path also contains FEAT_MEDIA_COL, but below the effective collection. Only the one
    // directly under the item is the wrapper that writing drops.
    const FeatureIdWithContext oTypePath =
        Path({Feat(FEAT_MEDIA_COL_DATABASE), Item(0), Feat(eEffective), Feat(FEAT_MEDIA_COL),
              Feat(eType)});
    m_oStore.SetOptionValue(oKeyPath, Value(FEAT_MEDIA_KEY, u"1"));
    m_oStore.SetOptionValue(oTypePath, Value(eType, u"labels"));
    PlainXmlTranslator oTranslator(m_oPolicies, m_oStore);
    const std::string sBody = oTranslator.ExportBody();
    // Stops here if the element is missing, because the checks after the import would then say
    // nothing about where it is put.
    ASSERT_NE(sBody.find("<vdrv-effective-col"), std::string::npos) << sBody;

    SettingsFixture oBack(false);
    PlainXmlTranslator oReader(m_oPolicies, oBack.m_oSettings);
    oReader.Import(sBody);
    ValueId oValue;
    // The lookup uses the path the value was stored under. If the import had put the effective
    // collection inside the restored "media-col", nothing would be found at this path.
    EXPECT_EQ(oBack.m_oSettings.GetOptionValue(oTypePath, oValue), SETTING_SPECIFIED);
    EXPECT_EQ(oValue.GetAsCpssString(), u"labels");
    EXPECT_EQ(oBack.m_oSettings.GetOptionValue(oKeyPath, oValue), SETTING_SPECIFIED);
    EXPECT_EQ(oReader.ExportBody(), sBody);
}

TEST_F(AttributeTranslatorForXmlTest, ASingleCollectionOfAListFeatureIsReadAsAListOfOne)
{
    PlainXmlTranslator oReader(m_oPolicies, m_oStore);
    // The text has neither "1setOf" nor a value element, although the feature holds a list. The
    // import must supply the list and put the collection in as item 0.
    oReader.Import(
        "<insert-sheet syntax=\"collection\"><insert-count "
        "syntax=\"integer\">2</insert-count></insert-sheet>");
    std::uint32_t uCount = 0;
    EXPECT_EQ(m_oStore.GetIntegerValue(
                  Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_INSERT_COUNT)}), uCount),
              SETTING_SPECIFIED);
    EXPECT_EQ(uCount, 2u);
    // Writing uses the full list form, so here the body differs from the text that was read.
    EXPECT_EQ(oReader.ExportBody(),
              "<insert-sheet syntax=\"1setOf\"><value syntax=\"collection\"><insert-count "
              "syntax=\"integer\">2</insert-count></value></insert-sheet>");
}

TEST_F(AttributeTranslatorForXmlTest, TrayFeedAllowableIsRenamedInsideInputTraysOnly)
{
    // The store keeps the feature as FEAT_TRAY_FEED_ALLOWABLE, while the text calls it
    // "tray-feed-supported".
    m_oStore.SetListOfOptionValues(
        Path({Feat(FEAT_INPUT_TRAYS_COL), Item(0), Feat(FEAT_TRAY_FEED_ALLOWABLE)}),
        {Value(FEAT_TRAY_FEED_ALLOWABLE, u"manual-feed")});
    PlainXmlTranslator oTranslator(m_oPolicies, m_oStore);
    const std::string sBody = oTranslator.ExportBody();
    EXPECT_EQ(
        sBody,
        "<input-trays-col syntax=\"1setOf\"><value syntax=\"collection\"><tray-feed-supported "
        "syntax=\"1setOf\"><value "
        "syntax=\"keyword\">manual-feed</value></tray-feed-supported></value></"
        "input-trays-col>");
    SettingsFixture oBack(false);
    PlainXmlTranslator oReader(m_oPolicies, oBack.m_oSettings);
    oReader.Import(sBody);
    // Asks under the stored feature, not the written name, so a count of 1 shows that reading
    // turned the name back.
    EXPECT_EQ(oBack.m_oSettings.GetNumberOfListItems(
                  Path({Feat(FEAT_INPUT_TRAYS_COL), Item(0), Feat(FEAT_TRAY_FEED_ALLOWABLE)})),
              1u);
    EXPECT_EQ(oReader.ExportBody(), sBody);
}

TEST_F(AttributeTranslatorForXmlTest, KindsAndSyntaxTextsFollowTheTable)
{
    // The same syntax text can give different kinds depending on the setting: "integer" is an
    // integer for copies, an option for sides and a dimension for the x dimension, and
    // "rangeOfInteger" likewise has three answers. Texts are matched with their case, so "Integer"
    // is unspecified, as is the empty text.
    const struct
    {
        const char* pszSyntax;
        tagFeatureEnum eSetting;
        AttributeValueEnum eKind;
    } aCases[] = {
        {"integer", FEAT_COPIES, AVTE_INTEGER},
        {"integer", FEAT_SIDES, AVTE_OPTION},
        {"integer", FEAT_X_DIMENSION, AVTE_DIMENSION},
        {"keyword", FEAT_SIDES, AVTE_OPTION},
        {"name", FEAT_JOB_NAME, AVTE_STRING},
        {"uri", FEAT_JOB_NAME, AVTE_STRING},
        {"enum", FEAT_COPIES, AVTE_OPTION},
        {"mimeMediaType", FEAT_JOB_NAME, AVTE_OPTION},
        {"text", FEAT_SIDES, AVTE_STRING},
        {"rangeOfInteger", FEAT_PAGE_RANGES, AVTE_RANGEOFINTEGER},
        {"rangeOfInteger", FEAT_SIDES, AVTE_OPTION},
        {"rangeOfInteger", FEAT_COPIES, AVTE_RANGEOFDIMENSION},
        {"resolution", FEAT_COPIES, AVTE_RESOLUTION},
        {"octetString", FEAT_COPIES, AVTE_BYTES},
        {"dateTime", FEAT_COPIES, AVTE_DATETIME},
        {"collection", FEAT_COPIES, AVTE_LISTOFATTRIBUTES},
        {"1setOf", FEAT_COPIES, AVTE_LISTOFVALUES},
        {"Integer", FEAT_COPIES, AVTE_UNSPECIFIED},
        {"", FEAT_COPIES, AVTE_UNSPECIFIED},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszSyntax);
        EXPECT_EQ(AttributeTranslatorForXml::ConvertToAttributeValueSyntax(
                      FeatureId(oCase.eSetting), std::string_view(oCase.pszSyntax)),
                  oCase.eKind);
    }
}

TEST_F(AttributeTranslatorForXmlTest, DebugNamesOfTheEnumerations)
{
    EXPECT_EQ(AttributeTranslatorForXml::GetDebugDisplayString(
                  AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT),
              u"E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT");
    // A number that has no name gives a fixed text instead of an exception.
    EXPECT_EQ(AttributeTranslatorForXml::GetDebugDisplayString(
                  static_cast<AttributeTranslatorForXml::XmlEncodingEnum>(3)),
              u"UNKNOWN!");
    EXPECT_EQ(AttributeTranslatorForXml::GetDebugDisplayStringForCpssContextConversionBehavior(
                  AttributeTranslatorForXml::E_CONVERT_XXX_CONTEXT_ON_IMPORT),
              u"E_CONVERT_XXX_CONTEXT_ON_IMPORT");
}

// Under conversion behaviour 2 a collection feature with a "-context"
// companion is written as that companion; a list of collections only when it
// holds exactly one.
TEST_F(AttributeTranslatorForXmlTest, CollectionsBecomeTheirContextFeaturesOnExport)
{
    constexpr auto FEAT_ADJUST_CUSTOM_COLOR = FEAT_ADJUST_CUSTOM_COLOR_COL;
    m_oStore.SetOptionValue(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
                            Value(FEAT_MEDIA_KEY, u"1"));
    // One item makes this a list of exactly one collection. The expected text below has neither
    // "1setOf" nor a value element left around the copies.
    m_oStore.SetIntegerValue(Path({Feat(FEAT_ADJUST_CUSTOM_COLOR), Item(0), Feat(FEAT_COPIES)}), 5);
    // Refers to the store rather than holding a copy, so the same object sees the second item
    // added further down.
    const PlainXmlTranslator oConverting(
        m_oPolicies, m_oStore, AttributeTranslatorForXml::E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT);
    EXPECT_EQ(oConverting.ExportBody(),
              "<adjust-custom-color-col-context syntax=\"collection\"><copies "
              "syntax=\"integer\">5</copies></adjust-custom-color-col-context><media-col-context "
              "syntax=\"collection\"><media-key "
              "syntax=\"keyword\">1</media-key></media-col-context>");

    // With two items the list no longer fits into a single collection, so the feature has to keep
    // its own name and its list form.
    m_oStore.SetIntegerValue(Path({Feat(FEAT_ADJUST_CUSTOM_COLOR), Item(1), Feat(FEAT_COPIES)}), 6);
    const std::string sBody = oConverting.ExportBody();
    EXPECT_EQ(sBody.find("<adjust-custom-color-col-context"), std::string::npos) << sBody;
    // The blank after the name matters: it keeps the search from matching the longer "-context"
    // name.
    EXPECT_NE(sBody.find("<adjust-custom-color-col syntax=\"1setOf\">"), std::string::npos)
        << sBody;
    // The choice is made for each feature separately; the media collection is still converted
    // while the list beside it is not.
    EXPECT_NE(sBody.find("<media-col-context syntax=\"collection\">"), std::string::npos);

    // Without conversion the features are written under their own names.
    const std::string sPlain = PlainXmlTranslator(m_oPolicies, m_oStore).ExportBody();
    EXPECT_EQ(sPlain.find("-context"), std::string::npos) << sPlain;
}

}  // namespace

TEST_F(AttributeTranslatorForXmlTest, ElementNamesAreFoundByTheirWholeTextInEveryImport)
{
    PlainXmlTranslator oReader(m_oPolicies, m_oStore);
    std::uint32_t uCopies = 0;
    // A prefixed name is not the feature of its local name, though both are
    // read one after the other; the feature named is the one read.
    oReader.Import(
        "<copies syntax=\"integer\">4</copies><p:copies xmlns:p=\"urn:p\" "
        "syntax=\"integer\">3</p:copies><copie syntax=\"integer\">2</copie>");
    // If the prefixed element were taken for the feature, its 3 would come after the 4 and replace
    // it. Matching by the beginning of a name would let "copie" bring in 2. Neither unknown
    // element makes the import fail.
    EXPECT_EQ(m_oStore.GetIntegerValue(Path({Feat(FEAT_COPIES)}), uCopies), SETTING_SPECIFIED);
    EXPECT_EQ(uCopies, 4u);

    // A name that names nothing is asked again by the next import, which
    // finds the feature made in between.
    const std::string sLate = "<test-xml-late-feature syntax=\"integer\">7</test-xml-late-feature>";
    oReader.Import(sLate);
    EXPECT_EQ(oReader.ExportBody().find("test-xml-late-feature"), std::string::npos);
    // Created under a fixed name because the XML above spells it out, and only after the first
    // import, which must find the name unknown.
    const FeatureId oLate = FeatureId::CreateNewFeature(
        u"test-xml-late-feature", AVTE_INTEGER, DM_MODE_DOC_AND_DEVICE, E_CAPSOURCE_OTHER,
        E_NOT_CPSS_DEFINED, E_REQUIRED_MAYBE, E_IMMUTABLE_NEVER, E_NOT_STATUS,
        E_VPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN, E_DEVMODE_SAVE_AND_LOAD,
        E_SAVED_SETTINGS_SAVE_AND_LOAD, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
        E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION,
        E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY, E_NOT_A_PARENT,
        E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), CpssSyntax::ECPSS_INTEGER, FEAT_ANY, nullptr);
    // The same reader and the same text as before, so the feature's existence is the only
    // difference. A remembered failed lookup would leave the value unset.
    oReader.Import(sLate);
    std::uint32_t uLate = 0;
    EXPECT_EQ(m_oStore.GetIntegerValue(FeatureIdWithContext(oLate), uLate), SETTING_SPECIFIED);
    EXPECT_EQ(uLate, 7u);
}

TEST_F(AttributeTranslatorForXmlTest, ADateTimeTakesItsTextsMomentOrTheClocksForATextOfNone)
{
    // 2026-01-01 12:00:00 UTC.
    class FixedClock final : public platform::IClock
    {
    public:
        std::int64_t Now() const override { return 1767268800; }
    } oClock;
    // Replaces the clock for the whole process with a pointer to a local object, so it has to be
    // taken back before that object goes away.
    platform::IClock::SetForTesting(&oClock);
    // Declared after the clock and so destroyed before it. Being a destructor, it also runs when
    // the ASSERT_EQ below leaves the test early.
    struct Restore
    {
        ~Restore() { platform::IClock::SetForTesting(nullptr); }
    } oRestore;
    // 12:00 at two hours ahead of UTC is 10:00 UTC. Blanks around a moment do not matter. A text
    // without a readable moment, even an empty one, takes the fixed clock's time.
    static const struct
    {
        const char* pszText;
        const char16_t* pszMoment;
    } s_aCases[] = {
        {"2026-06-01T12:00:00+02:00", u"2026-06-01T10:00:00Z"},
        {" 2026-06-01T10:00:00Z ", u"2026-06-01T10:00:00Z"},
        {"not a moment", u"2026-01-01T12:00:00Z"},
        {"", u"2026-01-01T12:00:00Z"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszText);
        // A new store for each row, so a moment left by an earlier row cannot be mistaken for this
        // one's.
        SettingsFixture oStore(false);
        PlainXmlTranslator oReader(m_oPolicies, oStore.m_oSettings);
        oReader.Import(std::string("<date-time-at-creation syntax=\"dateTime\">") + oCase.pszText +
                       "</date-time-at-creation>");
        UtcTime oMoment;
        // The element is called "date-time-at-creation", yet the value is found under
        // FEAT_CREATION_TIME. Without a value there would be no moment to compare, so the test
        // stops here.
        ASSERT_EQ(oStore.m_oSettings.GetDateTimeValue(Path({Feat(FEAT_CREATION_TIME)}), oMoment),
                  SETTING_SPECIFIED);
        EXPECT_EQ(oMoment.GetAsIso8601StringInUTC(), oCase.pszMoment);
    }
}
