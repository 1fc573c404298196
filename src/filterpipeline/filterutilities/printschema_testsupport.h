// Tickets and helpers shared by the tests of this folder.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace printschematest
{

// The three URI helpers hand out the constants as UTF-8 so that tests can splice them into ticket
// text. Going through the constants keeps the tests in step with the configured private host.
inline std::string FrameworkUri()
{
    return CVString(PrintSchema::FrameworkNamespaceUri).ToUtf8();
}
inline std::string KeywordsUri()
{
    return CVString(PrintSchema::KeywordsNamespaceUri).ToUtf8();
}
inline std::string PrivateUri()
{
    return CVString(PrintSchema::PrivateKeywordsNamespaceUri).ToUtf8();
}

/// The usual root declarations with the private namespace under `sPrivate`
/// (none when empty).
inline std::string RootDeclarations(const std::string& sPrivate = "ns0001")
{
    // The leading space lets the result follow an element name or an attribute directly, as Ticket
    // does.
    std::string s = " xmlns:psf=\"" + FrameworkUri() + "\" xmlns:psk=\"" + KeywordsUri() +
                    "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
    if (!sPrivate.empty())
        s += " xmlns:" + sPrivate + "=\"" + PrivateUri() + "\"";
    return s;
}

/// A ticket with the usual declarations around `sBody`.
inline std::string Ticket(const std::string& sBody, const std::string& sPrivate = "ns0001")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\"" +
           RootDeclarations(sPrivate) + ">" + sBody + "</psf:PrintTicket>";
}

// EXPECT_NE does not end the test: after a refused load the caller gets the null pointer back and
// must not dereference it.
inline std::shared_ptr<PrintSchemaDom> Load(const std::string& sXml)
{
    auto poDom = PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sXml.data()), sXml.size());
    EXPECT_NE(poDom, nullptr) << sXml;
    return poDom;
}

/// The HRESULT of the `VelkorComException` that `fn` throws; S_OK (and a
/// test failure) when it throws none.
inline HRESULT ThrownHresult(const std::function<void()>& fn)
{
    // Another exception type is not caught here and leaves through the caller.
    try
    {
        fn();
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
    ADD_FAILURE() << "no VelkorComException";
    return S_OK;
}

// Attribute-bytes items: an option, an integer, a Boolean, a nested list.
inline void Put32(ByteBuffer& o, std::int32_t i)
{
    // Lowest byte first: 0x01020304 becomes 04 03 02 01. The cast to unsigned comes before the
    // shift, so -1 gives four FF bytes.
    for (int n = 0; n < 4; ++n)
        o.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(i) >> (8 * n)));
}
// Twelve bytes: 1 + 4 for the feature, 3 fixed ones and 4 for the value.
inline ByteBuffer Option(std::int32_t iFeature, std::int32_t iValue)
{
    ByteBuffer o{0x02};
    Put32(o, iFeature);
    o.insert(o.end(), {0x02, 0x00, 0x04});
    Put32(o, iValue);
    return o;
}
inline ByteBuffer Integer(std::int32_t iFeature, std::int32_t iValue)
{
    ByteBuffer o{0x02};
    Put32(o, iFeature);
    o.insert(o.end(), {0x03, 0x00});
    Put32(o, iValue);
    return o;
}
inline ByteBuffer Boolean(std::int32_t iFeature, bool bValue)
{
    ByteBuffer o{0x02};
    Put32(o, iFeature);
    o.insert(o.end(), {0x05, 0x00, static_cast<BYTE>(bValue ? 1 : 0)});
    return o;
}
// The items follow the four letters without a count or an end mark, so an empty list is four bytes
// long.
inline ByteBuffer RawList(std::initializer_list<ByteBuffer> aItems)
{
    ByteBuffer o{'A', 'B', 'R', 'L'};
    for (const ByteBuffer& oItem : aItems)
        o.insert(o.end(), oItem.begin(), oItem.end());
    return o;
}
// The length written covers the inner list with its four letters. Around one Boolean item of 8
// bytes it is 12, and the whole item has 1 + 4 + 3 + 4 + 12 = 24 bytes.
inline ByteBuffer List(std::int32_t iFeature, std::initializer_list<ByteBuffer> aItems)
{
    const ByteBuffer oState = RawList(aItems);
    ByteBuffer o{0x02};
    Put32(o, iFeature);
    o.insert(o.end(), {0x0B, 0x00, 0x00});
    Put32(o, static_cast<std::int32_t>(oState.size()));
    o.insert(o.end(), oState.begin(), oState.end());
    return o;
}

// A DEVMODE whose private block holds the settings in its type-1 record.
inline ByteBuffer DevmodeWith(std::initializer_list<ByteBuffer> aSettings)
{
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       AttributeBytesRawList(RawList(aSettings)));
    const ByteBuffer oState = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    // The total is 6200 bytes. The block below starts at 244 = 220 + 24, which is the offset
    // stored at 228, and its 5956 bytes end exactly at 6200.
    ByteBuffer oBytes(220 + 5980, 0);
    DEVMODEW oPublic{};
    oPublic.dmSize = 220;
    oPublic.dmDriverExtra = 5980;
    std::memcpy(oBytes.data(), &oPublic, sizeof oPublic);
    const std::uint16_t wOffset = 24;
    std::memcpy(oBytes.data() + 228, &wOffset, 2);
    BYTE* pbBlock = oBytes.data() + 244;
    const std::uint32_t auiHeader[4] = {5956, 0x564C4E31, 1, 5900};
    std::memcpy(pbBlock, auiHeader, sizeof auiHeader);
    // Three 16-bit words take six bytes, so the state starts at 60 + 6 = 66. It must fit the 5890
    // bytes left in the block.
    const std::uint16_t awRecord[3] = {1, 1, static_cast<std::uint16_t>(oState.size())};
    std::memcpy(pbBlock + 60, awRecord, sizeof awRecord);
    std::memcpy(pbBlock + 66, oState.data(), oState.size());
    // The checksum runs from the record to the end of the block, zero padding included, so the
    // record and the state must be in place first. Its own field at 56 lies outside that range.
    const auto uiCrc = static_cast<std::uint32_t>(crc32(0, pbBlock + 60, 5956 - 60));
    std::memcpy(pbBlock + 56, &uiCrc, 4);
    return oBytes;
}

}  // namespace printschematest
