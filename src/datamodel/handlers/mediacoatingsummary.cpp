/*
 * Reduces the front and back coating of a sheet to two summary values, testing for an unspecified
 * side first so that an unknown side does not count as uncoated.
 */
#include "datamodel/handlers/mediacoatingsummary.h"

namespace
{

using namespace DataModelIds;
/// The coating value "none" of the front and back coatings.
constexpr auto VAL_COATING_NONE = VAL_MEDIA_FRONT_COATING_NONE;
constexpr auto VAL_ONE_SIDED = VAL_VDRV_MEDIA_SIDES_COATED_ONE_SIDED;

bool IsUnspecified(const ValueId& o)
{
    return o.GetValueEnum() == VAL_UNSPECIFIED;
}

bool IsNone(const ValueId& o)
{
    return o.GetValueEnum() == VAL_COATING_NONE;
}

}  // namespace

ValueId mediacoating::SidesCoated(const ValueId& oFront, const ValueId& oBack)
{
    if (IsUnspecified(oFront))
        return ValueId(IsUnspecified(oBack) ? VAL_UNSPECIFIED : VAL_ONE_SIDED);
    if (IsNone(oFront) && IsNone(oBack))
        return ValueId(VAL_UNCOATED);
    // Here the front is specified: none in front with glossy behind is one-sided.
    if (IsUnspecified(oBack) || IsNone(oBack) || IsNone(oFront))
        return ValueId(VAL_ONE_SIDED);
    return ValueId(VAL_TWO_SIDED);
}

ValueId mediacoating::Coating(const ValueId& oFront, const ValueId& oBack)
{
    if ((IsUnspecified(oFront) && IsUnspecified(oBack)) || (IsNone(oFront) && IsNone(oBack)))
        return ValueId(VAL_UNSPECIFIED);
    // The front alone decides: matte in front with glossy behind gives matte.
    return oFront;
}
