// The operators of the PCL XL writer for fonts, text and user streams.
#include "renderingutilities/watermark/cwmutil.h"
#include "renderingutilities/watermark/pclxlemitter.h"
#include "renderingutilities/watermark/pclxlemitter_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

using namespace pclxlemitterinternal;

// ---------------------------------------------------------------------------
// Fonts and text

bool PCLXLEmitter::FontNameOperator(const CVString& sName, BYTE byOperator, bool bFormat,
                                    ByteBuffer& out)
{
    const std::vector<BYTE> v = AnsiBytes(sName);
    if (v.empty())
        return false;
    xl_data_ubyte_array(static_cast<DWORD>(v.size()), v.data(), out);
    xl_attribute(0xA8, out);
    if (bFormat)
    {
        xl_data_ubyte(0, out);
        xl_attribute(0xA9, out);
    }
    Op(out, byOperator);
    return true;
}

bool PCLXLEmitter::xl_BeginFontHeader(const CVString& sName, ByteBuffer& out)
{
    return FontNameOperator(sName, 0x4F, true, out);
}

bool PCLXLEmitter::xl_ReadFontHeader(WORD len, const BYTE* pData, ByteBuffer& out)
{
    xl_data_uint16(len, out);
    xl_attribute(0xA7, out);
    Op(out, 0x50);
    return xl_embeddeddata(len, pData, out);
}

bool PCLXLEmitter::xl_EndFontHeader(ByteBuffer& out)
{
    Op(out, 0x51);
    return true;
}

bool PCLXLEmitter::xl_BeginChar(const CVString& sName, ByteBuffer& out)
{
    return FontNameOperator(sName, 0x52, false, out);
}

bool PCLXLEmitter::xl_ReadChar(WORD wCode, DWORD len, const BYTE* pData, ByteBuffer& out)
{
    xl_data_uint16(wCode, out);
    xl_attribute(0xA2, out);
    xl_data_uint32(len, out);
    xl_attribute(0xA3, out);
    Op(out, 0x53);
    return xl_embeddeddata(len, pData, out);
}

bool PCLXLEmitter::xl_EndChar(ByteBuffer& out)
{
    Op(out, 0x54);
    return true;
}

bool PCLXLEmitter::xl_RemoveFont(const CVString& sName, ByteBuffer& out)
{
    return FontNameOperator(sName, 0x55, false, out);
}

bool PCLXLEmitter::xl_SetFont(const CVString& sName, float fSize, WORD wSymbolSet, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_sFontName.Compare(sName) == 0 && m_fCharSize == fSize &&
        m_wSymbolSet == wSymbolSet)
        return true;
    m_sFontName = sName;
    m_fCharSize = fSize;
    m_wSymbolSet = wSymbolSet;
    const std::vector<BYTE> v = AnsiBytes(sName);
    xl_data_ubyte_array(static_cast<DWORD>(v.size()), v.data(), out);
    xl_attribute(0xA8, out);
    xl_data_real32(fSize, out);
    xl_attribute(0xA6, out);
    xl_data_uint16(wSymbolSet, out);
    xl_attribute(0xAA, out);
    Op(out, 0x6F);
    return true;
}

bool PCLXLEmitter::xl_SetCharAngle(WORD wAngle, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_sCharAngle == static_cast<std::int16_t>(wAngle))
        return true;
    m_sCharAngle = static_cast<std::int16_t>(wAngle);
    xl_data_uint16(wAngle, out);
    xl_attribute(0xA1, out);
    Op(out, 0x64);
    return true;
}

bool PCLXLEmitter::AngleAgain(ByteBuffer& out)
{
    if (m_byFontUndetermined != 0)
        return true;
    xl_data_uint16(static_cast<WORD>(m_sCharAngle), out);
    xl_attribute(0xA1, out);
    Op(out, 0x64);
    return true;
}

bool PCLXLEmitter::xl_SetCharScale(float x, float y, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_fCharScaleX == x && m_fCharScaleY == y)
        return true;
    m_fCharScaleX = x;
    m_fCharScaleY = y;
    xl_data_real32_xy(x, y, out);
    xl_attribute(0xA4, out);
    Op(out, 0x65);
    return AngleAgain(out);
}

bool PCLXLEmitter::xl_SetCharShear(float x, float y, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_fCharShearX == x && m_fCharShearY == y)
        return true;
    m_fCharShearX = x;
    m_fCharShearY = y;
    xl_data_real32_xy(x, y, out);
    xl_attribute(0xA5, out);
    Op(out, 0x66);
    return AngleAgain(out);
}

bool PCLXLEmitter::xl_SetCharBoldValue(float fBold, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_fBold == fBold)
        return true;
    m_fBold = fBold;
    xl_data_real32(fBold, out);
    xl_attribute(0xB1, out);
    Op(out, 0x7D);
    return true;
}

bool PCLXLEmitter::xl_SetCharSubMode(WORD n, const BYTE* pModes, ByteBuffer& out)
{
    const BYTE byFirst = (n > 0 && pModes != nullptr) ? pModes[0] : 0;
    if (m_byFontUndetermined == 0 && m_bySubMode == byFirst)
        return true;
    m_bySubMode = byFirst;
    xl_data_ubyte_array(n, pModes, out);
    xl_attribute(0xAC, out);
    Op(out, 0x81);
    return true;
}

bool PCLXLEmitter::xl_SetCharAttributes(BYTE byWritingMode, ByteBuffer& out)
{
    if (m_byFontUndetermined == 0 && m_byCharAttributes == byWritingMode)
        return true;
    m_byCharAttributes = byWritingMode;
    xl_data_ubyte(byWritingMode, out);
    xl_attribute(0xAD, out);
    Op(out, 0x56);
    return true;
}

bool PCLXLEmitter::TextOperator(DWORD n, const BYTE* pBytes, bool bWide, const std::int16_t* pX,
                                const std::int16_t* pY, BYTE byOperator, ByteBuffer& out)
{
    if (bWide)
    {
        xl_data_uint16_array_hdr(n, out);
        for (DWORD i = 0; i < n; ++i)
        {
            out.push_back(
                pBytes[std::size_t{2} * i]);  // the codes as they lie in memory, low byte first
            out.push_back(pBytes[2 * i + 1]);
        }
    }
    else
    {
        xl_data_ubyte_array(n, pBytes, out);
    }
    xl_attribute(0xAB, out);
    if (pX != nullptr)
    {
        xl_data_sint16_array(n, pX, out);
        xl_attribute(0xAF, out);
    }
    if (pY != nullptr)
    {
        xl_data_sint16_array(n, pY, out);
        xl_attribute(0xB0, out);
    }
    Op(out, byOperator);
    m_byFontUndetermined = 0;
    return true;
}

bool PCLXLEmitter::xl_Text(WORD n, const WORD* pCodes, const std::int16_t* pXSpacing,
                           const std::int16_t* pYSpacing, ByteBuffer& out)
{
    return TextOperator(n, reinterpret_cast<const BYTE*>(pCodes), true, pXSpacing, pYSpacing, 0xA8,
                        out);
}

bool PCLXLEmitter::xl_Text(const CVString& sText, const std::int16_t* pXSpacing,
                           const std::int16_t* pYSpacing, ByteBuffer& out)
{
    const std::vector<BYTE> v = AnsiBytes(sText);
    return TextOperator(static_cast<DWORD>(v.size()), v.data(), false, pXSpacing, pYSpacing, 0xA8,
                        out);
}

bool PCLXLEmitter::xl_TextPath(WORD n, const WORD* pCodes, const std::int16_t* pXSpacing,
                               const std::int16_t* pYSpacing, ByteBuffer& out)
{
    return TextOperator(n, reinterpret_cast<const BYTE*>(pCodes), true, pXSpacing, pYSpacing, 0xA9,
                        out);
}

// ---------------------------------------------------------------------------
// User streams

bool PCLXLEmitter::StreamNameOperator(const CVString& sName, BYTE byOperator, ByteBuffer& out)
{
    const std::vector<BYTE> v = AnsiBytes(sName);
    if (v.empty())
        return false;
    xl_data_stream_array(static_cast<DWORD>(v.size()), v.data(), out);
    xl_attribute(0x8B, out);
    Op(out, byOperator);
    return true;
}

bool PCLXLEmitter::xl_beginstream(const CVString& sName, ByteBuffer& out)
{
    return StreamNameOperator(sName, 0x5B, out);
}

bool PCLXLEmitter::xl_readstream(DWORD len, ByteBuffer& out)
{
    xl_data_uint32(len, out);
    xl_attribute(0x8C, out);
    Op(out, 0x5C);
    return true;
}

bool PCLXLEmitter::xl_endstream(ByteBuffer& out)
{
    Op(out, 0x5D);
    return true;
}

bool PCLXLEmitter::xl_execstream(const CVString& sName, ByteBuffer& out)
{
    return StreamNameOperator(sName, 0x5E, out);
}

bool PCLXLEmitter::xl_removestream(const CVString& sName, ByteBuffer& out)
{
    return StreamNameOperator(sName, 0x5F, out);
}
