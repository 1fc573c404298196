// The device-capabilities file of the product data.
#include "deviceinterface/devcapinterface.h"

#include "environment/productdata.h"

// Reads one product data file into memory during `ProceedWithBidi`, whose false then ends the
// start, so content and path are whatever that call left in the members.
DevCapInterface::DevCapInterface()
    : ThreadedBidi(DataModelIds::EVENT_ANY, DATA_MODEL_MODE_DETACHED, CVString(s_pszCacheValueName),
                   s_dwCommonCacheSeed, 600)
{
}

DevCapInterface::~DevCapInterface()
{
    // Called here because this class's members and overrides are already gone when the base
    // destructor runs.
    ShutDownThreads();
}

bool DevCapInterface::ProceedWithBidi()
{
    ProductData& oProduct = GetProductData();
    m_sFilePath.Empty();
    oProduct.GetPath(ProductData::InfoVcapPath, m_sFilePath);
    m_oFileContent.clear();
    // Clearing again after a failure discards bytes that a broken-off load may have left.
    if (!oProduct.LoadFile(ProductData::InfoVcapPath, m_oFileContent))
        m_oFileContent.clear();
    return false;
}

bool DevCapInterface::ProvideCacheDataBytes(ByteBuffer& oPayload)
{
    oPayload = m_oFileContent;
    return true;
}
