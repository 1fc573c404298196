// Registry values bound to members.
#include "utilities/registry/registrymultivalueoperations.h"

#include "utilities/registry/registrykey.h"

// Binds value names to the caller's variables through three vectors that run in step: index i is
// one name, its query entry and its binding. The entries point at the names' texts and the
// bindings at the entries, so Add repairs these pointers whenever it lets a vector grow. A query
// fills the entries and the data area, and the bindings then carry the data into the variables;
// writing goes the other way, straight from binding to key.
RegistryMultiValueOperations::RegistryMultiValueOperations(std::size_t cReserve)
{
    // Up to cReserve additions leave the entries in place. With the default of 100, the 101st
    // moves them and Add must redirect the earlier bindings.
    m_vsNames.reserve(cReserve);
    m_voEntries.reserve(cReserve);
    m_vpoMaps.reserve(cReserve);
}

RegistryMultiValueOperations::~RegistryMultiValueOperations()
{
    // A vector does not promise the order in which it destroys its elements, so the order is set
    // here.
    for (std::unique_ptr<RegistryDataMap>& poMap : m_vpoMaps)
        poMap.reset();
}

void RegistryMultiValueOperations::Add(
    const CVString& sName,
    std::unique_ptr<RegistryDataMap> (*fnMake)(const CVString&, const platform::VALENTW*, void*),
    void* pvTarget)
{
    if (pvTarget == nullptr)
        return;
    const platform::VALENTW* poOldEntries = m_voEntries.data();
    m_vsNames.push_back(sName);
    m_voEntries.push_back(platform::VALENTW{nullptr, 0, 0, 0});
    // The names' texts and the entries may have moved: point everything again.
    for (std::size_t i = 0; i < m_vsNames.size(); ++i)
        m_voEntries[i].ve_valuename = m_vsNames[i].GetLpwstrForReadingOnly();
    // The bindings keep the address of their entry, which is stale after a move. The new binding
    // is not in the list yet, so the loop covers just the earlier ones.
    if (m_voEntries.data() != poOldEntries)
        for (std::size_t i = 0; i < m_vpoMaps.size(); ++i)
            m_vpoMaps[i]->SetEntry(&m_voEntries[i]);
    // Comes last so that the binding gets its entry's final address.
    m_vpoMaps.push_back(fnMake(m_vsNames.back(), &m_voEntries.back(), pvTarget));
}

void RegistryMultiValueOperations::AddBooleanValue(const CVString& sName, bool* pfTarget)
{
    // The lambda captures nothing and so converts to the plain function pointer that Add takes. It
    // must cast the target back to the type it had here.
    Add(
        sName,
        [](const CVString& s, const platform::VALENTW* po,
           void* pv) -> std::unique_ptr<RegistryDataMap>
        { return std::make_unique<RegistryBoolDataMap>(s, po, static_cast<bool*>(pv)); },
        pfTarget);
}

void RegistryMultiValueOperations::AddLongValue(const CVString& sName, std::int32_t* plTarget)
{
    Add(
        sName,
        [](const CVString& s, const platform::VALENTW* po,
           void* pv) -> std::unique_ptr<RegistryDataMap>
        { return std::make_unique<RegistryLongDataMap>(s, po, static_cast<std::int32_t*>(pv)); },
        plTarget);
}

void RegistryMultiValueOperations::AddLong64Value(const CVString& sName, std::int64_t* pllTarget)
{
    Add(
        sName,
        [](const CVString& s, const platform::VALENTW* po,
           void* pv) -> std::unique_ptr<RegistryDataMap>
        { return std::make_unique<RegistryLong64DataMap>(s, po, static_cast<std::int64_t*>(pv)); },
        pllTarget);
}

void RegistryMultiValueOperations::AddStringValue(const CVString& sName, CVString* psTarget)
{
    Add(
        sName,
        [](const CVString& s, const platform::VALENTW* po,
           void* pv) -> std::unique_ptr<RegistryDataMap>
        { return std::make_unique<RegistryStringDataMap>(s, po, static_cast<CVString*>(pv)); },
        psTarget);
}

void RegistryMultiValueOperations::WriteMissingValues(RegistryKey& oKey)
{
    // Values are checked and written one at a time; when a write throws, those before it stay
    // written.
    for (const std::unique_ptr<RegistryDataMap>& poMap : m_vpoMaps)
        if (!oKey.DoesValueExist(poMap->GetValueName()))
            poMap->WriteValue(oKey);
}

void RegistryMultiValueOperations::WriteAllValues(RegistryKey& oKey)
{
    for (const std::unique_ptr<RegistryDataMap>& poMap : m_vpoMaps)
        poMap->WriteValue(oKey);
}

bool RegistryMultiValueOperations::QueryAndUpdate(RegistryKey& oKey, bool fThrow)
{
    // The data area is a member because the entries point into it while the bindings read them.
    // Leaving before the loop on failure keeps the targets unchanged.
    if (!oKey.QueryMultipleValues(m_voEntries, m_oDataArea, fThrow))
        return false;
    for (const std::unique_ptr<RegistryDataMap>& poMap : m_vpoMaps)
        poMap->UpdateFromQueriedValue();
    return true;
}
