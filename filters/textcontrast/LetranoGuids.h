/*
 * Gives the filter and its four property pages their class ids as compile-time constants, inline
 * so that several source files can share one definition; registration and lookup go by these
 * values, so they must stay fixed.
 */
#pragma once
// Class identifiers of the Letrano library.
#include "com/Guid.h"

inline constexpr com::CLSID CLSID_Letrano = com::MakeGuid("{691B3F04-C25E-4082-B936-7ECB856C79F9}");
inline constexpr com::CLSID CLSID_LetranoGeneralPage = com::MakeGuid("{24EC3750-0FB7-40F5-996E-852C66653A4F}");
inline constexpr com::CLSID CLSID_LetranoAlgorithmPage = com::MakeGuid("{FF7CA82C-B9E5-475B-BF64-CF8D0F330602}");
inline constexpr com::CLSID CLSID_LetranoDebugPage = com::MakeGuid("{DB1CE7E2-5E6D-4704-B072-74F170D95698}");
inline constexpr com::CLSID CLSID_LetranoAboutPage = com::MakeGuid("{AC252BD1-F405-48B2-9C8D-454FAA10A7CD}");
