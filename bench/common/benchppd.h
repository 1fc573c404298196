// A PPD for the libcups peers of the benchmarks: a PageSize option (with
// its regions, imageable areas and paper dimensions), further PickOne
// options, and UIConstraints between their choices.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bench
{

/// One page size: its choice name and its width and length in points.
struct PpdSize
{
    std::string sName;
    int iWidth;
    int iLength;
};

/// A PickOne option with its choices; the first is the default.
struct PpdOption
{
    std::string sKeyword;
    std::vector<std::string> vsChoices;
};

/// One UIConstraints pair: option and choice, against option and choice.
struct PpdConstraint
{
    std::string sOption1, sChoice1, sOption2, sChoice2;
};

/// Writes the PPD; the first size is the default. The imageable area keeps
/// 10 points from every edge.
inline void WritePpd(std::ostream& o, const std::vector<PpdSize>& voSizes,
                     const std::vector<PpdOption>& voOptions = {},
                     const std::vector<PpdConstraint>& voConstraints = {})
{
    o << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n"
         "*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n"
         "*PSVersion: \"(3010.000) 0\"\n";
    const std::string sDefault = voSizes.empty() ? std::string() : voSizes.front().sName;
    const auto Sizes = [&](const char* pszKeyword, auto fnValue)
    {
        for (std::size_t u = 0; u < voSizes.size(); ++u)
            o << "*" << pszKeyword << " " << voSizes[u].sName << "/Size " << u << ": \""
              << fnValue(voSizes[u]) << "\"\n";
    };
    const auto PageDevice = [](const PpdSize& oSize)
    {
        return "<</PageSize[" + std::to_string(oSize.iWidth) + " " + std::to_string(oSize.iLength) +
               "]>>setpagedevice";
    };
    o << "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
         "*DefaultPageSize: "
      << sDefault << "\n";
    Sizes("PageSize", PageDevice);
    o << "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n"
         "*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: "
      << sDefault << "\n";
    Sizes("PageRegion", PageDevice);
    o << "*CloseUI: *PageRegion\n*DefaultImageableArea: " << sDefault << "\n";
    Sizes("ImageableArea",
          [](const PpdSize& oSize)
          {
              return "10 10 " + std::to_string(oSize.iWidth - 10) + " " +
                     std::to_string(oSize.iLength - 10);
          });
    o << "*DefaultPaperDimension: " << sDefault << "\n";
    Sizes("PaperDimension", [](const PpdSize& oSize)
          { return std::to_string(oSize.iWidth) + " " + std::to_string(oSize.iLength); });
    for (const PpdOption& oOption : voOptions)
    {
        o << "*OpenUI *" << oOption.sKeyword << ": PickOne\n*OrderDependency: 20 AnySetup *"
          << oOption.sKeyword << "\n*Default" << oOption.sKeyword << ": "
          << (oOption.vsChoices.empty() ? std::string() : oOption.vsChoices.front()) << "\n";
        for (const std::string& sChoice : oOption.vsChoices)
            o << "*" << oOption.sKeyword << " " << sChoice << ": \"\"\n";
        o << "*CloseUI: *" << oOption.sKeyword << "\n";
    }
    for (const PpdConstraint& oPair : voConstraints)
        o << "*UIConstraints: *" << oPair.sOption1 << " " << oPair.sChoice1 << " *"
          << oPair.sOption2 << " " << oPair.sChoice2 << "\n";
}

}  // namespace bench
