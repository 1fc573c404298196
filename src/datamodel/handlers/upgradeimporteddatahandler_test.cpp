// The upgrade of imported settings over a real data model: older settings
// are written into the current settings and reported through the model's
// upgrade services as an import would report them; each old feature, value
// and specified flag must come out as the present feature, value and flag.
#include "datamodel/handlers/upgradeimporteddatahandler.h"

#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/settings/driverversionattributes.h"
#include "utilities/utilitiesdll/driverversion.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace handlerstest
{
namespace
{

// The value belongs to the feature it is named under, so a case that writes an old setting has to
// pass the old feature's keyword, even when the new feature uses the same text for its value.
ValueId V(const char16_t* pszFeature, const char16_t* pszKeyword)
{
    return ValueId(Kw(pszFeature), CVString(pszKeyword));
}

/// The leaf feature's keyword of a path.
const char16_t* Leaf(const std::vector<const char16_t*>& v)
{
    return v.back();
}

// The order of the vector is the order of the path, from the outermost collection to the leaf:
// `job-save-disposition`, `save-info`, `save-context` names the context inside the info inside the
// disposition.
FeatureIdWithContext PathOf(const std::vector<const char16_t*>& v)
{
    FeatureIdWithContext o;
    for (const char16_t* psz : v)
        o.PushSetting(Kw(psz));
    return o;
}

/// A printer that supports fit-to-new-size, or not.
class FitSource final : public DataSource
{
public:
    explicit FitSource(bool fFit) : m_fFit(fFit) {}
    // Support is declared at the empty path, which stands for the job itself. With `m_fFit` false
    // nothing is added at all, so the feature stays undeclared rather than being declared with a
    // refusal.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        if (!m_fFit)
            return;
        FeatureIdList o;
        o.AddFeature(Kw(u"vdrv-fit-to-new-size"));
        oInterfaces.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), o, true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_fFit;
};

class UpgradeImportedDataHandlerTest : public HandlersTest
{
protected:
    void Populate(bool fFit = true)
    {
        // Each call replaces both the source and the model, so a test can call this once per case
        // and no converted value is carried from one case into the next.
        m_poSource = std::make_unique<FitSource>(fFit);
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{m_poSource.get()};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    void Write(const FeatureIdWithContext& oPath, const ValueId& o, bool fSpecified)
    {
        m_poModel->GetOptionFeature(oPath)->SetValue(o, fSpecified, false);
    }
    /// Reports the paths as one import, with the imported data's attributes.
    void Import(const std::vector<FeatureIdWithContext>& voPaths,
                const DriverVersionAttributes* poAttributes = nullptr,
                SettingsEnum eSettings = SETTINGS_CURRENT)
    {
        // Delivers the changes that `Write` made before the import starts, so they are not still
        // pending when the upgrade notifications go out.
        m_poModel->NotifyObservers();
        // A cast to a reference throws `std::bad_cast` if the model has other upgrade services, so
        // the test fails here instead of going on without an import.
        auto& oUpgrades =
            dynamic_cast<TranslatorUpgradeServices&>(m_poModel->GetUpgradeServicesRef());
        // The attributes have to be in place before the observers are notified, because the colour
        // rule decides by them. A null pointer leaves them unset, which is a case of its own in
        // the colour test.
        if (poAttributes != nullptr)
            oUpgrades.SetImportedDriverVersionAttributes(*poAttributes);
        // All paths are added first and notified once, so the handler gets them as one bundle. The
        // colour and scaling cases depend on this: whether a second feature was reported together
        // with the first changes their result.
        for (const FeatureIdWithContext& o : voPaths)
            oUpgrades.AddUpgradeNotification(eSettings, o);
        oUpgrades.NotifyUpgradeObservers();
    }
    /// "keyword" when specified, "(keyword)" when not, "-" when absent.
    std::string Read(const FeatureIdWithContext& oPath)
    {
        ValueId o;
        const SettingStateEnum e = m_poModel->GetCurrentSettingsRef().GetOptionValue(oPath, o);
        if (e == SETTING_SPECIFIED)
            return o.GetAsCpssString().ToUtf8();
        // An unspecified setting can hold an empty value, which reads as "()" and is not the same
        // as the "-" of an absent one. The scaling cases tell the two apart.
        if (e == SETTING_UNSPECIFIED)
            return "(" + o.GetAsCpssString().ToUtf8() + ")";
        return "-";
    }
    /// The attributes of data saved by a driver of that version and family.
    DriverVersionAttributes Attributes(WORD wFirst, WORD wSecond, const char16_t* pszFamily)
    {
        // The saved driver's version and family are written into a model of their own, so they
        // never become settings of the model under test.
        std::unique_ptr<DataModelManager> po = NewModel();
        LONG lHigh = 0;
        LONG lLow = 0;
        // The settings hold a version as two integers, so the four parts are packed into a high
        // and a low value first. Both have to be written before the attributes are made from the
        // current settings below.
        DriverVersion(wFirst, wSecond, 0, 0).GetLongComponents(lHigh, lLow);
        po->GetIntegerFeature(
              FeatureIdWithContext(FeatureId(DataModelIds::FEAT_VDRV_DRIVER_VERSION_HIGH)))
            ->SetValue(lHigh);
        po->GetIntegerFeature(
              FeatureIdWithContext(FeatureId(DataModelIds::FEAT_VDRV_DRIVER_VERSION_LOW)))
            ->SetValue(lLow);
        // A null family writes no family at all; the colour cases show that such data is treated
        // like that of any family other than `vdrv-pendrix`.
        if (pszFamily != nullptr)
            po->GetOptionFeature(KwPath({u"vdrv-printer-controller-family"}))
                ->SetValue(V(u"vdrv-printer-controller-family", pszFamily), true, false);
        return DriverVersionAttributes(po->GetCurrentSettingsRef(),
                                       KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES);
    }

    // Members are destroyed in reverse order, so the model declared after this one goes first, and
    // the source it was populated from by raw pointer is still there while it does.
    std::unique_ptr<FitSource> m_poSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

// Each case writes one old setting, imports it alone and reads the new one. Where the two paths
// are equal, as for `feed-orientation`, the value is converted in place. "Disabled" is not handled
// alike everywhere: the banner sheet and draft mode become "none", while colour trapping leaves
// `trapping` absent. A value that is already a present one, such as "long-edge-first", comes out
// unchanged.
TEST_F(UpgradeImportedDataHandlerTest, OneOptionConversionsKeepTheSpecifiedFlag)
{
    using Keywords = std::vector<const char16_t*>;
    const struct
    {
        Keywords vOld;
        const char16_t* pszOld;
        bool fSpecified;
        Keywords vNew;
        const char* pszExpected;
    } s_aCases[] = {
        {{u"vdrv-banner-sheet"}, u"Enabled", true, {u"job-sheets"}, "job-start-sheet"},
        {{u"vdrv-banner-sheet"}, u"Enabled", false, {u"job-sheets"}, "(job-start-sheet)"},
        {{u"vdrv-banner-sheet"}, u"Disabled", true, {u"job-sheets"}, "none"},
        {{u"vdrv-draft-mode"}, u"Enabled", true, {u"toner-saver"}, "standard"},
        {{u"vdrv-draft-mode"}, u"Disabled", true, {u"toner-saver"}, "none"},
        {{u"vdrv-color-trapping"}, u"Enabled", true, {u"trapping"}, "all"},
        {{u"vdrv-color-trapping"}, u"Disabled", true, {u"trapping"}, "-"},
        {{u"feed-orientation"},
         u"normal-edge-first",
         true,
         {u"feed-orientation"},
         "long-edge-first"},
        {{u"feed-orientation"}, u"long-edge-first", true, {u"feed-orientation"}, "long-edge-first"},
        {{u"vdrv-finishing-binding-edge"},
         u"bind-on-short-edge-deprecated",
         true,
         {u"vdrv-finishing-binding-edge"},
         "bind-on-short-edge"},
        {{u"vdrv-finishing-binding-edge"},
         u"bind-automatic-deprecated",
         false,
         {u"vdrv-finishing-binding-edge"},
         "(bind-automatic)"},
        {{u"vdrv-personal-saved-and-print"},
         u"personal-saved-job",
         true,
         {u"job-save-disposition", u"save-info", u"save-context"},
         "private"},
        {{u"vdrv-personal-saved-and-print"},
         u"saved-and-print",
         true,
         {u"job-save-disposition", u"save-disposition"},
         "print-save"},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(CVString(Leaf(c.vOld)).ToUtf8() + " " + CVString(c.pszOld).ToUtf8());
        // A new model for each case matters here, since several cases share a target: the
        // "job-start-sheet" of the first would otherwise still be in `job-sheets` when the second
        // is read.
        Populate();
        Write(PathOf(c.vOld), V(Leaf(c.vOld), c.pszOld), c.fSpecified);
        Import({PathOf(c.vOld)});
        EXPECT_EQ(Read(PathOf(c.vNew)), c.pszExpected);
    }
}

// A saved job becomes a public saved-only job where the printer supports
// the two features, specified only when the old setting was.
TEST_F(UpgradeImportedDataHandlerTest, ASavedJobKeepsTheSpecifiedFlag)
{
    const FeatureIdWithContext oOld = KwPath({u"vdrv-personal-saved-and-print"});
    const FeatureIdWithContext oContext =
        KwPath({u"job-save-disposition", u"save-info", u"save-context"});
    const FeatureIdWithContext oDisposition =
        KwPath({u"job-save-disposition", u"save-disposition"});
    // Supported features are listed for one collection at a time, so each level of both paths
    // needs its own entry, from the job down to `save-info`. Leaving out a level would leave the
    // features below it without a supported parent.
    ScriptedCapabilitiesSource oSource(
        {{FeatureIdWithContext(),
          Capability::SupportedFeatures,
          {Kw(u"job-save-disposition").GetFeatureEnum()}},
         {KwPath({u"job-save-disposition"}),
          Capability::SupportedFeatures,
          {Kw(u"save-info").GetFeatureEnum(), Kw(u"save-disposition").GetFeatureEnum()}},
         {KwPath({u"job-save-disposition", u"save-info"}),
          Capability::SupportedFeatures,
          {Kw(u"save-context").GetFeatureEnum()}}});
    static const struct
    {
        bool fSpecified;
        const char* pszContext;
        const char* pszDisposition;
    } s_aCases[] = {{true, "public", "save-only"}, {false, "(public)", "(save-only)"}};
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.fSpecified);
        m_poModel = PopulatedModel(oSource, true);
        Write(oOld, V(u"vdrv-personal-saved-and-print", u"saved-job"), c.fSpecified);
        Import({oOld});
        EXPECT_EQ(Read(oContext), c.pszContext);
        EXPECT_EQ(Read(oDisposition), c.pszDisposition);
        // The model is a member of the fixture, but `oSource` is local to this test. Without the
        // reset the last model would outlive the source it was populated from.
        m_poModel.reset();
    }
}

// The watched paths are made once for each thread: models made one after the
// other and a model on another thread convert alike.
TEST_F(UpgradeImportedDataHandlerTest, EveryModelOfEveryThreadConverts)
{
    const FeatureIdWithContext oOld = KwPath({u"vdrv-draft-mode"});
    const FeatureIdWithContext oNew = KwPath({u"toner-saver"});
    const auto Convert = [&]
    {
        Populate();
        Write(oOld, V(u"vdrv-draft-mode", u"Enabled"), true);
        Import({oOld});
        return Read(oNew);
    };
    // The first call may have to make this thread's paths; the second runs with paths that exist
    // already and with a new model, so it shows that they are not tied to the first model.
    EXPECT_EQ(Convert(), "standard");
    EXPECT_EQ(Convert(), "standard");
    std::string sOnOtherThread;
    std::thread oThread(
        [&]
        {
            sOnOtherThread = Convert();
            // The model is released on the thread that built it, and before its source. Left to
            // the fixture, it would be destroyed on the test's own thread after this one had
            // ended.
            m_poModel.reset();
            m_poSource.reset();
        });
    // The result is compared only after the join, so the string is never read while the other
    // thread may still write it.
    oThread.join();
    EXPECT_EQ(sOnOtherThread, "standard");
}

// The old level lies in a single collection, the present one in a list of collections, so the new
// path needs an item number: the level goes to item 0 of `black-enhancement-col`. The old value is
// written unspecified, hence the parentheses in the expected text.
TEST_F(UpgradeImportedDataHandlerTest, EnhancementLevelsMoveIntoTheFirstItemOfTheirList)
{
    Populate();
    const FeatureIdWithContext oOld =
        KwPath({u"vdrv-black-enhancement-col-deprecated", u"black-enhancement-level"});
    Write(oOld, V(u"black-enhancement-level", u"standard"), false);
    Import({oOld});
    FeatureIdWithContext oNew;
    oNew.PushFeature(Kw(u"black-enhancement-col"), ListOfValuesItemId(0));
    oNew.PushSetting(Kw(u"black-enhancement-level"));
    EXPECT_EQ(Read(oNew), "(standard)");
}

// The version bound is exclusive: 5091.9 is converted, 5092.0 is not. For converted data "color"
// gives "automatic" and "monochrome-grayscale" keeps its name, and both `color-adjustment-set` and
// `vdrv-color-output-correction` get the result. Nothing is written for the `vdrv-pendrix` family,
// for an import without attributes, or when the import reports `color-adjustment-set` itself,
// since the data then already has the present feature.
TEST_F(UpgradeImportedDataHandlerTest, TheColourRuleAppliesToDriversBefore5092OutsidePendrix)
{
    const struct
    {
        const char* pszCase;
        WORD wFirst;
        WORD wSecond;
        const char16_t* pszFamily;
        bool fAttributes;
        const char16_t* pszEffects;
        bool fAdjustmentReported;
        const char* pszExpected;
    } s_aCases[] = {
        {"5091.9 colour", 5091, 9, nullptr, true, u"color", false, "automatic"},
        {"5091.9 grey", 5091, 9, nullptr, true, u"monochrome-grayscale", false,
         "monochrome-grayscale"},
        {"5092.0", 5092, 0, nullptr, true, u"color", false, "-"},
        {"pendrix", 5091, 9, u"vdrv-pendrix", true, u"color", false, "-"},
        {"no attributes", 0, 0, nullptr, false, u"color", false, "-"},
        {"adjustment reported", 5091, 9, nullptr, true, u"color", true, "-"},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszCase);
        Populate();
        Write(KwPath({u"color-effects-type"}), V(u"color-effects-type", c.pszEffects), true);
        std::vector<FeatureIdWithContext> vo{KwPath({u"color-effects-type"})};
        // Only the report is added and no value is written, so the report alone is what holds the
        // rule back and the setting still reads "-".
        if (c.fAdjustmentReported)
            vo.push_back(KwPath({u"color-adjustment-set"}));
        const DriverVersionAttributes oAttributes = Attributes(c.wFirst, c.wSecond, c.pszFamily);
        Import(vo, c.fAttributes ? &oAttributes : nullptr);
        EXPECT_EQ(Read(KwPath({u"color-adjustment-set"})), c.pszExpected);
        EXPECT_EQ(Read(KwPath({u"vdrv-color-output-correction"})), c.pszExpected);
    }
}

TEST_F(UpgradeImportedDataHandlerTest, ColourInsideACollectionIsNotCollected)
{
    Populate();
    const FeatureIdWithContext oInside = KwPath({u"cover-front", u"color-effects-type"});
    Write(oInside, V(u"color-effects-type", u"color"), true);
    // The job has a colour value as well, and the version lies below the bound. The missing
    // conversion can therefore only come from the reported path, which lies inside `cover-front`.
    Write(KwPath({u"color-effects-type"}), V(u"color-effects-type", u"color"), true);
    const DriverVersionAttributes oAttributes = Attributes(5091, 0, nullptr);
    Import({oInside}, &oAttributes);
    EXPECT_EQ(Read(KwPath({u"color-adjustment-set"})), "-");
}

// The context in front of the old feature is kept: `cover-front` with the deprecated tray becomes
// `cover-front`, `media-col`, `input-tray`. The tray's keyword is carried over as it is, and the
// old setting stays in place after the conversion.
TEST_F(UpgradeImportedDataHandlerTest, ADeprecatedTrayMovesIntoItsContextsMediaCollection)
{
    Populate();
    const FeatureIdWithContext oOld =
        KwPath({u"cover-front", u"vdrv-input-tray-no-parent-deprecated"});
    const ValueId oTray = V(u"vdrv-input-tray-no-parent-deprecated", u"tray-2");
    Write(oOld, oTray, true);
    Import({oOld});
    EXPECT_EQ(Read(KwPath({u"cover-front", u"media-col", u"input-tray"})), "tray-2");
    EXPECT_EQ(Read(oOld), "tray-2");

    // Reported for the capabilities: nothing is converted.
    Populate();
    Write(oOld, oTray, true);
    Import({oOld}, nullptr, SETTINGS_CAPABILITIES);
    EXPECT_EQ(Read(KwPath({u"cover-front", u"media-col", u"input-tray"})), "-");
}

// Fitting turned on and the last output size honoured gives `vdrv-fit-to-new-size` the effective
// media size and keeps "auto-scale". With the size not honoured, forcing falls back to an
// unspecified "no-scale" and the new size to an unspecified empty value. "no-scale" stays
// specified and also gives the empty new size. In the last three cases nothing is touched: the
// import already reports the new feature, does not report the honour setting, or the printer does
// not support the new feature.
TEST_F(UpgradeImportedDataHandlerTest, ScalingBecomesFitToNewSize)
{
    const struct
    {
        const char* pszCase;
        bool fFitSupported;
        const char16_t* pszForce;
        const char16_t* pszHonor;
        bool fReportNewSize;
        bool fReportHonor;
        const char* pszForceAfter;
        const char* pszNewSizeAfter;
    } s_aCases[] = {
        {"honoured", true, u"auto-scale", u"honor-last-output-size-true", false, true, "auto-scale",
         "iso-a4"},
        {"not honoured", true, u"auto-scale", u"honor-last-output-size-false", false, true,
         "(no-scale)", "()"},
        {"no scaling", true, u"no-scale", u"honor-last-output-size-true", false, true, "no-scale",
         "()"},
        {"new size reported", true, u"auto-scale", u"honor-last-output-size-false", true, true,
         "auto-scale", "-"},
        {"honour not reported", true, u"auto-scale", u"honor-last-output-size-false", false, false,
         "auto-scale", "-"},
        {"not supported", false, u"auto-scale", u"honor-last-output-size-false", false, true,
         "auto-scale", "-"},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszCase);
        Populate(c.fFitSupported);
        Write(KwPath({u"vdrv-fit-force-to-page"}), V(u"vdrv-fit-force-to-page", c.pszForce), true);
        Write(KwPath({u"vdrv-honor-output-size"}), V(u"vdrv-honor-output-size", c.pszHonor), true);
        // This is the only place where the test writes a media size, so an "iso-a4" read from
        // `vdrv-fit-to-new-size` must have been taken from the effective media collection.
        Write(KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}),
              ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4), true);
        std::vector<FeatureIdWithContext> vo{KwPath({u"vdrv-fit-force-to-page"})};
        if (c.fReportHonor)
            vo.push_back(KwPath({u"vdrv-honor-output-size"}));
        if (c.fReportNewSize)
            vo.push_back(KwPath({u"vdrv-fit-to-new-size"}));
        Import(vo);
        EXPECT_EQ(Read(KwPath({u"vdrv-fit-force-to-page"})), c.pszForceAfter);
        EXPECT_EQ(Read(KwPath({u"vdrv-fit-to-new-size"})), c.pszNewSizeAfter);
    }
}

}  // namespace
}  // namespace handlerstest
