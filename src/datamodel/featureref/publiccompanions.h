// The data model's own settings that the public DEVMODE carries, paired with
// the core driver's settings through which the DEVMODE bridge writes them.
#pragma once

#include "platform/exports.h"

#include <cstdint>
#include <vector>

class FeatureServices;

/// The pairs "copies" and "vdrv-ms-copies" (dmCopies), "sheet-collate" and
/// "vdrv-ms-collation" (dmCollate), "color-effects-type" and
/// "vdrv-ms-color-mode" (dmColor), and "sides" (dmDuplex, which the DEVMODE
/// bridge writes from "sides" itself). The private block holds both halves of
/// a pair, the public field the core driver's: a change of one half is given
/// to the other before the DEVMODE is written, so that the public fields and
/// the block agree. Every writer of a DEVMODE from a changed data model (the
/// settings API's Apply, a property sheet's OK) records the pairs once the
/// data model is loaded and keeps them in step before it writes.
class QDENGINE_API PublicCompanions
{
public:
    /// One pair: the data model's own setting and the core driver's, each
    /// with its value when the data model was loaded.
    struct Pair
    {
        std::int32_t iFeature;      ///< the data model's own setting
        std::int32_t iCoreFeature;  ///< the core driver's setting (0: none)
        bool fSpecifiedAtLoad = false;
        std::int32_t iValueAtLoad = 0;
        bool fCoreSpecifiedAtLoad = false;
        std::int32_t iCoreValueAtLoad = 0;
    };

    /// Remembers the pairs' settings as the data model was loaded.
    void Record(FeatureServices& rServices);
    /// Where the data model has the core driver's settings: an own setting
    /// that changed since the load gives its value to its core setting; else
    /// a core setting that changed gives its value to its own setting. A
    /// value that the receiving setting does not offer is left out.
    void KeepInStep(FeatureServices& rServices) const;
    /// The own setting's current value when it changed since the load.
    bool ChangedValue(FeatureServices& rServices, const Pair& o, int& riValue) const;
    /// Whether the data model has the core driver's settings ("vdrv-ms-copies").
    bool CoreSettingsInDataModel() const { return m_fCoreSettingsInDataModel; }
    /// The pairs whose own setting the data model supports, as recorded.
    const std::vector<Pair>& GetPairs() const { return m_voPairs; }

private:
    std::vector<Pair> m_voPairs;
    bool m_fCoreSettingsInDataModel = false;
};
