// A printer's constraint file whose rules test the page size by its
// dimensions or by its kind, or the input tray by whether it stands for a
// media type: read while the model integrates, as the device interface reads
// the product's file, each rule restricts the output bin exactly when its
// condition holds.
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/capabilityhandlers_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

constexpr auto VAL_TRAY_1 = DataModelIds::VAL_MEDIA_TRAY_1;
constexpr auto VAL_TRAY_3 = DataModelIds::VAL_MEDIA_TRAY_3;
constexpr auto VAL_LABELS = DataModelIds::VAL_MEDIA_TYPE_LABELS;

const FeatureIdWithContext kSize = KwPath({u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kTray = KwPath({u"media-col", u"input-tray"});
const FeatureIdWithContext kBin = KwPath({u"output-bin"});

/// A file of one rule: when the condition's feature (in the job's media
/// collection) meets `sValue`, the output bin is anything but "stacker".
std::string RuleFile(const char* pszFeature, const std::string& sValue)
{
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<inter-attribute-relationships version="1.0">
  <inter-attribute-relationship relationship-type="restriction" id="r1">
    <if>
      <attribute attribute-name=")") +
           pszFeature + R"("><context>media-col</context></attribute>
      <operation test-value="equal-to">)" +
           sValue + R"(</operation>
    </if>
    <then>
      <attribute attribute-name="output-bin"/>
      <operation test-value="not-equal-to"><value syntax="keyword">stacker</value></operation>
    </then>
  </inter-attribute-relationship>
</inter-attribute-relationships>
)";
}

/// Widths and lengths in hundredths of a millimetre.
std::string SizeRange(int iMinWidth, int iMaxWidth, int iMinLength, int iMaxLength)
{
    const auto Bounds = [](int iLower, int iUpper)
    {
        return "<lower-bound>" + std::to_string(iLower) + "</lower-bound><upper-bound>" +
               std::to_string(iUpper) + "</upper-bound>";
    };
    return R"(<value syntax="media-size-range"><x-dimension>)" + Bounds(iMinWidth, iMaxWidth) +
           "</x-dimension><y-dimension>" + Bounds(iMinLength, iMaxLength) +
           "</y-dimension></value>";
}

std::string Typed(const char* pszSyntax, const char* pszWord)
{
    return std::string(R"(<value syntax=")") + pszSyntax + R"(">)" + pszWord + "</value>";
}

/// Reads the constraint file while it integrates, before the engine starts.
class ConstraintFileSource final : public DataSource
{
public:
    explicit ConstraintFileSource(std::string sFile) : m_sFile(std::move(sFile)) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        oInterfaces.ImportXmlConstraints(ByteBuffer(reinterpret_cast<const BYTE*>(m_sFile.data()),
                                                    static_cast<DWORD>(m_sFile.size())));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    std::string m_sFile;
};

std::vector<CapabilityRow> PrinterScript()
{
    return {{FeatureIdWithContext(),
             Capability::SupportedFeatures,
             {FeatureNumber(u"media-col"), FeatureNumber(u"output-bin"),
              FeatureNumber(u"vdrv-effective-col")}},
            {KwPath({u"media-col"}),
             Capability::SupportedFeatures,
             {FeatureNumber(u"vdrv-media-size-option"), FeatureNumber(u"input-tray")}},
            {kSize, Capability::Options,
             ValueNumbers(u"vdrv-media-size-option", {u"na-letter", u"iso-a4", u"iso-a3"})},
            {kTray, Capability::Options, {VAL_TRAY_1, VAL_TRAY_3}},
            // The bin is required: a restriction moves it to another bin.
            {FeatureIdWithContext(), Capability::RequiredFeatures, {FeatureNumber(u"output-bin")}},
            {kBin, Capability::Options,
             ValueNumbers(u"output-bin", {u"stacker", u"stacker1", u"stacker2"})}};
}

class ConstraintFileConditionsTest : public HandlersTest
{
protected:
    /// The bin after the file's rule met a change of `oTrigger` to `psz`,
    /// the bin having been "stacker" before.
    std::string BinAfter(const std::string& sFile, const FeatureIdWithContext& oTrigger,
                         const char16_t* pszFeature, const char16_t* pszValue)
    {
        TestApplicationFeatureServices oApp(
            &m_oProduct, {{1, VAL_TRAY_1, CVString(u"Labels tray"), VAL_LABELS},
                          {3, VAL_TRAY_3, CVString(u"Tray 3"), VAL_UNSPECIFIED}});
        ConstraintFileSource oFile(sFile);
        ScriptedCapabilitiesSource oScript(PrinterScript());
        std::unique_ptr<DataModelManager> po = NewModel(&oApp);
        std::vector<DataSource*> vpo{&oFile, &oScript};
        po->PopulateFromSourceData(vpo, true);
        po->GetOptionFeature(kBin)->SetValue(KwValue(u"output-bin", u"stacker"), true, false);
        po->NotifyObservers();
        if (Keyword(po->GetOptionFeature(kBin)->GetValue()) != "stacker")
            return "stacker refused before the change";
        po->GetOptionFeature(oTrigger)->SetValue(KwValue(pszFeature, pszValue), true, false);
        po->NotifyObservers();
        return Keyword(po->GetOptionFeature(kBin)->GetValue());
    }
};

TEST_F(ConstraintFileConditionsTest, EachConditionRestrictsTheBinWhenItHolds)
{
    // A3 is 297 x 420 mm, A4 210 x 297 mm; Labels tray stands for a media
    // type, Tray 3 for none.
    const std::string sA3Range = SizeRange(29000, 30000, 41000, 43000);
    struct Row
    {
        const char* pszCase;
        std::string sFile;
        FeatureIdWithContext oTrigger;
        const char16_t* pszFeature;
        const char16_t* pszValue;
        bool fRestricted;
    };
    const Row aoRows[] = {
        // The plain keyword the file's reader has always built.
        {"the size's keyword", RuleFile("vdrv-media-size-option", Typed("keyword", "iso-a3")),
         kSize, u"vdrv-media-size-option", u"iso-a3", true},
        {"a size within the range", RuleFile("vdrv-media-size-option", sA3Range), kSize,
         u"vdrv-media-size-option", u"iso-a3", true},
        {"a size outside the range", RuleFile("vdrv-media-size-option", sA3Range), kSize,
         u"vdrv-media-size-option", u"iso-a4", false},
        {"a standard size of the standard kind",
         RuleFile("vdrv-media-size-option",
                  Typed("page-size-type", "page-size-type-velkor-standard")),
         kSize, u"vdrv-media-size-option", u"iso-a4", true},
        {"a standard size is not of the custom kind",
         RuleFile("vdrv-media-size-option", Typed("page-size-type", "page-size-type-any-custom")),
         kSize, u"vdrv-media-size-option", u"iso-a4", false},
        {"a tray that stands for a media type",
         RuleFile("input-tray", Typed("tray-type", "tray-type-media-type")), kTray, u"input-tray",
         u"tray-1", true},
        {"a tray that stands for none",
         RuleFile("input-tray", Typed("tray-type", "tray-type-media-type")), kTray, u"input-tray",
         u"tray-3", false},
    };
    for (const Row& o : aoRows)
    {
        SCOPED_TRACE(o.pszCase);
        const std::string sBin = BinAfter(o.sFile, o.oTrigger, o.pszFeature, o.pszValue);
        if (o.fRestricted)
            EXPECT_TRUE(sBin == "stacker1" || sBin == "stacker2") << sBin;
        else
            EXPECT_EQ(sBin, "stacker");
    }
}

}  // namespace
}  // namespace handlerstest
