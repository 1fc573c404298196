// MappingData: one model's entry of a model mapping file: the model, its
// SNMP sysObjectIds and the data string of its info keys.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

/// A value object. The data string is key "=" value ";" repeated. Never throws
/// except std::bad_alloc.
class QDSUPPORT_API MappingData
{
public:
    MappingData() = default;
    /// The model line is split at every ","; piece 0 is the model (untrimmed),
    /// every further piece, trimmed, a sysObjectId.
    MappingData(const CVString& sModelLine, const CVString& sData);
    MappingData(const MappingData&) = default;
    MappingData& operator=(const MappingData&) = default;
    virtual ~MappingData() = default;

    void Clear();
    void SetMapData(const CVString& sData) { m_sData = sData; }
    const CVString& GetModel() const { return m_sModel; }
    void GetSysObjectIds(std::vector<CVString>& vsIds) const { vsIds = m_vsSysObjectIds; }

    /// The value of the first occurrence of pszKey anywhere in the data string
    /// (case-sensitive): the text after the next "=" up to the next ";" (or the
    /// end). Empty when the data string is blank or the key or "=" is missing.
    /// The bool is not used.
    CVString GetData(const char16_t* pszKey, bool fUnused = false) const;
    /// Both models split at every space, the pieces "Velkor" dropped on both
    /// sides; equal piece counts and equal pieces (case-sensitive).
    bool MatchesModel(const CVString& sModel) const;
    /// An own sysObjectId that oid contains as text and whose dot-separated
    /// parts are a prefix of oid's parts.
    bool MatchesSysObjectId(const CVString& sOid) const;

private:
    CVString m_sModel;
    std::vector<CVString> m_vsSysObjectIds;
    CVString m_sData;
};
