// Fuzz target of the settings API's keywords and values from other programs:
// the driver's private COM object made through the plug-in's class factory
// (qdui.dll's DllGetClassObject, as qdhost makes it), a session on the
// caller's DEVMODE (the printer's merged one), then the input's calls, each
//   call     one byte: set or get a keyword's text, an integer or a boolean,
//            unspecify, ask whether supported, the supported values or range,
//            the supported characters, begin or end a mass set, apply
//   keyword  bytes up to a 0 byte, one unit each (0x80 and above the unit
//            0x100 more), so that keyword paths, indexes and names outside
//            Latin-1 are reached
//   value    the same; an integer is its first four bytes
// until the input ends. The first byte of the input chooses the printer (bit
// 0). Whatever the calls say, every text handed back ends within a bound,
// every list holds its count of texts, and the DEVMODE the session applied
// fits its buffer.
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "printsystemfuzz.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using printsystemfuzz::Check;

/// The next text of the input: bytes up to a 0 byte (or the end).
std::u16string NextText(const std::uint8_t*& pb, const std::uint8_t* pbEnd)
{
    std::u16string s;
    for (; pb < pbEnd && *pb != 0; ++pb)
        s.push_back(*pb < 0x80 ? *pb : static_cast<char16_t>(0x100 + *pb));
    if (pb < pbEnd)
        ++pb;
    return s;
}

void CheckText(const WCHAR* psz)
{
    if (psz == nullptr)
        return;
    std::size_t cch = 0;
    while (psz[cch] != 0)
        Check(++cch < (1u << 20));
}

void CheckList(const WCHAR* const* ppsz, DWORD dwCount)
{
    Check(dwCount == 0 || ppsz != nullptr);
    for (DWORD i = 0; i < dwCount; ++i)
        CheckText(ppsz[i]);
}

IVelkorDriverSettingsHelper* CreateHelper()
{
    static const PFN_DllGetClassObject s_fnGetClassObject = []
    {
        HMODULE hModule = platform::LoadLibrary(u"qdui.dll");
        Check(hModule != nullptr);
        auto fn = reinterpret_cast<PFN_DllGetClassObject>(
            platform::GetProcAddress(hModule, "DllGetClassObject"));
        Check(fn != nullptr);
        return fn;
    }();
    void* pvFactory = nullptr;
    Check(s_fnGetClassObject(CLSID_VelkorPrintDriverApi, IID_IClassFactory, &pvFactory) == S_OK);
    auto* poFactory = static_cast<IClassFactory*>(pvFactory);
    void* pv = nullptr;
    Check(poFactory->CreateInstance(nullptr, IID_IVelkorDriverSettingsHelper, &pv) == S_OK &&
          pv != nullptr);
    poFactory->Release();
    return static_cast<IVelkorDriverSettingsHelper*>(pv);
}

void Call(IVelkorDriverSettingsHelper& ro, std::uint8_t bCall, const std::u16string& sKeyword,
          const std::u16string& sValue)
{
    const WCHAR* pszKeyword = sKeyword.c_str();
    std::int32_t iValue = 0;
    std::memcpy(&iValue, sValue.data(), std::min(sizeof iValue, sValue.size() * sizeof(char16_t)));
    BYTE bSpecified = 0;
    switch (bCall % 14)
    {
        case 0:
            ro.SetStringOrKeywordValue(pszKeyword, sValue.c_str());
            break;
        case 1:
        {
            const WCHAR* psz = nullptr;
            if (SUCCEEDED(ro.GetStringOrKeywordValue(pszKeyword, &psz, &bSpecified)))
                CheckText(psz);
            break;
        }
        case 2:
            ro.SetIntValue(pszKeyword, iValue);
            break;
        case 3:
            ro.GetIntValue(pszKeyword, &iValue, &bSpecified);
            break;
        case 4:
            ro.SetBooleanValue(pszKeyword, iValue & 1);
            break;
        case 5:
        {
            BYTE bValue = 0;
            ro.GetBooleanValue(pszKeyword, &bValue, &bSpecified);
            break;
        }
        case 6:
            ro.UnspecifyAttribute(pszKeyword);
            break;
        case 7:
        {
            BYTE bSupported = 0;
            ro.IsFeatureSupported(pszKeyword, &bSupported);
            break;
        }
        case 8:
        {
            const WCHAR* const* ppsz = nullptr;
            DWORD dwCount = 0;
            if (SUCCEEDED(ro.GetSupportedKeywordValues(pszKeyword, &ppsz, &dwCount)))
                CheckList(ppsz, dwCount);
            break;
        }
        case 9:
        {
            std::int32_t iMinimum = 0;
            std::int32_t iMaximum = 0;
            ro.GetSupportedIntValues(pszKeyword, &iMinimum, &iMaximum);
            break;
        }
        case 10:
        {
            const WCHAR* psz = nullptr;
            if (SUCCEEDED(ro.GetSupportedCharacters(pszKeyword, &psz)))
                CheckText(psz);
            break;
        }
        case 11:
            ro.BeginMassSet();
            break;
        case 12:
            ro.EndMassSet();
            break;
        default:
            ro.Apply();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    printsystemfuzz::EnsurePrintSystem();
    if (nSize == 0)
        return 0;
    const std::size_t iPrinter = pbData[0] & 1;
    printsystemfuzz::SetContext(false);
    std::vector<BYTE> vbDevmode = printsystemfuzz::MergedDevmode(iPrinter);
    const std::size_t cbBuffer = vbDevmode.size();
    IVelkorDriverSettingsHelper* poApi = CreateHelper();
    if (SUCCEEDED(poApi->CreateDevmodeSessionObject(VelkorPrintDriverApiHandler::kNormalCallerA,
                                                    printsystemfuzz::kaPrinters[iPrinter],
                                                    reinterpret_cast<DEVMODEW*>(vbDevmode.data()))))
    {
        const std::uint8_t* pb = pbData + 1;
        const std::uint8_t* const pbEnd = pbData + nSize;
        while (pb < pbEnd)
        {
            const std::uint8_t bCall = *pb++;
            const std::u16string sKeyword = NextText(pb, pbEnd);
            const std::u16string sValue = NextText(pb, pbEnd);
            Call(*poApi, bCall, sKeyword, sValue);
        }
        poApi->Apply();
        const auto* po = reinterpret_cast<const DEVMODEW*>(vbDevmode.data());
        Check(vbDevmode.size() == cbBuffer &&
              static_cast<std::size_t>(po->dmSize) + po->dmDriverExtra <= cbBuffer);
    }
    poApi->Release();
    return 0;
}
