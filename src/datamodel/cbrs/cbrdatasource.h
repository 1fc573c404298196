// CbrDataSource: declares the job features that the context-based
// restrictions test, keeps the printer's web link for the user's restrictions
// and names the calling application.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class DataModelObserverInterfaces;
class FeatureServices;
class SourceDataIntegratorInterfaces;

/// A member of the data model, built with no interfaces known; each of its
/// operations keeps the interface it is handed, which outlives it. Used on
/// the data model's thread.
class QDENGINE_API CbrDataSource final : public DataSource, public IObserver
{
public:
    CbrDataSource() = default;
    CbrDataSource(const CbrDataSource&) = delete;
    CbrDataSource& operator=(const CbrDataSource&) = delete;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The printing application as a string value of "creator-name-pdl";
    /// "unknown-application" until the source data is integrated.
    ValueId GetCallingApplication() const;
    /// Keeps the web link and, once the current settings are known, writes it
    /// into them.
    void SetWebLink(const CVString& sLink, bool fSpecified);
    const CVString& GetWebLink() const { return m_sWebLink; }
    bool IsWebLinkSpecified() const { return m_fWebLinkSpecified; }

private:
    void WriteWebLink();

    DataModelObserverInterfaces* m_poObservers = nullptr;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    FeatureServices* m_poServices = nullptr;
    CVString m_sWebLink;
    bool m_fWebLinkSpecified = false;
};
