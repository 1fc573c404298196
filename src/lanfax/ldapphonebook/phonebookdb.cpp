// PhonebookDB: the local phonebook over the phonebook library.
#include "lanfax/ldapphonebook/phonebookdb.h"

#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/gdi/filehandles.h"
#include "platform/modules/moduleloader.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/windowservices.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace
{

// Product texts of the phonebook's messages.
constexpr std::uint64_t kTextDeleteEntry = 314;
constexpr std::uint64_t kTextDeleteGroup = 538;
constexpr std::uint64_t kTextNewGroupName = 582;
constexpr std::uint64_t kTextGroupNameUsed = 1798;
constexpr std::uint64_t kTextEntryNameUsed = 1872;
constexpr std::uint64_t kTitleDeleteSeveral = 2034;
constexpr std::uint64_t kTitleOpenFailed = 2155;
constexpr std::uint64_t kTextOpenFailed = 2462;
constexpr std::uint64_t kTextWarningButton = 2995;
constexpr std::uint64_t kTitleDeleteOne = 3035;
constexpr std::uint64_t kTitleEntryNameUsedWide = 3148;
constexpr std::uint64_t kTitleGroupNameUsed = 3457;
constexpr std::uint64_t kTitlePhonebookFull = 3605;
constexpr std::uint64_t kTitleEntryNameUsedAnsi = 3614;
constexpr std::uint64_t kTextDeleteSeveral = 4023;
constexpr std::uint64_t kTextPhonebookFull = 4324;
constexpr std::uint64_t kTitleConvert = 3808;
constexpr std::uint64_t kTextConvertReplace = 938;
constexpr std::uint64_t kTextConvertReadOnly = 1004;

constexpr const char16_t* kPhonebookDllName = u"qdphonebook.dll";

CVString Text(std::uint64_t uiId)
{
    return TextResourceLoader::LoadStringW(uiId);
}

/// The decimal value of a text's leading digits; 0 when it starts with none.
int DecimalValue(std::u16string_view s)
{
    long lValue = 0;
    for (char16_t c : s)
    {
        if (c < u'0' || c > u'9' || lValue > 100000000)
            break;
        lValue = lValue * 10 + (c - u'0');
    }
    return static_cast<int>(lValue);
}

void RemoveBrackets(CVString& sName)
{
    sName.Remove(u'[');
    sName.Remove(u']');
}

}  // namespace

// ---- the two forms ----------------------------------------------------------

/// What differs between the forms, and the operations written once for both.
template <typename Form>
struct PhonebookForm
{
    using Entry = typename Form::Entry;
    using Filter = typename Form::Filter;
    using Char = typename Form::Char;

    /// Text into a fixed field: cut to capacity - 1 units and terminated.
    template <std::size_t N>
    static void ToField(Char (&achField)[N], const CVString& sText)
    {
        Form::CopyCut(achField, N, sText);
    }
    static void ToField(Char* pchField, std::size_t cUnits, const CVString& sText)
    {
        Form::CopyCut(pchField, cUnits, sText);
    }
    /// A fixed field's text, read up to its terminator or its capacity.
    static CVString FromField(const Char* pch, std::size_t cUnits)
    {
        std::size_t c = 0;
        while (c < cUnits && pch[c] != 0)
            ++c;
        return Form::MakeString(pch, c);
    }

    static int ExtraFieldCount(const PhonebookDB& o)
    {
        const int c = Form::Header(o).extraFieldCount;
        return c < kMinExtraFields ? kMinExtraFields : (c > kMaxExtraFields ? kMaxExtraFields : c);
    }

    static void Alloc(const PhonebookDB& o, Entry* po)
    {
        std::memset(po, 0, sizeof *po);
        const int cFields = ExtraFieldCount(o);
        po->extraFields = new Char*[cFields + 1]();
        for (int i = 0; i < cFields; ++i)
            po->extraFields[i] = new Char[kExtraFieldUnits]();
        // Room for the members of the largest group any phonebook can hold,
        // whatever phonebook the record meets later.
        po->memberIds = new std::uint16_t[kLatestEntryLimit]();
        po->type = kEntryTypeIndividual;
    }

    static void Free(Entry* po)
    {
        if (po->extraFields != nullptr)
        {
            for (int i = 0; po->extraFields[i] != nullptr; ++i)
                delete[] po->extraFields[i];
            delete[] po->extraFields;
        }
        delete[] po->memberIds;
        po->extraFields = nullptr;
        po->memberIds = nullptr;
    }

    static void Reset(Entry* po)
    {
        po->type = kEntryTypeIndividual;
        po->id = 0;
        po->memberCount = 0;
        std::memset(po->name, 0, sizeof po->name);
        std::memset(po->faxNumber, 0, sizeof po->faxNumber);
        if (po->extraFields != nullptr)
            for (int i = 0; po->extraFields[i] != nullptr; ++i)
                std::memset(po->extraFields[i], 0, kExtraFieldUnits * sizeof(Char));
    }

    static CVString Extra(const Entry* po, int i)
    {
        return FromField(po->extraFields[i], kExtraFieldUnits);
    }
    static void SetExtra(Entry* po, int i, const CVString& s)
    {
        ToField(po->extraFields[i], kExtraFieldUnits, s);
    }

    static void Fill(Entry* po, const CVString& sName, const CVString& sFax, const CVString& sOrg,
                     const CVString& sVoice, const CVString& sEmail, const CVString& sMailbox)
    {
        ToField(po->name, sName);
        ToField(po->faxNumber, sFax);
        SetExtra(po, 0, sOrg);
        SetExtra(po, 3, sVoice);
        SetExtra(po, 4, sEmail);
        SetExtra(po, 2, sMailbox.IsEmpty() || sMailbox.Compare(u"0") == 0 ? CVString() : sMailbox);
    }

    static void ToRecipient(const PhonebookDB& o, const Entry* po, FAX_RECIPIENT& oRecipient)
    {
        std::memset(&oRecipient, 0, sizeof oRecipient);
        oRecipient.id = static_cast<std::int16_t>(po->id);
        if (po->type != kEntryTypeIndividual)
        {
            const CVString sName =
                CVString::Format(u"[%s]", FromField(po->name, kNameUnits).GetString());
            CopyFaxRecipientText(oRecipient.name, sName.GetString());
            oRecipient.recipientType =
                o.m_bShared ? FAX_RECIPIENT_SHARED_GROUP : FAX_RECIPIENT_PERSONAL_GROUP;
            return;
        }
        CopyFaxRecipientText(oRecipient.name, FromField(po->name, kNameUnits).GetString());
        CopyFaxRecipientText(oRecipient.faxNumber,
                             FromField(po->faxNumber, kFaxNumberUnits).GetString());
        CopyFaxRecipientText(oRecipient.organization, Extra(po, 0).GetString());
        CopyFaxRecipientText(oRecipient.voicePhoneNumber, Extra(po, 3).GetString());
        CopyFaxRecipientText(oRecipient.emailAddress, Extra(po, 4).GetString());
        oRecipient.mailboxNumber = DecimalValue(Extra(po, 2).GetView());
        oRecipient.recipientType =
            o.m_bShared ? FAX_RECIPIENT_SHARED_ENTRY : FAX_RECIPIENT_PERSONAL_ENTRY;
    }

    static void FromRecipient(Entry* po, const FAX_RECIPIENT& oRecipient)
    {
        po->id = static_cast<std::uint16_t>(oRecipient.id & 0xFFFF);
        po->type = IsFaxRecipientGroup(oRecipient) ? kEntryTypeGroup : kEntryTypeIndividual;
        ToField(po->name, CVString(Terminated(oRecipient.name)));
        ToField(po->faxNumber, CVString(Terminated(oRecipient.faxNumber)));
        SetExtra(po, 0, CVString(Terminated(oRecipient.organization)));
        SetExtra(po, 3, CVString(Terminated(oRecipient.voicePhoneNumber)));
        SetExtra(po, 4, CVString(Terminated(oRecipient.emailAddress)));
        SetExtra(po, 2,
                 oRecipient.mailboxNumber != 0
                     ? CVString::Format(u"%03d", oRecipient.mailboxNumber).Left(3)
                     : CVString());
    }

    /// A recipient's text field as a view that stops at its terminator or
    /// at the end of the field.
    template <std::size_t N>
    static std::u16string_view Terminated(const char16_t (&ach)[N])
    {
        std::size_t c = 0;
        while (c < N && ach[c] != 0)
            ++c;
        return std::u16string_view(ach, c);
    }

    static Entry* Alloc(const PhonebookDB& o)
    {
        Entry* po = new Entry;
        Alloc(o, po);
        return po;
    }
    static void Delete(Entry* po)
    {
        if (po != nullptr)
        {
            Free(po);
            delete po;
        }
    }

    /// The filter list as the library takes it: the records, then null.
    static std::vector<Filter*> FilterArray(const PhonebookDB& o)
    {
        std::vector<Filter*> vp;
        for (const SharedPtr<Filter>& p : Form::Filters(o))
            if (p.Get() != nullptr)
                vp.push_back(p.Get());
        vp.push_back(nullptr);
        return vp;
    }

    static void Load(PhonebookDB& o, std::vector<SharedPtr<FAX_RECIPIENT>>& vpo,
                     bool bIncludeGroups)
    {
        auto* poFunctions = Form::Functions(o);
        if (Form::GetHandle(Form::Header(o)) == nullptr)
            return;
        Entry* po = Alloc(o);
        std::vector<Filter*> vpFilters = FilterArray(o);
        std::uint16_t uPosition = kNoEntryId;
        int iDone = 0;
        do
        {
            Reset(po);
            if (poFunctions->pfnFindFirstOrNext2(&Form::Header(o), po, vpFilters.data(), &uPosition,
                                                 &iDone) != 0 &&
                (po->type == kEntryTypeIndividual || bIncludeGroups))
                o.AddEntryToVector(vpo, po);
        } while (iDone == 0 && static_cast<int>(vpo.size()) <= o.m_iEntryLimit);
        Delete(po);
    }

    static int GetEntry(PhonebookDB& o, Entry* po, const CVString& sName, const CVString& sFax,
                        short sId)
    {
        int iError = 0;
        Reset(po);
        Form::Functions(o)->pfnGetEntry(&Form::Header(o), po, Form::Arg(sName).data(),
                                        Form::Arg(sFax).data(), static_cast<std::uint16_t>(sId),
                                        &iError);
        if (iError != 0)
            Reset(po);
        return iError;
    }

    static void BuildFilter(std::vector<SharedPtr<Filter>>& vpo, const CVString& sPiece)
    {
        Filter* po = new Filter{};
        ToField(po->text, sPiece);
        vpo.push_back(SharedPtr<Filter>(po));
    }
};

/// The UTF-16 form.
struct WideFormTraits
{
    using Entry = WPBE;
    using Filter = WFILTER;
    using Char = char16_t;
    static WPBHEADER& Header(PhonebookDB& o) { return o.m_oWideHeader; }
    static const WPBHEADER& Header(const PhonebookDB& o) { return o.m_oWideHeader; }
    static PhonebookWideFunctions* Functions(PhonebookDB& o)
    {
        return o.m_oWideFunctions ? &*o.m_oWideFunctions : nullptr;
    }
    static const std::vector<SharedPtr<WFILTER>>& Filters(const PhonebookDB& o)
    {
        return o.m_vpoWideFilters;
    }
    static HANDLE GetHandle(const WPBHEADER& oHeader)
    {
        return oHeader.fileHandle == INVALID_HANDLE_VALUE ? nullptr : oHeader.fileHandle;
    }
    static void CopyCut(char16_t* pch, std::size_t cUnits, const CVString& s)
    {
        std::size_t c = static_cast<std::size_t>(s.GetLength());
        if (c > cUnits - 1)
            c = cUnits - 1;
        std::memcpy(pch, s.GetString(), c * sizeof(char16_t));
        std::memset(pch + c, 0, (cUnits - c) * sizeof(char16_t));
    }
    static CVString MakeString(const char16_t* pch, std::size_t c)
    {
        return CVString(std::u16string_view(pch, c));
    }
    static std::u16string Arg(const CVString& s) { return std::u16string(s.GetView()); }
};

/// The ANSI form: texts in the ANSI code page.
struct AnsiFormTraits
{
    using Entry = PBE;
    using Filter = FILTER;
    using Char = char;
    static PBHEADER& Header(PhonebookDB& o) { return o.m_oAnsiHeader; }
    static const PBHEADER& Header(const PhonebookDB& o) { return o.m_oAnsiHeader; }
    static PhonebookAnsiFunctions* Functions(PhonebookDB& o)
    {
        return o.m_oAnsiFunctions ? &*o.m_oAnsiFunctions : nullptr;
    }
    static const std::vector<SharedPtr<FILTER>>& Filters(const PhonebookDB& o)
    {
        return o.m_vpoAnsiFilters;
    }
    static HANDLE GetHandle(const PBHEADER& oHeader)
    {
        return oHeader.fileHandle == -1 ? nullptr
                                        : reinterpret_cast<HANDLE>(oHeader.platformHandle);
    }
    static void CopyCut(char* pch, std::size_t cUnits, const CVString& s)
    {
        const std::vector<char> vch = s.GetAsMultiByte(0);
        std::size_t c = vch.empty() ? 0 : vch.size() - 1;
        if (c > cUnits - 1)
            c = cUnits - 1;
        std::memcpy(pch, vch.data(), c);
        std::memset(pch + c, 0, cUnits - c);
    }
    static CVString MakeString(const char* pch, std::size_t c)
    {
        return CVString(pch, static_cast<int>(c));
    }
    static std::string Arg(const CVString& s)
    {
        const std::vector<char> vch = s.GetAsMultiByte(0);
        return std::string(vch.data(), vch.empty() ? 0 : vch.size() - 1);
    }
};

using WideForm = PhonebookForm<WideFormTraits>;
using AnsiForm = PhonebookForm<AnsiFormTraits>;

// ---- construction ---------------------------------------------------------------

PhonebookDB::PhonebookDB()
{
    m_oAnsiHeader.fileHandle = -1;
    m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
    m_bRightToLeft = TextResourceLoader::IsRightToLeftLanguage();
}

PhonebookDB::~PhonebookDB()
{
    ClosePhonebook();
    if (m_poAnsiGroupEntry != nullptr)
        AnsiForm::Delete(m_poAnsiGroupEntry);
    if (m_poWideGroupEntry != nullptr)
        WideForm::Delete(m_poWideGroupEntry);
    // The headers are closed above, before the library that filled them goes.
    m_oModuleHolder.UnloadModule();
}

void PhonebookDB::Initialize(HWND hOwner, const CVString& sPrinterName, bool bShared)
{
    m_hOwner = hOwner;
    m_sPrinterName = sPrinterName;
    m_bShared = bShared;
    m_iEntryLimit = 0;
    m_bUnicodePhonebook = true;
    m_bLatestFormat = true;
    IsPhonebookDllPresent();
}

bool PhonebookDB::IsPhonebookDllPresent()
{
    if (m_bDllPresent)
        return true;
    bool bFromDriver = false;
    if (!m_sPrinterName.IsEmpty())
    {
        Printer oPrinter;
        const HANDLE hPrinter = oPrinter.TryToCreateHandle(m_sPrinterName.GetString(), nullptr);
        if (hPrinter != INVALID_HANDLE_VALUE)
        {
            oPrinter.SetPrinterHandle(hPrinter, true);
            try
            {
                PrintDriver oDriver;
                m_sDllPath =
                    oDriver.GetDriverFiles(hPrinter, PrintDriver::FILE_PHONEBOOK, CVString());
                bFromDriver = true;
            }
            catch (const ExceptionPrintDriverFailure&)
            {
            }
        }
    }
    if (!bFromDriver)
        m_sDllPath = VelkorUtilities::getModulePath() + kPhonebookDllName;
    m_bDllPresent = DllFileExists();
    return m_bDllPresent;
}

bool PhonebookDB::DllFileExists() const
{
    // The library file is found where the module loader finds it: the built
    // library stands for the file of that name in the driver's folder.
    std::error_code oError;
    return OperatingSystem::FileExists(m_sDllPath) ||
           std::filesystem::exists(platform::MapModuleName(m_sDllPath.GetView()), oError);
}

void PhonebookDB::SetPhonebookDllPathForTesting(const CVString& sPath)
{
    m_sDllPath = sPath;
    m_bDllPresent = DllFileExists();
}

bool PhonebookDB::LoadPhonebookDll()
{
    if (!m_bDllPresent || m_bDllLoaded)
        return m_bDllLoaded;
    const HINSTANCE hModule = m_oModuleHolder.LoadModule(m_sDllPath, false);
    if (hModule == nullptr)
        return m_bDllLoaded;
    // A form is bound only when every one of its functions resolves.
    auto fnResolve = [&](const char* pszName)
    { return platform::GetProcAddress(hModule, pszName); };
    m_oWideFunctions = BindPhonebookWideFunctions(fnResolve);
    m_oAnsiFunctions = BindPhonebookAnsiFunctions(fnResolve);
    m_bUnicodeAvailable = m_oWideFunctions.has_value();
    m_bAnsiAvailable = m_oAnsiFunctions.has_value();
    m_bDllLoaded = m_bUnicodeAvailable || m_bAnsiAvailable;
    return m_bDllLoaded;
}

bool PhonebookDB::IsReady()
{
    m_bReady = LoadPhonebookDll();
    return m_bReady;
}

// ---- open, create, close ------------------------------------------------------

bool PhonebookDB::IsFileHandleValid() const
{
    return IsWide() ? m_oWideHeader.fileHandle != INVALID_HANDLE_VALUE
                    : m_oAnsiHeader.fileHandle != -1;
}

bool PhonebookDB::isPhonebookOpen() const
{
    return !m_sPhonebookPath.IsEmpty() && IsFileHandleValid();
}

void PhonebookDB::ClearHeaders()
{
    m_oWideHeader.signature = 0;
    m_oWideHeader.entryCount = 0;
    m_oWideHeader.extraFieldCount = 0;
    m_oAnsiHeader.signature = 0;
    m_oAnsiHeader.entryCount = 0;
    m_oAnsiHeader.extraFieldCount = 0;
}

void PhonebookDB::ClosePhonebook()
{
    if (m_oAnsiHeader.fileHandle != -1)
    {
        platform::CloseFileHandle(reinterpret_cast<HANDLE>(m_oAnsiHeader.platformHandle));
        m_oAnsiHeader.fileHandle = -1;
        m_oAnsiHeader.platformHandle = 0;
        m_oAnsiHeader.signature = 0;
        m_oAnsiHeader.entryCount = 0;
        m_oAnsiHeader.extraFieldCount = 0;
    }
    if (m_oWideHeader.fileHandle != INVALID_HANDLE_VALUE)
    {
        platform::CloseFileHandle(m_oWideHeader.fileHandle);
        m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
        m_oWideHeader.signature = 0;
        m_oWideHeader.entryCount = 0;
        m_oWideHeader.extraFieldCount = 0;
    }
    if (m_poAnsiGroupEntry != nullptr)
        AnsiForm::Reset(m_poAnsiGroupEntry);
}

bool PhonebookDB::OpenPhonebook(const CVString& sPath, bool bReadOnly)
{
    m_bUnicodePhonebook = true;
    m_bLatestFormat = true;
    return OpenPhonebook(sPath, 0, bReadOnly);
}

bool PhonebookDB::OpenPhonebook(const CVString& sPath, int iAttempt, bool bReadOnly)
{
    // Without the library nothing is tried and nothing is shown.
    if (!LoadPhonebookDll())
        return false;
    bool bResult = false;
    if (!sPath.IsEmpty() && iAttempt <= 2)
    {
        ClosePhonebook();
        m_sPhonebookPath = sPath;
        m_bReadOnly = bReadOnly;
        int iError = 0;
        auto fnVersion = [this](std::uint8_t uMajor, std::uint8_t uMinor)
        {
            m_bLatestFormat = uMajor == kLatestVersionMajor && uMinor == kLatestVersionMinor;
            m_iEntryLimit = m_bLatestFormat ? kLatestEntryLimit : kOlderEntryLimit;
        };
        if (m_bUnicodeAvailable && m_bUnicodePhonebook)
        {
            const std::u16string sArg(sPath.GetView());
            m_oWideFunctions->pfnOpenPhonebook(&m_oWideHeader, sArg.c_str(), bReadOnly ? 1 : 0,
                                               &iError);
            if (iError != 0)
            {
                iError = 0;
                m_oWideFunctions->pfnOpenPhonebook(&m_oWideHeader, sArg.c_str(), 1, &iError);
                if (iError == 0)
                    m_bReadOnly = true;
            }
            if (iError == 0)
            {
                bResult = m_oWideHeader.signature == kWidePhonebookSignature;
                m_bUnicodePhonebook = m_oWideHeader.unicode != 0;
                fnVersion(m_oWideHeader.versionMajor, m_oWideHeader.versionMinor);
                if (!m_bUnicodePhonebook)
                {
                    platform::CloseFileHandle(m_oWideHeader.fileHandle);
                    m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
                    ClearHeaders();
                    if (m_bAnsiAvailable)
                        return OpenPhonebook(sPath, iAttempt + 1, bReadOnly);
                    // Nothing is left open: not a success.
                    bResult = false;
                }
            }
        }
        else if (m_bAnsiAvailable)
        {
            const std::string sArg = AnsiFormTraits::Arg(sPath);
            m_oAnsiFunctions->pfnOpenPhonebook(&m_oAnsiHeader, sArg.c_str(), bReadOnly ? 1 : 0,
                                               &iError);
            if (iError != 0)
            {
                iError = 0;
                m_oAnsiFunctions->pfnOpenPhonebook(&m_oAnsiHeader, sArg.c_str(), 1, &iError);
                if (iError == 0)
                    m_bReadOnly = true;
            }
            if (iError == 0)
            {
                bResult = m_oAnsiHeader.signature == kAnsiPhonebookSignature;
                m_bUnicodePhonebook = m_oAnsiHeader.unicode != 0;
                fnVersion(m_oAnsiHeader.versionMajor, m_oAnsiHeader.versionMinor);
                if (m_bUnicodePhonebook)
                {
                    platform::CloseFileHandle(
                        reinterpret_cast<HANDLE>(m_oAnsiHeader.platformHandle));
                    m_oAnsiHeader.fileHandle = -1;
                    m_oAnsiHeader.platformHandle = 0;
                    ClearHeaders();
                    if (m_bUnicodeAvailable)
                        return OpenPhonebook(sPath, iAttempt + 1, bReadOnly);
                    bResult = false;
                }
            }
        }
        if (bResult)
            return true;
    }
    // Failure: nothing stays open and the path is forgotten.
    if (m_oWideHeader.fileHandle != INVALID_HANDLE_VALUE)
        platform::CloseFileHandle(m_oWideHeader.fileHandle);
    if (m_oAnsiHeader.fileHandle != -1)
        platform::CloseFileHandle(reinterpret_cast<HANDLE>(m_oAnsiHeader.platformHandle));
    const CVString sFailedPath = sPath;
    m_sPhonebookPath.Empty();
    m_bReadOnly = true;
    m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
    m_oAnsiHeader.fileHandle = -1;
    m_oAnsiHeader.platformHandle = 0;
    ClearHeaders();
    ShowWarningDialog(Text(kTitleOpenFailed),
                      CVString::Format(Text(kTextOpenFailed).GetString(), sFailedPath.GetString()),
                      Text(kTextWarningButton));
    return false;
}

void PhonebookDB::SetFormatOfCreated(std::uint8_t uMajor, std::uint8_t uMinor)
{
    // The new file's own limit: left at what an earlier phonebook had (0
    // before any), it would cut every later listing of the new file short.
    m_bLatestFormat = uMajor == kLatestVersionMajor && uMinor == kLatestVersionMinor;
    m_iEntryLimit = m_bLatestFormat ? kLatestEntryLimit : kOlderEntryLimit;
}

bool PhonebookDB::CreatePhonebook(const CVString& sPath, bool bUnicode)
{
    if (sPath.IsEmpty() || !LoadPhonebookDll())
        return false;
    const CVString sNewPath = sPath;  // `sPath` may be the stored path itself
    ClosePhonebook();
    m_sPhonebookPath = sNewPath;
    m_bUnicodePhonebook = bUnicode;
    m_bReadOnly = false;
    int iError = 0;
    if (bUnicode)
    {
        if (!m_bUnicodeAvailable)
            return false;
        m_oWideHeader = WPBHEADER{};
        m_oWideFunctions->pfnCreatePhonebook(&m_oWideHeader,
                                             std::u16string(sNewPath.GetView()).c_str(), &iError);
        if (iError != 0)
        {
            m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
            return false;
        }
        SetFormatOfCreated(m_oWideHeader.versionMajor, m_oWideHeader.versionMinor);
        return m_oWideHeader.signature == kWidePhonebookSignature;
    }
    if (!m_bAnsiAvailable)
        return false;
    m_oAnsiHeader = PBHEADER{};
    m_oAnsiFunctions->pfnCreatePhonebook(&m_oAnsiHeader, AnsiFormTraits::Arg(sNewPath).c_str(),
                                         &iError);
    if (iError != 0)
    {
        m_oAnsiHeader.fileHandle = -1;
        return false;
    }
    SetFormatOfCreated(m_oAnsiHeader.versionMajor, m_oAnsiHeader.versionMinor);
    return m_oAnsiHeader.signature == kAnsiPhonebookSignature;
}

// ---- messages ---------------------------------------------------------------

int PhonebookDB::ShowWarningDialog(const CVString& sTitle, const CVString& sText,
                                   const CVString& sButton)
{
    m_sWarningTitle = sTitle;
    m_sWarningText = sText;
    m_sWarningButton = sButton;
    // The warning has one button that ends it with 1; shown as a message box
    // with the warning icon and the warning's title and text.
    platform::IPresenter::Default().ShowMessageBox(
        m_hOwner, m_sWarningText.GetView(), m_sWarningTitle.GetView(),
        MB_OK | MB_ICONEXCLAMATION | (m_bRightToLeft ? MB_RTLREADING : 0));
    return 1;
}

void PhonebookDB::ShowDuplicateNameBox(bool bGroup, const CVString& sName,
                                       const CVString& sFaxNumber)
{
    const CVString sTitle = Text(bGroup ? kTitleGroupNameUsed : kTitleEntryNameUsedWide);
    const CVString sText =
        bGroup ? CVString::Format(Text(kTextGroupNameUsed).GetString(), sName.GetString())
               : CVString::Format(Text(kTextEntryNameUsed).GetString(), sName.GetString(),
                                  sFaxNumber.GetString());
    platform::IPresenter::Default().ShowMessageBox(
        m_hOwner, sText.GetView(), sTitle.GetView(),
        MB_ICONEXCLAMATION | (m_bRightToLeft ? MB_RTLREADING : 0));
}

int PhonebookDB::AskOkCancel(UINT uiTitle, const CVString& sText)
{
    const CVString sTitle = Text(uiTitle);
    return platform::IPresenter::Default().ShowMessageBox(
        m_hOwner, sText.GetView(), sTitle.GetView(),
        MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | (m_bRightToLeft ? MB_RTLREADING : 0));
}

// ---- entry records ------------------------------------------------------------

void* PhonebookDB::AllocEntry()
{
    if (IsWide())
        return WideForm::Alloc(*this);
    return AnsiForm::Alloc(*this);
}

void PhonebookDB::AllocFieldsMemory(void* pvEntry)
{
    if (IsWide())
        WideForm::Alloc(*this, static_cast<WPBE*>(pvEntry));
    else
        AnsiForm::Alloc(*this, static_cast<PBE*>(pvEntry));
}

void PhonebookDB::ResetAllFields(void* pvEntry)
{
    if (IsWide())
        WideForm::Reset(static_cast<WPBE*>(pvEntry));
    else
        AnsiForm::Reset(static_cast<PBE*>(pvEntry));
}

void PhonebookDB::FreeFieldsMemory(void* pvEntry)
{
    if (IsWide())
        WideForm::Free(static_cast<WPBE*>(pvEntry));
    else
        AnsiForm::Free(static_cast<PBE*>(pvEntry));
}

void PhonebookDB::FreeEntry(void* pvEntry)
{
    if (IsWide())
        WideForm::Delete(static_cast<WPBE*>(pvEntry));
    else
        AnsiForm::Delete(static_cast<PBE*>(pvEntry));
}

// ---- entries --------------------------------------------------------------------

void PhonebookDB::LoadPhonebook(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                bool bIncludeGroups)
{
    vpoRecipients.clear();
    vpoRecipients.reserve(200);
    m_bReady = LoadPhonebookDll();
    if (!m_bReady || !IsFileHandleValid())
        return;
    if (IsWide() && m_oWideFunctions)
        WideForm::Load(*this, vpoRecipients, bIncludeGroups);
    else if (!IsWide() && m_oAnsiFunctions)
        AnsiForm::Load(*this, vpoRecipients, bIncludeGroups);
}

int PhonebookDB::GetPhonebookEntry(void* pvEntry, const CVString& sName, const CVString& sFaxNumber,
                                   short sId)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady || pvEntry == nullptr)
        return -1;
    if (IsWide())
        return !m_oWideFunctions
                   ? -1
                   : WideForm::GetEntry(*this, static_cast<WPBE*>(pvEntry), sName, sFaxNumber, sId);
    return !m_oAnsiFunctions
               ? -1
               : AnsiForm::GetEntry(*this, static_cast<PBE*>(pvEntry), sName, sFaxNumber, sId);
}

int PhonebookDB::GetPhonebookEntryId(const CVString& sName, const CVString& sFaxNumber)
{
    if (!LoadPhonebookDll())
        return -1;
    void* pvEntry = AllocEntry();
    int iId = -1;
    if (GetPhonebookEntry(pvEntry, sName, sFaxNumber, static_cast<short>(kNoEntryId)) == 0)
        iId = static_cast<std::int16_t>(IsWide() ? static_cast<WPBE*>(pvEntry)->id
                                                 : static_cast<PBE*>(pvEntry)->id);
    FreeEntry(pvEntry);
    return iId;
}

int PhonebookDB::AddEntry(void* pvEntry, bool bShowMessages)
{
    m_bReady = LoadPhonebookDll();
    const bool bWide = IsWide();
    if (!m_bReady || pvEntry == nullptr || (bWide ? !m_oWideFunctions : !m_oAnsiFunctions))
        return bWide ? 0 : -1;
    int iError = 0;
    bool bGroup = false;
    CVString sName, sFax;
    if (bWide)
    {
        auto* po = static_cast<WPBE*>(pvEntry);
        m_oWideFunctions->pfnAddEntry(&m_oWideHeader, po, &iError);
        bGroup = po->type != kEntryTypeIndividual;
        sName = WideForm::FromField(po->name, kNameUnits);
        sFax = WideForm::FromField(po->faxNumber, kFaxNumberUnits);
    }
    else
    {
        auto* po = static_cast<PBE*>(pvEntry);
        m_oAnsiFunctions->pfnAddEntry(&m_oAnsiHeader, po, &iError);
        bGroup = po->type != kEntryTypeIndividual;
        sName = AnsiForm::FromField(po->name, kNameUnits);
        sFax = AnsiForm::FromField(po->faxNumber, kFaxNumberUnits);
    }
    if (bShowMessages && (iError == PB_ERROR_NAME_USED || iError == PB_ERROR_PHONEBOOK_FULL))
    {
        CVString sTitle, sText;
        if (iError == PB_ERROR_NAME_USED && !bGroup)
        {
            sTitle = Text(bWide ? kTitleEntryNameUsedWide : kTitleEntryNameUsedAnsi);
            sText = CVString::Format(Text(kTextEntryNameUsed).GetString(), sName.GetString(),
                                     sFax.GetString());
        }
        else if (iError == PB_ERROR_NAME_USED)
        {
            sTitle = Text(kTitleGroupNameUsed);
            sText = CVString::Format(Text(kTextGroupNameUsed).GetString(), sName.GetString());
        }
        else
        {
            sTitle = Text(kTitlePhonebookFull);
            sText = CVString::Format(Text(kTextPhonebookFull).GetString(), m_iEntryLimit);
        }
        if (ShowWarningDialog(sTitle, sText, Text(kTextWarningButton)) < 0)
            platform::IPresenter::Default().ShowMessageBox(m_hOwner, sText.GetView(),
                                                           sTitle.GetView(), MB_ICONEXCLAMATION);
    }
    return iError;
}

void PhonebookDB::FillPhonebookEntry(void* pvEntry, const CVString& sName,
                                     const CVString& sFaxNumber, const CVString& sOrganization,
                                     const CVString& sVoicePhoneNumber,
                                     const CVString& sEmailAddress, const CVString& sMailbox)
{
    if (pvEntry == nullptr)
        return;
    if (IsWide())
        WideForm::Fill(static_cast<WPBE*>(pvEntry), sName, sFaxNumber, sOrganization,
                       sVoicePhoneNumber, sEmailAddress, sMailbox);
    else
        AnsiForm::Fill(static_cast<PBE*>(pvEntry), sName, sFaxNumber, sOrganization,
                       sVoicePhoneNumber, sEmailAddress, sMailbox);
}

bool PhonebookDB::AddEntry(const CVString& sName, const CVString& sFaxNumber,
                           const CVString& sOrganization, const CVString& sVoicePhoneNumber,
                           const CVString& sEmailAddress, const CVString& sMailbox,
                           bool bShowMessages)
{
    if (!LoadPhonebookDll())
        return false;
    void* pvEntry = AllocEntry();
    ResetAllFields(pvEntry);
    const std::uint8_t uType = sFaxNumber.IsEmpty() ? kEntryTypeGroup : kEntryTypeIndividual;
    if (IsWide())
        static_cast<WPBE*>(pvEntry)->type = uType;
    else
        static_cast<PBE*>(pvEntry)->type = uType;
    FillPhonebookEntry(pvEntry, sName, sFaxNumber, sOrganization, sVoicePhoneNumber, sEmailAddress,
                       sMailbox);
    const int iError = AddEntry(pvEntry, bShowMessages);
    FreeEntry(pvEntry);
    return iError == 0;
}

void PhonebookDB::ModifySelectedEntry(int iId, void* pvEntry, int* piError)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady || pvEntry == nullptr || piError == nullptr)
        return;
    const auto uId = static_cast<std::uint16_t>(iId & 0xFFFF);
    bool bGroup = false;
    CVString sName, sFax;
    if (IsWide() && m_oWideFunctions)
    {
        auto* po = static_cast<WPBE*>(pvEntry);
        m_oWideFunctions->pfnModifyEntry(&m_oWideHeader, uId, po, piError);
        bGroup = po->type != kEntryTypeIndividual;
        sName = WideForm::FromField(po->name, kNameUnits);
        sFax = WideForm::FromField(po->faxNumber, kFaxNumberUnits);
    }
    else if (!IsWide() && m_oAnsiFunctions)
    {
        auto* po = static_cast<PBE*>(pvEntry);
        m_oAnsiFunctions->pfnModifyEntry(&m_oAnsiHeader, uId, po, piError);
        bGroup = po->type != kEntryTypeIndividual;
        sName = AnsiForm::FromField(po->name, kNameUnits);
        sFax = AnsiForm::FromField(po->faxNumber, kFaxNumberUnits);
    }
    if (*piError == PB_ERROR_NAME_USED)
        ShowDuplicateNameBox(bGroup, sName, sFax);
}

int PhonebookDB::DeleteEntryFromPhonebook(int iId)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady)
        return -1;
    int iError = 0;
    const auto uId = static_cast<std::uint16_t>(iId & 0xFFFF);
    if (IsWide() && m_oWideFunctions)
        m_oWideFunctions->pfnRemoveEntry(&m_oWideHeader, uId, &iError);
    else if (!IsWide() && m_oAnsiFunctions)
        m_oAnsiFunctions->pfnRemoveEntry(&m_oAnsiHeader, uId, &iError);
    else
        return -1;
    return iError;
}

void PhonebookDB::DeletePhonebookEntries(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                         std::vector<std::pair<int, bool>>& voResults)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady || vpoRecipients.empty())
    {
        vpoRecipients.clear();
        return;
    }
    const bool bSeveral = vpoRecipients.size() > 1;
    if (bSeveral && AskOkCancel(kTitleDeleteSeveral,
                                CVString::Format(Text(kTextDeleteSeveral).GetString(),
                                                 static_cast<int>(vpoRecipients.size()))) != IDOK)
    {
        vpoRecipients.clear();
        return;
    }
    const HCURSOR hOldCursor = platform::SetCursor(
        platform::LoadCursor(nullptr, reinterpret_cast<const WCHAR*>(platform::IDC_WAIT)));
    void* pvEntry = AllocEntry();
    const std::size_t cWalk = std::min(vpoRecipients.size(), voResults.size());
    for (std::size_t i = 0; i < cWalk; ++i)
    {
        const FAX_RECIPIENT* poRecipient = vpoRecipients[i].Get();
        if (poRecipient == nullptr)
            continue;
        const CVString sName(WideForm::Terminated(poRecipient->name));
        const CVString sFax(WideForm::Terminated(poRecipient->faxNumber));
        if (GetPhonebookEntry(pvEntry, sName, sFax, static_cast<short>(poRecipient->id)) != 0)
            continue;
        if (!bSeveral)
        {
            CVString sText;
            if (IsFaxRecipientGroup(*poRecipient))
            {
                CVString sGroup = sName;
                RemoveBrackets(sGroup);
                sText = CVString::Format(Text(kTextDeleteGroup).GetString(), sGroup.GetString());
            }
            else
                sText = CVString::Format(Text(kTextDeleteEntry).GetString(), sName.GetString(),
                                         sFax.GetString());
            if (AskOkCancel(kTitleDeleteOne, sText) != IDOK)
                break;
        }
        voResults[i].second = DeleteEntryFromPhonebook(poRecipient->id) == 0;
    }
    platform::SetCursor(hOldCursor);
    FreeEntry(pvEntry);
    vpoRecipients.clear();
}

bool PhonebookDB::isPhonebookFull(int iCount, bool bShowMessage)
{
    const bool bFull = iCount == m_iEntryLimit;
    if (bFull && bShowMessage)
        ShowWarningDialog(Text(kTitlePhonebookFull),
                          CVString::Format(Text(kTextPhonebookFull).GetString(), m_iEntryLimit),
                          Text(kTextWarningButton));
    return bFull;
}

bool PhonebookDB::isPhonebookFull(const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                  bool bShowMessage)
{
    return isPhonebookFull(static_cast<int>(vpoRecipients.size()), bShowMessage);
}

void PhonebookDB::AddEntryToVector(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                   const void* pvEntry)
{
    if (pvEntry == nullptr)
        return;
    auto* poRecipient = new FAX_RECIPIENT;
    if (IsWide())
        WideForm::ToRecipient(*this, static_cast<const WPBE*>(pvEntry), *poRecipient);
    else
        AnsiForm::ToRecipient(*this, static_cast<const PBE*>(pvEntry), *poRecipient);
    vpoRecipients.push_back(SharedPtr<FAX_RECIPIENT>(poRecipient));
}

void PhonebookDB::fillEntry(void* pvEntry, const FAX_RECIPIENT* poRecipient)
{
    if (pvEntry == nullptr || poRecipient == nullptr)
        return;
    if (IsWide())
        WideForm::FromRecipient(static_cast<WPBE*>(pvEntry), *poRecipient);
    else
        AnsiForm::FromRecipient(static_cast<PBE*>(pvEntry), *poRecipient);
}

// ---- filters --------------------------------------------------------------------

void PhonebookDB::SetPhonebookFilter(const CVString& sFilter)
{
    CVString sText = sFilter;
    if (!sText.IsEmpty())
    {
        sText.TrimLeft();
        sText.TrimRight();
        while (sText.Replace(u"  ", u" ") > 0)
        {
        }
        sText.Replace(u" ", u"*");
    }
    if (sText.IsEmpty() || sText[sText.GetLength() - 1] != u'*')
        sText += u"*";
    sText.MakeLower();
    if (IsWide())
        m_vpoWideFilters.clear();
    else
        m_vpoAnsiFilters.clear();
    int iStart = 0;
    while (iStart < sText.GetLength())
    {
        const int iStar = sText.Find(u'*', iStart);
        if (iStar < 0)
            break;
        if (iStar - iStart + 1 > 1)
        {
            const CVString sPiece = sText.Mid(iStart, iStar - iStart + 1);
            if (IsWide())
                GetFilter(m_vpoWideFilters, sPiece);
            else
                GetFilter(m_vpoAnsiFilters, sPiece);
        }
        iStart = iStar + 1;
    }
    if (IsWide())
        m_vpoWideFilters.push_back(SharedPtr<WFILTER>(static_cast<WFILTER*>(nullptr)));
    else
        m_vpoAnsiFilters.push_back(SharedPtr<FILTER>(static_cast<FILTER*>(nullptr)));
}

void PhonebookDB::GetFilter(std::vector<SharedPtr<WFILTER>>& vpoFilters, const CVString& sPiece)
{
    WideForm::BuildFilter(vpoFilters, sPiece);
}

void PhonebookDB::GetFilter(std::vector<SharedPtr<FILTER>>& vpoFilters, const CVString& sPiece)
{
    AnsiForm::BuildFilter(vpoFilters, sPiece);
}

// ---- groups -----------------------------------------------------------------------

void PhonebookDB::AllocGroupEntry()
{
    if (IsWide())
    {
        WideForm::Delete(m_poWideGroupEntry);
        m_poWideGroupEntry = WideForm::Alloc(*this);
        WideForm::Reset(m_poWideGroupEntry);
    }
    else
    {
        AnsiForm::Delete(m_poAnsiGroupEntry);
        m_poAnsiGroupEntry = AnsiForm::Alloc(*this);
        AnsiForm::Reset(m_poAnsiGroupEntry);
    }
}

void PhonebookDB::RemoveGroupEntry()
{
    if (IsWide())
    {
        WideForm::Delete(m_poWideGroupEntry);
        m_poWideGroupEntry = nullptr;
    }
    else
    {
        AnsiForm::Delete(m_poAnsiGroupEntry);
        m_poAnsiGroupEntry = nullptr;
    }
}

void* PhonebookDB::GetCurrentGroupEntry() const
{
    return IsWide() ? static_cast<void*>(m_poWideGroupEntry)
                    : static_cast<void*>(m_poAnsiGroupEntry);
}

bool PhonebookDB::SetCurrentGroupId(short sId)
{
    if (GetCurrentGroupEntry() == nullptr)
        AllocGroupEntry();
    ResetAllFields(GetCurrentGroupEntry());
    return GetPhonebookEntry(GetCurrentGroupEntry(), CVString(), CVString(), sId) == 0;
}

int PhonebookDB::GetGroupId() const
{
    if (IsWide())
        return m_poWideGroupEntry == nullptr ? 0
                                             : static_cast<std::int16_t>(m_poWideGroupEntry->id);
    return m_poAnsiGroupEntry == nullptr ? 0 : static_cast<std::int16_t>(m_poAnsiGroupEntry->id);
}

int PhonebookDB::GetGroupMemberCount() const
{
    if (IsWide())
        return m_poWideGroupEntry == nullptr ? 0 : m_poWideGroupEntry->memberCount;
    return m_poAnsiGroupEntry == nullptr ? 0 : m_poAnsiGroupEntry->memberCount;
}

void PhonebookDB::GetCurrentGroupMemberIds(short* psIds) const
{
    const std::uint16_t* puIds =
        IsWide() ? (m_poWideGroupEntry ? m_poWideGroupEntry->memberIds : nullptr)
                 : (m_poAnsiGroupEntry ? m_poAnsiGroupEntry->memberIds : nullptr);
    if (psIds == nullptr || puIds == nullptr)
        return;
    for (int i = 0; i < GetGroupMemberCount(); ++i)
        psIds[i] = static_cast<short>(puIds[i]);
}

int PhonebookDB::GetCurrentGroupEntryMember(int iIndex) const
{
    const std::uint16_t* puIds =
        IsWide() ? (m_poWideGroupEntry ? m_poWideGroupEntry->memberIds : nullptr)
                 : (m_poAnsiGroupEntry ? m_poAnsiGroupEntry->memberIds : nullptr);
    if (puIds == nullptr || iIndex < 0 || iIndex >= GetGroupMemberCount())
        return -1;
    return static_cast<std::int16_t>(puIds[iIndex]);
}

void PhonebookDB::LoadGroupMembers(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients)
{
    vpoRecipients.clear();
    vpoRecipients.reserve(200);
    const int cMembers = GetGroupMemberCount();
    if (cMembers == 0 || !LoadPhonebookDll())
        return;
    std::vector<short> vsIds(static_cast<std::size_t>(cMembers));
    GetCurrentGroupMemberIds(vsIds.data());
    void* pvEntry = AllocEntry();
    for (short sId : vsIds)
    {
        if (GetPhonebookEntry(pvEntry, CVString(), CVString(), sId) != 0)
            continue;
        const std::uint8_t uType =
            IsWide() ? static_cast<WPBE*>(pvEntry)->type : static_cast<PBE*>(pvEntry)->type;
        if (uType == kEntryTypeIndividual)
            AddEntryToVector(vpoRecipients, pvEntry);
    }
    FreeEntry(pvEntry);
}

bool PhonebookDB::AddGroup(CVString& sName, short* psId, bool bShowMessages)
{
    if (psId != nullptr)
        *psId = 0;
    if (!LoadPhonebookDll())
        return false;
    AllocGroupEntry();
    void* pvGroup = GetCurrentGroupEntry();
    auto fnSetGroup = [&](const CVString& sGroupName)
    {
        ResetAllFields(pvGroup);
        if (IsWide())
        {
            m_poWideGroupEntry->type = kEntryTypeGroup;
            WideForm::ToField(m_poWideGroupEntry->name, sGroupName);
        }
        else
        {
            m_poAnsiGroupEntry->type = kEntryTypeGroup;
            AnsiForm::ToField(m_poAnsiGroupEntry->name, sGroupName);
        }
    };
    auto fnStoreId = [&]()
    {
        if (psId != nullptr)
            *psId = static_cast<short>(GetGroupId());
    };
    if (!sName.IsEmpty())
    {
        RemoveBrackets(sName);
        fnSetGroup(sName);
        if (AddEntry(pvGroup, bShowMessages) != 0)
            return false;
        fnStoreId();
        return true;
    }
    sName = Text(kTextNewGroupName);
    std::mt19937 oRandom(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Every name in use answers 18; the number of tries is bounded by the
    // names a phonebook can hold.
    for (int iTry = 0; iTry < 4 * kLatestEntryLimit; ++iTry)
    {
        const CVString sTry =
            CVString::Format(u"%s%u", sName.GetString(), static_cast<unsigned>(oRandom() % 100000));
        fnSetGroup(sTry);
        const int iError = AddEntry(pvGroup, false);
        if (iError == 0)
        {
            fnStoreId();
            return true;
        }
        if (iError != PB_ERROR_NAME_USED)
            return false;
    }
    return false;
}

bool PhonebookDB::ModifyGroupName(CVString sName)
{
    if (sName.IsEmpty() || !LoadPhonebookDll())
        return true;
    if (GetCurrentGroupEntry() == nullptr)
        return false;
    RemoveBrackets(sName);
    int iError = 0;
    if (IsWide())
    {
        WideForm::ToField(m_poWideGroupEntry->name, sName);
        m_oWideFunctions->pfnModifyEntry(&m_oWideHeader, m_poWideGroupEntry->id, m_poWideGroupEntry,
                                         &iError);
    }
    else
    {
        AnsiForm::ToField(m_poAnsiGroupEntry->name, sName);
        m_oAnsiFunctions->pfnModifyEntry(&m_oAnsiHeader, m_poAnsiGroupEntry->id, m_poAnsiGroupEntry,
                                         &iError);
    }
    if (iError == PB_ERROR_NAME_USED)
    {
        ShowDuplicateNameBox(true, sName, CVString());
        return false;
    }
    return true;
}

bool PhonebookDB::AddEntryToGroup(short sGroup, short sEntry)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady)
        return false;
    int iError = 0;
    if (IsWide())
        m_oWideFunctions->pfnAddToGroup(&m_oWideHeader, static_cast<std::uint16_t>(sGroup),
                                        static_cast<std::uint16_t>(sEntry), &iError);
    else
        m_oAnsiFunctions->pfnAddToGroup(&m_oAnsiHeader, static_cast<std::uint16_t>(sGroup),
                                        static_cast<std::uint16_t>(sEntry), &iError);
    return iError == 0;
}

bool PhonebookDB::AddEntryToGroup(short sGroup, const CVString& sName, const CVString& sFaxNumber)
{
    if (sName.IsEmpty() || sFaxNumber.IsEmpty() || !LoadPhonebookDll())
        return false;
    bool bResult = false;
    void* pvEntry = AllocEntry();
    if (GetPhonebookEntry(pvEntry, sName, sFaxNumber, static_cast<short>(kNoEntryId)) == 0)
    {
        const bool bWide = IsWide();
        const std::uint8_t uType =
            bWide ? static_cast<WPBE*>(pvEntry)->type : static_cast<PBE*>(pvEntry)->type;
        const auto sEntry = static_cast<short>(bWide ? static_cast<WPBE*>(pvEntry)->id
                                                     : static_cast<PBE*>(pvEntry)->id);
        if (uType == kEntryTypeIndividual)
            bResult = AddEntryToGroup(sGroup, sEntry);
    }
    FreeEntry(pvEntry);
    if (GetCurrentGroupEntry() == nullptr)
        AllocGroupEntry();
    GetPhonebookEntry(GetCurrentGroupEntry(), CVString(), CVString(), sGroup);
    return bResult;
}

bool PhonebookDB::AddEntryToGroup(const CVString& sName, const CVString& sFaxNumber)
{
    return AddEntryToGroup(static_cast<short>(GetGroupId()), sName, sFaxNumber);
}

bool PhonebookDB::AddEntryToGroup(const CVString& sName, const CVString& sFaxNumber,
                                  const CVString& sOrganization, const CVString& sVoicePhoneNumber,
                                  const CVString& sEmailAddress, const CVString& sMailbox,
                                  bool bShowMessages)
{
    if (sName.IsEmpty() || sFaxNumber.IsEmpty() || !LoadPhonebookDll())
        return false;
    const short sGroup = static_cast<short>(GetGroupId());
    void* pvEntry = AllocEntry();
    int iFound = GetPhonebookEntry(pvEntry, sName, sFaxNumber, static_cast<short>(kNoEntryId));
    if (iFound != 0)
    {
        AddEntry(sName, sFaxNumber, sOrganization, sVoicePhoneNumber, sEmailAddress, sMailbox,
                 bShowMessages);
        iFound = GetPhonebookEntry(pvEntry, sName, sFaxNumber, static_cast<short>(kNoEntryId));
    }
    bool bResult = false;
    if (iFound == 0)
    {
        const bool bWide = IsWide();
        const std::uint8_t uType =
            bWide ? static_cast<WPBE*>(pvEntry)->type : static_cast<PBE*>(pvEntry)->type;
        const auto sEntry = static_cast<short>(bWide ? static_cast<WPBE*>(pvEntry)->id
                                                     : static_cast<PBE*>(pvEntry)->id);
        if (uType == kEntryTypeIndividual)
            bResult = AddEntryToGroup(sGroup, sEntry);
    }
    FreeEntry(pvEntry);
    if (GetCurrentGroupEntry() != nullptr)
        GetPhonebookEntry(GetCurrentGroupEntry(), CVString(), CVString(), sGroup);
    return bResult;
}

bool PhonebookDB::AddEntriesToGroup(short sGroup,
                                    const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoMembers)
{
    if (GetCurrentGroupEntry() == nullptr || vpoMembers.empty())
        return false;
    bool bResult = false;
    void* pvEntry = AllocEntry();
    for (const SharedPtr<FAX_RECIPIENT>& poMember : vpoMembers)
    {
        if (poMember.Get() == nullptr)
        {
            bResult = false;
            break;
        }
        ResetAllFields(pvEntry);
        fillEntry(pvEntry, poMember.Get());
        const CVString sName(WideForm::Terminated(poMember->name));
        const CVString sFax(WideForm::Terminated(poMember->faxNumber));
        bResult = AddEntryToGroup(sGroup, sName, sFax);
        if (!bResult)
            break;
    }
    FreeEntry(pvEntry);
    return bResult;
}

bool PhonebookDB::AddEntriesToGroup(const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoMembers)
{
    return AddEntriesToGroup(static_cast<short>(GetGroupId()), vpoMembers);
}

bool PhonebookDB::RemoveEntryFromGroup(short sGroup, short sEntry)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady)
        return false;
    int iError = 0;
    if (IsWide())
        m_oWideFunctions->pfnRemoveFromGroup(&m_oWideHeader, static_cast<std::uint16_t>(sGroup),
                                             static_cast<std::uint16_t>(sEntry), &iError);
    else
        m_oAnsiFunctions->pfnRemoveFromGroup(&m_oAnsiHeader, static_cast<std::uint16_t>(sGroup),
                                             static_cast<std::uint16_t>(sEntry), &iError);
    return iError == 0;
}

void PhonebookDB::RemoveEntriesFromGroup(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                         int iGroup)
{
    if (!LoadPhonebookDll() || vpoRecipients.empty())
        return;
    for (const SharedPtr<FAX_RECIPIENT>& poRecipient : vpoRecipients)
        if (poRecipient.Get() != nullptr)
            RemoveEntryFromGroup(static_cast<short>(iGroup), static_cast<short>(poRecipient->id));
    if (GetCurrentGroupEntry() != nullptr)
        GetPhonebookEntry(GetCurrentGroupEntry(), CVString(), CVString(),
                          static_cast<short>(GetGroupId()));
    LoadGroupMembers(vpoRecipients);
}

void PhonebookDB::RemoveEntriesFromGroup(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients)
{
    RemoveEntriesFromGroup(vpoRecipients, GetGroupId());
}

int PhonebookDB::ResetCurrentGroup()
{
    const int cMembers = GetGroupMemberCount();
    if (GetCurrentGroupEntry() == nullptr || cMembers == 0)
        return 0;
    std::vector<short> vsIds(static_cast<std::size_t>(cMembers));
    GetCurrentGroupMemberIds(vsIds.data());
    const auto sGroup = static_cast<short>(GetGroupId());
    int cRemoved = 0;
    for (short sId : vsIds)
        if (RemoveEntryFromGroup(sGroup, sId))
            ++cRemoved;
    return cRemoved;
}

// ---- conversion -----------------------------------------------------------------

bool PhonebookDB::ConvertPhonebook(bool)
{
    if (m_sPhonebookPath.IsEmpty())
        return false;
    const CVString sOldPath = m_sPhonebookPath;
    m_bUnicodePhonebook = true;
    m_bLatestFormat = true;
    const bool bOpened = OpenPhonebook(sOldPath, 0, false);
    const bool bConvertible = bOpened && !m_bReadOnly && !m_bLatestFormat;
    ClosePhonebook();
    if (!bConvertible)
        return false;

    const int iDot = sOldPath.ReverseFind(u'.');
    const CVString sNewPath = sOldPath.Left(iDot + 1) + u"vpb2";
    m_sPhonebookPath = sNewPath;
    const UINT uiRtl = m_bRightToLeft ? MB_RTLREADING : 0;
    if (OperatingSystem::FileExists(sNewPath))
    {
        const CVString sTitle = Text(kTitleConvert);
        if (OperatingSystem::FileIsReadOnly(sNewPath))
        {
            const CVString sText = Text(kTextConvertReadOnly);
            platform::IPresenter::Default().ShowMessageBox(nullptr, sText.GetView(),
                                                           sTitle.GetView(), MB_OK | uiRtl);
            return false;
        }
        const CVString sText = Text(kTextConvertReplace);
        if (platform::IPresenter::Default().ShowMessageBox(
                nullptr, sText.GetView(), sTitle.GetView(), MB_OKCANCEL | uiRtl) != IDOK)
            return false;
        if (!OperatingSystem::DeleteFileW(sNewPath))
            return false;
    }

    PhonebookDB oOld;
    oOld.Initialize(m_hOwner, m_sPrinterName, false);
    oOld.m_bUnicodePhonebook = true;
    oOld.m_bLatestFormat = true;
    if (!oOld.OpenPhonebook(sOldPath, 0, true))
        return false;
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    oOld.SetPhonebookFilter(CVString());
    oOld.LoadPhonebook(vpoRecipients, true);

    if (!CreatePhonebook(sNewPath, true))
    {
        oOld.ClosePhonebook();
        return false;
    }
    bool bAllCopied = true;
    void* pvEntry = AllocEntry();
    for (const SharedPtr<FAX_RECIPIENT>& poRecipient : vpoRecipients)
    {
        if (!bAllCopied)
            break;
        if (poRecipient.Get() == nullptr)
            continue;
        ResetAllFields(pvEntry);
        fillEntry(pvEntry, poRecipient.Get());
        if (!IsFaxRecipientGroup(*poRecipient))
        {
            bAllCopied = AddEntry(pvEntry, false) == 0;
            continue;
        }
        std::vector<SharedPtr<FAX_RECIPIENT>> vpoMembers;
        oOld.SetCurrentGroupId(static_cast<short>(poRecipient->id));
        oOld.LoadGroupMembers(vpoMembers);
        CVString sGroupName(WideForm::Terminated(poRecipient->name));
        short sNewGroup = 0;
        bAllCopied = AddGroup(sGroupName, &sNewGroup, false);
        if (bAllCopied && !vpoMembers.empty())
            bAllCopied = AddEntriesToGroup(sNewGroup, vpoMembers);
    }
    FreeEntry(pvEntry);
    oOld.ClosePhonebook();
    ClosePhonebook();
    return bAllCopied;
}
