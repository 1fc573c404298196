// Fuzz target of the custom media types source as the driver reads it: the
// source file and the list kept in the user's registry data. The first byte
// chooses whether the file exists (bit 0), whether the last look is recent
// (bit 1, else none is recorded) and whether the file's time and size are
// recorded as unchanged (bit 2); the rest, split at the first 0xFF byte, is
// the file, then the kept list (raw bytes of the registry value). Whatever
// they hold, every type read has a number from 1 to 150 taken once and a
// name, the list is sorted, and the list kept after the read reads back as
// the same types.
#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "fuzzsupport.h"
#include "utilities/utilitiesdll/custommediatypessourcemanager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <set>
#include <vector>

namespace
{

using qdfuzz::Check;

const CVString kPrivate(u"PrivateConfiguration");

bool Same(const std::vector<_CustomMediaType>& voA, const std::vector<_CustomMediaType>& voB)
{
    return std::equal(voA.begin(), voA.end(), voB.begin(), voB.end(),
                      [](const _CustomMediaType& a, const _CustomMediaType& b)
                      {
                          return a.iNumber == b.iNumber && a.sName.Compare(b.sName) == 0 &&
                                 a.fVisible == b.fVisible && a.iOrder == b.iOrder;
                      });
}

void CheckTypes(const std::vector<_CustomMediaType>& vo)
{
    std::set<int> oTaken;
    for (const _CustomMediaType& o : vo)
    {
        Check(o.iNumber >= 1 && o.iNumber <= 150 && oTaken.insert(o.iNumber).second);
        Check(!o.sName.IsEmpty());
    }
    Check(std::is_sorted(vo.begin(), vo.end(),
                         [](const _CustomMediaType& a, const _CustomMediaType& b) {
                             return a.iOrder != b.iOrder ? a.iOrder < b.iOrder
                                                         : a.iNumber < b.iNumber;
                         }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("custommediatypes");
    static const std::u16string s_sFile =
        qdfuzz::MachineFile(u"C:\\ProgramData\\CustomMediaTypesFuzz", u"types.xml");
    if (nSize == 0)
        return 0;
    const std::uint8_t bFlags = pbData[0];
    const std::uint8_t* const pbEnd = pbData + nSize;
    const std::uint8_t* const pbStop = std::find(pbData + 1, pbEnd, 0xFF);
    const CVString sSource(s_sFile);

    User oUser(CVString(u"PrinterDriver"));
    oUser.DeleteUserKeyInRegistry(kPrivate, true);
    if ((bFlags & 1) != 0)
        qdfuzz::WriteMachineFile(s_sFile, pbData + 1,
                                 static_cast<std::size_t>(pbStop - pbData - 1));
    else
        platform::DeleteFile(s_sFile);
    if (pbStop != pbEnd)
        oUser.StoreUserDataBytesInRegistry(kPrivate, CVString(u"CustomMediaTypesSource"), false,
                                           ByteBuffer(pbStop + 1, pbEnd), true);
    if ((bFlags & 2) != 0)
        oUser.StoreUserDataBytesInRegistry(
            kPrivate, CVString(u"CustomMediaTypesSourceLastUpdateCheckTime"), false,
            ByteBuffer::createFromTime64Value(static_cast<time64>(std::time(nullptr))), true);
    FILETIME ftFile{};
    ULARGE_INTEGER uiSize{};
    if ((bFlags & 5) == 5 && OperatingSystem::GetFileModifiedTime(sSource, &ftFile) &&
        OperatingSystem::GetFileSize(sSource, &uiSize))
    {
        const auto Store = [&](const char16_t* pszName, DWORD dw)
        {
            oUser.StoreUserDataLongInRegistry(kPrivate, CVString(pszName), false,
                                              static_cast<LONG>(dw), true);
        };
        Store(u"CustomMediaTypesSourceTimeStampLow", ftFile.dwLowDateTime);
        Store(u"CustomMediaTypesSourceTimeStampHigh", ftFile.dwHighDateTime);
        Store(u"CustomMediaTypesSourceFileSizeLow", uiSize.LowPart);
        Store(u"CustomMediaTypesSourceFileSizeHigh", uiSize.HighPart);
    }

    const CustomMediaTypesSourceManager oManager(oUser, sSource);
    const std::vector<_CustomMediaType> voTypes = oManager.GetCustomMediaTypes();
    CheckTypes(voTypes);
    Check(oManager.GetNumberOfCustomTypesVisible() <= oManager.GetNumberOfCustomTypes());
    CheckTypes(oManager.GetCustomMediaTypesVisible());

    // The list as the driver keeps it reads back as the types it was made of.
    CVString sKeptSource;
    const std::vector<_CustomMediaType> voKept =
        CustomMediaTypesSourceManager::ParseCustomMediaTypes(
            CustomMediaTypesSourceManager::SerialiseCustomMediaTypes(voTypes, sSource),
            sKeptSource);
    Check(sKeptSource.Compare(sSource) == 0);
    Check(Same(voKept, voTypes));
    return 0;
}
