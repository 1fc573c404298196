// The small helpers shared by the PCL XL writer's operator files: an
// operator byte, a text's ANSI bytes, an angle folded into one turn, and
// whether two points are the same. Used only inside this folder.
#pragma once

#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

namespace pclxlemitterinternal
{

inline void Op(ByteBuffer& out, unsigned byOperator)
{
    out.push_back(static_cast<BYTE>(byOperator));
}

inline std::vector<BYTE> AnsiBytes(const CVString& s)
{
    std::vector<char> v = s.GetAsMultiByte(0);
    if (!v.empty())
        v.pop_back();
    return std::vector<BYTE>(v.begin(), v.end());
}

inline std::int16_t FoldAngle(std::int16_t angle)
{
    if (angle > 360)
        return static_cast<std::int16_t>(((angle - 361) % 360) + 1);
    if (angle < -360)
        return static_cast<std::int16_t>(-(((-angle - 361) % 360) + 1));
    return angle;
}

inline bool SamePoint(POINTL a, POINTL b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace pclxlemitterinternal
