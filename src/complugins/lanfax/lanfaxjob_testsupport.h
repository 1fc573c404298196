// A data model with a printer's job settings and the fax feature, for the
// fax feature's tests.
#pragma once

#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "constraintengine/interpretedstate.h"
#include "constraintengine/istateinfomanager.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace faxtest
{

using namespace DataModelIds;

// Builds a feature path from plain numbers, outermost first. The first number starts the path and
// each later one is pushed beneath it, so Path({FEAT_FAX_OUT_COL, FEAT_RECIPIENTS_COL}) addresses
// the recipients list inside the fax collection. An empty list gives the default context, which
// JobSource uses for the root.
inline FeatureIdWithContext Path(std::initializer_list<int> ai)
{
    FeatureIdWithContext o;
    bool fFirst = true;
    for (int i : ai)
    {
        if (fFirst)
            o = FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(i)));
        else
            o.PushFeature(FeatureId(static_cast<tagFeatureEnum>(i)));
        fFirst = false;
    }
    return o;
}

// Addresses one field of one recipient. The item id belongs to the recipients level, between the
// list and the field, so Recipient(1, 380) is field 380 of the item with id 1.
inline FeatureIdWithContext Recipient(unsigned int u, int iFeature)
{
    FeatureIdWithContext o{FeatureId(FEAT_FAX_OUT_COL)};
    o.PushFeature(FeatureId(FEAT_RECIPIENTS_COL), ListOfValuesItemId(u));
    o.PushFeature(FeatureId(static_cast<tagFeatureEnum>(iFeature)));
    return o;
}

// Casts the number as it stands; nothing here checks that the enumeration has such a value.
inline ValueId Value(int i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

/// A printer's job settings: the job type (with or without fax), the fax
/// collection's own members, the layout, PDL and the family-row features.
class JobSource final : public DataSource
{
public:
    explicit JobSource(bool fFax) : m_fFax(fFax) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (int i : {36,  332, 215, 216, 217, 231, 57,  2280, 2246, 9,
                      193, 46,  115, 6,   5,   4,   150, 152,  673,  143})
            oRoot.AddFeature(static_cast<tagFeatureEnum>(i));
        // The default context addresses the root, so the features in oRoot become the top level of
        // the model.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        FeatureIdList oFax;
        for (int i : {377, 1052, 1019, 1020})
            oFax.AddFeature(static_cast<tagFeatureEnum>(i));
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_FAX_OUT_COL}), oFax, false);
        FeatureIdList oRecipient;
        // The fields this source declares for a recipient. AddRecipient also writes 2316 and 2317,
        // which are not among them.
        for (int i : {379, 380, 381, 382, 383, 384})
            oRecipient.AddFeature(static_cast<tagFeatureEnum>(i));
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_FAX_OUT_COL, FEAT_RECIPIENTS_COL}),
                                                   oRecipient, false);
        // Turns plain numbers into ValueIds and registers them under the one-element path of
        // iFeature. It holds oCaps by reference, so it must not outlive this call.
        const auto Options = [&oCaps](int iFeature, std::initializer_list<int> ai)
        {
            std::vector<ValueId> vo;
            for (int i : ai)
                vo.push_back(Value(i));
            oCaps.AddOptionsCapability(Path({iFeature}), vo, false);
        };
        // Feature 36 has two values either way and shares 7890; the second one tells the models
        // apart, 7894 with fax and 7891 without.
        if (m_fFax)
            Options(36, {7890, 7894});
        else
            Options(36, {7890, 7891});
        Options(231, {7360, 7363});
        Options(215, {7240, 7241});
        Options(217, {7610, 7611});
        Options(57, {8410, 5001});
        Options(9, {5970, 5971});
        Options(193, {7165, 7166});
        Options(46, {5420, 5421});
        Options(115, {5970, 5971});
        Options(6, {5410, 5411});
        Options(150, {7060, 7061});
        Options(673, {6019, 6018});
        Options(143, {6019, 6018});
        Options(1020, {8790, 8795});
        // Both ends are given, and the default of 3 copies set below has to stay between 1 and
        // 999.
        oCaps.AddIntegerRangeCapability(Path({FEAT_VDRV_MS_COPIES}), 1, 999);
        oCaps.AddIntegerRangeCapability(Path({FEAT_VDRV_MS_SCALE}), 25, 400);
        oCaps.AddIntegerRangeCapability(Path({FEAT_ADJUST_BW_DARKNESS_VALUE}), -5, 5);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(Path({FEAT_VDRV_JOB_TYPE}), Value(VAL_NORMAL_PRINT));
        oDefaults.SetOptionValue(Path({FEAT_VDRV_DRIVER_PDL}), Value(VAL_PDL_PS));
        oDefaults.SetOptionValue(Path({FEAT_VDRV_PAGE_LAYOUT}), Value(VAL_2_UP));
        oDefaults.SetOptionValue(Path({FEAT_VDRV_MS_COLOR_MODE}), Value(VAL_COLOR));
        oDefaults.SetOptionValue(Path({FEAT_SIDES}), Value(VAL_TWO_SIDED_LONG_EDGE));
        oDefaults.SetOptionValue(Path({FEAT_COLOR_EFFECTS_TYPE}), Value(VAL_COLOR));
        oDefaults.SetOptionValue(Path({FEAT_COLOR_ADJUSTMENT_SET}),
                                 Value(VAL_UNDEFINED_SOURCE_RGB_IMAGES_AUTOMATIC));
        oDefaults.SetOptionValue(Path({FEAT_VDRV_COLOR_OUTPUT_CORRECTION}),
                                 Value(VAL_UNDEFINED_SOURCE_RGB_IMAGES_AUTOMATIC));
        oDefaults.SetBooleanValue(Path({FEAT_VDRV_BOOKLET}), true);
        oDefaults.SetBooleanValue(Path({FEAT_VDRV_PRIV_UI_WM}), true);
        oDefaults.SetIntegerValue(Path({FEAT_VDRV_MS_COPIES}), 3);
    }
    // Empty because this source contributes only capabilities and defaults; tests change the
    // current settings through FaxModel.
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    // Read while the model is being populated, so switching between fax and no fax takes a new
    // JobSource, as Build makes.
    bool m_fFax;
};

/// The model of one printer: the job settings, then the fax feature.
class FaxModel
{
public:
    // Replaces text resources with predictable strings for the current thread: id 42 reads as
    // "text 42". The source is per thread, so construct, use and destroy a FaxModel on the same
    // thread. The members, m_oStrings among them, are already constructed when this body runs.
    FaxModel()
    {
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId)
            { return CVString::Format(u"text %d", static_cast<int>(uiId)); });
    }
    ~FaxModel()
    {
        // The model goes while the text source is still set, and before the job source and the
        // feature it was populated from. Clearing the source affects the whole thread, so two
        // FaxModel objects must not overlap on one thread: the first to die would take the texts
        // from the other.
        m_poModel.reset();
        TextResourceLoader::SetTextSourceForThisThread(nullptr);
    }
    FaxModel(const FaxModel&) = delete;
    FaxModel& operator=(const FaxModel&) = delete;

    // Builds a fresh printer and may be called repeatedly. Each call replaces the feature and the
    // model, so a reference returned by an earlier call, or anything obtained from Services(),
    // must not be used afterwards.
    LanFaxVerticalFeature& Build(bool fFax, const LanFaxProductFacts& oFacts = {},
                                 const CVString& sPrinter = CVString(u"Fax Printer"))
    {
        // The old model was populated through raw pointers to the job source and the feature,
        // which the next lines replace, so it has to be destroyed first.
        m_poModel.reset();
        m_poJob = std::make_unique<JobSource>(fFax);
        m_poFeature = std::make_unique<LanFaxVerticalFeature>();
        m_poFeature->InitializeForPrinter(nullptr, nullptr, true, false);
        // Facts, printer name and file paths are given to the feature before
        // PopulateFromSourceData runs, so that they are in place when the feature is integrated.
        m_poFeature->SetProductFacts(oFacts);
        m_poFeature->SetPrinterName(sPrinter);
        m_poFeature->BuildFaxDataFilePath(sPrinter);
        if (!m_sFaxWatermarkFile.IsEmpty())
            m_poFeature->SetFaxWatermarkIniPath(m_sFaxWatermarkFile);
        m_poModel = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                       nullptr, false, false);
        // The job settings come before the fax feature. The vector holds plain pointers; ownership
        // stays with m_poJob and m_poFeature.
        std::vector<DataSource*> vpo = {m_poJob.get(), m_poFeature.get()};
        m_poModel->PopulateFromSourceData(vpo, false);
        return *m_poFeature;
    }
    // Dereferences m_poModel, which is null until Build has run; the accessors below therefore
    // need a Build first.
    FeatureServices& Services() { return m_poModel->GetFeatureServices(); }
    bool Supported(const FeatureIdWithContext& o) { return Services().IsFeatureSupported(o, true); }
    // Gives the options as plain numbers, in the order GetOptions delivers them, for comparison
    // with literal lists.
    std::vector<int> Options(const FeatureIdWithContext& o)
    {
        std::vector<ValueId> vo;
        Services().GetCapabilitiesManagerRef().GetOptions(o, vo);
        std::vector<int> vi;
        vi.reserve(vo.size());
        for (const ValueId& v : vo)
            vi.push_back(static_cast<int>(v.GetValueEnum()));
        return vi;
    }
    // The reverse of Value: the current choice as its enumeration number.
    int Option(const FeatureIdWithContext& o)
    {
        return static_cast<int>(Services().GetOptionFeature(o)->GetValue().GetValueEnum());
    }
    void SetOption(const FeatureIdWithContext& o, int i)
    {
        Services().GetOptionFeature(o)->SetValue(Value(i));
    }
    // The result starts as false and stays so if GetValue writes nothing. A test that must tell
    // "off" from "not there" should ask Supported as well; the same goes for the empty text of
    // String and the 0 of Integer.
    bool Boolean(const FeatureIdWithContext& o)
    {
        bool f = false;
        Services().GetBooleanFeature(o)->GetValue(f, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return f;
    }
    CVString String(const FeatureIdWithContext& o)
    {
        CVString s;
        Services().GetStringFeature(o)->GetValue(s, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return s;
    }
    int Integer(const FeatureIdWithContext& o)
    {
        int i = 0;
        Services().GetIntegerFeature(o)->GetValue(i, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return i;
    }
    // Takes a single feature number, so it reaches top-level features only. A feature without an
    // interpreted state counts as enabled.
    bool IsDisabled(int iFeature)
    {
        const SharedPtr<InterpretedState> po =
            m_poModel->GetStateInfoManagerPtr()->GetFeatureInterpretedState(Path({iFeature}));
        return po.Get() != nullptr && po->IsDisabled();
    }
    /// Adds a recipient to the current settings' list.
    void AddRecipient(int iId, const CVString& sName, const CVString& sNumber, int iType,
                      int iMailbox = 0)
    {
        // The item count serves as the id of the new item: with two recipients present, ids 0 and
        // 1 are taken and u is 2. It is read once, before the writes, so that the fields all land
        // in the same item even though the list grows.
        const unsigned int u = Services()
                                   .GetListOfValues(Path({FEAT_FAX_OUT_COL, FEAT_RECIPIENTS_COL}))
                                   ->GetNumItems();
        Services().GetIntegerFeature(Recipient(u, 2316))->SetValue(iId);
        Services().GetStringFeature(Recipient(u, 379))->SetValue(sName);
        Services().GetStringFeature(Recipient(u, 380))->SetValue(sNumber);
        // The same text for every recipient, so field 381 cannot tell them apart.
        Services().GetStringFeature(Recipient(u, 381))->SetValue(CVString(u"Org"));
        // A mailbox of 0 means none: field 384 is then left unset, not written as 0.
        if (iMailbox != 0)
            Services().GetIntegerFeature(Recipient(u, 384))->SetValue(iMailbox);
        Services().GetOptionFeature(Recipient(u, 2317))->SetValue(Value(iType));
    }

    /// The fax watermark file the next `Build` gives the feature (the
    /// user's own one when empty).
    CVString m_sFaxWatermarkFile;
    // Declaration order matters from here on. m_oStrings is constructed from m_oProduct, and
    // m_poModel comes last so that it is destroyed before the sources and strings it was given.
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    std::unique_ptr<JobSource> m_poJob;
    std::unique_ptr<LanFaxVerticalFeature> m_poFeature;
    std::unique_ptr<DataModelManager> m_poModel;
};

}  // namespace faxtest
