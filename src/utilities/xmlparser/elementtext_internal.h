// The text of an element as its value is read: its text and CDATA pieces in
// order, joined. Both trees walk their own nodes and hand each piece here.
#pragma once

#include <string>
#include <string_view>

namespace xmlparser
{

class ElementTextJoin final
{
public:
    /// The joined text is written to `rsText`, which views either a piece
    /// itself (nearly always the only one: handed out as it stands) or
    /// `rsScratch`.
    ElementTextJoin(std::string_view& rsText, std::string& rsScratch)
        : m_rsText(rsText), m_rsScratch(rsScratch)
    {
        m_rsText = std::string_view();
    }

    void Add(std::string_view sPiece)
    {
        if (!m_fFound)
        {
            m_rsText = sPiece;
            m_fFound = true;
            return;
        }
        if (!m_fJoined)
        {
            m_rsScratch.assign(m_rsText);
            m_fJoined = true;
        }
        m_rsScratch += sPiece;
        m_rsText = m_rsScratch;
    }

    /// Whether the element has a piece at all.
    bool Found() const { return m_fFound; }

private:
    std::string_view& m_rsText;
    std::string& m_rsScratch;
    bool m_fFound = false;
    bool m_fJoined = false;
};

}  // namespace xmlparser
