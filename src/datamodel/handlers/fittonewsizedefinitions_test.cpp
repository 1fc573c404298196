// The fit-to-new-size handler's eight constraint definitions written as a
// constraint file: the file is well-formed for xmllint, both readers make of
// it the definitions the handler builds, and after one engine cycle a model
// constrained by the file ends as one constrained by the handler's own.
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/xmlconstraint_testsupport.h"
#include "constraintengine/xmlconstraintdump.h"
#include "datamodel/handlers/capabilityhandlers_testsupport.h"
#include "datamodel/handlers/fittonewsizecapabilitieshandler.h"
#include "datamodel/handlers/sizechain_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

/// The eight definitions in the handler's order.
constexpr const char* kFitDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<inter-attribute-relationships version="1.0">
  <inter-attribute-relationship relationship-type="restriction" id="fax-has-no-fit-size">
    <if>
      <attribute attribute-name="vdrv-job-type"/>
      <operation test-value="equal-to"><value syntax="keyword">fax</value></operation>
    </if>
    <then>
      <attribute attribute-name="vdrv-fit-to-new-size"/>
      <operation test-value="equal-to"><value syntax="keyword">unspecified</value></operation>
      <operation test-ui-state="restricted"><ui-state>disable-controls</ui-state></operation>
    </then>
  </inter-attribute-relationship>
  <inter-attribute-relationship relationship-type="restriction" id="fit-centres">
    <if>
      <attribute attribute-name="vdrv-fit-to-new-size"/>
      <operation test-value="not-equal-to"><value syntax="keyword">unspecified</value><value syntax="keyword">Mixed_Sizes</value></operation>
    </if>
    <then>
      <attribute attribute-name="vdrv-anchor-point"/>
      <operation test-value="equal-to"><value syntax="keyword">drv-anchor-point-center</value></operation>
      <operation test-ui-state="restricted"><ui-state>disable-nothing</ui-state></operation>
    </then>
  </inter-attribute-relationship>
  <inter-attribute-relationship relationship-type="restriction" id="fit-scales">
    <if>
      <attribute attribute-name="vdrv-fit-to-new-size"/>
      <operation test-value="not-equal-to"><value syntax="keyword">unspecified</value><value syntax="keyword">Mixed_Sizes</value></operation>
    </if>
    <then>
      <attribute attribute-name="vdrv-fit-force-to-page"/>
      <operation test-value="equal-to"><value syntax="keyword">auto-scale</value></operation>
      <operation test-ui-state="restricted"><ui-state>disable-nothing</ui-state></operation>
    </then>
  </inter-attribute-relationship>
  <inter-attribute-relationship relationship-type="restriction" id="fit-honours-the-output-size">
    <if>
      <attribute attribute-name="vdrv-fit-to-new-size"/>
      <operation test-value="not-equal-to"><value syntax="keyword">unspecified</value><value syntax="keyword">Mixed_Sizes</value></operation>
    </if>
    <then>
      <attribute attribute-name="vdrv-honor-output-size"/>
      <operation test-value="equal-to"><value syntax="keyword">honor-last-output-size-true</value></operation>
      <operation test-ui-state="restricted"><ui-state>disable-nothing</ui-state></operation>
    </then>
  </inter-attribute-relationship>
  <inter-attribute-relationship relationship-type="preference" id="no-fit-centres">
    <if>
      <attribute attribute-name="vdrv-fit-to-new-size"/>
      <operation test-value="equal-to"><value syntax="keyword">unspecified</value><value syntax="keyword">Mixed_Sizes</value></operation>
    </if>
    <then>
      <attribute attribute-name="vdrv-anchor-point"/>
      <operation test-value="equal-to"><value syntax="keyword">drv-anchor-point-center</value></operation>
      <operation test-ui-state="restricted"><ui-state>disable-nothing</ui-state></operation>
    </then>
  </inter-attribute-relationship>
  <inter-attribute-relationship relationship-type="preference" id="no-fit-does-not-scale">
    <if>
      <attribute attribute-name="vdrv-fit-to-new-size"/>
      <operation test-value="equal-to"><value syntax="keyword">unspecified</value><value syntax="keyword">Mixed_Sizes</value></operation>
    </if>
    <then>
      <attribute attribute-name="vdrv-fit-force-to-page"/>
      <operation test-value="equal-to"><value syntax="keyword">no-scale</value></operation>
      <operation test-ui-state="restricted"><ui-state>disable-nothing</ui-state></operation>
    </then>
  </inter-attribute-relationship>
  <inter-attribute-relationship relationship-type="preference" id="no-fit-does-not-honour">
    <if>
      <attribute attribute-name="vdrv-fit-to-new-size"/>
      <operation test-value="equal-to"><value syntax="keyword">unspecified</value><value syntax="keyword">Mixed_Sizes</value></operation>
    </if>
    <then>
      <attribute attribute-name="vdrv-honor-output-size"/>
      <operation test-value="equal-to"><value syntax="keyword">honor-last-output-size-false</value></operation>
      <operation test-ui-state="restricted"><ui-state>disable-nothing</ui-state></operation>
    </then>
  </inter-attribute-relationship>
  <inter-attribute-relationship relationship-type="preference" id="no-fit-takes-the-application-size">
    <if>
      <attribute attribute-name="vdrv-fit-to-new-size"/>
      <operation test-value="equal-to"><value syntax="keyword">unspecified</value><value syntax="keyword">Mixed_Sizes</value></operation>
    </if>
    <then>
      <attribute attribute-name="vdrv-media-size-option"><context>vdrv-effective-col/media-col</context></attribute>
      <operation test-value="equal-to"><attribute attribute-name="vdrv-media-size-option"><context>vdrv-application-col/media-col</context></attribute></operation>
      <condition-options inter-attribute-test-resolution="only-resolve-left-attribute"/>
    </then>
  </inter-attribute-relationship>
</inter-attribute-relationships>
)";

/// A canonical line without its origin mark ("ADD code", "ADD xml").
std::string WithoutMark(const std::string& s)
{
    // Cuts at the first separator and keeps the separator itself, so "ADD code | x" becomes " |
    // x". A line without one comes back unchanged and still shows up in the comparison.
    const std::size_t u = s.find(" | ");
    return u == std::string::npos ? s : s.substr(u);
}

// The order of the lines counts: the reader test compares index by index, so the definitions in
// kFitDefinitions have to stand in the order in which MakeConstraintDefinitions returns them.
std::vector<std::string> CodeLines()
{
    std::vector<std::string> vs;
    for (const auto& po : FitToNewSizeCapabilitiesHandler::MakeConstraintDefinitions())
        vs.push_back(WithoutMark(xmlconstraintdump::GetCanonicalLine(*po, false)));
    return vs;
}

// xmllint runs without a schema or DTD, so a zero exit code says that the markup parses, not that
// the names in it mean anything to the readers.
TEST(FitToNewSizeDefinitionFileTest, IsWellFormed)
{
    const std::string sFile = (testfolder::FreshFolder("fittonewsize") / "fit.xml").string();
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before xmllint opens it; a named stream could still hold text in its buffer. Binary
    // mode writes the literal's bytes without newline translation.
    std::ofstream(sFile, std::ios::binary) << kFitDefinitions;
    EXPECT_EQ(toolrunner::RunTool("xmllint --noout " + toolrunner::Quoted(sFile)).iExitCode, 0);
}

// Both readers get the same text and are held against CodeLines(). The origin mark is cut on both
// sides, since it differs between code and XML even where the definitions agree.
TEST(FitToNewSizeDefinitionFileTest, BothReadersMakeTheHandlersDefinitions)
{
    xmlconstrainttest::ReaderPair oReaders;
    const std::vector<std::string> vsCode = CodeLines();
    ASSERT_EQ(vsCode.size(), 8u);
    for (const bool fStreaming : {false, true})
    {
        SCOPED_TRACE(fStreaming ? "streaming reader" : "document reader");
        const xmlconstrainttest::ReadResult o =
            fStreaming ? oReaders.ReadWithStreamingReader(kFitDefinitions)
                       : oReaders.ReadWithDocumentReader(kFitDefinitions);
        EXPECT_TRUE(o.fResult);
        // A fatal check, since the loop below indexes o.vsLines by the positions of vsCode; with
        // fewer lines read it would run past the end.
        ASSERT_EQ(o.vsLines.size(), vsCode.size());
        for (std::size_t u = 0; u < vsCode.size(); ++u)
        {
            SCOPED_TRACE(u + 1);
            EXPECT_EQ(WithoutMark(o.vsLines[u]), vsCode[u]);
        }
    }
}

const FeatureIdWithContext kJobType = KwPath({u"vdrv-job-type"});
const FeatureIdWithContext kFit = KwPath({u"vdrv-fit-to-new-size"});
const FeatureIdWithContext kAnchor = KwPath({u"vdrv-anchor-point"});
const FeatureIdWithContext kScaling = KwPath({u"vdrv-fit-force-to-page"});
const FeatureIdWithContext kHonor = KwPath({u"vdrv-honor-output-size"});
// The path runs from the outermost collection inwards and ends with the feature itself, so the
// file's context vdrv-effective-col/media-col and the attribute name vdrv-media-size-option give
// these three steps. The eighth definition resolves this side and leaves the application side as
// it is.
const FeatureIdWithContext kEffective =
    KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kApplication =
    KwPath({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});

/// The features the definitions speak of, each with a few values, and no
/// handler: the definitions alone act on them.
std::vector<CapabilityRow> DefinitionScript()
{
    // The first row, with an empty path, lists the seven top-level features. Every value the
    // definitions name is offered by its feature: auto-scale and no-scale, which fit-scales and
    // no-fit-does-not-scale assign, both stand among the scaling options.
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(), Capability::SupportedFeatures,
         Numbers({u"vdrv-job-type", u"vdrv-fit-to-new-size", u"vdrv-anchor-point",
                  u"vdrv-fit-force-to-page", u"vdrv-honor-output-size", u"vdrv-effective-col",
                  u"vdrv-application-col"})},
        {kJobType, Capability::Options, ValueNumbers(u"vdrv-job-type", {u"normal-print", u"fax"})},
        {kAnchor, Capability::Options,
         ValueNumbers(u"vdrv-anchor-point",
                      {u"drv-anchor-point-top-left", u"drv-anchor-point-center"})},
        {kScaling, Capability::Options,
         ValueNumbers(u"vdrv-fit-force-to-page", {u"no-scale", u"auto-scale", u"manual-scale"})},
        {kHonor, Capability::Options,
         ValueNumbers(u"vdrv-honor-output-size",
                      {u"honor-last-output-size-true", u"honor-last-output-size-false"})},
    };
    const std::vector<std::int32_t> viSizes = ValueNumbers(
        u"vdrv-media-size-option", {u"na-letter", u"iso-a4", u"iso-a3", u"Mixed_Sizes"});
    for (const char16_t* psz : {u"vdrv-effective-col", u"vdrv-application-col"})
    {
        vo.push_back({KwPath({psz}), Capability::SupportedFeatures, Numbers({u"media-col"})});
        vo.push_back({KwPath({psz, u"media-col"}), Capability::SupportedFeatures,
                      Numbers({u"vdrv-media-size-option"})});
    }
    // The fit feature offers the four sizes plus unspecified, the value the fax restriction
    // assigns. Working on a copy keeps unspecified out of the two media size lists.
    std::vector<std::int32_t> viFit = viSizes;
    viFit.push_back(VAL_UNSPECIFIED);
    vo.push_back({kEffective, Capability::Options, viSizes});
    vo.push_back({kApplication, Capability::Options, viSizes});
    vo.push_back({kFit, Capability::Options, viFit});
    return vo;
}

/// Hands the handler's definitions to the constraints integrator.
class CodeDefinitionsSource final : public DataSource
{
public:
    // Takes over the handler's definitions and none of its other work, so the two models differ
    // only in where their definitions come from.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        for (const auto& po : FitToNewSizeCapabilitiesHandler::MakeConstraintDefinitions())
            oInterfaces.GetConstraintsIntegrator().AddConstraintDefinition(po);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class FitToNewSizeDefinitionEngineTest : public HandlersTest
{
protected:
    /// A model over the script, constrained by the handler's definitions or
    /// by the file, with its engine started after population.
    std::unique_ptr<DataModelManager> Model(bool fFromFile)
    {
        auto po = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(u"/data"),
                                                     m_oStrings, nullptr, false, true);
        CodeDefinitionsSource oCode;
        std::vector<DataSource*> vpo{&m_oScript};
        if (!fFromFile)
            vpo.push_back(&oCode);
        // The false argument leaves out the model's own sources, and with them HandlerController
        // and its FitToNewSizeCapabilitiesHandler. The definitions then reach the model by one
        // route only: through oCode, or through the import below.
        po->PopulateFromSourceData(vpo, false);
        // The import sits between population and FinishDeferredPopulation, so that the file's
        // definitions are in place before the deferred part runs, as the handler's are. The length
        // is counted up to the terminating zero and leaves it out, since XML text may not go on
        // with a null character after the root element.
        if (fFromFile)
            po->ImportXmlConstraints(
                ByteBuffer(kFitDefinitions,
                           kFitDefinitions + std::char_traits<char>::length(kFitDefinitions)));
        po->FinishDeferredPopulation();
        return po;
    }
    // Reads a feature as text for comparison. The specified check comes first, so an option
    // without a value gives "-"; no scripted value is spelled that way, and the two cannot be
    // confused.
    static std::string Now(DataModelManager& oModel, const FeatureIdWithContext& oPath)
    {
        if (!oModel.GetFeature(oPath)->IsSpecified())
            return "-";
        return Keyword(oModel.GetOptionFeature(oPath)->GetValue());
    }

    ScriptedCapabilitiesSource m_oScript{DefinitionScript()};
};

// Both cases start from values other than the expected ones. In the first, fit goes from iso-a4 to
// "-" once the job type is fax. In the second, iso-a3 is neither unspecified nor Mixed_Sizes, so
// the three fit restrictions apply: top-left becomes center, no-scale becomes auto-scale, and the
// output size is honoured.
TEST_F(FitToNewSizeDefinitionEngineTest, OneCycleEndsTheSameFromTheFileAsFromTheHandler)
{
    struct Row
    {
        const char* pszCase;
        std::vector<std::pair<FeatureIdWithContext, const char16_t*>> voStart;
        FeatureIdWithContext oTrigger;
        const char16_t* pszTrigger;
        std::vector<std::pair<FeatureIdWithContext, std::string>> voThen;
    };
    const Row aoRows[] = {
        {"a fax job takes the fit size away",
         {{kFit, u"iso-a4"}},
         kJobType,
         u"fax",
         {{kFit, "-"}}},  // the engine leaves an unspecified option not specified
        {"a fit size centres, scales and honours the output size",
         {{kAnchor, u"drv-anchor-point-top-left"},
          {kScaling, u"no-scale"},
          {kHonor, u"honor-last-output-size-false"}},
         kFit,
         u"iso-a3",
         {{kAnchor, "drv-anchor-point-center"},
          {kScaling, "auto-scale"},
          {kHonor, "honor-last-output-size-true"}}},
    };
    for (const Row& oRow : aoRows)
    {
        SCOPED_TRACE(oRow.pszCase);
        // One entry per route in loop order: index 0 from the handler's definitions, index 1 from
        // the file.
        std::vector<std::vector<std::string>> vvsEnds;
        for (const bool fFromFile : {false, true})
        {
            SCOPED_TRACE(fFromFile ? "file" : "handler");
            std::unique_ptr<DataModelManager> po = Model(fFromFile);
            // Sets one value and then lets the observers run, so each change is delivered before
            // the next value goes in. The keyword is looked up for the very feature being set; the
            // reference cast throws std::bad_cast if the path's setting is not a FeatureId.
            const auto Set = [&](const FeatureIdWithContext& oPath, const char16_t* psz)
            {
                po->GetOptionFeature(oPath)->SetValue(
                    ValueId::GetValueIdForStringValue(
                        dynamic_cast<const FeatureId&>(oPath.GetSetting()), CVString(psz)),
                    true, false);
                po->NotifyObservers();
            };
            // A printing job type keeps the fax restriction out of play while the start values go
            // in; under fax, iso-a4 could not hold in the first case.
            Set(kJobType, u"normal-print");
            for (const auto& [oPath, psz] : oRow.voStart)
            {
                Set(oPath, psz);
                // Fatal, because a start value that the engine had already moved, say top-left to
                // center through no-fit-centres, would let the expected end appear without the
                // trigger doing anything.
                ASSERT_EQ(Now(*po, oPath), CVString(psz).ToUtf8()) << PathText(oPath);
            }
            Set(oRow.oTrigger, oRow.pszTrigger);
            std::vector<std::string> vsEnd;
            for (const auto& [oPath, sExpected] : oRow.voThen)
            {
                EXPECT_EQ(Now(*po, oPath), sExpected) << PathText(oPath);
                vsEnd.push_back(Now(*po, oPath));
            }
            // Also records features the case makes no claim about, so that a side effect found on
            // one route only is caught. kEffective is there for the eighth definition, which acts
            // on it.
            for (const FeatureIdWithContext& oPath :
                 {kJobType, kFit, kAnchor, kScaling, kHonor, kEffective})
                vsEnd.push_back(Now(*po, oPath));
            vvsEnds.push_back(vsEnd);
        }
        // Each list has seven entries in the first case and nine in the second: the case's own
        // expectations, then the six features above. Both lists exist here, as a failed start
        // value leaves the test early.
        EXPECT_EQ(vvsEnds[0], vvsEnds[1]);
    }
}

}  // namespace
}  // namespace handlerstest
