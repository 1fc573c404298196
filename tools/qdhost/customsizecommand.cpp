// "qdhost customsize PRINTER list | add NAME W H [--units mm|in] | delete
// NAME": the user's custom paper sizes, kept in the user's registry from one
// run to the next. The sizes are saved and deleted by the data model's own
// custom-size handler, worked as the custom-size dialog works it (the dialog's
// features filled, then its save or delete event), so the registry layout is
// the handler's; "list" reads them back through the page-size dictionary, as
// the next run of the driver does.
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/dictionaryapplicationfeatureservices.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "environment/productdata.h"
#include "platform/core/text.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/inputfile.h"
#include "qdhost/json.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace qdhost
{
namespace
{

using namespace DataModelIds;

constexpr auto VAL_NA_LETTER = VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
constexpr auto VAL_ISO_A4 = VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;
constexpr auto VAL_MILLIMETERS = VAL_DRV_UNITS_MILLIMETERS;
constexpr auto VAL_INCHES = VAL_DRV_UNITS_INCHES;

FeatureId F(const char16_t* psz)
{
    return FeatureId(CVString(psz));
}

FeatureIdWithContext P(std::initializer_list<const char16_t*> lpsz)
{
    FeatureIdWithContext oPath;
    for (const char16_t* psz : lpsz)
        oPath.PushSetting(F(psz));
    return oPath;
}

FeatureIdList List(std::initializer_list<const char16_t*> lpsz)
{
    FeatureIdList o;
    for (const char16_t* psz : lpsz)
        o.AddFeature(F(psz));
    return o;
}

const FeatureIdWithContext& OptionPath()
{
    static const FeatureIdWithContext s_o = P({u"media-col", u"vdrv-media-size-option"});
    return s_o;
}

/// The user's custom sizes the dictionary holds, not deleted.
std::vector<const PageSizeDictionaryEntry*> UserSizes(const PageSizeDictionary& oDictionary)
{
    std::vector<const PageSizeDictionaryEntry*> vpo;
    for (const PageSizeDictionaryEntry* po : oDictionary.GetPageSizeEntryRefs(PST_VELKOR_CUSTOM))
        if (!po->IsFlaggedForDeletion())
            vpo.push_back(po);
    std::sort(vpo.begin(), vpo.end(),
              [](const PageSizeDictionaryEntry* a, const PageSizeDictionaryEntry* b)
              { return a->GetOverrideDisplayString().Compare(b->GetOverrideDisplayString()) < 0; });
    return vpo;
}

/// The printer's paper sizes as the custom-size dialog needs them: Letter,
/// A4 and the user's custom sizes offered in the job's media, with the
/// dialog's name, width, length and units.
class CustomSizePrinterSource final : public DataSource
{
public:
    explicit CustomSizePrinterSource(PageSizeDictionary& oDictionary) : m_oDictionary(oDictionary)
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        oCaps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            List({u"media-col", u"vdrv-media-size-custom-name", u"vdrv-media-size-custom-width",
                  u"vdrv-media-size-custom-length", u"vdrv-media-size-custom-units"}),
            true);
        oCaps.AddListOfFeaturesSupportedCapability(
            P({u"media-col"}),
            List({u"vdrv-media-size-option", u"vdrv-media-size-units", u"media-size"}), true);
        std::vector<ValueId> voSizes{ValueId(VAL_NA_LETTER), ValueId(VAL_ISO_A4)};
        for (const PageSizeDictionaryEntry* po : UserSizes(m_oDictionary))
            voSizes.push_back(po->GetValueId());
        oCaps.AddOptionsCapability(OptionPath(), voSizes, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    PageSizeDictionary& m_oDictionary;
};

/// The data model of that printer with the model's own handlers, the
/// custom-size handler among them, over the application services of a model
/// without a print system.
class CustomSizeModel
{
public:
    CustomSizeModel()
        : m_oStrings(m_oProduct),
          m_oApp(&m_oProduct),
          m_oSource(*m_oApp.GetPageSizeDictionary(true)),
          m_oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, &m_oApp, false, false)
    {
        std::vector<DataSource*> vpo{&m_oSource};
        m_oModel.PopulateFromSourceData(vpo, true);
    }
    DataModelManager& Get() { return m_oModel; }
    PageSizeDictionary& Dictionary() { return *m_oApp.GetPageSizeDictionary(true); }
    void Send(EventEnum e)
    {
        m_oModel.ProcessEvent(EventWithFeatureNotification(EventId(e), OptionPath()));
        m_oModel.NotifyObservers();
    }

private:
    ProductData m_oProduct;
    ProductStringLoader m_oStrings;
    DictionaryApplicationFeatureServices m_oApp;
    CustomSizePrinterSource m_oSource;
    DataModelManager m_oModel;
};

double Millimetres(const Dimension& o)
{
    return o.GetDoubleValue(Dimension::UNITS_MILLIMETERS);
}

/// The user's sizes, as lines or as the document of --json.
void List(CustomSizeModel& oModel, bool fJson)
{
    const std::vector<const PageSizeDictionaryEntry*> vpo = UserSizes(oModel.Dictionary());
    std::vector<ValueId> voOffered;
    oModel.Get().GetCapabilitiesManagerRef().GetOptions(OptionPath(), voOffered);
    JsonWriter oJson;
    if (fJson)
        oJson.BeginObject().Member("command", "customsize").Key("sizes").BeginArray();
    else
        std::printf("custom sizes (%zu)\n", vpo.size());
    for (const PageSizeDictionaryEntry* po : vpo)
    {
        const bool fInches = po->GetDisplayUnits().GetValueEnum() == VAL_INCHES;
        const bool fOffered =
            std::find(voOffered.begin(), voOffered.end(), po->GetValueId()) != voOffered.end();
        if (fJson)
            oJson.BeginObject()
                .Member("name", Text(po->GetOverrideDisplayString()))
                .Key("widthMm")
                .Number(Millimetres(po->GetWidth()))
                .Key("lengthMm")
                .Number(Millimetres(po->GetLength()))
                .Member("units", fInches ? "inches" : "millimetres")
                .Member("form", static_cast<long long>(po->GetMsId()))
                .Member("offered", fOffered)
                .EndObject();
        else
            std::printf("  %s: %.2f x %.2f mm (%s), form %d%s\n",
                        TerminalText(po->GetOverrideDisplayString().GetView(), false).c_str(),
                        Millimetres(po->GetWidth()), Millimetres(po->GetLength()),
                        fInches ? "inches" : "millimetres", po->GetMsId(),
                        fOffered ? ", offered" : "");
    }
    if (fJson)
    {
        oJson.EndArray().EndObject();
        std::printf("%s\n", oJson.Text().c_str());
    }
}

/// What an add or a delete did: "saved NAME", or {"command", "saved"}.
void Done(bool fJson, const char* pszWhat, const CVString& sName)
{
    if (StorageWriteFailed())
        return;  // not saved: the host says why
    if (fJson)
        std::printf("%s\n", JsonWriter()
                                .BeginObject()
                                .Member("command", "customsize")
                                .Member(pszWhat, Text(sName))
                                .EndObject()
                                .Text()
                                .c_str());
    else
        std::printf("%s %s\n", pszWhat, TerminalText(sName.GetView(), false).c_str());
}

/// A length of the command line: a positive number.
bool ReadLength(const std::string& s, double& d)
{
    // Digits with at most one decimal point: no exponent, no "inf", no
    // hexadecimal, nothing after the number.
    const std::size_t uPoint = s.find('.');
    if (s.empty() || s.size() > 16 || s.find_first_not_of("0123456789.") != std::string::npos ||
        (uPoint != std::string::npos && s.find('.', uPoint + 1) != std::string::npos) ||
        s.front() == '.' || s.back() == '.')
        return false;
    char* pszEnd = nullptr;
    d = std::strtod(s.c_str(), &pszEnd);
    return pszEnd != nullptr && *pszEnd == '\0' && d > 0;
}

int Add(CustomSizeModel& oModel, const CVString& sName, double dWidth, double dLength, bool fInches,
        bool fJson)
{
    DataModelManager& oDm = oModel.Get();
    const Dimension::UnitsEnum eUnits =
        fInches ? Dimension::UNITS_INCHES : Dimension::UNITS_MILLIMETERS;
    const Dimension oWidth(dWidth, eUnits);
    const Dimension oLength(dLength, eUnits);
    // The model's limits of the dialog's features.
    const CapabilitiesManager& oCaps = oDm.GetCapabilitiesManagerRef();
    for (const auto& [pszFeature, pszWhat, oValue] :
         {std::tuple{u"vdrv-media-size-custom-width", "width", oWidth},
          std::tuple{u"vdrv-media-size-custom-length", "length", oLength}})
    {
        Dimension oMin;
        Dimension oMax;
        if (oCaps.GetDimensionRange(P({pszFeature}), oMin, oMax) &&
            (Millimetres(oValue) < Millimetres(oMin) || Millimetres(oValue) > Millimetres(oMax)))
        {
            std::fprintf(stderr, "qdhost: customsize: the %s must be from %.2f to %.2f mm\n",
                         pszWhat, Millimetres(oMin), Millimetres(oMax));
            return kExitCall;
        }
    }
    int iMin = 0;
    int iMax = 0;
    if (oCaps.GetIntegerRange(P({u"vdrv-media-size-custom-name"}), iMin, iMax) &&
        (sName.GetLength() < iMin || sName.GetLength() > iMax))
    {
        std::fprintf(stderr, "qdhost: customsize: a name has %d to %d characters\n", iMin, iMax);
        return kExitCall;
    }
    // As the dialog does: it opens for a new size, takes the typed values and
    // saves.
    oModel.Send(EVENT_DRIVER_UI_CUSTOM_SIZE_ADD_INIT);
    oDm.GetStringFeature(P({u"vdrv-media-size-custom-name"}))->SetValue(sName);
    oDm.GetDimensionFeature(P({u"media-col", u"vdrv-media-size-custom-width"}))->SetValue(oWidth);
    oDm.GetDimensionFeature(P({u"media-col", u"vdrv-media-size-custom-length"}))->SetValue(oLength);
    oDm.GetOptionFeature(P({u"media-col", u"vdrv-media-size-custom-units"}))
        ->SetValue(ValueId(fInches ? VAL_INCHES : VAL_MILLIMETERS), true, false);
    oDm.NotifyObservers();
    oModel.Send(EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_NEW);
    Done(fJson, "saved", sName);
    return kExitSuccess;
}

int Delete(CustomSizeModel& oModel, const CVString& sName, bool fJson)
{
    const PageSizeDictionaryEntry* poSize = nullptr;
    for (const PageSizeDictionaryEntry* po : UserSizes(oModel.Dictionary()))
        if (po->GetOverrideDisplayString().Compare(sName) == 0)
            poSize = po;
    if (poSize == nullptr)
    {
        return ReportError(kExitNotFound, "customsize", "no custom size \"" + Text(sName) + "\"");
    }
    // As the dialog does: the size chosen, then its delete.
    oModel.Get().GetOptionFeature(OptionPath())->SetValue(poSize->GetValueId(), true, false);
    oModel.Get().NotifyObservers();
    oModel.Send(EVENT_DRIVER_UI_CUSTOM_SIZE_DELETE);
    Done(fJson, "deleted", sName);
    return kExitSuccess;
}

}  // namespace

int CommandCustomSize(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() < 2)
        return kExitUsage;
    const std::string& sVerb = vsArguments[1];
    bool fInches = false;
    std::size_t uWords = vsArguments.size();
    if (sVerb == "add" && uWords == 7 && vsArguments[5] == "--units")
    {
        if (vsArguments[6] != "mm" && vsArguments[6] != "in")
            return RefuseOperand("--units " + vsArguments[6], "the units are mm or in");
        fInches = vsArguments[6] == "in";
        uWords = 5;
    }
    double dWidth = 0;
    double dLength = 0;
    const bool fList = sVerb == "list" && uWords == 2;
    const bool fAdd = sVerb == "add" && uWords == 5 && ReadLength(vsArguments[3], dWidth) &&
                      ReadLength(vsArguments[4], dLength);
    const bool fDelete = sVerb == "delete" && uWords == 3;
    if (sVerb == "add" && uWords == 5 && !fAdd)
        return ReportUsageError("customsize", "add " + vsArguments[2] + " " + vsArguments[3] + " " +
                                                  vsArguments[4] +
                                                  ": the width and length are positive numbers "
                                                  "such as 100 or 4.5");
    if (!fList && !fAdd && !fDelete)
        return kExitUsage;

    // The sizes are the user's; the printer only has to be there.
    if (const int iExit = RequirePrinter("customsize", vsArguments[0]); iExit != kExitDone)
        return iExit;
    try
    {
        CustomSizeModel oModel;
        if (fList)
        {
            List(oModel, oOptions.fJson);
            return kExitSuccess;
        }
        const CVString sName(platform::Utf8ToUtf16(vsArguments[2]));
        return fAdd ? Add(oModel, sName, dWidth, dLength, fInches, oOptions.fJson)
                    : Delete(oModel, sName, oOptions.fJson);
    }
    catch (const VelkorException& e)
    {
        std::fprintf(stderr, "qdhost: customsize: %s\n", e.what());
        return kExitCall;
    }
}

}  // namespace qdhost
