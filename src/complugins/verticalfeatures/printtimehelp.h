// The help reference the print-time dialogs of the vertical features open
// their "?" with.
#pragma once

#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

class FeatureServices;

namespace printtimehelp
{

/// The driver's help path ("vdrv-help-path", a help file or a URL that may
/// hold the topic as "%s"), trimmed: the setting of the workflow library's
/// data model when the feature keeps its services, else the one the
/// printer's device settings hold; empty without either.
CVString HelpReference(FeatureServices* poServices, HANDLE hPrinter);

}  // namespace printtimehelp
