// A printer whose data model offers exactly the features and values a test
// or benchmark gives, through a DEVMODE feature manager of the workflow
// library's contract.
#pragma once

#include "complugins/workflow/workflowmerge_testsupport.h"
#include "datamodel/attributes/attributestringconverter.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace settingsapitest
{

using namespace DataModelIds;

/// What the printer of a case offers: option features (a keyword path, its
/// values and a default value, 0 for none), other features by path, integer
/// ranges (also the length bounds of string and bytes features) and
/// supported characters.
struct PrinterOffer
{
    struct Option
    {
        std::u16string sPath;
        std::vector<int> viValues;
        int iDefault = 0;
    };
    struct Range
    {
        std::u16string sPath;
        int iMinimum;
        int iMaximum;
    };
    std::vector<Option> voOptions;
    std::vector<std::u16string> vsOthers;
    std::vector<Range> voRanges;
    std::vector<std::pair<std::u16string, std::u16string>> vCharacters;
};

/// The feature path of a keyword path; empty for an unknown one.
inline FeatureIdWithContext PathOf(const std::u16string& s)
{
    FeatureIdWithContext oPath;
    AttributeStringConverter().CreateFeatureIdWithContextFromAttributeString(CVString(s.c_str()),
                                                                             oPath);
    return oPath;
}

/// The DEVMODE feature manager of a printer offering what the case gives; it
/// reads and writes nothing of the DEVMODE.
class OfferFeatureManager final : public IWorkflowFeatureManager, public DataSource
{
public:
    explicit OfferFeatureManager(PrinterOffer oOffer) : m_oOffer(std::move(oOffer)) {}

    void SetCurrentMsSettingsFromDataModel(FeatureServices&, int, bool) override {}
    void SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices&, int) override {}
    DataSource& GetDataSourcePart() override { return *this; }

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        // Every feature of a path joins the supported list of the collection
        // above it ("" for the root).
        std::map<std::u16string, std::vector<std::u16string>> mapMembers;
        auto fnAdd = [&](const std::u16string& sPath)
        {
            std::size_t uStart = 0;
            for (;;)
            {
                const std::size_t uSlash = sPath.find(u'/', uStart);
                const std::u16string sParent = uStart == 0 ? u"" : sPath.substr(0, uStart - 1);
                const std::u16string sHere = sPath.substr(0, uSlash);
                auto& rv = mapMembers[sParent];
                if (std::find(rv.begin(), rv.end(), sHere) == rv.end())
                    rv.push_back(sHere);
                if (uSlash == std::u16string::npos)
                    return;
                uStart = uSlash + 1;
            }
        };
        for (const auto& o : m_oOffer.voOptions)
            fnAdd(o.sPath);
        for (const auto& s : m_oOffer.vsOthers)
            fnAdd(s);
        for (const auto& [sParent, vsMembers] : mapMembers)
        {
            FeatureIdList oList;
            for (const std::u16string& sMember : vsMembers)
                oList.AddFeature(PathOf(sMember).GetFeatureId().GetFeatureEnum());
            oCaps.AddListOfFeaturesSupportedCapability(
                sParent.empty() ? FeatureIdWithContext() : PathOf(sParent), oList, false);
        }
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        for (const auto& o : m_oOffer.voOptions)
        {
            std::vector<ValueId> voValues;
            for (int i : o.viValues)
                voValues.emplace_back(static_cast<tagValueEnum>(i));
            oCaps.AddOptionsCapability(PathOf(o.sPath), voValues, false);
            if (o.iDefault != 0)
                oDefaults.SetOptionValue(PathOf(o.sPath),
                                         ValueId(static_cast<tagValueEnum>(o.iDefault)));
        }
        for (const auto& o : m_oOffer.voRanges)
            oCaps.AddIntegerRangeCapability(PathOf(o.sPath), o.iMinimum, o.iMaximum);
        for (const auto& [sPath, sCharacters] : m_oOffer.vCharacters)
            oCaps.AddSupportedCharactersCapability(PathOf(sPath), CVString(sCharacters.c_str()));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    PrinterOffer m_oOffer;
};

}  // namespace settingsapitest
