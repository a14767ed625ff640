#pragma once
// Dialog templates: size and control positions in dialog units, control ids and styles.
#include "win32/Types.h"

#include <optional>
#include <string>
#include <vector>

namespace win32 {

// Window and control styles the templates use.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD DS_CONTROL = 0x00000400;
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD TBS_AUTOTICKS = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;

enum class ControlKind { Static, GroupBox, CheckBox, PushButton, Edit, ComboBox, Trackbar, UpDown };

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    std::u16string text;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD style = 0;
};

struct DialogTemplate {
    int id = 0;
    int cx = 0, cy = 0; // dialog units
    std::u16string font;
    int pointSize = 8;
    DWORD style = 0;
    std::vector<ControlTemplate> controls;
};

// Parses one DIALOG block of a resource script (header line to END); the error text
// names the line that is wrong.
std::optional<DialogTemplate> ParseDialogTemplate(const std::string &block, std::string *error = nullptr);

// Splits a script line into words; quoted words keep blanks and take \" \\ \n \t.
bool SplitScriptLine(const std::string &line, std::vector<std::string> &words, std::string *error);

} // namespace win32
