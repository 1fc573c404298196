// The watermark list, built at every population outside the spooler, against
// its floor: the same 32 store entries read with the settings-file functions
// alone (each entry's name and type key).
#include "complugins/watermark/watermarkverticalfeature.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "environment/productdata.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "platform/profile/privateprofile.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Writes one watermark settings file and times two ways of reading it: the feature's list update
// with a populated data model, and bare settings-file reads. Both benchmarks take the path from
// the same lazily built store, so whichever runs first creates the file, before its timed loop.
// The constant bounds both the sections written and the sections read, which keeps the two in
// step.
constexpr int kEntries = 32;

/// A store of 32 entries, every fourth a bitmap.
const std::u16string& Store()
{
    static const std::u16string s_sPath = []
    {
        const std::u16string sFolder = u"C:\\Users\\wmbench";
        platform::CreateDirectoryTree(sFolder);
        const std::u16string sPath = sFolder + u"\\VlkWmV5.ini";
        // NextID is a literal one above the last section number, so changing kEntries means
        // changing it too.
        std::string s = "[General]\r\nVersion=1\r\nNextID=33\r\n";
        for (int i = 1; i <= kEntries; ++i)
        {
            s += "[" + std::to_string(i) + "]\r\nName=Watermark " + std::to_string(i) +
                 "\r\nVersion=4\r\n";
            // Entries 4, 8, up to 32 take the bitmap branch: 8 bitmaps and 24 texts.
            s += i % 4 == 0 ? "BmpFile=C:\\logo.bmp\r\nScale=100\r\n"
                            : "Text=TEXT " + std::to_string(i) + "\r\nFontHeight=72\r\n";
        }
        std::filesystem::path oReal;
        platform::MapWindowsPath(sPath, oReal);
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before any caller gets the path.
        std::ofstream(oReal, std::ios::binary | std::ios::trunc) << s;
        return sPath;
    }();
    return s_sPath;
}

void BM_WatermarkListIntoTheDataModel(benchmark::State& oState)
{
    static int s_iPrinter = 0;
    ProductData oProduct;
    ProductStringLoader oStrings(oProduct);
    WatermarkVerticalFeature oFeature;
    oFeature.Initialize(&s_iPrinter, true);
    oFeature.SetWatermarkIniPath(CVString(std::u16string_view(Store())));
    DataModelManager oModel(DataModelIds::DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false,
                            false);
    std::vector<DataSource*> vpo = {&oFeature};
    // Done once ahead of the loop, so the timing covers repeated updates and not the first
    // population.
    oModel.PopulateFromSourceData(vpo, false);
    for (auto _ : oState)
    {
        oFeature.UpdateWatermarkList(false, true, false);
        benchmark::DoNotOptimize(oFeature.GetTypeTable().size());
    }
    oState.counters["entries"] = static_cast<double>(oFeature.GetTypeTable().size());
}

void BM_StoreEntriesThroughTheSettingsFile(benchmark::State& oState)
{
    const std::u16string& sPath = Store();
    std::array<WCHAR, 1024> achName{};
    std::array<WCHAR, 1024> achText{};
    for (auto _ : oState)
    {
        std::size_t cbTotal = 0;
        for (int i = 1; i <= kEntries; ++i)
        {
            const std::u16string sSection =
                std::u16string(std::u16string_view(CVString::Format(u"%d", i).GetView()));
            cbTotal += platform::GetPrivateProfileStringW(sSection.c_str(), u"Name", u"",
                                                          achName.data(), 1024, sPath.c_str());
            // Bitmap entries have no Text key: for section 4 the empty default comes back and adds
            // 0, but the lookup is still paid for.
            cbTotal += platform::GetPrivateProfileStringW(sSection.c_str(), u"Text", u"",
                                                          achText.data(), 1024, sPath.c_str());
        }
        benchmark::DoNotOptimize(cbTotal);
    }
}

}  // namespace

BENCHMARK(BM_WatermarkListIntoTheDataModel);
BENCHMARK(BM_StoreEntriesThroughTheSettingsFile);
