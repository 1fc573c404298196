// SpecialPageItem: one special page (a cover, an exception, an insert) as a
// view onto the collection in the job settings that holds it.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"

#include <cstdint>
#include <memory>

class Settings;

/// The item's path in the settings (the cover collection or a list element),
/// its index in its list (0 for covers) and its processing status. Covers,
/// exceptions and inserts derive from it.
class QDENGINE_API SpecialPageItem
{
public:
    /// What the list operations do with an item before the list rebuilds.
    enum ProcessingStatus : std::int32_t
    {
        PROCESSING_UNCHANGED = 1,
        PROCESSING_NEW = 2,
        PROCESSING_MODIFIED = 3,
        PROCESSING_TO_BE_DELETED = 4,
    };

    virtual ~SpecialPageItem();

    /// "Settings Index: <index>, <path><status>".
    virtual CVString GetDumpDisplayString(bool fVerbose) const;
    virtual void Dump(bool fVerbose) const = 0;
    /// The list or cover feature.
    virtual FeatureIdWithContext GetRootFeatureIdWithContext() const = 0;
    virtual FeatureId GetRootFeatureId() const = 0;
    /// The location feature, or null (covers).
    virtual std::unique_ptr<FeatureId> GetLocationFeatureIdPtr() const = 0;
    /// The location feature relative to the item; empty for covers.
    virtual FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const = 0;
    /// Rereads the item from the settings.
    virtual void ReinitializeFromSettings() = 0;

    const FeatureIdWithContext& GetFeatureIdWithContext() const { return m_oPath; }
    /// Takes the path and the index it names.
    void SetFeatureIdWithContext(const FeatureIdWithContext& oPath);
    std::uint32_t GetIndexInSettings() const { return m_uIndexInSettings; }
    ProcessingStatus GetProcessingStatus() const { return m_eStatus; }
    void SetProcessingStatus(ProcessingStatus eStatus) { m_eStatus = eStatus; }
    Settings& GetSettings() const { return *m_poSettings; }

    /// The index of the list item that ends the path; 0 when the path ends in
    /// a feature.
    static std::uint32_t DeriveIndexInSettingsFromFeatureIdWithContext(
        const FeatureIdWithContext& oPath);
    std::uint32_t DeriveIndexInSettingsFromFeatureIdWithContext() const
    {
        return DeriveIndexInSettingsFromFeatureIdWithContext(m_oPath);
    }

    /// True when the item names its paper ("media" specified, or both
    /// dimensions of its "media-size"); otherwise stores the given size in
    /// the two dimensions and answers false.
    bool EnsurePaperSizeIsSpecified(const Dimension& oWidth, const Dimension& oHeight);

    /// The paths are equal; index and status are not compared.
    bool operator==(const SpecialPageItem& oOther) const;
    /// Items have no order of their own.
    bool operator<(const SpecialPageItem&) const { return false; }

protected:
    /// Index 0, unchanged.
    SpecialPageItem(Settings& oSettings, const FeatureIdWithContext& oPath);
    /// The given index, unchanged.
    SpecialPageItem(Settings& oSettings, const FeatureIdWithContext& oPath, std::uint32_t uIndex);
    SpecialPageItem(const SpecialPageItem& oOther) = default;
    /// Copies path, index and status; the settings stay this item's own.
    SpecialPageItem& operator=(const SpecialPageItem& oOther);

private:
    Settings* m_poSettings;
    FeatureIdWithContext m_oPath;
    std::uint32_t m_uIndexInSettings;
    ProcessingStatus m_eStatus;
};
