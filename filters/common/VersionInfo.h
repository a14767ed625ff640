#pragma once
// Readers of a file's version block, and of the library's own one.
#include "win32/Types.h"
#include "win32/VersionBlock.h"

#include <string>

// The numbers of the library's own module, About page and strings; each library defines it.
struct LibraryIdentity {
    win32::LPCWSTR moduleName; // the name its own file is found by
    int idsAbout;              // title of the About page
    int idcVersion;            // the About dialog's version text
    int idcCopyright;          // the About dialog's copyright text
};
extern const LibraryIdentity g_LibraryIdentity;

inline constexpr int IDD_ABOUT = 103;
inline constexpr int IDS_VERSION = 27002;
inline constexpr int IDS_VERSION_NUMBER = 27003;
inline constexpr int IDS_32BIT = 27005;

class CVersionInfo : public win32::VS_FIXEDFILEINFO {
public:
    CVersionInfo();
    CVersionInfo(const CVersionInfo &) = delete;
    CVersionInfo &operator=(const CVersionInfo &) = delete;
    virtual ~CVersionInfo();

    win32::BOOL Load(win32::LPCWSTR path);
    win32::BOOL QueryStringValue(win32::LPCWSTR name, void **ppValue, win32::UINT *pcch);

protected:
    void Clear();

    void *m_pVersionBlock = nullptr;
    const win32::DWORD *m_pTranslations = nullptr; // language | code page << 16
    win32::UINT m_cTranslations = 0;
};

class CAppVersionInfo : public CVersionInfo {
public:
    CAppVersionInfo();
    win32::BOOL Reload();
    // "Version 1.0 (Build 40)", with " [BETA]" for a pre-release and ", 32-bit." under WOW64.
    win32::BOOL GetVersionString(std::u16string &text);
    // The copyright notice up to its first full stop.
    win32::BOOL GetCopyrightString(std::u16string &text);
};
