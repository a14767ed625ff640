// Build-time resource compiler: turns a resource script (version block, string table,
// dialog templates) into a C++ source whose data lands in the library's ".wrsrc" section.
//   win32_rc <script> <output.cpp>
#include "win32/DialogTemplate.h"
#include "win32/Resources.h"
#include "win32/Text.h"
#include "win32/VersionBlock.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace win32;

namespace {

[[noreturn]] void Die(const std::string &script, int line, const std::string &what)
{
    std::cerr << script << ":" << line << ": " << what << "\n";
    std::exit(1);
}

// Base 0 lets the script write 0x409 for hex, and also makes a leading zero octal: 010 is 8. The
// whole word has to be used up, so "12x" is refused. v may be overwritten even when the result is
// false.
bool Num(const std::string &w, unsigned long &v)
{
    if (w.empty() || w[0] == '"')
        return false;
    char *end = nullptr;
    v = std::strtoul(w.c_str(), &end, 0);
    return *end == 0;
}

// A quoted word keeps its opening quote as a marker, which tells the text "12" from the number 12.
// IsText tests for it and Text drops it, so call Text only after IsText.
std::u16string Text(const std::string &w) { return FromUtf8(w.substr(1)); }
bool IsText(const std::string &w) { return !w.empty() && w[0] == '"'; }

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: win32_rc <script> <output.cpp>\n";
        return 2;
    }
    std::string script = argv[1];
    std::ifstream in(script);
    if (!in)
        Die(script, 0, "cannot read the script");
    std::vector<ResourceEntry> entries;
    std::string line;
    std::vector<std::string> w;
    int n = 0;
    // The block being read. Blocks do not nest: each END returns to Top, the one state where a new
    // block can start.
    enum { Top, Version, Strings, Dialog } state = Top;
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    std::vector<VersionStringTable> tables;
    std::vector<DWORD> translations;
    std::string dialog;
    int dialogLine = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string why;
        if (!SplitScriptLine(line, w, &why))
            Die(script, n, why);
        // Lines without words are skipped in every state, so they never reach the dialog text but
        // still count in n.
        if (w.empty())
            continue;
        switch (state) {
        case Top:
            if (w[0] == "VERSIONINFO")
                state = Version;
            else if (w[0] == "STRINGTABLE")
                state = Strings;
            else if (w[0] == "DIALOG") {
                state = Dialog;
                dialog = line + "\n";
                // Kept because the dialog is parsed only at its END; a parse error is reported at
                // the line where the block began.
                dialogLine = n;
            } else
                Die(script, n, "expected VERSIONINFO, STRINGTABLE or DIALOG");
            break;
        case Version: {
            unsigned long a, b, c, d;
            if (w[0] == "END") {
                // The block is built only at END, as its lines may come in any order apart from
                // VALUE, which needs a BLOCK before it.
                entries.push_back({RT_VERSION, VS_VERSION_INFO, BuildVersionBlock(fixed, tables, translations)});
                state = Top;
            } else if ((w[0] == "FILEVERSION" || w[0] == "PRODUCTVERSION") && w.size() == 5 && Num(w[1], a) &&
                       Num(w[2], b) && Num(w[3], c) && Num(w[4], d)) {
                // Two 16-bit parts per DWORD, the more significant one high: 1 2 3 4 gives
                // 0x00010002 and 0x00030004.
                DWORD ms = DWORD((a << 16) | b), ls = DWORD((c << 16) | d);
                if (w[0] == "FILEVERSION") {
                    fixed.dwFileVersionMS = ms;
                    fixed.dwFileVersionLS = ls;
                } else {
                    fixed.dwProductVersionMS = ms;
                    fixed.dwProductVersionLS = ls;
                }
            } else if (w.size() == 2 && Num(w[1], a) && w[0] == "FILEFLAGSMASK") {
                fixed.dwFileFlagsMask = DWORD(a);
            } else if (w.size() == 2 && Num(w[1], a) && w[0] == "FILEFLAGS") {
                fixed.dwFileFlags = DWORD(a);
            } else if (w.size() == 2 && Num(w[1], a) && w[0] == "FILEOS") {
                fixed.dwFileOS = DWORD(a);
            } else if (w.size() == 2 && Num(w[1], a) && w[0] == "FILETYPE") {
                fixed.dwFileType = DWORD(a);
            } else if (w[0] == "BLOCK" && w.size() == 2 && IsText(w[1])) {
                tables.push_back({Text(w[1]), {}});
            } else if (w[0] == "VALUE" && w.size() == 3 && IsText(w[1]) && IsText(w[2]) && !tables.empty()) {
                // Goes into the table of the latest BLOCK; without one, the line is refused as
                // unknown.
                tables.back().values.emplace_back(Text(w[1]), Text(w[2]));
            } else if (w[0] == "TRANSLATION" && w.size() == 3 && Num(w[1], a) && Num(w[2], b)) {
                // Language in the low word, code page in the high one: 0x409 1200 becomes
                // 0x04B00409.
                translations.push_back(DWORD(a & 0xFFFF) | DWORD((b & 0xFFFF) << 16));
            } else {
                Die(script, n, "unknown version line");
            }
            break;
        }
        case Strings: {
            unsigned long id;
            if (w[0] == "END") {
                state = Top;
            } else if (w.size() == 2 && Num(w[0], id) && IsText(w[1])) {
                std::u16string t = Text(w[1]);
                // Stored as UTF-16 bytes without a terminator; the length of the entry marks the
                // end of the text.
                entries.push_back({RT_STRING, DWORD(id), std::string(reinterpret_cast<const char *>(t.data()), t.size() * 2)});
            } else {
                Die(script, n, "expected: id \"text\"");
            }
            break;
        }
        case Dialog:
            dialog += line + "\n";
            if (w[0] == "END") {
                std::string error;
                // Parsed here to check the template and get its id. What is stored is the script
                // text itself, so whoever loads the entry has to parse it again.
                auto dlg = ParseDialogTemplate(dialog, &error);
                if (!dlg)
                    Die(script, dialogLine, error);
                entries.push_back({RT_DIALOG, DWORD(dlg->id), dialog});
                state = Top;
            }
            break;
        }
    }
    // The script ended inside a block, whose entry would otherwise be dropped silently, since
    // entries for versions and dialogs are added at END.
    if (state != Top)
        Die(script, n, "block without END");

    std::string blob = PackResources(entries);
    // Nothing in the generated source refers to the array, so the "used" attribute is needed to
    // keep the compiler from discarding it.
    std::ostringstream out;
    out << "// Generated from " << script << " by win32_rc.\n"
        << "__attribute__((section(\".wrsrc\"), used, aligned(4)))\n"
        << "static const unsigned char kResources[" << blob.size() << "] = {";
    for (std::size_t i = 0; i < blob.size(); ++i) {
        if (i % 16 == 0)
            out << "\n   ";
        // Through unsigned char first, or a byte such as 0xFF could be negative and print as
        // 4294967295.
        out << " " << unsigned(static_cast<unsigned char>(blob[i])) << ",";
    }
    out << "\n};\n";
    // Written under a temporary name and then renamed, so a run that stops before the rename
    // leaves an existing output as it was. The inner scope closes the stream before the file is
    // renamed.
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary);
        o << out.str();
        if (!o)
            Die(argv[2], 0, "cannot write the output");
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0)
        Die(argv[2], 0, "cannot write the output");
    return 0;
}
