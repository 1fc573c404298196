// AttributeStringConverter: turns the slash-separated attribute strings of the
// settings API into feature paths.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

class FeatureIdWithContext;

/// Stateless. An attribute string is a feature keyword, or keywords and item
/// numbers separated by "/" ("media-col-database/2/media-size"). It comes from
/// outside and is checked piece by piece; nothing throws for a bad piece.
class QDENGINE_API AttributeStringConverter
{
public:
    /// Clears `oPath`, then appends one element per piece: a feature keyword
    /// of the calling thread's dictionary gives that feature, a piece of
    /// decimal digits a list item of that index. Any other piece, an empty
    /// piece, or digits whose value does not fit 32 bits clear `oPath` and
    /// answer false.
    bool CreateFeatureIdWithContextFromAttributeString(const CVString& sText,
                                                       FeatureIdWithContext& oPath) const;
    /// A "." at a position other than the first, and the text after the last
    /// "." exactly "helper" or "alias".
    bool IsHelperAttribute(const CVString& sText) const;
    /// "sides", whatever the text.
    CVString ExpandAliases(const CVString& sText) const;
};
