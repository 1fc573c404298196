// The resource writer a filter hands to the resource cache: the bytes of one
// page resource, its cache key, its part name and the kind of part it is.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Implemented by the filters outside the library.
class QDTICKET_API IResWriter
{
public:
    virtual ~IResWriter() = default;
    /// Writes the resource's bytes into the new part's stream.
    virtual HRESULT WriteResourceData(IPartBase* poNewPart, IPrintWriteStream* poStream) = 0;
    /// The name under which the resource is cached.
    virtual HRESULT GetResourceKey(CVString* psKey) = 0;
    /// The part name of the resource in the package.
    virtual HRESULT GetResourceUri(CVString* psUri) = 0;
    /// The interface of the part to make (IID_IPartFont, IID_IPartImage, ...).
    virtual const GUID& GetResourcePartIid() = 0;
};
