// CVString against its standard peers: copying a text (shared buffer against a
// fresh copy), building a text by appending ten-unit pieces, and formatting a
// typical exception trace line.
#include "utilities/utilitiesdll/cvstring.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

void BM_CVStringCopy(benchmark::State& oState)
{
    const CVString sSource(u'x', static_cast<int>(oState.range(0)));
    for (auto _ : oState)
    {
        CVString sCopy(sSource);
        benchmark::DoNotOptimize(sCopy.GetString());
    }
}
BENCHMARK(BM_CVStringCopy)->Arg(8)->Arg(200)->Arg(4096);

void BM_U16StringCopy(benchmark::State& oState)
{
    const std::u16string sSource(static_cast<std::size_t>(oState.range(0)), u'x');
    for (auto _ : oState)
    {
        std::u16string sCopy(sSource);
        benchmark::DoNotOptimize(sCopy.data());
    }
}
BENCHMARK(BM_U16StringCopy)->Arg(8)->Arg(200)->Arg(4096);

// A text of N ten-unit pieces built by appending, as the restrictions'
// descriptions are; 50,000 pieces make 1 MB of UTF-16. The time per piece
// stays the same from 500 to 50,000 pieces when the growth is linear.
const char16_t kPiece[] = u"slot 12345";

void BM_CVStringAppendPieces(benchmark::State& oState)
{
    const auto cPieces = oState.range(0);
    for (auto _ : oState)
    {
        CVString sText;
        for (std::int64_t i = 0; i < cPieces; ++i)
            sText += kPiece;
        benchmark::DoNotOptimize(sText.GetString());
    }
    oState.SetItemsProcessed(oState.iterations() * cPieces);
}
BENCHMARK(BM_CVStringAppendPieces)->Arg(500)->Arg(5000)->Arg(50000);

void BM_U16StringAppendPieces(benchmark::State& oState)
{
    const auto cPieces = oState.range(0);
    for (auto _ : oState)
    {
        std::u16string sText;
        for (std::int64_t i = 0; i < cPieces; ++i)
            sText += kPiece;
        benchmark::DoNotOptimize(sText.data());
    }
    oState.SetItemsProcessed(oState.iterations() * cPieces);
}
BENCHMARK(BM_U16StringAppendPieces)->Arg(500)->Arg(5000)->Arg(50000);

// The line a throw site traces: class, a formatted message, file and line.
void BM_CVStringFormatExceptionLine(benchmark::State& oState)
{
    const CVString sClass(u"ExceptionFeatureNotFound");
    const CVString sKeyword(u"media-type");
    const CVString sFile(u"src\\datamodel\\datamodeldll\\datamodelmanager.cpp");
    for (auto _ : oState)
    {
        const CVString sLine =
            CVString::Format(u"*Throwing* %s: feature %d (%s) has no value %I64d [%s, line %d]",
                             sClass, 1042, sKeyword, 5001LL, sFile, 812);
        benchmark::DoNotOptimize(sLine.GetString());
    }
}
BENCHMARK(BM_CVStringFormatExceptionLine);

void BM_SnprintfExceptionLine(benchmark::State& oState)
{
    const std::string sClass("ExceptionFeatureNotFound");
    const std::string sKeyword("media-type");
    const std::string sFile("src\\datamodel\\datamodeldll\\datamodelmanager.cpp");
    for (auto _ : oState)
    {
        char aLine[256];
        std::snprintf(aLine, sizeof aLine,
                      "*Throwing* %s: feature %d (%s) has no value %lld [%s, line %d]",
                      sClass.c_str(), 1042, sKeyword.c_str(), 5001LL, sFile.c_str(), 812);
        benchmark::DoNotOptimize(aLine);
    }
}
BENCHMARK(BM_SnprintfExceptionLine);

}  // namespace
