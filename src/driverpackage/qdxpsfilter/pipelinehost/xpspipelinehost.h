// The print system's XPS filter pipeline as a host runs it without the
// print system: the driver's filter configuration read with the XML layer,
// the filters it names loaded through their class factories and run one
// after the other over an in-memory document, and what the last filter hands
// on written as an XPS package.
#pragma once

#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/// One filter of the configuration: its module and the class its factory
/// makes.
struct XpsFilterEntry
{
    std::u16string sModule;
    GUID oClass{};
};

/// The filters of a configuration file, in order: false, with the reason,
/// for a file that does not load or names no filter, a filter without its
/// module or with a class that is no identifier, or a module name with a
/// folder in it.
bool ReadXpsFilterConfiguration(const std::filesystem::path& oFile,
                                std::vector<XpsFilterEntry>& vFilters, std::string& sError);

/// A part of the document by its name in the package.
struct XpsPart
{
    std::string sUri;
    std::string sBytes;
};

/// A page: its markup, its ticket (empty: none) and its resource parts.
struct XpsPage
{
    XpsPart oMarkup;
    std::string sTicket;
    std::vector<XpsPart> vResources;
};

/// The job as the pipeline's property bag and document give it to the
/// filters.
struct XpsJob
{
    std::u16string sPrinterName;
    std::uint32_t uJobId = 0;
    HANDLE hUserToken = nullptr;
    std::string sUserTicket;  ///< the per-user default ticket
    std::string sJobTicket;   ///< the fixed document sequence's ticket (empty: none)
    std::vector<XpsPage> vPages;
};

/// What the last filter handed on: the job ticket and the pages, each page's
/// parts with the later part of a name in place of the earlier.
struct XpsJobResult
{
    HRESULT hr = S_OK;
    std::string sJobTicket;
    std::vector<XpsPage> vPages;
};

/// Runs the filters, each on a thread of its own, the output of one the
/// input of the next. The result's status is the first failure: a module
/// that does not load, a class its factory does not make, a filter's set-up
/// or operation that fails or a shutdown it asked for.
XpsJobResult RunXpsFilterPipeline(const std::vector<XpsFilterEntry>& vFilters, const XpsJob& oJob);

/// Makes a filter object (a reference for the caller), or null.
using XpsFilterMaker = std::function<IPrintPipelineFilter*()>;
/// The same over filters made by the callers given, in order.
XpsJobResult RunXpsFilters(const std::vector<XpsFilterMaker>& vMakers, const XpsJob& oJob);

/// The result as an XPS package (content types, relationships, the fixed
/// document sequence and document, the pages with their resources and
/// relationships, the job's print ticket), written to a new file or over a
/// regular one, never through a link; the file is the owner's alone.
bool WriteXpsPackage(const XpsJobResult& oResult, const std::filesystem::path& oFile,
                     std::string& sError);
