// CbrServices: imports the printer's context-based restrictions document,
// turns it into constraint definitions of the engine and writes the texts
// that tell the user why a value is disabled.
#pragma once

#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/iconstraintmsggenerator.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/cbrs/cbrconstraintservices.h"
#include "datamodel/cbrs/cbrdatasource.h"
#include "datamodel/cbrs/cbrlist.h"
#include "datamodel/cbrs/cbrmessageindex.h"
#include "datamodel/cbrs/cbrtranslator.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/iobserver.h"
#include "utilities/utilitiesdll/utctime.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

class ByteBuffer;
class EventObserverManager;
class FeaturePolicies;
class FeatureServices;
class IAttributeFilterCreator;
class IConstraintsIntegratorMkII;
class ProductStringLoader;
class Settings;
class TranslatorUpgradeServices;

/// Made once by the data model and kept as long as it; refers to the data
/// model's services, which outlive it. Each import replaces the list and the
/// store; the definitions of the previous import are withdrawn while the
/// engine still takes changes. The definitions own shares of their instances,
/// so a replaced list never leaves the engine with dangling requests. Used on
/// the data model's thread.
class QDENGINE_API CbrServices final : public IConstraintMsgGenerator, public IObserver
{
public:
    CbrServices(CbrDataSource& oSource, IConstraintsIntegratorMkII& oIntegrator,
                EventObserverManager& oEvents, IAttributeFilterCreator& oFilterCreator,
                const FeaturePolicies& oPolicies, FeatureServices& oObservers,
                TranslatorUpgradeServices& oUpgradeServices, ProductStringLoader& oStrings);
    ~CbrServices() override;
    CbrServices(const CbrServices&) = delete;
    CbrServices& operator=(const CbrServices&) = delete;

    /// Reads a CBR document into a fresh store; on success the store, the
    /// web link, the list and the definitions are replaced. A document that
    /// does not parse is logged with its code and changes nothing.
    void ImportCbrXmlData(const ByteBuffer& oDocument);

    CVString GenerateMessage(
        const std::vector<SharedPtr<IConstraintMsgRequest>>& vpoRequests) override;
    bool IsEqual(const IConstraintMsgGenerator& oOther) const override;
    bool LessThan(const IConstraintMsgGenerator& oOther) const override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// One (feature name, description) pair per restricted feature.
    void GetCbrReportForUi(std::vector<std::pair<CVString, CVString>>& voReport) const;

    const CbrList& GetCbrList() const { return *m_poList; }
    CbrDataSource& GetDataSource() const { return m_oSource; }
    /// Created on first use, which registers this service with the engine as
    /// the generator of CBR messages.
    CbrConstraintServices& GetCbrConstraintServices();
    /// The definitions the last import added.
    const std::vector<SharedPtr<ConstraintMkIIDefinition>>& GetAddedDefinitions() const
    {
        return m_vpoDefinitions;
    }
    std::unique_ptr<CbrTranslator> CreateCbrTranslator(Settings& oSettings);

    /// A clock delta within 210 seconds of whole hours becomes those hours;
    /// any other delta is returned as it is.
    static std::int32_t GetRoundedDeviceTimeDelta(const std::int32_t& iDelta);

    /// The texts of one group of instances (the feature does not enter them).
    CVString GetCbrDescriptionForSingleFeature(const FeatureId& oFeature, const CbrList& oList,
                                               bool fForMessage) const;
    CVString GetRestrictedValuesDescription(const CbrList& oList) const;
    CVString GetDateTimeContextDescription(const CbrList& oList) const;
    CVString GetApplicationContextDescription(const CbrList& oList) const;

private:
    std::unique_ptr<Settings> CreateCbrSpecificSettings();
    CVString FeatureName(const FeatureId& oFeature) const;
    /// The list and its message index.
    void SetList(std::shared_ptr<CbrList> poList);

    CbrDataSource& m_oSource;
    IConstraintsIntegratorMkII& m_oIntegrator;
    std::unique_ptr<CbrConstraintServices> m_poConstraintServices;
    EventObserverManager& m_oEvents;
    IAttributeFilterCreator& m_oFilterCreator;
    FeatureServices& m_oObservers;
    const FeaturePolicies& m_oPolicies;
    TranslatorUpgradeServices& m_oUpgradeServices;
    ProductStringLoader& m_oStrings;
    FeatureChangeObserverManager m_oFeatureChanges;
    bool m_fDeviceTimeKnown = false;  ///< the document being read carried its creation time
    UtcTime m_oDeviceTime;
    std::unique_ptr<Settings> m_poSettings;
    std::shared_ptr<CbrList> m_poList;
    /// Built with each list: messages find their instances through it.
    std::unique_ptr<CbrMessageIndex> m_poMessageIndex;
    std::vector<SharedPtr<ConstraintMkIIDefinition>> m_vpoDefinitions;
};
