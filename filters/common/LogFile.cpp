#include "LogFile.h"

#include "ModuleServices.h"

#include "win32/Error.h"
#include "win32/Module.h"
#include "win32/Resources.h"
#include "win32/System.h"
#include "win32/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace win32;
using com::HRESULT;
using com::S_OK;
using com::S_FALSE;

HRESULT HResultFromLastError()
{
    HRESULT v = static_cast<HRESULT>(GetLastError());
    if (v <= 0)
        return v;
    return com::MakeHResult(0x80070000u | (static_cast<DWORD>(v) & 0xFFFFu));
}

namespace {

HRESULT FromErrno(int err)
{
    DWORD code = ErrorFromErrno(err);
    return com::MakeHResult(0x80070000u | (code & 0xFFFFu));
}

int Fd(HANDLE h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); }

} // namespace

CTextFile::~CTextFile() { CTextFile::Close(); }

void CTextFile::Close()
{
    if (m_pStream)
        std::fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = INVALID_HANDLE_VALUE;
    m_pendingUnit = 0;
}

HRESULT CTextFile::Open(LPCWSTR path, DWORD mode)
{
    if (!path)
        return com::E_POINTER;
    int flags = 0;
    const char *streamMode = nullptr;
    switch (mode & 0x7) {
    case 0:
        flags = O_RDONLY;
        streamMode = "r";
        break;
    case 1:
        flags = O_WRONLY | O_APPEND;
        streamMode = "a";
        break;
    case 2:
        flags = O_RDWR;
        streamMode = "r+";
        break;
    case 4:
        if (mode & 0x8) {
            flags = O_RDWR | O_CREAT | O_APPEND;
            streamMode = "a+";
        } else {
            flags = O_RDWR | O_CREAT | O_TRUNC;
            streamMode = "w+";
        }
        break;
    default:
        return com::E_INVALIDARG;
    }
    DWORD share = (mode >> 8) & 0x7;
    if (share == 0 || share > 5)
        return com::E_INVALIDARG;
    if (mode & 0x80)
        flags |= O_CLOEXEC;
    int fd = ::open(ToUtf8(path).c_str(), flags, 0666);
    if (fd < 0)
        return FromErrno(errno);
    if (mode & 0x1000)
        posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    if (mode & 0x2000)
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::FILE *stream = fdopen(fd, streamMode);
    if (!stream) {
        HRESULT hr = FromErrno(errno);
        ::close(fd);
        return hr;
    }
    m_pStream = stream;
    m_hFile = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
    m_dwEncoding = (mode >> 4) & 0x3;
    m_pendingUnit = 0;
    return S_OK;
}

HRESULT CTextFile::Flush()
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return com::E_HANDLE;
    if (m_pStream)
        std::fflush(m_pStream);
    if (::fsync(Fd(m_hFile)) != 0)
        return FromErrno(errno);
    return S_OK;
}

HRESULT CTextFile::Seek(DWORD origin, LONGLONG *position)
{
    if (m_hFile == INVALID_HANDLE_VALUE || !m_pStream)
        return com::E_HANDLE;
    int whence = origin == FILE_BEGIN ? SEEK_SET : origin == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    if (std::fseek(m_pStream, 0, whence) != 0)
        return FromErrno(errno);
    m_pendingUnit = 0;
    if (position)
        *position = std::ftell(m_pStream);
    return S_OK;
}

HRESULT CTextFile::Truncate()
{
    HRESULT hr = Seek(FILE_BEGIN, nullptr);
    if (com::FAILED(hr))
        return hr;
    if (::ftruncate(Fd(m_hFile), 0) != 0)
        return FromErrno(errno);
    return S_OK;
}

HRESULT CTextFile::GetSize(LONGLONG *size)
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return com::E_HANDLE;
    if (!size)
        return com::E_INVALIDARG;
    if (m_pStream)
        std::fflush(m_pStream);
    struct stat st{};
    if (::fstat(Fd(m_hFile), &st) != 0)
        return FromErrno(errno);
    *size = st.st_size;
    return S_OK;
}

HRESULT CTextFile::WriteString(LPCWSTR text)
{
    if (!m_pStream)
        return com::E_POINTER;
    if (!text)
        return com::E_INVALIDARG;
    std::u16string_view t(text);
    std::string bytes;
    if (m_dwEncoding == 0)
        bytes = ToAnsi(t);
    else if (m_dwEncoding == 1)
        bytes = ToUtf8(t);
    else
        for (char16_t c : t) {
            bytes += char(c & 0xFF);
            bytes += char(c >> 8);
        }
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_pStream) != bytes.size())
        return FromErrno(errno ? errno : EIO);
    return S_OK;
}

bool CTextFile::ReadUnit(char16_t &unit, HRESULT &hr)
{
    hr = S_OK;
    if (m_pendingUnit) {
        unit = m_pendingUnit;
        m_pendingUnit = 0;
        return true;
    }
    auto byte = [&](int &b) {
        b = std::fgetc(m_pStream);
        if (b == EOF && std::ferror(m_pStream))
            hr = FromErrno(errno ? errno : EIO);
        return b != EOF;
    };
    int b0;
    if (!byte(b0))
        return false;
    if (m_dwEncoding >= 2) {
        int b1;
        if (!byte(b1))
            return false;
        unit = char16_t(b0 | (b1 << 8));
        return true;
    }
    if (m_dwEncoding == 0 || b0 < 0x80) {
        char c = char(b0);
        unit = FromAnsi(std::string_view(&c, 1))[0];
        return true;
    }
    std::string seq(1, char(b0));
    int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : 0;
    for (int i = 0; i < extra; ++i) {
        int b;
        if (!byte(b))
            break;
        seq += char(b);
    }
    std::u16string u = FromUtf8(seq);
    unit = u[0];
    if (u.size() > 1)
        m_pendingUnit = u[1];
    return true;
}

HRESULT CTextFile::ReadString(WCHAR *buffer, int cchMax)
{
    if (!m_pStream)
        return com::E_POINTER;
    if (!buffer || cchMax <= 0)
        return com::E_INVALIDARG;
    int n = 0;
    HRESULT hr = S_OK;
    char16_t c;
    while (n < cchMax - 1 && ReadUnit(c, hr)) {
        buffer[n++] = c;
        if (c == u'\n')
            break;
    }
    buffer[n] = 0;
    if (com::FAILED(hr))
        return hr;
    return n == 0 ? S_FALSE : S_OK;
}

HRESULT CTextFile::ReadLine(std::u16string &line)
{
    line.clear();
    WCHAR chunk[128];
    HRESULT hr;
    while (true) {
        hr = ReadString(chunk, 128);
        if (hr != S_OK)
            break;
        std::size_t n = WideLength(chunk);
        line.append(chunk, n);
        if ((n > 0 && chunk[n - 1] == u'\n') || n < 127)
            break;
    }
    if (!line.empty() && line.back() == u'\n')
        line.pop_back();
    return hr;
}

WCHAR LevelLetter(DWORD level)
{
    switch (level) {
    case MSG_DEBUG: return u'D';
    case MSG_ERROR: return u'E';
    case MSG_WARNING: return u'W';
    case MSG_INFO: return u'I';
    default: return u'X';
    }
}

int CMessageWriter::WriteV(LPCWSTR format, DWORD flags, HRESULT hr, va_list args)
{
    DWORD level = flags & m_dwLevelMask & MSG_LEVEL_BITS;
    if (level < m_dwMinLevel)
        return 0;
    std::u16string text;
    if (format)
        text = (flags & MSG_NOT_FORMAT) ? std::u16string(format) : FormatWideStringV(format, args);
    switch (level) {
    case MSG_PLAIN:
        Output(text.c_str(), level, 0);
        return OnPlainText(text.c_str());
    case MSG_ERROR: {
        Output(text.c_str(), level, flags | MSG_NEWLINE);
        WCHAR error[ERROR_TEXT_CHARS];
        if (com::FAILED(hr) && GetErrorText(hr, error))
            Output(error, level, MSG_CONTINUATION | MSG_NEWLINE);
        return 0;
    }
    case MSG_DEBUG:
    case MSG_WARNING:
    case MSG_INFO:
        Output(text.c_str(), level, flags);
        return 0;
    default:
        return 0;
    }
}

int CMessageWriter::WriteResourceV(UINT id, DWORD flags, HRESULT hr, va_list args)
{
    static const int anchor = 0;
    WCHAR format[MESSAGE_LINE_CHARS];
    if (LoadStringW(ModuleFromAddress(&anchor), id, format, int(MESSAGE_LINE_CHARS)) == 0)
        return 0;
    return WriteV(format, flags, hr, args);
}

void CMessageWriter::Output(LPCWSTR text, DWORD level, DWORD flags)
{
    std::u16string line;
    auto add = [&](std::u16string_view part) {
        std::size_t room = MESSAGE_LINE_CHARS - 1 - line.size();
        line.append(part.substr(0, room));
    };
    if (m_bAtLineStart && !(flags & MSG_CONTINUATION)) {
        WCHAR stamp[DATE_TIME_CHARS];
        if ((m_dwOptions & MSGOPT_TIMESTAMP) && FormatLocalDateTime(stamp) > 0) {
            add(stamp);
            add(GetSeparator());
        }
        std::u16string prefix;
        WCHAR p[64];
        if ((m_dwOptions & MSGOPT_LEVEL_PREFIX) && FormatLevelPrefix(level, p, 64))
            prefix = std::u16string(p) + u" ";
        std::u16string indent(m_nIndent > 0 ? std::size_t(m_nIndent) * 2 : 0, u' ');
        if (m_dwOptions & MSGOPT_PREFIX_FIRST) {
            add(prefix);
            add(indent);
        } else {
            add(indent);
            add(prefix);
        }
    }
    if (text)
        add(text);
    if (flags & MSG_NEWLINE)
        add(GetNewLine());
    m_bAtLineStart = !line.empty() && line.back() == u'\n';
    OutputString(line.c_str());
}

void CMessageWriter::OutputString(LPCWSTR) {}

void CMessageWriter::Indent(BOOL bIncrease)
{
    if (bIncrease)
        ++m_nIndent;
    else if (m_nIndent > 0)
        --m_nIndent;
}

int CMessageWriter::OnPlainText(LPCWSTR) { return 0; }
int CMessageWriter::OnReserved1() { return 0; }
int CMessageWriter::OnReserved2() { return 0; }
LPCWSTR CMessageWriter::GetSeparator() { return u" - "; }
LPCWSTR CMessageWriter::GetNewLine() { return u"\n"; }

BOOL CMessageWriter::FormatLevelPrefix(DWORD level, WCHAR *prefix, std::size_t cch)
{
    const char16_t *text = level == MSG_DEBUG     ? u"DEBUG:"
                           : level == MSG_ERROR   ? u"ERROR:"
                           : level == MSG_WARNING ? u"WARNING:"
                                                  : nullptr;
    return text && CopyWide(prefix, cch, text);
}

int CMessageWriter::Printf(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int r = WriteV(format, MSG_INFO | MSG_NEWLINE, S_OK, args);
    va_end(args);
    return r;
}

CLogFile::CLogFile(LPCWSTR path)
{
    HRESULT hr = Open(path, LOGFILE_OPEN_MODE);
    if (com::FAILED(hr))
        throw CHResultException(hr);
}

CLogFile::~CLogFile() { Close(); }

HRESULT CLogFile::Open(LPCWSTR path, DWORD mode)
{
    std::u16string name;
    auto programName = [] {
        WCHAR exe[LOGFILE_NAME_CHARS];
        if (GetModuleFileNameW(nullptr, exe, DWORD(LOGFILE_NAME_CHARS)) == 0)
            return std::u16string();
        std::u16string p(exe);
        std::size_t slash = p.find_last_of(u"/\\");
        std::size_t dot = p.find_last_of(u'.');
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
            p.erase(dot);
        return p;
    };
    if (!path || !*path) {
        std::u16string stem = programName();
        if (stem.empty())
            return HResultFromLastError();
        name = stem + FormatWideString(u"_%u.txt", GetTickCount());
    } else if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES &&
               (GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY)) {
        std::u16string stem = programName();
        if (stem.empty())
            return HResultFromLastError();
        std::size_t slash = stem.find_last_of(u"/\\");
        std::u16string dir(path);
        if (dir.back() != u'/' && dir.back() != u'\\')
            dir += u'/';
        name = dir + stem.substr(slash == std::u16string::npos ? 0 : slash + 1) +
               FormatWideString(u"_%u.txt", GetTickCount());
    } else {
        name = path;
    }
    // The name must fit its buffer whole: a cut name would open another file.
    if (name.size() >= LOGFILE_NAME_CHARS)
        return com::HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    HRESULT hr = CTextFile::Open(name.c_str(), mode);
    if (com::SUCCEEDED(hr))
        m_fileName = name;
    return hr;
}

void CLogFile::OutputString(LPCWSTR line)
{
    if (com::SUCCEEDED(WriteString(line)))
        Flush(); // a failing flush is ignored
}

LPCWSTR CLogFile::GetSeparator() { return u" "; }

BOOL CLogFile::FormatLevelPrefix(DWORD level, WCHAR *prefix, std::size_t cch)
{
    return FormatWide(prefix, cch, u"[%c]", LevelLetter(level)) >= 0;
}
