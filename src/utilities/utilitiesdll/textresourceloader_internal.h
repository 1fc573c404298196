// Helpers of the language-library loader shared with the printer forms of
// the loader in this folder.
#pragma once

#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

namespace texts_internal
{

/// True for a name that stays inside the folder it is joined to: not empty,
/// no backslash or slash, no drive colon, not "." or "..".
bool IsPlainFolderEntryName(const CVString& sName);

/// The language folders of `sFolder`: every sub-folder with a plain name, a
/// folder named exactly "en-us" first, the others in enumeration order.
std::vector<CVString> ListLanguageFolders(const CVString& sFolder);

}  // namespace texts_internal
