// Reading and changing the client job data record in the job's parameters.
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"

#include "platform/printsystem/printsystem.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <limits>
#include <string>

namespace
{

constexpr char16_t s_chReplacement = 0xFFFD;

/// The stored form of one unit of a string value.
char16_t EncodeUnit(char16_t c)
{
    const unsigned uiHigh = ((c & 0xFF00u) + 0x3000u) & 0xFFFFu;
    const unsigned uiLow = ((c & 0x0Fu) << 4) | ((c >> 4) & 0x0Fu);
    return static_cast<char16_t>(uiHigh + uiLow);
}

char16_t RestoreUnit(char16_t e)
{
    const unsigned uiHigh = ((e & 0xFF00u) + 0x10000u - 0x3000u) & 0xFFFFu;
    const unsigned uiLow = ((e & 0x0Fu) << 4) | ((e >> 4) & 0x0Fu);
    return static_cast<char16_t>(uiHigh + uiLow);
}

/// A stored unit that the record cannot hold: a separator, white space (the
/// reader drops it) or a zero (it ends the string).
bool IsUnsafeStoredUnit(char16_t e)
{
    return e == u';' || e == u'=' || e == 0 || std::iswspace(static_cast<wint_t>(e)) != 0;
}

CVString WithoutWhiteSpace(std::u16string_view sText)
{
    std::u16string sOut;
    sOut.reserve(sText.size());
    for (const char16_t ch : sText)
    {
        if (std::iswspace(static_cast<wint_t>(ch)) == 0)
            sOut.push_back(ch);
    }
    return CVString(sOut);
}

CVString KeyOf(char16_t chType, int iIndex)
{
    std::u16string sKey(1, chType);
    for (const char ch : std::to_string(static_cast<unsigned>(iIndex)))
        sKey.push_back(static_cast<char16_t>(ch));
    sKey.push_back(u'=');
    return CVString(sKey);
}

}  // namespace

ClientJobDataReaderWriter::ClientJobDataReaderWriter(HANDLE hPrinter, DWORD dwJobId)
    : m_hPrinter(hPrinter), m_dwJobId(dwJobId), m_pbJobInfo(nullptr)
{
    const BYTE* pbInfo = m_oPrintJob.GetJobInfo(m_hPrinter, m_dwJobId, 2);
    CVString sParameters;
    if (pbInfo == nullptr ||
        !ReadParametersFromJobInfo(pbInfo, m_oPrintJob.GetJobInfoSize(), sParameters))
        return;  // refused: nothing is read past what the print system gave
    m_pbJobInfo = pbInfo;
    m_sRecord = WithoutWhiteSpace(sParameters.GetView());
}

ClientJobDataReaderWriter::~ClientJobDataReaderWriter() = default;

bool ClientJobDataReaderWriter::ReadParametersFromJobInfo(const BYTE* pbBuffer, DWORD cbBuffer,
                                                          CVString& sParameters)
{
    sParameters.Empty();
    if (pbBuffer == nullptr || cbBuffer < sizeof(platform::JOB_INFO_2W))
        return false;
    platform::JOB_INFO_2W oInfo;
    std::memcpy(&oInfo, pbBuffer, sizeof oInfo);
    if (oInfo.pParameters == nullptr)
        return true;  // no parameters: an empty record
    // The string must lie inside the buffer and end there.
    const auto uiBegin = reinterpret_cast<std::uintptr_t>(pbBuffer);
    const auto uiEnd = uiBegin + cbBuffer;
    const auto uiText = reinterpret_cast<std::uintptr_t>(oInfo.pParameters);
    if (uiText < uiBegin + sizeof oInfo || uiText >= uiEnd ||
        (uiText - uiBegin) % sizeof(WCHAR) != 0)
        return false;
    const std::size_t cMaxUnits = (uiEnd - uiText) / sizeof(WCHAR);
    const WCHAR* pszText = oInfo.pParameters;
    std::size_t cUnits = 0;
    while (cUnits < cMaxUnits && pszText[cUnits] != 0)
        ++cUnits;
    if (cUnits == cMaxUnits)
        return false;
    sParameters = CVString(std::u16string_view(pszText, cUnits));
    return true;
}

bool ClientJobDataReaderWriter::FindEntryText(char16_t chType, int iIndex, CVString& sText) const
{
    const CVString sKey = KeyOf(chType, iIndex);
    const int iKey = m_sRecord.Find(sKey.GetString());
    if (iKey < 0)
        return false;
    const int iEquals = m_sRecord.Find(u'=', iKey);
    const int iSemicolon = m_sRecord.Find(u';', iKey);
    if (iEquals < 0 || iSemicolon < 0 || iSemicolon < iEquals)
        return false;
    sText = m_sRecord.Mid(iEquals + 1, iSemicolon - iEquals - 1);
    return true;
}

bool ClientJobDataReaderWriter::GetStringFromParameterList(int iIndex, CVString& sValue) const
{
    sValue.Empty();
    CVString sText;
    if (!FindEntryText(u'S', iIndex, sText))
        return false;
    sValue = RestoreCharsDisallowedInValues(sText);
    return true;
}

bool ClientJobDataReaderWriter::GetLongFromParameterList(int iIndex, LONG& lValue) const
{
    lValue = 0;
    CVString sText;
    if (!FindEntryText(u'L', iIndex, sText))
        return false;
    // The runtime's conversion: a sign, then digits up to the first other.
    const std::u16string_view sView = sText.GetView();
    std::size_t i = 0;
    bool bNegative = false;
    if (i < sView.size() && (sView[i] == u'+' || sView[i] == u'-'))
        bNegative = sView[i++] == u'-';
    std::int64_t llValue = 0;
    for (; i < sView.size() && sView[i] >= u'0' && sView[i] <= u'9'; ++i)
        llValue = std::min<std::int64_t>(llValue * 10 + (sView[i] - u'0'), 0x80000000LL);
    if (bNegative)
        llValue = -llValue;
    lValue = static_cast<LONG>(std::clamp<std::int64_t>(llValue, std::numeric_limits<LONG>::min(),
                                                        std::numeric_limits<LONG>::max()));
    return true;
}

bool ClientJobDataReaderWriter::GetByteBufferFromParameterList(int iIndex, ByteBuffer& oBytes) const
{
    CVString sText;
    if (!GetStringFromParameterList(iIndex, sText))
        return false;
    oBytes.assign(static_cast<std::size_t>(sText.GetLength()), 0);
    int iDecoded = static_cast<int>(oBytes.size());
    if (!VelkorUtilities::Base64Decode(sText.GetString(), sText.GetLength(), oBytes.data(),
                                       &iDecoded))
        return false;
    oBytes.resize(static_cast<std::size_t>(iDecoded));
    return true;
}

void ClientJobDataReaderWriter::AddToParameterList(int iIndex, const CVString& sValue)
{
    m_sRecord = VelkorUtilities::formatString(u"S%u=%s;%s", static_cast<unsigned>(iIndex),
                                              EncodeCharsDisallowedInValues(sValue), m_sRecord);
}

void ClientJobDataReaderWriter::AddToParameterList(int iIndex, LONG lValue)
{
    m_sRecord = VelkorUtilities::formatString(u"L%u=%d;%s", static_cast<unsigned>(iIndex),
                                              static_cast<int>(lValue), m_sRecord);
}

bool ClientJobDataReaderWriter::RemoveFromParameterList(int iIndex)
{
    const int iString = m_sRecord.Find(KeyOf(u'S', iIndex).GetString());
    const int iNumber = m_sRecord.Find(KeyOf(u'L', iIndex).GetString());
    int iKey = iString;
    if (iKey < 0 || (iNumber >= 0 && iNumber < iKey))
        iKey = iNumber;
    if (iKey < 0)
        return false;
    const int iSemicolon = m_sRecord.Find(u';', iKey);
    if (iSemicolon < 0)
        return false;
    m_sRecord.Delete(iKey, iSemicolon - iKey + 1);
    return true;
}

void ClientJobDataReaderWriter::CommitAdditions()
{
    if (m_pbJobInfo == nullptr)
        return;
    // Read again, so that every other field of the job is current.
    PrintJob oFresh;
    const BYTE* pbFresh = oFresh.GetJobInfo(m_hPrinter, m_dwJobId, 2);
    CVString sIgnored;
    if (pbFresh == nullptr ||
        !ReadParametersFromJobInfo(pbFresh, oFresh.GetJobInfoSize(), sIgnored))
        return;
    platform::JOB_INFO_2W oInfo;
    std::memcpy(&oInfo, pbFresh, sizeof oInfo);
    std::u16string sParameters(m_sRecord.GetView());
    oInfo.pParameters = sParameters.data();
    oInfo.Position = platform::JOB_POSITION_UNSPECIFIED;  // the job keeps its place
    platform::SetJob(m_hPrinter, m_dwJobId, 2, reinterpret_cast<const BYTE*>(&oInfo), 0);
}

CVString ClientJobDataReaderWriter::EncodeCharsDisallowedInValues(const CVString& sValue)
{
    std::u16string sOut(sValue.GetView());
    for (char16_t& ch : sOut)
    {
        const char16_t chStored = EncodeUnit(ch);
        ch = IsUnsafeStoredUnit(chStored) ? EncodeUnit(s_chReplacement) : chStored;
    }
    return CVString(sOut);
}

CVString ClientJobDataReaderWriter::RestoreCharsDisallowedInValues(const CVString& sValue)
{
    std::u16string sOut(sValue.GetView());
    for (char16_t& ch : sOut)
        ch = RestoreUnit(ch);
    return CVString(sOut);
}
