// AttributeBytesListTranslator: turns a settings store into an
// attribute-bytes list (the stored form of the private DEVMODE data, of saved
// and default settings and of the registry caches) and back, through a
// channel's filter.
#pragma once

#include "datamodel/translators/attributetranslator.h"
#include "platform/exports.h"
#include "utilities/attributebytes/attributebytesrawlist.h"

#include <memory>

class AttributeBytes;
class AttributeBytesId;
class AttributeBytesIndexedList;
class AttributeBytesList;
class AttributeBytesValue;
class AttributeId;
class AttributeValue;
class ListValue;
class Settings;
class SettingId;

/// Maps each attribute to one `AttributeBytes` item and nested lists to
/// nested item lists:
///
/// | data model                         | attribute bytes                        |
/// |------------------------------------|----------------------------------------|
/// | `FeatureId` (compiled-in / run-time) | `AttributeBytesFeatureId` (enum) /
/// `AttributeBytesNewFeatureId` (name) | | `CapabilityId`                     |
/// `AttributeBytesCapabilityId` / `AttributeBytesNewCapabilityId` | | `ValueId` |
/// `AttributeBytesValueId` / `AttributeBytesNewValueId` (keyword) | | `ListOfValuesItemId` |
/// `AttributeBytesListOfValuesItemId`     | | option, integer, dimension, string, Boolean, range,
/// range of dimension, resolution, bytes, date-time | the value class of the same contents | | list
/// of attributes / list of values | `AttributeBytesListValue`, kind of list 1 / 0 |
///
/// A page-size value cannot be stored: export throws `ExceptionUnhandledSyntax`.
/// Import skips what the present vocabulary lacks or marks deprecated, reads
/// a top-level "input-tray" as "vdrv-input-tray-no-parent-deprecated" and a
/// Boolean "job-sheets" as "vdrv-device-excel-formid-fallback", and makes a
/// run-time value for a keyword that the value dictionary lacks.
///
/// A list from outside (a DEVMODE, saved settings) is read whole, nested
/// lists included, before the store is touched: a damaged or truncated list
/// throws `ExceptionMissingOrBadAttributeBytesFormat` (or the list reader's
/// exception) and leaves the store as it was.
///
/// Owns its filter; refers to the store, which outlives it. Used on the
/// store's thread.
class QDENGINE_API AttributeBytesListTranslator final : public AttributeTranslator
{
public:
    AttributeBytesListTranslator(std::unique_ptr<AttributeFilter> poFilter, Settings& oSettings);
    ~AttributeBytesListTranslator() override;

    /// The filtered settings of the store. Throws `ExceptionUnhandledSyntax`
    /// for a value that the list cannot carry; the store is unchanged.
    AttributeBytesRawList ExportSettings() const;
    /// The same items, written through `oOut` (into a larger state); on a
    /// throw the appender holds part of them and is not to be committed.
    void ExportSettings(AttributeBytesRawListAppender& oOut) const;
    /// Imports `oList` into the store under the list action; the changes
    /// reach the store's observers as notifications.
    void ImportSettings(const AttributeBytesList& oList, SourceOfTranslatorDataEnum eSource,
                        ImportListOfValuesActionEnum eAction);
    /// The same for a list that the caller has already indexed (the form
    /// the default settings import).
    void ImportSettings(AttributeBytesIndexedList& oList, SourceOfTranslatorDataEnum eSource,
                        ImportListOfValuesActionEnum eAction);

    std::unique_ptr<ImportState> CreateImportState(
        std::unique_ptr<AttributeFilter> poFilter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(
        const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool f2) override;

    /// Reads every item of `oList` and of its nested lists: a damaged list
    /// throws here, before anything is imported.
    static void CheckWholeList(const AttributeBytesList& oList);
    /// `ImportSettings` of a list the caller has read whole with
    /// `CheckWholeList` already.
    void ImportCheckedSettings(const AttributeBytesList& oList, SourceOfTranslatorDataEnum eSource,
                               ImportListOfValuesActionEnum eAction);

    /// The value enum it is given, for every value.
    static std::int32_t ConvertDeprecatedValueEnumToReplacementEnum(std::int32_t iValue)
    {
        return iValue;
    }

private:
    /// `poParent` is the list's path, or null when the filter asks about no
    /// path (it passes everything), so that no path is built.
    void ExportAttributeList(const ListValue& oList, const SettingIdWithContext* poParent,
                             AttributeBytesRawListAppender& oOut, bool& fAnySpecified) const;
    void ExportAttributeInstance(const Attribute& oAttribute, const SettingIdWithContext* poParent,
                                 AttributeBytesRawListAppender& oOut, bool& fAnySpecified) const;

    void ImportAttributeBytesList(SourceOfTranslatorDataEnum eSource,
                                  ImportListOfValuesActionEnum eAction,
                                  SingleSettingsImportState& oState,
                                  const SettingIdWithContext& oPath,
                                  const AttributeBytesList& oItems, bool fImportedSpecified,
                                  bool fParentWasUnspecified, bool fParentIsUnspecified,
                                  ListValue& oDestination);
    void ImportAttributeBytesInstance(SourceOfTranslatorDataEnum eSource,
                                      ImportListOfValuesActionEnum eAction,
                                      SingleSettingsImportState& oState,
                                      const SettingIdWithContext& oParentPath,
                                      const AttributeBytes& oItem, bool fParentWasUnspecified,
                                      bool fParentIsUnspecified, bool fSourceHasOneItem,
                                      std::uint32_t uElements, ListValue& oParent);
    static std::unique_ptr<AttributeId> ConvertToAttributeId(const AttributeBytesId& oId,
                                                             const SettingIdWithContext* poParent);
    static std::unique_ptr<AttributeValue> ConvertToAttributeValue(
        const SettingIdWithContext& oChildPath, const AttributeBytesValue& oValue);
    static std::unique_ptr<AttributeId> ConvertToOptionAttributeId(const SettingId& oSetting,
                                                                   const AttributeBytesId& oId);

    Settings& m_oSettings;
};
