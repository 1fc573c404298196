// The image overlay handler over a real data model: the default database's
// names offered, a name chosen at job level and in a front cover filling its
// collection, a name written into the collection mirrored, and tray and
// media-type choices that keep or clear the overlay of their own context,
// without throwing.
#include "datamodel/handlers/imageoverlayhandler.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

// The item id sits between the database and the keywords: Item(1, {image-overlay,
// overlay-save-name}) is where the name "Seal" is stored.
FeatureIdWithContext Item(std::uint32_t u, std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o = KwPath({u"image-overlay-database"});
    o.PushListOfValuesItemId(ListOfValuesItemId(u));
    for (const char16_t* psz : apsz)
        o.PushSetting(Kw(psz));
    return o;
}

// The value is built for overlay-save-name but is also used for vdrv-ui-image-overlay-name,
// because the handler passes the same value between the two features.
ValueId Name(const char16_t* psz)
{
    return ValueId::GetValueIdForStringValue(Kw(u"overlay-save-name"), CVString(psz));
}

ValueId V(const char16_t* pszFeature, const char16_t* psz)
{
    return ValueId(Kw(pszFeature), CVString(psz));
}

// Both arrays are read with the same index: Logo is public, Seal private, Draft none. The types
// differ, so a save type copied from the wrong item shows up.
const char16_t* const kapszNames[] = {u"Logo", u"Seal", u"Draft"};
const char16_t* const kapszTypes[] = {u"public", u"private", u"none"};

// Creates three specified but empty items with ids 0 to 2. Names and types are written afterwards
// through Item paths, which need these entries to exist.
std::unique_ptr<ListOfValues> Database()
{
    auto poList = std::make_unique<ListOfValues>();
    for (std::uint32_t u = 0; u < 3; ++u)
    {
        auto poItem = std::make_unique<ListOfAttributes>();
        poItem->SetIsSpecified(true);
        poList->AddAttribute(Attribute(ListOfValuesItemId(u), std::move(poItem)));
    }
    poList->SetIsSpecified(true);
    return poList;
}

/// A printer with overlays, trays and media types, job level and front cover.
class OverlaySource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        const auto Support =
            [&](const FeatureIdWithContext& o, std::initializer_list<const char16_t*> apsz)
        {
            FeatureIdList oList;
            for (const char16_t* psz : apsz)
                oList.AddFeature(Kw(psz));
            oCaps.AddListOfFeaturesSupportedCapability(o, oList, true);
        };
        // The job level and the front cover get the same features, so one test body can run in
        // both contexts.
        for (const FeatureIdWithContext& o : {FeatureIdWithContext(), KwPath({u"cover-front"})})
        {
            Support(o, {u"image-overlay", u"vdrv-ui-image-overlay-name", u"media-col",
                        u"vdrv-effective-col", u"image-overlay-database", u"cover-front"});
            FeatureIdWithContext oCol(o);
            oCol.PushSetting(Kw(u"media-col"));
            Support(oCol, {u"input-tray", u"media-type"});
        }
        // The list goes in before the names, since the names are addressed through its items.
        // Replacing the list is also the change whose path ends in image-overlay-database, the
        // leaf the handler waits for.
        oInterfaces.GetAdvancedDefaultSettingsInterface()
            .GetSettings(DEFAULT_SETTINGS_STANDARD)
            .SetValue(KwPath({u"image-overlay-database"}), Database());
        const std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
        for (std::uint32_t u = 0; u < 3; ++u)
            poDefaults->GetOptionFeature(Item(u, {u"image-overlay", u"overlay-save-name"}))
                .SetValue(Name(kapszNames[u]), true, false);
    }
    // Nothing to do here: the fixture fills the current settings itself once the model is
    // populated.
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class ImageOverlayTest : public HandlersTest
{
protected:
    // Populating with true brings in the model's own handlers, so no test creates the handler. The
    // current database is written separately because the handler takes the offered names from the
    // defaults but looks up the save type in the current settings.
    ImageOverlayTest() : m_poModel(NewModel())
    {
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
        m_poModel->GetCurrentSettingsRef().SetValue(KwPath({u"image-overlay-database"}),
                                                    Database());
        for (std::uint32_t u = 0; u < 3; ++u)
        {
            Set(Item(u, {u"image-overlay", u"overlay-save-name"}), Name(kapszNames[u]));
            Set(Item(u, {u"image-overlay", u"overlay-save-type"}),
                V(u"overlay-save-type", kapszTypes[u]));
        }
        // Delivers the changes made by the setup, so that they do not mix with those of a test's
        // first choice.
        m_poModel->NotifyObservers();
    }
    void Set(const FeatureIdWithContext& oPath, const ValueId& o)
    {
        m_poModel->GetOptionFeature(oPath)->SetValue(o, true, false);
    }
    // Delivers the change before returning, so the handler's reaction can be read on the next
    // line. Set alone leaves it pending.
    void Choose(const FeatureIdWithContext& oPath, const ValueId& o)
    {
        Set(oPath, o);
        m_poModel->NotifyObservers();
    }
    // Gives "-" both for a setting that is not specified and for one that holds the unspecified
    // value; a test cannot tell the two apart by it.
    std::string Read(const FeatureIdWithContext& oPath)
    {
        ValueId o;
        if (m_poModel->GetCurrentSettingsRef().GetOptionValue(oPath, o) != SETTING_SPECIFIED ||
            o.GetValueEnum() == VAL_UNSPECIFIED)
            return "-";
        return o.GetAsCpssString().ToUtf8();
    }
    bool Specified(const FeatureIdWithContext& o)
    {
        return m_poModel->GetCurrentSettingsRef().IsSettingSpecified(o);
    }
    static FeatureIdWithContext In(const FeatureIdWithContext& oContext,
                                   std::initializer_list<const char16_t*> apsz)
    {
        FeatureIdWithContext o(oContext);
        for (const char16_t* psz : apsz)
            o.PushSetting(Kw(psz));
        return o;
    }

    // The model is given a plain pointer to this source. Declared first, the source is destroyed
    // after the model.
    OverlaySource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

// The index comparison also checks the order, which has to be that of the database items.
TEST_F(ImageOverlayTest, TheDefaultDatabasesNamesAreOffered)
{
    std::vector<ValueId> vo;
    m_poModel->GetCapabilitiesManagerRef().GetOptions(KwPath({u"vdrv-ui-image-overlay-name"}), vo);
    ASSERT_EQ(vo.size(), 3u);
    for (std::size_t u = 0; u < 3; ++u)
        EXPECT_EQ(vo[u], Name(kapszNames[u]));
}

TEST_F(ImageOverlayTest, AChosenNameFillsItsContextsOverlayAndAMediaChoiceClearsIt)
{
    // Both contexts run on one model, so the cover's pass starts with the job already at tray-2
    // and without an overlay.
    for (const FeatureIdWithContext& k : {FeatureIdWithContext(), KwPath({u"cover-front"})})
    {
        SCOPED_TRACE(PathText(k));
        // "Seal" is item 1 of the database, hence the save type "private" below. The tray and
        // media type are the handler's own resets.
        Choose(In(k, {u"vdrv-ui-image-overlay-name"}), Name(u"Seal"));
        EXPECT_EQ(Read(In(k, {u"image-overlay", u"overlay-save-name"})), "Seal");
        EXPECT_EQ(Read(In(k, {u"image-overlay", u"overlay-merge-method"})), "blend");
        EXPECT_EQ(Read(In(k, {u"image-overlay", u"overlay-save-type"})), "private");
        EXPECT_EQ(Read(In(k, {u"media-col", u"input-tray"})), "automatic");
        EXPECT_EQ(Read(In(k, {u"vdrv-effective-col", u"media-col", u"media-type"})), "-");

        // Back to automatic with no media type: the overlay stays.
        Choose(In(k, {u"media-col", u"input-tray"}), V(u"input-tray", u"automatic"));
        EXPECT_EQ(Read(In(k, {u"vdrv-ui-image-overlay-name"})), "Seal");

        // A media type: the overlay of this context goes, nothing is thrown.
        EXPECT_NO_THROW(Choose(In(k, {u"vdrv-effective-col", u"media-col", u"media-type"}),
                               V(u"media-type", u"bond")));
        EXPECT_EQ(Read(In(k, {u"vdrv-ui-image-overlay-name"})), "-");
        EXPECT_FALSE(Specified(In(k, {u"image-overlay"})));

        // A name again, then a tray.
        Choose(In(k, {u"vdrv-ui-image-overlay-name"}), Name(u"Logo"));
        EXPECT_EQ(Read(In(k, {u"image-overlay", u"overlay-save-type"})), "public");
        EXPECT_NO_THROW(Choose(In(k, {u"media-col", u"input-tray"}), V(u"input-tray", u"tray-2")));
        EXPECT_EQ(Read(In(k, {u"vdrv-ui-image-overlay-name"})), "-");
        EXPECT_FALSE(Specified(In(k, {u"image-overlay"})));
    }
}

// The handler climbs from cover-front/media-col to cover-front and clears the name and collection
// there; the job's pair lies outside that context.
TEST_F(ImageOverlayTest, ACoversMediaChoiceLeavesTheJobsOverlay)
{
    Choose(KwPath({u"vdrv-ui-image-overlay-name"}), Name(u"Draft"));
    Choose(KwPath({u"cover-front", u"media-col", u"input-tray"}), V(u"input-tray", u"tray-2"));
    EXPECT_EQ(Read(KwPath({u"vdrv-ui-image-overlay-name"})), "Draft");
    EXPECT_TRUE(Specified(KwPath({u"image-overlay"})));
}

TEST_F(ImageOverlayTest, ANameWrittenIntoTheCollectionIsMirroredAndUnspecifiedChangesNothing)
{
    // Only the collection is written here, so the name read next can come only from the mirroring.
    Choose(KwPath({u"image-overlay", u"overlay-save-name"}), Name(u"Logo"));
    EXPECT_EQ(Read(KwPath({u"vdrv-ui-image-overlay-name"})), "Logo");
    Choose(KwPath({u"media-col", u"input-tray"}), V(u"input-tray", u"tray-2"));
    // The tray choice has already cleared the name. If an unspecified name were applied like a
    // real one, the tray would read "automatic" instead of "tray-2".
    Choose(KwPath({u"vdrv-ui-image-overlay-name"}), ValueId(VAL_UNSPECIFIED));
    EXPECT_EQ(Read(KwPath({u"media-col", u"input-tray"})), "tray-2");
}

}  // namespace
}  // namespace handlerstest
