// VBDSAttributes: the base of the device-data objects that ask the printer's
// device status service for a set of printer attributes and hand each answer
// to the data model as a device-description document (installed options and
// colour-adjustment capabilities). The answer is not parsed here: the data
// model's import reads it.
#pragma once

#include "datamodel/settings/featureservicesenums.h"
#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"

#include <string>

class SourceDataIntegratorInterfaces;

/// A service query of its own attributes (event, cache name and seed as the
/// subclass gives them; a cached answer never expires). Requests go to the
/// port name (the printer's address) with the port's HTTP port number.
class QDENGINE_API VBDSAttributes : public ThreadedBidi, public DataSource
{
public:
    /// The marker of a usable answer.
    static constexpr const char* s_pszAnswerMarker = "<GetPrinterElementsResponse";
    /// Time-outs of one request, in milliseconds.
    static constexpr DWORD s_dwTimeout = 10000;
    static constexpr DWORD s_dwShortTimeout = 5000;

    /// The product-text language of the printer's driver (its text resources
    /// initialised for the printer, or from the first thread data without one).
    static CVString CurrentLanguage(HANDLE hPrinter);

    /// The query for the attributes, with the language, user and domain each
    /// already encoded as a URL parameter.
    static CVString BuildQuery(const CVString& sLanguage, const CVString& sUser,
                               const CVString& sDomain, const char16_t* pszAttributes);
    /// What is kept of an answer: empty without the marker; else the answer
    /// without its first "date-time-at-creation" element (so that answers that
    /// differ only in their creation time are equal).
    static std::string ProcessAnswer(std::string sAnswer);

    /// A device without the service ("VBDS_SUPPORT" blank) never communicates.
    bool ProceedWithBidi() override;

    // --- DataSource ------------------------------------------------------------
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;

    const CVString& GetLanguage() const { return m_sLanguage; }

protected:
    VBDSAttributes(DataModelIds::EventEnum eEvent, const CVString& sCacheValueName,
                   const CVString& sLanguage);

    /// One download on a thread of its own, in the execution context of the
    /// subclass; `Store` receives the processed answer.
    std::shared_ptr<BidiDownload> StartQuery(std::int32_t iContextId, const char16_t* pszFile,
                                             const char16_t* pszFunction,
                                             const char16_t* pszAttributes);
    /// Keeps a processed answer (built by the download thread), under the lock.
    virtual void Store(ByteBuffer oAnswer) = 0;
    /// Imports one answer into the kept source data integrator; nothing when
    /// the answer is empty or no integrator is kept.
    bool Import(const ByteBuffer& oAnswer, ImportListOfValuesActionEnum eAction);
    /// Invalidates the printer's device-mode caches when `oPayload` differs
    /// from the value now cached.
    void InvalidateDevmodesIfChanged(const ByteBuffer& oPayload);

    DataModelObserverInterfaces* GetKeptObservers() const { return m_poKeptObservers; }
    ICapabilitiesIntegrator* GetKeptCapabilities() const { return m_poKeptCapabilities; }

private:
    bool Download(const char16_t* pszAttributes);

    const CVString m_sLanguage;
    DataModelObserverInterfaces* m_poKeptObservers = nullptr;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    ICapabilitiesIntegrator* m_poKeptCapabilities = nullptr;
};
