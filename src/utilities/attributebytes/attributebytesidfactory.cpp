// AttributeBytesIdFactory: makes the default identifier of each type.
#include "utilities/attributebytes/attributebytesidfactory.h"

#include "utilities/attributebytes/attributebytescapabilityid.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesnewcapabilityid.h"
#include "utilities/attributebytes/attributebytesnewfeatureid.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

AttributeBytesId* AttributeBytesIdFactory::CreateAttributeBytesId(
    AttributeBytesId::AttributeBytesIdEnum eType) const
{
    switch (eType)
    {
        case AttributeBytesId::ABIDE_FEATURE:
            return new AttributeBytesFeatureId();
        case AttributeBytesId::ABIDE_NEWFEATURE:
            return new AttributeBytesNewFeatureId();
        case AttributeBytesId::ABIDE_VALUE:
            return new AttributeBytesValueId();
        case AttributeBytesId::ABIDE_NEWVALUE:
            return new AttributeBytesNewValueId();
        case AttributeBytesId::ABIDE_LISTOFVALUESITEM:
            return new AttributeBytesListOfValuesItemId();
        case AttributeBytesId::ABIDE_CAPABILITY:
            return new AttributeBytesCapabilityId();
        case AttributeBytesId::ABIDE_NEWCAPABILITY:
            return new AttributeBytesNewCapabilityId();
        case AttributeBytesId::ABIDE_NAMESPACE:
            return new AttributeBytesNameSpacesId();
        case AttributeBytesId::ABIDE_UNSPECIFIED:
            break;
    }
    QD_THROW(ExceptionUnhandledSyntax);
}
