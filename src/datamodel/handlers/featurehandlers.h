// The feature handlers of the data model. A handler is both a data source of
// the model's population and an observer of its changes: during population
// it registers for the notifications it needs, imports what it knows and
// fixes up the current settings; afterwards it keeps the features that
// depend on a changed one consistent. The handlers whose rules are not built
// yet take their place in the population order and registration order (their
// observer ids) without registering or changing anything.
#pragma once

#include "datamodel/handlers/appmediatypehandler.h"
#include "datamodel/handlers/bypassmediatypeimageshifthandler.h"
#include "datamodel/handlers/clearmedianameifmediacolattributechangedhandler.h"
#include "datamodel/handlers/coatingcapabilitieshandler.h"
#include "datamodel/handlers/custommediatypeshandler.h"
#include "datamodel/handlers/custommediatypessourcehandler.h"
#include "datamodel/handlers/customsizedimensionsdefaulthandler.h"
#include "datamodel/handlers/customsizeeventhandler.h"
#include "datamodel/handlers/defaultmodelhandler.h"
#include "datamodel/handlers/effectivecapabilitieshandler.h"
#include "datamodel/handlers/effectivecolrequiredfeaturecapabilitieshandler.h"
#include "datamodel/handlers/effectivemediatypehandler.h"
#include "datamodel/handlers/featurecloninghandler.h"
#include "datamodel/handlers/featurecontexttracker.h"
#include "datamodel/handlers/fittonewsizecapabilitieshandler.h"
#include "datamodel/handlers/handlercontroller.h"
#include "datamodel/handlers/imageoverlayhandler.h"
#include "datamodel/handlers/installableoptionscapabilityhandler.h"
#include "datamodel/handlers/joblevelmediasizehandler.h"
#include "datamodel/handlers/jobnotificationhandler.h"
#include "datamodel/handlers/jobtypehandler.h"
#include "datamodel/handlers/lanfaxpasscodehandler.h"
#include "datamodel/handlers/mediacoatingchangedsettingshandler.h"
#include "datamodel/handlers/mediahandler.h"
#include "datamodel/handlers/medianamecapabilitieshandler.h"
#include "datamodel/handlers/medianamechangedsettingshandler.h"
#include "datamodel/handlers/mediasizerangeconditionhandler.h"
#include "datamodel/handlers/mediasizetypeconditionhandler.h"
#include "datamodel/handlers/mediaweighthandler.h"
#include "datamodel/handlers/namedpaperimporteventhandler.h"
#include "datamodel/handlers/perfectbindinghandler.h"
#include "datamodel/handlers/processpagesizechangehandler.h"
#include "datamodel/handlers/qfafinisherprofilehandler.h"
#include "datamodel/handlers/requiredfeaturehandler.h"
#include "datamodel/handlers/resolutionhandler.h"
#include "datamodel/handlers/tonersaverhandler.h"
#include "datamodel/handlers/traymediatypehandler.h"
#include "datamodel/handlers/updatescalevaluehandler.h"
#include "datamodel/handlers/upgradeimporteddatahandler.h"
#include "datamodel/handlers/userdefinablefeatureschangedhandler.h"
#include "datamodel/handlers/vpifcapabilitieshandler.h"
#include "datamodel/handlers/vpifimportedmediacolhandler.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <vector>

class ApplicationFeatureServicesBase;
class DataModelFeatureServices;
class FeatureChangeObserverManager;
class ProductData;
class ProductStringLoader;

/// A data source that supplies nothing.
class QDENGINE_API InertDataSource : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
};

/// A handler whose rules are not built: it takes its observer id and its
/// place among the data sources, registers nothing and changes nothing.
class QDENGINE_API PlaceholderFeatureHandler : public IObserver, public InertDataSource
{
public:
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;
};

/// Declares a placeholder handler class with the given constructor arguments.
#define QD_PLACEHOLDER_HANDLER(ClassName)                                                          \
    class QDENGINE_API ClassName final : public PlaceholderFeatureHandler                          \
    {                                                                                              \
    public:                                                                                        \
        ClassName() = default;                                                                     \
        explicit ClassName(ApplicationFeatureServicesBase* /*poApp*/) {}                           \
        explicit ClassName(ProductData* /*poProductData*/) {}                                      \
        explicit ClassName(ProductStringLoader& /*oStrings*/) {}                                   \
        ClassName(ProductStringLoader& /*oStrings*/, ApplicationFeatureServicesBase* /*poApp*/) {} \
    }

#undef QD_PLACEHOLDER_HANDLER
