/*
 * Class identifiers for the filter and its two property pages; registered libraries and saved
 * graphs depend on these values staying unchanged.
 */
#pragma once
// Class identifiers of the alpha library.
#include "com/Guid.h"

inline constexpr com::CLSID CLSID_AlphaFilter = com::MakeGuid("{1A2721AA-19C5-4716-AD4F-5798C71F8D4A}");
inline constexpr com::CLSID CLSID_AlphaFilterGeneralPage = com::MakeGuid("{68D1E079-D4C4-4859-B5EC-2EB08FDCE104}");
inline constexpr com::CLSID CLSID_AlphaFilterAboutPage = com::MakeGuid("{42D4B869-82C4-4DCD-A08D-05C9B2A47C92}");
