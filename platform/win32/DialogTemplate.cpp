/*
 * Turns the text of one DIALOG block into a DialogTemplate. The parser reads the block line by
 * line, has each line cut into words, and looks keywords and style names up in two constant
 * tables. A quoted word keeps a leading quote after splitting, which is how the parser tells texts
 * from numbers and keywords. The first line with words must be the header, control lines follow,
 * and END closes the block; the first wrong line ends the parse without a template.
 */
#include "win32/DialogTemplate.h"

#include "win32/Text.h"

#include <cstdlib>
#include <sstream>

namespace win32 {

// The vector is emptied first, so one vector can serve line after line. On failure it still holds
// the words found before the unterminated text. A blank or comment line succeeds with no words.
bool SplitScriptLine(const std::string &line, std::vector<std::string> &words, std::string *error)
{
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // CR counts as a blank because std::getline leaves it on lines that end in CR LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Starts a comment only where a new word could begin: A#B stays one word, and a # inside
        // quotes is text.
        if (c == '#')
            break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // An escape other than \n and \t stands for the character itself, so a\"b yields
                // a"b. A backslash as the last character of the line has nothing to escape and is
                // added as it is.
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    word += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    word += d;
                }
            }
            if (!closed) {
                if (error)
                    *error = "unterminated text";
                return false;
            }
            // Even an empty text becomes a word of one character, so no word is ever empty and
            // callers may read its first character without a length check.
            words.push_back("\"" + word); // a leading quote marks a text
            continue;
        }
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            word += line[i++];
        words.push_back(word);
    }
    return true;
}

namespace {

// Base 0 lets strtol take decimal, 0x hexadecimal and leading-zero octal: 0x10 is 16 and 010 is 8.
// The whole word must be used up, so 12px fails, and a quoted "12" is refused as a text.
bool ToInt(const std::string &w, long &v)
{
    if (w.empty() || w[0] == '"')
        return false;
    char *end = nullptr;
    v = std::strtol(w.c_str(), &end, 0);
    return end && *end == 0;
}

// Drops the leading quote mark; the word must be a quoted one, or its first real character would
// be lost.
std::u16string Text(const std::string &w) { return FromUtf8(w.substr(1)); }

// A control keyword with the kind it creates and the style it starts from. Several keywords may
// share a kind: LTEXT, RTEXT and CTEXT differ only in style.
struct KindName {
    const char *name;
    ControlKind kind;
    DWORD style;
};
constexpr KindName kKinds[] = {
    {"LTEXT", ControlKind::Static, SS_LEFT},
    {"RTEXT", ControlKind::Static, SS_RIGHT},
    {"CTEXT", ControlKind::Static, SS_CENTER},
    {"GROUPBOX", ControlKind::GroupBox, BS_GROUPBOX},
    {"CHECKBOX", ControlKind::CheckBox, BS_AUTOCHECKBOX},
    {"PUSHBUTTON", ControlKind::PushButton, BS_PUSHBUTTON},
    {"DEFPUSHBUTTON", ControlKind::PushButton, BS_DEFPUSHBUTTON},
    {"EDITTEXT", ControlKind::Edit, 0},
    {"COMBOBOX", ControlKind::ComboBox, CBS_DROPDOWNLIST},
    {"TRACKBAR", ControlKind::Trackbar, 0},
    {"UPDOWN", ControlKind::UpDown, 0},
};

struct StyleName {
    const char *name;
    DWORD bits;
};
// Header and control lines share this table, and the parser does not check that a style suits the
// control. Bits overlap between kinds (OWNERDRAW and AUTOBUDDY are both 0x10), so a style value
// has meaning only together with its kind.
constexpr StyleName kStyles[] = {
    {"READONLY", ES_READONLY},        {"NUMBER", ES_NUMBER},           {"OWNERDRAW", CBS_OWNERDRAWFIXED},
    {"HASSTRINGS", CBS_HASSTRINGS},   {"AUTOTICKS", TBS_AUTOTICKS},    {"SETBUDDYINT", UDS_SETBUDDYINT},
    {"ALIGNRIGHT", UDS_ALIGNRIGHT},   {"AUTOBUDDY", UDS_AUTOBUDDY},    {"ARROWKEYS", UDS_ARROWKEYS},
    {"CHILD", WS_CHILD},              {"CONTROL", DS_CONTROL},
};

bool Fail(std::string *error, int line, const std::string &what)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

} // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const std::string &block, std::string *error)
{
    std::istringstream in(block);
    std::string line;
    std::vector<std::string> w;
    DialogTemplate dlg;
    bool header = false, ended = false;
    int n = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the number in an error matches the line's place
        // in the block, starting at 1.
        ++n;
        std::string why;
        if (!SplitScriptLine(line, w, &why)) {
            Fail(error, n, why);
            return std::nullopt;
        }
        if (w.empty())
            continue;
        // Tested after the check for empty lines, so blanks and comments may still follow END.
        if (ended) {
            Fail(error, n, "text after END");
            return std::nullopt;
        }
        if (!header) {
            // DIALOG id cx cy "font" points [styles]
            long id, cx, cy, pt;
            // The size test comes first and guards the indexed words after it.
            if (w.size() < 6 || w[0] != "DIALOG" || !ToInt(w[1], id) || !ToInt(w[2], cx) || !ToInt(w[3], cy) ||
                w[4][0] != '"' || !ToInt(w[5], pt)) {
                Fail(error, n, "expected DIALOG id width height \"font\" points");
                return std::nullopt;
            }
            dlg.id = int(id);
            dlg.cx = int(cx);
            dlg.cy = int(cy);
            dlg.font = Text(w[4]);
            dlg.pointSize = int(pt);
            for (std::size_t i = 6; i < w.size(); ++i) {
                bool known = false;
                for (const auto &s : kStyles)
                    if (w[i] == s.name) {
                        dlg.style |= s.bits;
                        known = true;
                    }
                if (!known) {
                    Fail(error, n, "unknown style " + w[i]);
                    return std::nullopt;
                }
            }
            header = true;
            continue;
        }
        if (w[0] == "END") {
            ended = true;
            continue;
        }
        // KIND id "text" x y cx cy [styles]
        const KindName *kind = nullptr;
        // Keywords match exactly, including case; an unknown one leaves kind null and is reported
        // with the same message as a malformed line.
        for (const auto &k : kKinds)
            if (w[0] == k.name)
                kind = &k;
        long id, x, y, cx, cy;
        // The text field is required even for controls that show none; such lines carry "" to keep
        // the numbers in their places.
        if (!kind || w.size() < 7 || !ToInt(w[1], id) || w[2][0] != '"' || !ToInt(w[3], x) || !ToInt(w[4], y) ||
            !ToInt(w[5], cx) || !ToInt(w[6], cy)) {
            Fail(error, n, "expected KIND id \"text\" x y width height");
            return std::nullopt;
        }
        ControlTemplate c;
        c.kind = kind->kind;
        c.style = kind->style;
        c.id = int(id);
        c.text = Text(w[2]);
        c.x = int(x);
        c.y = int(y);
        c.cx = int(cx);
        c.cy = int(cy);
        for (std::size_t i = 7; i < w.size(); ++i) {
            bool known = false;
            for (const auto &s : kStyles)
                if (w[i] == s.name) {
                    // Named styles add to the keyword's own bits: COMBOBOX with OWNERDRAW and
                    // HASSTRINGS gives 0x3 | 0x10 | 0x200 = 0x213.
                    c.style |= s.bits;
                    known = true;
                }
            if (!known) {
                Fail(error, n, "unknown style " + w[i]);
                return std::nullopt;
            }
        }
        dlg.controls.push_back(c);
    }
    // Catches a block with no header as well as one cut off before END. The number reported is
    // that of the last line read, or 0 for an empty block.
    if (!header || !ended) {
        Fail(error, n, "incomplete DIALOG block");
        return std::nullopt;
    }
    return dlg;
}

} // namespace win32
