#pragma once
// Text files, a message formatter with levels, and the log file that joins them.
#include "com/Types.h"
#include "win32/Types.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string>

// GetLastError as a result code: 0 and below as they are, others in the Win32 facility.
com::HRESULT HResultFromLastError();

// Open-mode word of CTextFile::Open.
namespace textfile {
inline constexpr win32::DWORD kRead = 0;            // "rt", existing file
inline constexpr win32::DWORD kAppend = 1;          // "at", existing file, write only
inline constexpr win32::DWORD kReadWrite = 2;       // "r+t", existing file
inline constexpr win32::DWORD kCreate = 4;          // "w+t"; with kOpenAlways "a+t"
inline constexpr win32::DWORD kOpenAlways = 0x8;
inline constexpr win32::DWORD kAnsi = 0x00;
inline constexpr win32::DWORD kUtf8 = 0x10;
inline constexpr win32::DWORD kUtf16 = 0x20;
inline constexpr win32::DWORD kUtf16Bom = 0x30;
inline constexpr win32::DWORD kNoInherit = 0x80;
inline constexpr win32::DWORD kDenyReadWrite = 0x100;
inline constexpr win32::DWORD kDenyWrite = 0x200;
inline constexpr win32::DWORD kDenyRead = 0x300;
inline constexpr win32::DWORD kDenyNone = 0x400;
inline constexpr win32::DWORD kSecure = 0x500;
inline constexpr win32::DWORD kRandomAccess = 0x1000;
inline constexpr win32::DWORD kSequentialAccess = 0x2000;
} // namespace textfile

inline constexpr win32::DWORD FILE_BEGIN = 0;
inline constexpr win32::DWORD FILE_CURRENT = 1;
inline constexpr win32::DWORD FILE_END = 2;

// A text file over a buffered stream; texts are converted to the file's encoding
// (ANSI, UTF-8, UTF-16LE) on the way. Line ends are written as they are given.
class CTextFile {
public:
    CTextFile() = default;
    CTextFile(const CTextFile &) = delete;
    CTextFile &operator=(const CTextFile &) = delete;
    virtual ~CTextFile();
    virtual void Close();
    virtual com::HRESULT Open(win32::LPCWSTR path, win32::DWORD mode);
    virtual com::HRESULT Flush();
    virtual com::HRESULT Seek(win32::DWORD origin, win32::LONGLONG *position);
    virtual com::HRESULT Truncate();
    virtual com::HRESULT GetSize(win32::LONGLONG *size);
    virtual com::HRESULT WriteString(win32::LPCWSTR text);
    virtual com::HRESULT ReadLine(std::u16string &line);
    virtual com::HRESULT ReadString(win32::WCHAR *buffer, int cchMax);

    bool IsOpen() const { return m_pStream != nullptr; }

protected:
    std::FILE *m_pStream = nullptr;
    win32::HANDLE m_hFile = win32::INVALID_HANDLE_VALUE;
    win32::DWORD m_dwEncoding = 0;

private:
    bool ReadUnit(char16_t &unit, com::HRESULT &hr);
    char16_t m_pendingUnit = 0;
};

// Message levels and flags of a flags word.
inline constexpr win32::DWORD MSG_DEBUG = 0x1000;
inline constexpr win32::DWORD MSG_PLAIN = 0x2000;
inline constexpr win32::DWORD MSG_ERROR = 0x4000;
inline constexpr win32::DWORD MSG_WARNING = 0x8000;
inline constexpr win32::DWORD MSG_INFO = 0x10000;
inline constexpr win32::DWORD MSG_LEVEL_BITS = 0xFF000;
inline constexpr win32::DWORD MSG_NOT_FORMAT = 0x100000;
inline constexpr win32::DWORD MSG_CONTINUATION = 0x200000;
inline constexpr win32::DWORD MSG_NEWLINE = 0x400000;
// Options.
inline constexpr win32::DWORD MSGOPT_TIMESTAMP = 0x1;
inline constexpr win32::DWORD MSGOPT_LEVEL_PREFIX = 0x2;
inline constexpr win32::DWORD MSGOPT_PREFIX_FIRST = 0x4;
inline constexpr std::size_t MESSAGE_LINE_CHARS = 1024;

// The letter of a level: D, E, W, I, or X for any other.
win32::WCHAR LevelLetter(win32::DWORD level);

class CMessageWriter {
public:
    CMessageWriter() = default;
    virtual ~CMessageWriter() = default;

    virtual int WriteV(win32::LPCWSTR format, win32::DWORD flags, com::HRESULT hr, va_list args);
    virtual int WriteResourceV(win32::UINT id, win32::DWORD flags, com::HRESULT hr, va_list args);
    virtual void OutputString(win32::LPCWSTR line);
    virtual void Indent(win32::BOOL bIncrease);
    virtual int OnPlainText(win32::LPCWSTR text);
    virtual int OnReserved1();
    virtual int OnReserved2();
    virtual win32::LPCWSTR GetSeparator();
    virtual win32::LPCWSTR GetNewLine();
    // The prefix of a level into the buffer; FALSE when the level has none.
    virtual win32::BOOL FormatLevelPrefix(win32::DWORD level, win32::WCHAR *prefix, std::size_t cch);

    // Info level, ending with a new line.
    int Printf(win32::LPCWSTR format, ...);

    void SetOptions(win32::DWORD options) { m_dwOptions = options; }
    void SetMinLevel(win32::DWORD level) { m_dwMinLevel = level; }

protected:
    void Output(win32::LPCWSTR text, win32::DWORD level, win32::DWORD flags);

    win32::DWORD m_dwMinLevel = MSG_PLAIN;
    win32::DWORD m_dwLevelMask = MSG_LEVEL_BITS;
    int m_nIndent = 0;
    win32::DWORD m_dwOptions = 0;
    win32::BOOL m_bAtLineStart = TRUE;
};

// Thrown by a constructor that cannot do its work.
class CHResultException : public std::exception {
public:
    explicit CHResultException(com::HRESULT hr) : m_hr(hr) {}
    com::HRESULT GetResult() const { return m_hr; }
    const char *what() const noexcept override { return "operation failed"; }

private:
    com::HRESULT m_hr;
};

inline constexpr win32::DWORD LOGFILE_OPEN_MODE = 1300; // create, read and write, UTF-8, secure
inline constexpr std::size_t LOGFILE_NAME_CHARS = 280;

// A message writer whose lines go into a text file, each flushed to disk at once.
class CLogFile : public CTextFile, public CMessageWriter {
public:
    // Opens the log file (null: beside the program; a directory: in it, named after the
    // program and the tick count; else that file); throws CHResultException on failure.
    explicit CLogFile(win32::LPCWSTR path);
    ~CLogFile() override;

    com::HRESULT Open(win32::LPCWSTR path, win32::DWORD mode) override;
    void OutputString(win32::LPCWSTR line) override;
    win32::LPCWSTR GetSeparator() override;
    win32::BOOL FormatLevelPrefix(win32::DWORD level, win32::WCHAR *prefix, std::size_t cch) override;

    const std::u16string &FileName() const { return m_fileName; }

private:
    std::u16string m_fileName;
};
