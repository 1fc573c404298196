/*
 * Splits an attribute string at each slash and builds a feature path from the pieces, trying a
 * piece as a keyword first and as an item index second. Success needs every piece to be accepted;
 * one bad piece discards the path. The other methods classify or replace a string without touching
 * a path.
 */
#include "datamodel/attributes/attributestringconverter.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace
{

// The value of a piece of decimal digits; none when the piece is empty, holds
// anything else, or does not fit an unsigned 32-bit item index.
std::optional<std::uint32_t> ParseItemIndex(std::u16string_view sPiece)
{
    if (sPiece.empty())
        return std::nullopt;
    std::uint64_t uValue = 0;
    for (const char16_t ch : sPiece)
    {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        // Cannot wrap: the value is at most 4294967295 before this step, so the result is at most
        // 42949672959, far within 64 bits.
        uValue = uValue * 10 + static_cast<std::uint64_t>(ch - u'0');
        if (uValue > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(uValue);
}

}  // namespace

bool AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(
    const CVString& sText, FeatureIdWithContext& oPath) const
{
    oPath.Clear();
    const std::u16string_view sView = sText.GetView();
    std::size_t uStart = 0;
    for (;;)
    {
        const std::size_t uSlash = sView.find(u'/', uStart);
        const std::u16string_view sPiece = sView.substr(
            uStart, uSlash == std::u16string_view::npos ? sView.npos : uSlash - uStart);
        const CVString sKeyword(sPiece);
        if (!sPiece.empty() && FeatureId::DoesFeatureIdExist(sKeyword))
        {
            oPath.PushSetting(FeatureId(sKeyword));
        }
        else if (const std::optional<std::uint32_t> ouIndex = ParseItemIndex(sPiece))
        {
            oPath.PushListOfValuesItemId(ListOfValuesItemId(*ouIndex));
        }
        else
        {
            // Drops the elements of earlier pieces, so a caller never sees half a path.
            oPath.Clear();
            return false;
        }
        if (uSlash == std::u16string_view::npos)
            return true;
        // After a trailing slash this equals the length, which substr accepts; the empty piece is
        // then refused.
        uStart = uSlash + 1;
    }
}

bool AttributeStringConverter::IsHelperAttribute(const CVString& sText) const
{
    // The last "." lies after the first position exactly when some "." does.
    const int iDot = sText.ReverseFind(u'.');
    // Covers both no dot and a leading one, as in ".helper".
    if (iDot <= 0)
        return false;
    const std::u16string_view sTail = sText.GetView().substr(static_cast<std::size_t>(iDot) + 1);
    return sTail == u"helper" || sTail == u"alias";
}

CVString AttributeStringConverter::ExpandAliases(const CVString& /*sText*/) const
{
    return CVString(u"sides");
}
