#pragma once
// Files read and written whole: every file the programs and libraries write goes through
// WriteWhole, every file named by data (a picture) is read through ReadRegularFile.
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace files {

// Replaces the file's content with the bytes. They go into a file of the writer's own in the
// target's folder (an unnamed one where the file system has them), which is flushed to the
// disk and then renamed over the target, keeping its permissions; a new file gets
// newFileMode less the umask. A link, or a chain of links, stays as it is: the file at its
// end is replaced. 0 when the bytes are in place; otherwise the system's error number, the old
// file stays as it was and nothing is left beside it. A writer killed on the way leaves at most
// a hidden file of its own beside the target, which the next write of that target removes.
int WriteWhole(const std::string &path, const char *data, std::size_t size, mode_t newFileMode = 0666);

// The file at the end of a chain of links: the path itself when it is no link; the last one
// need not exist. Empty when the chain is longer than the system follows (a loop).
std::string ResolveLinks(const std::string &path);

enum class ReadResult { Ok, Missing, NotRegular, Failed };

// The bytes of a regular file, in a buffer of exactly their size. Anything else (a FIFO, a
// device, a folder) is NotRegular and never read, so nothing waits on it. For Missing and
// Failed, error (when given) holds the system's reason.
ReadResult ReadRegularFile(const std::string &path, std::vector<char> &bytes, int *error = nullptr);

} // namespace files
