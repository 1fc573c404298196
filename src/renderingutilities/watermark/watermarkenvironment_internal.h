// What the watermark records ask of the printing environment: whether the
// printer is a colour device and which paper sizes the user's country uses.
// Tests replace the answers.
#pragma once

#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <functional>

class Printer;

class WatermarkEnvironment final
{
public:
    WatermarkEnvironment() = delete;

    /// The driver's capability bits for `dwMask` (0 when the printer cannot
    /// be asked).
    static DWORD GetDriverCapability(HANDLE hPrinter, DWORD dwMask);
    /// True when the user's country uses Letter-based paper sizes.
    static bool UseEnglishPaperSizes();

    /// A new, empty, uniquely named file "<prefix><number>.tmp" in the user's
    /// temporary folder; its Windows-form name, empty when none could be made.
    static CVString GetTempFileNameW(const char16_t* pszPrefix);

    /// The printer's driver name; empty when the driver cannot be asked.
    static CVString GetDriverName(const WCHAR* pszPrinter);

    /// Opens a printer handle for the capture, owned by `oPrinter` (which
    /// closes it); null on failure.
    static HANDLE OpenPrinterHandle(Printer& oPrinter, const WCHAR* pszPrinter);
    /// Tests only: replaces the printer handle opening.
    static void SetPrinterOpenerForTesting(std::function<HANDLE(const WCHAR*)> fnOpen);

    /// Tests only: answers of the two queries; empty functions restore them.
    static void SetForTesting(std::function<DWORD(HANDLE, DWORD)> fnCapability,
                              std::function<bool()> fnEnglishPaper);
};
