#pragma once

#include <string>

namespace korvel {

// File and folder helpers. Paths are POSIX paths: components are separated by "/" and the root
// of the file system is "/". None of them raises; failures answer false.

// True if at least one regular file (a link to one counts; a folder, FIFO or device does not)
// matches. The last component may hold the wildcards "*" (any run of characters) and "?" (one
// character); a pattern ending in ".*" also matches names without an extension, and a name
// beginning with "." is matched only by a pattern beginning with ".". Any error gives false.
bool FileExists(const std::string &path);

// True if the path names an existing folder (a link to one counts); false for "" and errors.
bool FolderExists(const std::string &path);

// Deletes the folder with everything in it, depth first: hidden entries and read-only files
// and folders included. Symbolic links are removed as links and never followed, also when the
// path itself is one. True when the folder is gone or never existed; false on any error (what
// could be deleted before it is gone) and when the path is not a folder.
bool DeleteFolder(const std::string &path);

// The text before the last "/" of the path; "" when it has none.
std::string FileFolder(const std::string &path);

// Joins a folder and a relative path. Both are trimmed of blanks. A path beginning with "/" is
// returned as it is. Otherwise leading "./" are dropped, each leading "../" is dropped and
// takes the folder to its ParentFolder, and then a leading "." followed by anything else is
// dropped. The result is the folder ending in "/" (AddBackslash) followed by the rest.
std::string CombinePath(const std::string &folder, const std::string &relativePath);

// The folder without its last component, ending in "/": trailing "/" are passed over and the
// text up to and including the "/" before the last component is returned. A path beginning
// with "/" that has no such "/" gives the root "/"; a text without "/" gives "".
std::string ParentFolder(const std::string &folder);

// Appends "/" unless the path, with trailing blanks removed, already ends with one.
void AddBackslash(std::string &path);

} // namespace korvel
