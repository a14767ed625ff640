/*
 * Holds a last error value for each thread, translates errno values into system error codes and
 * looks up message texts in a fixed table. The translation only returns a code; a caller that
 * wants it as the last error must pass it to SetLastError. FormatMessageW reports its own failures
 * through that same value and leaves it alone on success.
 */
#include "win32/Error.h"

#include "win32/Text.h"

#include <cerrno>
#include <cstring>

namespace win32 {

namespace {
// One value per thread, starting at 0, so a failure on one thread cannot overwrite the code
// another is about to read.
thread_local DWORD t_lastError = 0;

// A message number and its text without the line end, which FormatMessageW appends.
struct MessageText {
    DWORD id;
    const char16_t *text;
};

// Our system's message texts.
constexpr MessageText kMessages[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file: too many files are open."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory is available to process this command."},
    {13, u"The data is invalid."},
    {14, u"Not enough memory is available to complete this operation."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {38, u"Reached the end of the file."},
    {50, u"The request is not supported."},
    {80, u"The file exists."},
    {87, u"The parameter is incorrect."},
    {112, u"There is not enough space on the disk."},
    {120, u"This function is not supported on this system."},
    {122, u"The data area passed to a system call is too small."},
    {126, u"The specified module could not be found."},
    {127, u"The specified procedure could not be found."},
    {145, u"The directory is not empty."},
    {183, u"Cannot create a file when that file already exists."},
    {193, u"The file is not a valid application."},
    {206, u"The filename or extension is too long."},
    {259, u"No more data is available."},
    {267, u"The directory name is invalid."},
    {317, u"The system cannot find message text for the message number."},
    {1812, u"The specified image file did not contain a resource section."},
    {1813, u"The specified resource type cannot be found in the image file."},
    {1814, u"The specified resource name cannot be found in the image file."},
    {0x80004001, u"Not implemented"},
    {0x80004002, u"No such interface supported"},
    {0x80004003, u"Invalid pointer"},
    {0x80004004, u"Operation aborted"},
    {0x80004005, u"Unspecified error"},
    {0x8000FFFF, u"Catastrophic failure"},
    {0x80040110, u"Class does not support aggregation (or class object is remote)"},
    {0x80040111, u"ClassFactory cannot supply requested class"},
    {0x80040154, u"Class not registered"},
};
} // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

// Several errno values can share one code, so the result cannot be turned back into the errno it
// came from. Values not listed become ERROR_INVALID_FUNCTION, never success; only 0 gives
// ERROR_SUCCESS.
DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSYS: return ERROR_CALL_NOT_IMPLEMENTED;
    default: return ERROR_INVALID_FUNCTION;
    }
}

// The source, language and argument parameters are ignored, and texts are copied without replacing
// inserts. The size counts WCHAR units, not bytes.
DWORD FormatMessageW(DWORD flags, const void *, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void *)
{
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const MessageText &m : kMessages) {
        if (m.id != messageId)
            continue;
        std::u16string text = std::u16string(m.text) + u"\r\n";
        // The terminator needs room too: "Access is denied." has 17 units, CR LF makes 19, so a
        // size of 20 is the smallest that fits and the call returns 19.
        if (text.size() + 1 > size) {
            // A buffer that is too small gets an empty string rather than part of the text; with
            // size 0 there is no unit to write to.
            if (size)
                buffer[0] = 0;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        return static_cast<DWORD>(text.size());
    }
    // Reached only when no table entry has the number; the buffer is left untouched here.
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
}

} // namespace win32
