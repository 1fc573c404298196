/*
 * Holds the slots of time in which a restriction applies, and reads, shifts, joins, compares,
 * hashes and describes them. Create takes a slot from each usable list item, shifts them by the
 * clock delta and gives null when none is left. A shift by a non-zero delta, a join of two
 * non-empty restrictions, a comparison and a hash go through Joined, which gathers periods per day
 * and gives new slots in a fixed order. That fixed order lets operator== compare slot by slot and
 * lets equal restrictions hash alike. Construction and a zero shift leave the slots as given, so
 * GetDescription writes them in the order held.
 */
#include "datamodel/cbrs/cbrtimerestriction.h"

#include "datamodel/cbrs/cbrsettingsnode.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/vdatetime.h"

#include <algorithm>
#include <set>
#include <utility>

namespace
{

constexpr auto kFeatJobCreationTimes = DataModelIds::FEAT_JOB_CREATION_TIMES;
constexpr unsigned int kTextTimeLeadIn = 3878;

// As a set, the order and repeats of the days do not count: a run held as 6, 0 compares equal to
// one held as 0, 6.
std::set<int> DaySet(const CbrTimeSlot& oSlot)
{
    std::set<int> oDays;
    for (const ValueId& o : oSlot.GetDays())
        oDays.insert(CbrTimeSlot::GetDayIndex(o));
    return oDays;
}

// The week is a ring: day 6 is followed by day 0, so a run may pass from Saturday to Sunday.
int NextDay(int iDay)
{
    return iDay == 6 ? 0 : iDay + 1;
}

// Periods as they compare: sorted and merged, none for the whole day.
std::vector<CbrTimePeriod> Merged(const CbrTimeSlot& oSlot)
{
    std::vector<CbrTimePeriod> vo = oSlot.GetPeriods();
    CbrTimeSlot::SortAndMerge(vo);
    return vo;
}

}  // namespace

CbrTimeRestriction::CbrTimeRestriction(std::vector<CbrTimeSlot> voSlots)
{
    for (CbrTimeSlot& o : voSlots)
        m_vpoSlots.push_back(std::make_shared<CbrTimeSlot>(std::move(o)));
}

// Each slot is cloned, because Shift changes slots in place: with shared pointers copied, shifting
// one restriction would move the other too.
CbrTimeRestriction::CbrTimeRestriction(const CbrTimeRestriction& oOther)
{
    for (const auto& po : oOther.m_vpoSlots)
        m_vpoSlots.push_back(std::make_shared<CbrTimeSlot>(*po));
}

CbrTimeRestriction& CbrTimeRestriction::operator=(const CbrTimeRestriction& oOther)
{
    if (this != &oOther)
    {
        // The copy is complete before the old slots are let go, so an exception while cloning
        // leaves this restriction as it was.
        CbrTimeRestriction oCopy(oOther);
        m_vpoSlots = std::move(oCopy.m_vpoSlots);
    }
    return *this;
}

std::unique_ptr<CbrTimeRestriction> CbrTimeRestriction::Create(const CbrSettingsNode& oContext,
                                                               std::int32_t iDelta)
{
    // The list node needs a name here: each Item node keeps a pointer to it, so it must live until
    // the loop is done.
    const CbrSettingsNode oList = oContext.Child(kFeatJobCreationTimes);
    const std::uint32_t uItems = oList.GetNumberOfListItems();
    if (uItems == 0)
        return nullptr;
    auto poRestriction = std::make_unique<CbrTimeRestriction>();
    poRestriction->m_vpoSlots.reserve(uItems);
    // An item that gives no slot is skipped, so fewer than uItems slots, or none, may result;
    // hence the second test for emptiness below.
    for (std::uint32_t i = 0; i < uItems; ++i)
        if (auto poSlot = CbrTimeSlot::Create(oList.Item(i)))
            poRestriction->m_vpoSlots.push_back(std::move(poSlot));
    poRestriction->Shift(iDelta);
    if (poRestriction->IsEmpty())
        return nullptr;
    return poRestriction;
}

void CbrTimeRestriction::Shift(std::int32_t iDelta)
{
    if (iDelta == 0 || m_vpoSlots.empty())
        return;
    // Extra slots wait here until the loop ends. Appending them to m_vpoSlots at once would
    // invalidate the loop's iterators and could shift them a second time.
    std::vector<std::shared_ptr<CbrTimeSlot>> vpoExtra;
    for (const auto& po : m_vpoSlots)
        if (auto poExtra = po->Shift(iDelta))
            vpoExtra.push_back(std::move(poExtra));
    m_vpoSlots.insert(m_vpoSlots.end(), vpoExtra.begin(), vpoExtra.end());
    Normalise();
}

void CbrTimeRestriction::Normalise()
{
    // Joining a restriction with a copy of itself gives what joining its own
    // slots once gives: each day's periods are the union of the same periods.
    if (!IsEmpty())
        m_vpoSlots = Joined({this});
}

bool CbrTimeRestriction::IsInForce(const std::tm& tmLocal) const
{
    return std::any_of(m_vpoSlots.begin(), m_vpoSlots.end(),
                       [&tmLocal](const auto& po) { return po->IsInForce(tmLocal); });
}

CbrTimeRestriction& CbrTimeRestriction::operator+=(const CbrTimeRestriction& oOther)
{
    if (oOther.IsEmpty())
        return *this;
    // Joined is given no empty restriction, so the other one is copied as it stands, without being
    // normalised.
    if (IsEmpty())
    {
        *this = oOther;
        return *this;
    }
    m_vpoSlots = Joined({this, &oOther});
    return *this;
}

std::vector<std::shared_ptr<CbrTimeSlot>> CbrTimeRestriction::Joined(
    std::initializer_list<const CbrTimeRestriction*> apoFrom)
{
    // One accumulator for every day (index 7) and one per weekday. A slot
    // without periods holds the whole day, and the whole day absorbs any
    // period joined to it. The periods are gathered as they come and sorted
    // and merged once, when the day's slot is made: the union of periods is
    // the same whatever order they are merged in.
    struct Accumulator
    {
        // Tells a day that no slot named from a whole day: both have no periods.
        bool fUsed = false;
        bool fWholeDay = false;
        std::vector<CbrTimePeriod> voPeriods;
    };
    Accumulator aoAcc[8];
    // The first slot sets the day's state, later ones widen it. With 0-60 gathered, a slot without
    // periods clears the list and sets fWholeDay, after which further periods are ignored.
    const auto Feed = [](Accumulator& oAcc, const CbrTimeSlot& oSlot)
    {
        if (!oAcc.fUsed)
        {
            oAcc.fUsed = true;
            oAcc.fWholeDay = !oSlot.HasPeriods();
            oAcc.voPeriods = oSlot.GetPeriods();
            return;
        }
        if (oAcc.fWholeDay)
            return;
        if (!oSlot.HasPeriods())
        {
            oAcc.fWholeDay = true;
            oAcc.voPeriods.clear();
            return;
        }
        oAcc.voPeriods.insert(oAcc.voPeriods.end(), oSlot.GetPeriods().begin(),
                              oSlot.GetPeriods().end());
    };
    for (const CbrTimeRestriction* poFrom : apoFrom)
        for (const auto& po : poFrom->m_vpoSlots)
        {
            if (po->IsAllDays())
            {
                Feed(aoAcc[7], *po);
                continue;
            }
            // Each listed weekday once.
            unsigned int uDays = 0;
            // Bit i stands for day index i: Wednesday listed twice sets 8 twice, and the slot is
            // fed once. An index outside 0 to 6 is dropped, so it can't reach the accumulator for
            // every day or leave the array.
            for (const ValueId& o : po->GetDays())
                if (const int i = CbrTimeSlot::GetDayIndex(o); i >= 0 && i <= 6)
                    uDays |= 1U << i;
            for (int i = 0; i <= 6; ++i)
                if ((uDays & (1U << i)) != 0)
                    Feed(aoAcc[i], *po);
        }

    std::vector<std::shared_ptr<CbrTimeSlot>> vpoSlots;
    const auto Emit = [&vpoSlots, &aoAcc](int iAcc)
    {
        Accumulator& oAcc = aoAcc[iAcc];
        if (!oAcc.fUsed)
            return;
        std::vector<ValueId> voDays;
        if (iAcc != 7)
            voDays.push_back(CbrTimeSlot::GetDayValue(iAcc));
        // The slot sorts and merges its periods.
        vpoSlots.push_back(std::make_shared<CbrTimeSlot>(
            std::move(voDays),
            oAcc.fWholeDay ? std::vector<CbrTimePeriod>() : std::move(oAcc.voPeriods)));
    };
    // Saturday comes just before Sunday, so these two are neighbours in the list.
    for (int iAcc : {7, 6, 0, 1, 2, 3, 4, 5})
        Emit(iAcc);

    // Neighbouring runs of days with equal periods become one slot.
    bool fJoined = true;
    // Each pass joins at most one pair and starts again, since a longer run may now border on
    // another slot. Every join removes a slot, so the loop ends.
    while (fJoined)
    {
        fJoined = false;
        for (std::size_t i = 0; i + 1 < vpoSlots.size() && !fJoined; ++i)
        {
            CbrTimeSlot& oFirst = *vpoSlots[i];
            const CbrTimeSlot& oSecond = *vpoSlots[i + 1];
            // Both day lists must have an element before front and back are read. A slot for every
            // day is never joined to a weekday run.
            if (oFirst.IsAllDays() || oSecond.IsAllDays() || oFirst.GetDays().empty() ||
                oSecond.GetDays().empty() || oFirst.GetPeriods() != oSecond.GetPeriods() ||
                oFirst.HasPeriods() != oSecond.HasPeriods())
                continue;
            const int iFirstStart = CbrTimeSlot::GetDayIndex(oFirst.GetDays().front());
            const int iFirstEnd = CbrTimeSlot::GetDayIndex(oFirst.GetDays().back());
            const int iSecondStart = CbrTimeSlot::GetDayIndex(oSecond.GetDays().front());
            const int iSecondEnd = CbrTimeSlot::GetDayIndex(oSecond.GetDays().back());
            std::vector<ValueId> voDays;
            if (NextDay(iFirstEnd) == iSecondStart)
            {
                voDays = oFirst.GetDays();
                voDays.insert(voDays.end(), oSecond.GetDays().begin(), oSecond.GetDays().end());
            }
            else if (NextDay(iSecondEnd) == iFirstStart)
            {
                // The later slot may come first in the week. Equal periods on Friday, Saturday and
                // Sunday come out as 6, 0, 5: first 6 and 0 join, then 5 goes in front, giving 5,
                // 6, 0.
                voDays = oSecond.GetDays();
                voDays.insert(voDays.end(), oFirst.GetDays().begin(), oFirst.GetDays().end());
            }
            else
                continue;
            // The days of oSecond are already copied, as the erase drops the slot it refers to.
            oFirst.SetDays(std::move(voDays));
            vpoSlots.erase(vpoSlots.begin() + static_cast<std::ptrdiff_t>(i + 1));
            fJoined = true;
        }
    }
    return vpoSlots;
}

bool CbrTimeRestriction::operator==(const CbrTimeRestriction& oOther) const
{
    // Copies are normalised, so neither operand changes.
    CbrTimeRestriction oMine(*this);
    oMine.Normalise();
    CbrTimeRestriction oTheirs(oOther);
    oTheirs.Normalise();
    if (oMine.m_vpoSlots.size() != oTheirs.m_vpoSlots.size())
        return false;
    for (std::size_t i = 0; i < oMine.m_vpoSlots.size(); ++i)
    {
        const CbrTimeSlot& o1 = *oMine.m_vpoSlots[i];
        const CbrTimeSlot& o2 = *oTheirs.m_vpoSlots[i];
        if (o1.IsAllDays() != o2.IsAllDays() || DaySet(o1) != DaySet(o2) ||
            o1.HasPeriods() != o2.HasPeriods() || Merged(o1) != Merged(o2))
            return false;
    }
    return true;
}

std::size_t CbrTimeRestriction::GetHash() const
{
    // The slots as `Normalise` leaves them, without copying these first.
    const std::vector<std::shared_ptr<CbrTimeSlot>> vpoNormal =
        IsEmpty() ? std::vector<std::shared_ptr<CbrTimeSlot>>() : Joined({this});
    std::size_t uHash = vpoNormal.size();
    // The result depends on the order of the values, which is fixed by the normalised slots, the
    // sorted day set and the sorted periods.
    const auto Mix = [&uHash](std::size_t uValue)
    { uHash ^= uValue + 0x9e3779b97f4a7c15ULL + (uHash << 6) + (uHash >> 2); };
    for (const auto& po : vpoNormal)
    {
        Mix(po->IsAllDays() ? 1 : 0);
        Mix(po->HasPeriods() ? 1 : 0);
        for (const int iDay : DaySet(*po))
            Mix(static_cast<std::size_t>(iDay));
        for (const CbrTimePeriod& o : Merged(*po))
        {
            Mix(static_cast<std::size_t>(o.iStart));
            Mix(static_cast<std::size_t>(o.iEnd));
        }
    }
    return uHash;
}

CVString CbrTimeRestriction::GetDescription(const ProductStringLoader& oStrings) const
{
    // The present local time is read once: its date is the same for every
    // time of day written.
    CbrTimeSlotTexts oTexts(oStrings, VDateTime::GetTickCount());
    CVString sSlots;
    for (const auto& po : m_vpoSlots)
    {
        if (!sSlots.IsEmpty())
            sSlots += u", ";
        sSlots += po->GetDescription(oTexts);
    }
    // A single slot for the whole of every day has no text, so the lead-in is left out too.
    if (sSlots.IsEmpty())
        return CVString();
    return oStrings.LoadStringW(kTextTimeLeadIn) + u" " + sSlots;
}
