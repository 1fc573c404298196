// The installed options over the device status service.
#include "deviceinterface/autoconfigvbds.h"

#include "datamodel/translators/attributetranslator.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

#include <algorithm>
#include <string_view>
#include <utility>

// Queries one fixed attribute list, keeps the reply and imports it when UpdateCurrentSettings
// passes the services to UpdateDataModel with the kept observers and capabilities. A downloaded
// reply enters through Store, a cached one through UnpackCachedDataBytes, and each has its own
// buffer. Both buffers are shared between threads, so they are touched under the lock, and readers
// get copies that they use after it is released.
AutoConfigVBDS::AutoConfigVBDS(const CVString& sLanguage)
    : VBDSAttributes(DataModelIds::EVENT_UPDATE_AUTOCONFIG_DATA, CVString(s_pszCacheValueName),
                     sLanguage)
{
}

AutoConfigVBDS::~AutoConfigVBDS()
{
    // Has to happen here: once the base destructor runs, this class's buffers and overrides no
    // longer exist.
    ShutDownThreads();
}

std::string AutoConfigVBDS::ProcessOptionsAnswer(std::string sAnswer)
{
    static constexpr std::string_view s_sStart =
        "<installable-output-delivery-unit-actual syntax=\"keyword\">";
    static constexpr std::string_view s_sEnd = "</installable-output-delivery-unit-actual>";
    const std::size_t iStart = sAnswer.find(s_sStart);
    if (iStart == std::string::npos)
        return sAnswer;
    const std::size_t iValue = iStart + s_sStart.size();
    const std::size_t iEnd = sAnswer.find(s_sEnd, iValue);
    if (iEnd == std::string::npos)
        return sAnswer;
    std::string sValue = sAnswer.substr(iValue, iEnd - iValue);
    // Only blanks go, and only in the first such element: "high capacity stacker" becomes
    // "highcapacitystacker".
    sValue.erase(std::remove(sValue.begin(), sValue.end(), ' '), sValue.end());
    sAnswer.replace(iValue, iEnd - iValue, sValue);
    return sAnswer;
}

std::shared_ptr<BidiDownload> AutoConfigVBDS::RunDownloadThread()
{
    return StartQuery(ECIE_THREAD_RUN_AUTO_CONFIG_VBDS, u"autoconfigvbds",
                      u"RunAutoConfigVBDSDownload", s_pszAttributes);
}

void AutoConfigVBDS::Store(ByteBuffer oAnswer)
{
    const std::string sAnswer = ProcessOptionsAnswer(std::string(oAnswer.begin(), oAnswer.end()));
    ByteBuffer oKept(sAnswer.begin(), sAnswer.end());
    // Taken after the processing so that it covers only the swap. It is declared after oKept and
    // so released first, which frees the previous bytes outside the lock.
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    m_oAnswer.swap(oKept);
}

void AutoConfigVBDS::UpdateCurrentSettings(FeatureServices& oServices)
{
    UpdateDataModel(GetKeptObservers(), &oServices, GetKeptCapabilities());
}

bool AutoConfigVBDS::UpdateDataModelWithBidiInfo()
{
    return Import(GetAnswer(), E_ACTION_REPLACE);
}

bool AutoConfigVBDS::UpdateDataModelWithCachedBidiInfo()
{
    // The result of the import is dropped, so unlike the downloaded case this reports success even
    // when nothing was imported.
    Import(GetCachedAnswer(), E_ACTION_REPLACE);
    return true;
}

bool AutoConfigVBDS::ProvideCacheDataBytes(ByteBuffer& oPayload)
{
    oPayload = GetAnswer();
    InvalidateDevmodesIfChanged(oPayload);
    return true;
}

bool AutoConfigVBDS::UnpackCachedDataBytes(const ByteBuffer& oPayload)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    m_oCachedAnswer = oPayload;
    return true;
}

ByteBuffer AutoConfigVBDS::GetAnswer()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_oAnswer;
}

ByteBuffer AutoConfigVBDS::GetCachedAnswer()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_oCachedAnswer;
}
