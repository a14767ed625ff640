#pragma once
// Folders and files that no other user can change: where the programs keep what another
// local user must not plant or hold (the instance lock, the filter libraries' registry).
#include <string>

namespace files {

// Empty when the file or folder (links followed) belongs to this user or to root and neither
// its group nor other users can write it; otherwise why not, as a sentence naming the path.
std::string WhyOthersCanChange(const std::string &path);

// Makes the folder when it is missing (its parents as well), the folder itself with mode
// 0700; then WhyOthersCanChange of it, or why it could not be made.
std::string MakeOwnFolder(const std::string &folder);

// The system's temporary folder: $TMPDIR when set, else /tmp.
std::string TemporaryFolder();

// "station-<user id>" in the temporary folder: the folder of this user's own files there.
std::string OwnTemporaryFolder();

} // namespace files
