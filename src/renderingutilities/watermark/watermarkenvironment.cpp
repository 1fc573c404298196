// The environment queries of the watermark records.
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "renderingutilities/watermark/watermarkenvironment_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <atomic>
#include <random>

namespace
{

std::function<DWORD(HANDLE, DWORD)>& CapabilityOverride()
{
    static std::function<DWORD(HANDLE, DWORD)> s_fn;
    return s_fn;
}

std::function<bool()>& EnglishPaperOverride()
{
    static std::function<bool()> s_fn;
    return s_fn;
}

}  // namespace

DWORD WatermarkEnvironment::GetDriverCapability(HANDLE hPrinter, DWORD dwMask)
{
    if (CapabilityOverride())
        return CapabilityOverride()(hPrinter, dwMask);
    // A printer whose driver cannot be asked counts as having none of the
    // bits (for the colour query: a monochrome device).
    try
    {
        PrintDriver oDriver;
        return static_cast<DWORD>(oDriver.GetDriverCapability(hPrinter, dwMask));
    }
    catch (const VelkorException&)
    {
        return 0;
    }
}

bool WatermarkEnvironment::UseEnglishPaperSizes()
{
    if (EnglishPaperOverride())
        return EnglishPaperOverride()();
    return OperatingSystem().UseEnglishPaperSizes();
}

void WatermarkEnvironment::SetForTesting(std::function<DWORD(HANDLE, DWORD)> fnCapability,
                                         std::function<bool()> fnEnglishPaper)
{
    CapabilityOverride() = std::move(fnCapability);
    EnglishPaperOverride() = std::move(fnEnglishPaper);
}

CVString WatermarkEnvironment::GetTempFileNameW(const char16_t* pszPrefix)
{
    return OperatingSystem::GetTempFileNameW(CVString(pszPrefix), 0);
}

namespace
{

std::function<HANDLE(const WCHAR*)>& PrinterOpener()
{
    static std::function<HANDLE(const WCHAR*)> s_fn;
    return s_fn;
}

}  // namespace

HANDLE WatermarkEnvironment::OpenPrinterHandle(Printer& oPrinter, const WCHAR* pszPrinter)
{
    if (PrinterOpener())
        return PrinterOpener()(pszPrinter);
    const HANDLE hPrinter = oPrinter.TryToCreateHandle(pszPrinter, nullptr);
    return hPrinter == INVALID_HANDLE_VALUE ? nullptr : hPrinter;
}

void WatermarkEnvironment::SetPrinterOpenerForTesting(std::function<HANDLE(const WCHAR*)> fnOpen)
{
    PrinterOpener() = std::move(fnOpen);
}

CVString WatermarkEnvironment::GetDriverName(const WCHAR* pszPrinter)
{
    try
    {
        PrintDriver oDriver;
        return oDriver.GetDriverName(CVString(pszPrinter));
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        return CVString();
    }
}
