// Attaches every resource part of one page to another page.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"

/// No state.
class QDTICKET_API CResourceCopier
{
public:
    CResourceCopier() = default;
    CResourceCopier(const CResourceCopier&) = default;
    CResourceCopier& operator=(const CResourceCopier&) { return *this; }
    virtual ~CResourceCopier() = default;

    /// Attaches the source page's resource parts to the target page, in the
    /// source's order: S_OK (also for a source without resources); E_POINTER
    /// for a null page; the first failure, which ends the copy.
    HRESULT CopyPageResources(IFixedPage* poSource, IFixedPage* poTarget);
};
