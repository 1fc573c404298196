// The supported-feature functions of the capabilities and notification code:
// the values a setting has across the items of the lists on its path, as a
// list, as bounds, and grouped by parent.
#pragma once

#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/attributes/setofsettingids.h"
#include "platform/exports.h"

#include <cstdint>
#include <functional>

class FeatureId;
class SettingIdWithContext;
class Settings;

/// The distinct values `oSettings` holds for `oPath` across all items of the
/// lists on its path (`Settings::GetSetOfValuesAcrossListItems`), as a view
/// of a new specified list of values. With none, `fFound` is cleared and the
/// view is empty; otherwise `fFound` is left as it was.
QDENGINE_API ListOfValuesSettingsReference BuildSupportedFeaturesListForParent(
    const Settings& oSettings, const SettingIdWithContext& oPath, bool& fFound);

/// The smallest and largest number over the same values: an integer gives its
/// number, a range its bounds, an option 0 and its keyword's length, a string
/// 0 and its length, bytes 0 and their count; other kinds add nothing (the
/// bounds then stay 2147483647 and -2147483648). False, bounds untouched,
/// when there are no values.
QDENGINE_API bool CollectSupportedFeaturesForParent(const Settings& oSettings,
                                                    const SettingIdWithContext& oPath,
                                                    std::int32_t& iSmallest,
                                                    std::int32_t& iLargest);

/// Receives one feature of one parent's group.
using SupportedFeatureReceiver =
    std::function<void(const SettingIdWithContext& oParent, const FeatureId& oFeature)>;

/// Groups the status features among the paths of `oPaths` by their parent
/// collection (`StatusFeatureNotifier`: the path's context without list item
/// ids, the job for a top-level feature) in a map named
/// "SupportedFeaturesByParentList" and hands each group to `fnReceive`, one
/// feature at a time, parents in path order and features in number order.
/// Other paths are passed over.
QDENGINE_API void NotifySupportedFeaturesByParentList(const SetOfSettingIds& oPaths,
                                                      const SupportedFeatureReceiver& fnReceive);
