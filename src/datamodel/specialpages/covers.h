// Covers: the front and back cover of a job, kept consistent with the option
// "vdrv-cover-options"; their items and summary lines.
#pragma once

#include "datamodel/specialpages/specialpageitem.h"
#include "datamodel/specialpages/specialpagesummaryitem.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <memory>
#include <vector>

class SpecialPagesSummaryItemList;
class FeatureServices;
class Settings;

/// One cover; its path is the cover feature itself.
class QDENGINE_API CoverItem final : public SpecialPageItem
{
public:
    enum Which_Cover_Enum : std::int32_t
    {
        FRONT_COVER = 0,
        BACK_COVER = 1,
    };

    CoverItem(Settings& oSettings, const FeatureIdWithContext& oPath, Which_Cover_Enum eWhich);
    CoverItem(const CoverItem& oOther) = default;
    CoverItem& operator=(const CoverItem& oOther);

    CVString GetDumpDisplayString(bool fVerbose) const override;
    void Dump(bool) const override {}
    FeatureIdWithContext GetRootFeatureIdWithContext() const override;
    FeatureId GetRootFeatureId() const override;
    std::unique_ptr<FeatureId> GetLocationFeatureIdPtr() const override { return nullptr; }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override { return {}; }
    void ReinitializeFromSettings() override {}
    std::unique_ptr<CoverItem> CloneItem() const { return std::make_unique<CoverItem>(*this); }
    bool IsEqual(const SpecialPageItem& oOther) const;
    bool LessThan(const SpecialPageItem& oOther) const;

    Which_Cover_Enum GetWhichCover() const { return m_eWhich; }
    /// "Front Cover" or "Back Cover".
    static CVString GetDumpDisplayString(Which_Cover_Enum eWhich);
    /// "cover-type" not specified, or "print-none".
    bool IsCoverBlank() const;
    bool operator==(const CoverItem& oOther) const;
    /// Front before back.
    bool operator<(const CoverItem& oOther) const { return m_eWhich < oOther.m_eWhich; }
    static bool IsAnInstanceOf(const SpecialPageItem& oItem)
    {
        return dynamic_cast<const CoverItem*>(&oItem) != nullptr;
    }

private:
    Which_Cover_Enum m_eWhich;
};

/// The summary line of a cover: the front before page 1, the back after
/// every page.
class QDENGINE_API CoverSummaryItem final : public SpecialPageSummaryItem
{
public:
    explicit CoverSummaryItem(const CoverItem& oItem) : m_poItem(&oItem) {}
    const CoverItem& GetCoverItem() const { return *m_poItem; }
    const SpecialPageItem& GetSpecialPageItem() const override { return *m_poItem; }
    std::uint32_t GetStartingPage() const override;
    OrderEnum GetSamePageOrderEnum() const override;
    std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override
    {
        return std::make_unique<CoverSummaryItem>(*this);
    }
    bool IsEqual(const SpecialPageSummaryItem& oOther) const override;
    bool LessThan(const SpecialPageSummaryItem& oOther) const override;
    CVString GetDumpDisplayString(bool fVerbose) const override;
    static bool IsAnInstanceOf(const SpecialPageSummaryItem& oItem)
    {
        return dynamic_cast<const CoverSummaryItem*>(&oItem) != nullptr;
    }

    // Against a line of another kind, the base's comparisons.
    using SpecialPageSummaryItem::operator==;
    using SpecialPageSummaryItem::operator<;
    /// The same cover.
    bool operator==(const CoverSummaryItem& oOther) const { return *m_poItem == *oOther.m_poItem; }
    /// The front cover before the back.
    bool operator<(const CoverSummaryItem& oOther) const { return *m_poItem < *oOther.m_poItem; }

private:
    const CoverItem* m_poItem;
};

/// Observes the two covers and the option and brings each into line with
/// the others; offers the covers to the special-pages facade.
class QDENGINE_API Covers final : public IObserver
{
public:
    Covers(FeatureServices& oServices, Settings& oSettings);
    Covers(const Covers& oOther);
    /// Copies the flags and the items; not the references, not the
    /// registrations.
    Covers& operator=(const Covers& oOther);
    ~Covers() override;
    bool operator==(const Covers& oOther) const
    {
        return m_oFront == oOther.m_oFront && m_oBack == oOther.m_oBack;
    }

    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;
    void Dump(bool) const override {}

    const CoverItem& GetFrontCover() const { return m_oFront; }
    const CoverItem& GetBackCover() const { return m_oBack; }
    bool IsAFrontCover(bool fUseCachedSupport);
    bool IsABackCover(bool fUseCachedSupport);
    void DeleteItem(const SpecialPageItem& oItem);
    bool DeleteItems(const std::vector<const CoverSummaryItem*>& vpoItems);
    void DeleteAllItems();
    /// The cover's members back to their defaults, the cover unspecified.
    void RemoveCoverAndSetToDefaults(const FeatureIdWithContext& oCover);
    void EnsurePaperSizeIsSpecified(const Dimension& oWidth, const Dimension& oHeight,
                                    bool fBlankCoversOnly);
    /// A line for each specified cover, front first.
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const;
    void RegisterForChangeNotifications();
    void UnregisterForChangeNotifications();

private:
    void RegisterForSupportChanges();
    void RefreshSupport(bool fOptions, bool fFront, bool fBack);
    bool AllSupported() const
    {
        return m_fOptionsSupported && m_fFrontSupported && m_fBackSupported;
    }
    void ApplyOptionsChange();
    void ApplyCoverChange(bool fFrontChanged, bool fBackChanged);
    void SetOption(std::int32_t iValue);
    std::int32_t GetOption() const;

    FeatureServices* m_poServices;
    Settings* m_poSettings;
    bool m_fOptionsSupported = false;
    bool m_fFrontSupported = false;
    bool m_fBackSupported = false;
    bool m_fOptionsChangePending = false;
    CoverItem m_oFront;
    CoverItem m_oBack;
    CoverItem m_oFrontAsBuilt;
    CoverItem m_oBackAsBuilt;
};
