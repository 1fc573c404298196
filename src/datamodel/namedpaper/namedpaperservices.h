// The named-paper services (the printer's and the user's paper stocks): the
// feature-reference components and the two capabilities-document
// translators through which the stock files are written and read.
#pragma once

#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/settings/featurerefcomponents.h"
#include "platform/exports.h"

class QDENGINE_API NamedPaperServices
{
public:
    explicit NamedPaperServices(const FeatureRefComponents& oComponents);
    /// With the translators of the user's stocks and of the printer's.
    NamedPaperServices(const FeatureRefComponents& oComponents, OwnedVcapTranslator poUserStocks,
                       OwnedVcapTranslator poPrinterStocks);
    ~NamedPaperServices();
    const FeatureRefComponents& GetFeatureRefComponents() const { return m_oComponents; }
    /// Null when the services were made without translators.
    VcapTranslator* GetUserStocksTranslator() const { return m_poUserStocks.get(); }
    VcapTranslator* GetPrinterStocksTranslator() const { return m_poPrinterStocks.get(); }

private:
    FeatureRefComponents m_oComponents;
    OwnedVcapTranslator m_poUserStocks;
    OwnedVcapTranslator m_poPrinterStocks;
};
