// What the targets of the core driver's settings share: every key of a
// strategy read and written back.
#pragma once

#include "complugins/msdevmode/msdevmodebase.h"
#include "fuzzsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

namespace qdfuzz
{

/// Reads every available key and writes its value back; what is written
/// back reads the same (the family's exception allowed).
inline void ReadAndWriteBackEveryKey(MsDevmodeBase& oCore)
{
    for (DWORD dwKey = 1; dwKey <= 40; ++dwKey)
    {
        try
        {
            if (!oCore.IsMsFeatureAvailable(dwKey))
                continue;
            const DWORD dwValue = oCore.GetMsFeatureValue(dwKey, false);
            oCore.SetMsFeatureValue(dwKey, dwValue, false);
            Check(oCore.GetMsFeatureValue(dwKey, false) == dwValue);
        }
        catch (const VelkorException&)
        {
        }
    }
}

}  // namespace qdfuzz
