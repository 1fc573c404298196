// AttributeBytesOptionValue: a choice, held as the identifier of what was
// chosen.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"
#include "utilities/attributebytes/attributebytesvalue.h"

class AttributeBytesFeatureId;
class AttributeBytesValueId;

/// An option choice (value type ABVTE_OPTION): it always holds an identifier
/// of any class, which it owns; usually an `AttributeBytesValueId`, an
/// `AttributeBytesNewValueId` for a value made at run time, or an
/// `AttributeBytesFeatureId` in lists of features. Body on the wire: the held
/// identifier's identifier part. Equal and ordered as the held identifiers.
class QDSUPPORT_API AttributeBytesOptionValue final : public AttributeBytesValue
{
public:
    /// Holds the list-item identifier with index 0; specified.
    AttributeBytesOptionValue();
    /// Takes ownership of `poValue`. Requires: not null (else
    /// `ExceptionInvalidArgumentNullPointer`, and nothing is taken).
    AttributeBytesOptionValue(AttributeBytesId* poValue, bool bSpecified = true);
    /// Holds a clone of `oValue`.
    AttributeBytesOptionValue(const AttributeBytesId& oValue, bool bSpecified = true);
    AttributeBytesOptionValue(const AttributeBytesOptionValue& oOther);
    AttributeBytesOptionValue& operator=(const AttributeBytesOptionValue& oOther);
    ~AttributeBytesOptionValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_OPTION; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    /// The held identifier.
    AttributeBytesId& GetValue() { return *m_poValue; }
    const AttributeBytesId& GetValue() const { return *m_poValue; }
    /// Takes ownership of `poValue` and deletes the identifier it replaces
    /// (unless it is the same). Requires: not null.
    void SetValue(AttributeBytesId* poValue);
    /// Holds a clone of `oValue`.
    void SetValue(const AttributeBytesId& oValue);
    /// The held identifier as a value identifier or as a feature identifier;
    /// `ExceptionAttributeValueTypeMismatch` when it is of another class.
    const AttributeBytesValueId& GetValueIdValue() const;
    const AttributeBytesFeatureId& GetFeatureIdValue() const;

    bool operator==(const AttributeBytesOptionValue& oOther) const;
    bool operator<(const AttributeBytesOptionValue& oOther) const;

    /// Writes the value part of an option value holding `oValue`, as
    /// `WriteTypeAndValueState` of such an object would.
    static void WriteOptionValuePart(AttributeBytesWriter& oWriter, const AttributeBytesId& oValue,
                                     bool bSpecified);

protected:
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    AttributeBytesId* m_poValue;  ///< owned; never null
};
