// The time windows of a context-based restriction: the slots read from its
// "job-creation-times", moved from the printer's clock to the local one.
#pragma once

#include "datamodel/cbrs/cbrtimeslot.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <vector>

class CbrSettingsNode;
class ProductStringLoader;

/// An ordered list of slots. Copies share no slot. Used on one thread at a
/// time.
class QDENGINE_API CbrTimeRestriction final
{
public:
    CbrTimeRestriction() = default;
    explicit CbrTimeRestriction(std::vector<CbrTimeSlot> voSlots);
    CbrTimeRestriction(const CbrTimeRestriction& oOther);
    CbrTimeRestriction& operator=(const CbrTimeRestriction& oOther);

    /// The restriction of "job-creation-times" under `oContext`, shifted by
    /// the device's clock delta; null when no item gives a usable slot.
    static std::unique_ptr<CbrTimeRestriction> Create(const CbrSettingsNode& oContext,
                                                      std::int32_t iDelta);

    /// Moves every slot by `iDelta` seconds and normalises; 0 or an empty
    /// restriction changes nothing.
    void Shift(std::int32_t iDelta);
    /// Whether some slot holds at the local time.
    bool IsInForce(const std::tm& tmLocal) const;
    /// Joins `oOther` into this one: one slot for every day, then one per
    /// weekday from Saturday on, neighbouring days with equal periods joined.
    CbrTimeRestriction& operator+=(const CbrTimeRestriction& oOther);
    /// Equal after both are normalised.
    bool operator==(const CbrTimeRestriction& oOther) const;
    /// A hash of what `operator==` compares: equal restrictions hash alike.
    std::size_t GetHash() const;

    /// Text 3878 and the slots' texts, or empty when they give none.
    CVString GetDescription(const ProductStringLoader& oStrings) const;

    bool IsEmpty() const { return m_vpoSlots.empty(); }
    std::size_t GetSlotCount() const { return m_vpoSlots.size(); }
    const CbrTimeSlot& GetSlot(std::size_t i) const { return *m_vpoSlots.at(i); }

private:
    void Normalise();
    /// The slots of the given restrictions (none empty) joined as
    /// `operator+=` joins them.
    static std::vector<std::shared_ptr<CbrTimeSlot>> Joined(
        std::initializer_list<const CbrTimeRestriction*> apoFrom);

    std::vector<std::shared_ptr<CbrTimeSlot>> m_vpoSlots;
};
