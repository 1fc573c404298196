// The phonebook's warning dialog: one text, the warning icon and one button,
// made from a template of the host program (the one for right-to-left
// languages mirrors it). The core library's resource table carries both
// templates, so that every program that loads the core library has them.
#pragma once

namespace phonebookwarning
{

inline constexpr int kTemplate = 187;
inline constexpr int kTemplateRightToLeft = 32803;
inline constexpr int kButton = 1257;
inline constexpr int kText = 1258;
inline constexpr int kIcon = 1260;

}  // namespace phonebookwarning
