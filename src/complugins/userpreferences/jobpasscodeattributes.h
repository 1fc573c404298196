// The rule that keeps a remembered passcode out of stored settings: the
// features that hold passcodes, PINs and account secrets (`job-password`
// 638, `save-password` 640 inside the saved-job collections,
// `vdrv-job-password-backup` 965, the secure-print PIN 960, the accounting
// passcodes 604, 605, 847 and 853, and the others IsPasscodeFeature names)
// are removed, at any depth,
// from every attribute list before a DEVMODE merge returns it, before either
// DEVMODE cache level or the saved settings store it, and from every stored
// set when it is read. A passcode enters a job only at print time, in the
// job's own copy of its DEVMODE (UserPreferenceVerticalFeature::
// WriteJobPasscodesToJobDevmode).
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstdint>

class AttributeBytesIndexedList;
class AttributeBytesRawList;
class VDevmode;

namespace JobPasscodeAttributes
{

/// Whether the feature number is one of the secret features.
QDUI_API bool IsPasscodeFeature(std::int32_t iFeature);
/// Removes the passcode features from the list and from every list value in
/// it; true when something was removed.
QDUI_API bool RemoveFrom(AttributeBytesRawList& oList);
QDUI_API bool RemoveFrom(AttributeBytesIndexedList& oList);
/// Whether the list holds one of them at any depth.
QDUI_API bool IsHeldIn(const AttributeBytesRawList& oList);
/// Removes them from every name space of a persistent-attributes state (entry
/// 1 of the private DEVMODE, a saved set); true when the state changed. A
/// state that does not decode is left as it is.
QDUI_API bool RemoveFromPersistentState(ByteBuffer& oState);
/// Removes them from entry 1 of the DEVMODE and writes the block back; true
/// when the DEVMODE changed.
QDUI_API bool RemoveFromDevmode(VDevmode& oDevmode);

}  // namespace JobPasscodeAttributes
