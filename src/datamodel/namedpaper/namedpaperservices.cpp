#include "datamodel/namedpaper/namedpaperservices.h"

#include "datamodel/translators/vcaptranslator.h"

namespace
{

void NoTranslator(VcapTranslator*) {}

}  // namespace

NamedPaperServices::NamedPaperServices(const FeatureRefComponents& oComponents)
    : m_oComponents(oComponents),
      m_poUserStocks(nullptr, &NoTranslator),
      m_poPrinterStocks(nullptr, &NoTranslator)
{
}

NamedPaperServices::NamedPaperServices(const FeatureRefComponents& oComponents,
                                       OwnedVcapTranslator poUserStocks,
                                       OwnedVcapTranslator poPrinterStocks)
    : m_oComponents(oComponents),
      m_poUserStocks(std::move(poUserStocks)),
      m_poPrinterStocks(std::move(poPrinterStocks))
{
}

NamedPaperServices::~NamedPaperServices() = default;
