// NamedPaperItem: one named paper, a view of one element of the printer's
// paper list ("media-col-database") or the user's ("vdrv-user-paper-col" /
// "media-col-database") in the current settings.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>
#include <vector>

class FeatureServices;
class Settings;

class QDENGINE_API NamedPaperItem
{
public:
    /// The item at an existing path; reads its name.
    NamedPaperItem(Settings& oSettings, const FeatureIdWithContext& oPath);
    /// Element `uIndex` of the printer's or the user's list; reads its name.
    NamedPaperItem(Settings& oSettings, std::uint32_t uIndex, bool fUserList);
    /// Same store, path, name and temporary flag; not used in the job, no
    /// unsupported features.
    NamedPaperItem(const NamedPaperItem& oOther);
    /// Re-points the item at the source's store, path and name; the flags
    /// and the unsupported features stay.
    NamedPaperItem& operator=(const NamedPaperItem& oOther);
    virtual ~NamedPaperItem();

    /// A new paper appended to the user's list under `oName`.
    static std::shared_ptr<NamedPaperItem> CreateNewItem(Settings& oSettings, const ValueId& oName);
    /// A copy of `oSource`'s whole value appended to the user's list under
    /// `oName`.
    static std::shared_ptr<NamedPaperItem> CreateCopyButWithDifferentName(
        const NamedPaperItem& oSource, const ValueId& oName);

    const ValueId& GetName() const { return m_oName; }
    const FeatureIdWithContext& GetFeatureIdWithContext() const { return m_oPath; }
    /// Re-points the item; nothing moves in the settings.
    void SetFeatureIdWithContext(const FeatureIdWithContext& oPath) { m_oPath = oPath; }
    Settings& GetSettings() const { return *m_poSettings; }
    /// Writes the name as the item's "media-col" / "media-key".
    void SetNameInSettings(const ValueId& oName);
    /// The paper carries nothing but its name.
    bool IsNameOnly() const;
    bool IsTemporary() const { return m_fTemporary; }
    void SetIsTemporary(bool f) { m_fTemporary = f; }
    bool IsUsedInJob() const { return m_fUsedInJob; }
    void SetIsUsedInJob(bool f) { m_fUsedInJob = f; }
    void IdentifyFeatureAsUnsupported(const FeatureId& oFeature);
    void IdentifyFeatureAsHavingAnUnsupportedValue(const FeatureId& oFeature);
    bool ContainsUnsupportedFeatures() const;
    bool ContainsUnsupportedValues() const;
    /// Null when nothing was ever recorded.
    const std::vector<FeatureId>* GetUnsupportedFeatures() const { return m_pvoUnsupported.get(); }
    const std::vector<FeatureId>* GetFeaturesWithUnsupportedValues() const
    {
        return m_pvoUnsupportedValues.get();
    }
    /// Forgets what was recorded; the checks themselves belong to the
    /// catalogue.
    void ValidateAgainstCurrentDevice(FeatureServices& oServices);

    /// Names compared by keyword, without regard to case.
    bool operator==(const NamedPaperItem& oOther) const;
    bool operator<(const NamedPaperItem& oOther) const;

    virtual CVString GetDumpDisplayString(bool fVerbose) const;
    virtual void Dump(bool) const {}

    /// The list's root path.
    static FeatureIdWithContext GetRootPath(bool fUserList);

private:
    NamedPaperItem(Settings& oSettings, const ValueId& oName, bool fUserList);
    NamedPaperItem(const NamedPaperItem& oSource, const ValueId& oName);
    void ReinitializeFromSettings();
    int CompareNames(const NamedPaperItem& oOther) const;

    Settings* m_poSettings;
    FeatureIdWithContext m_oPath;
    ValueId m_oName;
    bool m_fTemporary = false;
    bool m_fUsedInJob = false;
    std::unique_ptr<std::vector<FeatureId>> m_pvoUnsupported;
    std::unique_ptr<std::vector<FeatureId>> m_pvoUnsupportedValues;
};
