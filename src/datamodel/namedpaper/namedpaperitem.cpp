#include "datamodel/namedpaper/namedpaperitem.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/settings/settings.h"

namespace
{

using DataModelIds::tagFeatureEnum;

using DataModelIds::FEAT_MEDIA_KEY;
constexpr auto FEAT_MEDIA_SIZE_OPTION = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;
using DataModelIds::FEAT_MEDIA_COL;
constexpr auto FEAT_EFFECTIVE_COL = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;
using DataModelIds::FEAT_MEDIA_COL_DATABASE;
constexpr auto FEAT_USER_PAPER_COL = DataModelIds::FEAT_VDRV_USER_PAPER_COL;

/// The members whose presence makes a paper more than a name, in the order
/// they are tested.
constexpr tagFeatureEnum kaeDescriptive[] = {
    DataModelIds::FEAT_MEDIA_COLOR,              // media-color
    DataModelIds::FEAT_MEDIA_HOLE_COUNT,         // media-hole-count
    DataModelIds::FEAT_MEDIA_WEIGHT_METRIC,      // media-weight-metric
    DataModelIds::FEAT_VDRV_MEDIA_SIDES_COATED,  // vdrv-media-sides-coated
    DataModelIds::FEAT_MEDIA_GRAIN,              // media-grain
    DataModelIds::FEAT_MEDIA_TOOTH,              // media-tooth
    DataModelIds::FEAT_MEDIA_DESCRIPTION,        // media-description
    DataModelIds::FEAT_MEDIA_TYPE,               // media-type
    DataModelIds::FEAT_MEDIA_RECYCLED,           // media-recycled
    DataModelIds::FEAT_MEDIA_PRE_PRINTED,        // media-pre-printed
};

FeatureIdWithContext Below(FeatureIdWithContext oPath, std::initializer_list<tagFeatureEnum> le)
{
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

FeatureIdWithContext ElementPath(bool fUserList, std::uint32_t uIndex)
{
    FeatureIdWithContext oPath = NamedPaperItem::GetRootPath(fUserList);
    oPath.PushListOfValuesItemId(ListOfValuesItemId(uIndex));
    return oPath;
}

std::uint32_t CountOf(const Settings& oSettings, const FeatureIdWithContext& oRoot)
{
    return oSettings.IsSettingSpecified(oRoot) ? oSettings.GetNumberOfListItems(oRoot) : 0;
}

}  // namespace

FeatureIdWithContext NamedPaperItem::GetRootPath(bool fUserList)
{
    FeatureIdWithContext oPath;
    if (fUserList)
        oPath.PushSetting(FeatureId(FEAT_USER_PAPER_COL));
    oPath.PushSetting(FeatureId(FEAT_MEDIA_COL_DATABASE));
    return oPath;
}

NamedPaperItem::NamedPaperItem(Settings& oSettings, const FeatureIdWithContext& oPath)
    : m_poSettings(&oSettings), m_oPath(oPath)
{
    ReinitializeFromSettings();
}

NamedPaperItem::NamedPaperItem(Settings& oSettings, std::uint32_t uIndex, bool fUserList)
    : m_poSettings(&oSettings), m_oPath(ElementPath(fUserList, uIndex))
{
    ReinitializeFromSettings();
}

NamedPaperItem::NamedPaperItem(Settings& oSettings, const ValueId& oName, bool fUserList)
    : m_poSettings(&oSettings),
      m_oPath(ElementPath(fUserList, CountOf(oSettings, GetRootPath(fUserList))))
{
    SetNameInSettings(oName);
}

NamedPaperItem::NamedPaperItem(const NamedPaperItem& oSource, const ValueId& oName)
    : m_poSettings(oSource.m_poSettings),
      m_oPath(ElementPath(true, CountOf(*oSource.m_poSettings, GetRootPath(true)))),
      m_fTemporary(oSource.m_fTemporary)
{
    m_poSettings->CopyValue(oSource.m_oPath, m_oPath);
    SetNameInSettings(oName);
}

NamedPaperItem::NamedPaperItem(const NamedPaperItem& oOther)
    : m_poSettings(oOther.m_poSettings),
      m_oPath(oOther.m_oPath),
      m_oName(oOther.m_oName),
      m_fTemporary(oOther.m_fTemporary)
{
}

// Member by member: assigning to itself copies each member onto itself.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
NamedPaperItem& NamedPaperItem::operator=(const NamedPaperItem& oOther)
{
    m_poSettings = oOther.m_poSettings;
    m_oPath = oOther.m_oPath;
    m_oName = oOther.m_oName;
    return *this;
}

NamedPaperItem::~NamedPaperItem() = default;

std::shared_ptr<NamedPaperItem> NamedPaperItem::CreateNewItem(Settings& oSettings,
                                                              const ValueId& oName)
{
    return std::shared_ptr<NamedPaperItem>(new NamedPaperItem(oSettings, oName, true));
}

std::shared_ptr<NamedPaperItem> NamedPaperItem::CreateCopyButWithDifferentName(
    const NamedPaperItem& oSource, const ValueId& oName)
{
    return std::shared_ptr<NamedPaperItem>(new NamedPaperItem(oSource, oName));
}

void NamedPaperItem::SetNameInSettings(const ValueId& oName)
{
    m_oName = oName;
    m_poSettings->SetOptionValue(Below(m_oPath, {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}), oName, true);
}

void NamedPaperItem::ReinitializeFromSettings()
{
    m_poSettings->GetOptionValue(Below(m_oPath, {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}), m_oName);
}

bool NamedPaperItem::IsNameOnly() const
{
    for (tagFeatureEnum e : kaeDescriptive)
        if (m_poSettings->IsSettingSpecified(Below(m_oPath, {FEAT_MEDIA_COL, e})))
            return false;
    return !m_poSettings->IsSettingSpecified(
        Below(m_oPath, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}));
}

void NamedPaperItem::IdentifyFeatureAsUnsupported(const FeatureId& oFeature)
{
    if (m_pvoUnsupported == nullptr)
        m_pvoUnsupported = std::make_unique<std::vector<FeatureId>>();
    m_pvoUnsupported->push_back(oFeature);
}

void NamedPaperItem::IdentifyFeatureAsHavingAnUnsupportedValue(const FeatureId& oFeature)
{
    if (m_pvoUnsupportedValues == nullptr)
        m_pvoUnsupportedValues = std::make_unique<std::vector<FeatureId>>();
    m_pvoUnsupportedValues->push_back(oFeature);
}

bool NamedPaperItem::ContainsUnsupportedFeatures() const
{
    return m_pvoUnsupported != nullptr && !m_pvoUnsupported->empty();
}

bool NamedPaperItem::ContainsUnsupportedValues() const
{
    return m_pvoUnsupportedValues != nullptr && !m_pvoUnsupportedValues->empty();
}

void NamedPaperItem::ValidateAgainstCurrentDevice(FeatureServices& /*oServices*/)
{
    if (m_pvoUnsupported != nullptr)
        m_pvoUnsupported->clear();
    if (m_pvoUnsupportedValues != nullptr)
        m_pvoUnsupportedValues->clear();
}

int NamedPaperItem::CompareNames(const NamedPaperItem& oOther) const
{
    const CVString sOther = oOther.m_oName.GetValueName();
    return m_oName.GetValueName().CompareNoCase(sOther.GetString());
}

bool NamedPaperItem::operator==(const NamedPaperItem& oOther) const
{
    return CompareNames(oOther) == 0;
}

bool NamedPaperItem::operator<(const NamedPaperItem& oOther) const
{
    return CompareNames(oOther) < 0;
}

CVString NamedPaperItem::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(
        u"Name: %s, FeatureIdWithContext: %s, %s%s%s", m_oName.GetValueName(),
        m_oPath.GetDumpDisplayString(fVerbose), CVString(m_fUsedInJob ? u"Used in Job!, " : u""),
        CVString(ContainsUnsupportedFeatures() ? u"Has Unsupported Features, " : u""),
        CVString(ContainsUnsupportedValues() ? u"Has Unsupported Values - Paper not usable" : u""));
}
