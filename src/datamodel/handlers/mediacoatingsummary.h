// The two coating summaries of a media collection, from its front and back
// coatings: which sides are coated, and the one coating shown for it. The
// media handler's and the named-paper handler's paper imports use the same
// rules.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"

namespace mediacoating
{

/// The `vdrv-media-sides-coated` value: `unspecified` when neither side is
/// known; `uncoated` when both are `none`; `two-sided` when both are coated;
/// otherwise `one-sided`.
QDENGINE_API ValueId SidesCoated(const ValueId& oFront, const ValueId& oBack);
/// The `vdrv-media-coating` value: `unspecified` when both sides are
/// `unspecified` or both `none`; otherwise the front coating.
QDENGINE_API ValueId Coating(const ValueId& oFront, const ValueId& oBack);

}  // namespace mediacoating
