// The machine root: the one real folder under which all of the machine's state
// lives (its drives, registry stores, print-system store). Tests give every
// program a fresh one.
#pragma once

#include "platform/exports.h"

#include <filesystem>

namespace platform
{

/// The machine root, absolute: the environment variable QD_MACHINE_ROOT when it
/// is set and not empty, else "$XDG_DATA_HOME/qdriver" (when that is absolute),
/// else "~/.local/share/qdriver". Read anew on every call, so that a test may
/// switch roots. The folder and the machine's standard Windows folders (see
/// windowspath.h) are created on demand, the root itself with mode 0700.
/// Returns an empty path when no root can be determined or created.
QDPLATFORM_API std::filesystem::path GetMachineRoot();

}  // namespace platform
