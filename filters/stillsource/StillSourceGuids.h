/*
 * Names the three COM classes that the library's template table offers: the still source filter
 * and its two property pages.
 */
#pragma once
// Class identifiers of the Fermaro library.
#include "com/Guid.h"

inline constexpr com::CLSID CLSID_StillSourceFilter = com::MakeGuid("{A4D3CC37-FDDD-4FCF-812A-EF04BDE18EB5}");
inline constexpr com::CLSID CLSID_StillSourceGeneralPage = com::MakeGuid("{79220D50-EA7F-4B5A-97FF-756D45DCC8F4}");
inline constexpr com::CLSID CLSID_StillSourceAboutPage = com::MakeGuid("{12FD4B2D-BCBC-48D4-BA8F-64C344C7B2E5}");
