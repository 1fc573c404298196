// Shared pieces of the watermark tests: a fresh store path in Windows form,
// raw access to the file behind it, and the printing environment the
// records ask of, replaced for the length of a scope.
#pragma once

#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "renderingutilities/watermark/watermarkenvironment_internal.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace watermarktest
{

/// The environment of a colour printer (capability bit 0x800) in a country of
/// Letter-based paper, whose handle opens without the print system (unless
/// `fWithPrinter` is false); the real answers come back when the scope ends.
class ScopedWatermarkEnvironment
{
public:
    explicit ScopedWatermarkEnvironment(bool fEnglishPaper = true, bool fWithPrinter = true)
    {
        SetEnglishPaper(fEnglishPaper);
        if (fWithPrinter)
            WatermarkEnvironment::SetPrinterOpenerForTesting(
                [](const WCHAR*)
                {
                    static int s_iPrinter;
                    return static_cast<HANDLE>(&s_iPrinter);
                });
    }
    ~ScopedWatermarkEnvironment()
    {
        WatermarkEnvironment::SetForTesting(nullptr, nullptr);
        WatermarkEnvironment::SetPrinterOpenerForTesting(nullptr);
    }
    ScopedWatermarkEnvironment(const ScopedWatermarkEnvironment&) = delete;
    ScopedWatermarkEnvironment& operator=(const ScopedWatermarkEnvironment&) = delete;

    void SetEnglishPaper(bool fEnglish)
    {
        WatermarkEnvironment::SetForTesting([](HANDLE, DWORD dwMask) { return dwMask & 0x800; },
                                            [fEnglish] { return fEnglish; });
    }
};

/// A new folder "C:\Users\wmtest\<n>" and the path of a store file in it
/// (the file itself does not exist yet).
inline CVString FreshStorePath(const char16_t* pszName = u"VlkWmV5.ini")
{
    static std::atomic<int> s_iCount{0};
    const std::u16string sFolder =
        u"C:\\Users\\wmtest\\" + std::u16string(CVString::Format(u"%d", s_iCount++).GetView());
    platform::CreateDirectoryTree(sFolder);
    return CVString(std::u16string_view(sFolder + u"\\" + pszName));
}

inline std::filesystem::path RealPath(const CVString& sWindowsPath)
{
    std::filesystem::path oPath;
    platform::MapWindowsPath(sWindowsPath.GetView(), oPath);
    return oPath;
}

/// The file's bytes as text; empty when it cannot be read.
inline std::string ReadRaw(const CVString& sWindowsPath)
{
    std::ifstream oIn(RealPath(sWindowsPath), std::ios::binary);
    std::ostringstream oOut;
    oOut << oIn.rdbuf();
    return oOut.str();
}

/// Replaces the file with `sContent` (making it writable first).
inline void WriteRaw(const CVString& sWindowsPath, const std::string& sContent)
{
    const std::filesystem::path oPath = RealPath(sWindowsPath);
    std::error_code oError;
    std::filesystem::permissions(oPath, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, oError);
    std::ofstream oOut(oPath, std::ios::binary | std::ios::trunc);
    oOut << sContent;
}

inline std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetView());
}

}  // namespace watermarktest
