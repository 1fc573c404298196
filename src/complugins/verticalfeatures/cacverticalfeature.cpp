// The smart-card reader check and the card identity.
#include "complugins/verticalfeatures/cacverticalfeature.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/velkorui/printtimedialogs.h"
#include "complugins/verticalfeatures/smartcardservice_internal.h"
#include "environment/user.h"
#include "platform/modules/moduleloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace
{

constexpr std::int32_t kDriverMadeContextItem = 11;

/// The user principal name of the subject alternative name.
constexpr const char* kUpnOid = "1.3.6.1.4.1.311.20.2.3";

std::string AsnText(const ASN1_STRING* poString)
{
    if (poString == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(poString)),
                       static_cast<std::size_t>(ASN1_STRING_length(poString)));
}

}  // namespace

CACVerticalFeature::CACVerticalFeature() = default;
CACVerticalFeature::~CACVerticalFeature() = default;

void CACVerticalFeature::SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage)
{
    m_hDialogModule = hModule;
    m_hLanguage = hLanguage;
    m_fDialogModulesSet = true;
}

bool CACVerticalFeature::CheckSmartCardReaders(HDC hdc, DWORD, bool fMayPrompt)
{
    {
        VirtualizedPDevJobDataMgr oJobData(hdc, m_hPrinter);
        DWORD dwMark = 1;
        if (!oJobData.GetJobDataDword(kDriverMadeContextItem, dwMark) || dwMark != 0)
            return true;
    }
    TextResourceLoader::Initialize(m_hPrinter, false);
    const std::uint32_t uiResult = smartcardservice::ListReaders();
    if (uiResult == 0 || !fMayPrompt)
        return true;
    const bool fNoService = uiResult == kNoService || uiResult == kServiceStopped;
    const HINSTANCE hModule =
        m_fDialogModulesSet ? m_hDialogModule : platform::GetModuleHandle(u"qdui.dll");
    const HINSTANCE hLanguage =
        m_fDialogModulesSet ? m_hLanguage : TextResourceLoader::GetInstance();
    printtimedialogs::ShowSmartCardMessageThread(m_hPrinter, hModule, hLanguage,
                                                 fNoService ? kNoServiceCaption : kNoReaderCaption,
                                                 fNoService ? kNoServiceText : kNoReaderText);
    return false;
}

CVString CACVerticalFeature::GetPkcs11ModulePath()
{
    return User().GetUserDataStringFromRegistry(kSettingsKey, kModuleValue,
                                                CVString(kDefaultModule), false);
}

bool CACVerticalFeature::GetSmartCardIdentity(CVString& sIdentity, CVString& sFqdn)
{
    return GetSmartCardIdentity(GetPkcs11ModulePath(), sIdentity, sFqdn);
}

bool CACVerticalFeature::GetSmartCardIdentity(const CVString& sModulePath, CVString& sIdentity,
                                              CVString& sFqdn)
{
    sIdentity.Empty();
    sFqdn.Empty();
    const std::vector<std::uint8_t> vbDer =
        smartcardservice::ReadFirstCertificate(sModulePath.ToUtf8());
    if (vbDer.empty())
        return false;
    return GetIdentityFromCertificate(ByteBuffer(vbDer.begin(), vbDer.end()), sIdentity, sFqdn);
}

bool CACVerticalFeature::GetIdentityFromCertificate(const ByteBuffer& oDer, CVString& sIdentity,
                                                    CVString& sFqdn)
{
    sIdentity.Empty();
    sFqdn.Empty();
    const unsigned char* pb = oDer.data();
    std::unique_ptr<X509, decltype(&X509_free)> poCert(
        d2i_X509(nullptr, &pb, static_cast<long>(oDer.size())), &X509_free);
    if (!poCert)
        return false;

    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> poUpn(OBJ_txt2obj(kUpnOid, 1),
                                                                    &ASN1_OBJECT_free);
    std::unique_ptr<GENERAL_NAMES, decltype(&GENERAL_NAMES_free)> poNames(
        static_cast<GENERAL_NAMES*>(
            X509_get_ext_d2i(poCert.get(), NID_subject_alt_name, nullptr, nullptr)),
        &GENERAL_NAMES_free);
    std::string sUpn;
    for (int i = 0; poNames && poUpn && i < sk_GENERAL_NAME_num(poNames.get()) && sUpn.empty(); ++i)
    {
        const GENERAL_NAME* poName = sk_GENERAL_NAME_value(poNames.get(), i);
        if (poName->type != GEN_OTHERNAME ||
            OBJ_cmp(poName->d.otherName->type_id, poUpn.get()) != 0)
            continue;
        const ASN1_TYPE* poValue = poName->d.otherName->value;
        if (poValue != nullptr && poValue->type == V_ASN1_UTF8STRING)
            sUpn = AsnText(poValue->value.utf8string);
    }
    if (sUpn.empty())
        return false;

    // The domain components in the order they are encoded.
    std::string sDomain;
    const X509_NAME* poSubject = X509_get_subject_name(poCert.get());
    for (int i = 0; i < X509_NAME_entry_count(poSubject); ++i)
    {
        const X509_NAME_ENTRY* poEntry = X509_NAME_get_entry(poSubject, i);
        if (OBJ_obj2nid(X509_NAME_ENTRY_get_object(poEntry)) != NID_domainComponent)
            continue;
        const ASN1_STRING* poData = X509_NAME_ENTRY_get_data(poEntry);
        if (ASN1_STRING_type(poData) != V_ASN1_IA5STRING)
            continue;
        if (!sDomain.empty())
            sDomain += '.';
        sDomain += AsnText(poData);
    }
    sIdentity = CVString::FromUtf8(sUpn);
    sFqdn = CVString::FromUtf8(sDomain);
    return true;
}
