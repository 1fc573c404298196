// DCPUpdateHandler: what the compatibility-pack updates need of pack file
// names, pack versions and the printer's version map.
//
// Pack file name: product id, platform and version separated by "_", with
// ".cab" ("VKSP_3.6_1.2.0.0.cab").
//
// Version map, printer data "VDCPVersionData" (key "PrinterDriverData",
// REG_BINARY): a compressed buffer (`CabCompressedBuffer`) whose bytes are
//   u32 little-endian   format, 100
//   u32 little-endian   count N
//   N entries           key (product id) then value (installed pack
//                       version), each a u16 little-endian byte length and
//                       that many bytes of UTF-16LE text without terminator
// in ascending key order (ordinal). A reader drops one trailing NUL of a key
// or value.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <map>

class Printer;
class ProductData;

class QDENGINE_API DCPUpdateHandler
{
public:
    /// The version map's format word.
    static constexpr std::uint32_t s_uiVersionMapFormat = 100;
    /// The printer-data value of the version map.
    static constexpr const char16_t* s_pszVersionMapValue = u"VDCPVersionData";

    /// The parts of a pack file name: the first (the whole name without
    /// "_"), the second (empty when missing), the third without ".cab"
    /// (empty when missing).
    static CVString GetProdIdFromFileName(const CVString& sFileName);
    static CVString GetPlatformFromFileName(const CVString& sFileName);
    static CVString GetDCPVersionFromFileName(const CVString& sFileName);

    /// Whether `sSecond` is newer than `sFirst`: each of the first four
    /// "."-separated parts (read as numbers, rounded) of the second is at
    /// least the first's, and not all are equal. False when either is empty.
    static bool IsVersionNewer(const CVString& sFirst, const CVString& sSecond);

    /// The decompressed version map: the format word and the entries (keys
    /// as stored); false when the bytes are too short for the header.
    static bool ReadVersionMap(const ByteBuffer& oBytes, std::uint32_t& uiFormat,
                               std::map<CVString, CVString>& mapEntries);
    /// The decompressed bytes of a version map of format 100.
    static ByteBuffer WriteVersionMap(const std::map<CVString, CVString>& mapEntries);
    /// The new decompressed map from the stored one (empty: none) and the
    /// packs present (product id to content version): entries of a format
    /// 100 map are kept, each present pack replacing an entry whose product
    /// id is the same ignoring case, so that no product stands twice. A
    /// stored map of another format gives a buffer of its format word alone.
    static ByteBuffer MergeVersionMap(const ByteBuffer& oStored,
                                      const std::map<CVString, CVString>& mapPresent);
    /// Stores the merged version map of the printer from the packs of its
    /// public DCP folder (`ProductData::GetDCPMap`); the store's result.
    static bool UpdateVersionMapping(Printer& oPrinter, ProductData& oProductData);
};
