// Product texts by string id from the calling thread's text source.
#include "utilities/utilitiesdll/textresourceloader.h"

#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

#include <utility>

namespace
{

CriticalResource& GetLoaderLock()
{
    static CriticalResource s_oLock(u"TextResourceLoaderResource");
    return s_oLock;
}

/// The calling thread's registered text source.
TextResourceLoader::TextSource& GetThreadSource()
{
    thread_local TextResourceLoader::TextSource t_fnSource;
    return t_fnSource;
}

}  // namespace

CVString TextResourceLoader::LoadStringW(std::uint64_t uiId)
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    const TextSource& fnSource = GetThreadSource();
    return fnSource ? fnSource(uiId) : CVString();
}

bool TextResourceLoader::InitializeEnglishFromCurrentModulePath()
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    return static_cast<bool>(GetThreadSource());
}

bool TextResourceLoader::IsRightToLeftLanguage()
{
    return false;
}

void TextResourceLoader::SetTextSourceForThisThread(TextSource fnSource)
{
    const OwnedCriticalResource oOwned(GetLoaderLock(), __FILE__, __LINE__, false);
    GetThreadSource() = std::move(fnSource);
}
