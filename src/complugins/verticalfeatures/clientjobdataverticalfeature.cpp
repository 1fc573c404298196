// The client job data of one job and its renderer items, written together.
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"

#include "utilities/utilitiesdll/velkorutilities.h"

#include <vector>

bool ClientJobParameter::IsConfidential(int iId)
{
    switch (iId)
    {
        case kAccountingUserId:
        case kAccountId:
        case kBillingId:
        case kUserIdPasscode:
        case kBillingIdPasscode:
        case kEnterAtDevice:
        case kSecurePrintPasscode:
        case kDirectoryUserName:
            return true;
        default:
            return false;
    }
}

CVString ClientJobParameter::DumpText(int iId, const CVString& sValue)
{
    if (IsConfidential(iId))
        return CVString::Format(u"%d=<%d characters>", iId, sValue.GetLength());
    return CVString::Format(u"%d=%s", iId, sValue.GetString());
}

ClientJobDataVerticalFeature::ClientJobDataVerticalFeature(HANDLE hPrinter, HDC hdc, DWORD dwJobId)
    : ClientJobDataReaderWriter(hPrinter, dwJobId), m_oJobData(hdc, hPrinter)
{
}

ClientJobDataVerticalFeature::~ClientJobDataVerticalFeature() = default;

void ClientJobDataVerticalFeature::SetParameter(int iId, const CVString& sText)
{
    m_oJobData.SetJobDataString(iId, sText);
    // One live entry of a number: the reader takes the newest, but an older
    // one left behind would still reach the device.
    RemoveFromParameterList(iId);
    AddToParameterList(iId, sText);
}

void ClientJobDataVerticalFeature::SetParameter(int iId, LONG lValue)
{
    m_oJobData.SetJobDataDword(iId, static_cast<DWORD>(lValue));
    RemoveFromParameterList(iId);
    AddToParameterList(iId, lValue);
}

void ClientJobDataVerticalFeature::SetBase64Parameter(int iId, const ByteBuffer& oBytes)
{
    const int iBytes = static_cast<int>(oBytes.size());
    int iLength = VelkorUtilities::Base64EncodeGetRequiredLength(iBytes, 0);
    std::vector<char16_t> vchText(static_cast<std::size_t>(iLength) + 1);
    CVString sText;
    if (iBytes > 0 &&
        VelkorUtilities::Base64Encode(oBytes.data(), iBytes, vchText.data(), &iLength, 0) != FALSE)
        sText = CVString(std::u16string_view(vchText.data(), static_cast<std::size_t>(iLength)));
    SetParameter(iId, sText);
}
