#pragma once

#include "core/YDateTime.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTreeNode.h"
#include "core/YTypes.h"
#include "io/YDirectoryIterator.h"
#include "io/YPath.h"

class YBitmap;
class YMemoryStream;
class YStream;
class YXmlItem;

// The well-known folders, by index.
enum YSystemFolder : int32 {
    kFolderData = 0,
    kFolderUserData,
    kFolderDocuments,
    kFolderUserDocuments,
    kFolderProgramFiles,
    kFolderComponents,
    kFolderStartMenu,
    kFolderUserStartMenu,
    kFolderStartMenuPrograms,
    kFolderUserStartMenuPrograms,
    kFolderDesktop,
    kFolderUserDesktop,
    kFolderSystem,
    kFolderFonts,
    kFolderTemp,
    kSystemFolderCount
};

// Called per file and per folder by YFile::ForEachFile; folder is true only
// for the folder being reported after its contents.
typedef void (*YForEachFileFunction)(const YString& path, void* user, bool folder);

// Static operations on the file system. Operations that reach the disk make
// their path absolute first (GetAbsolutePath); the path arithmetic leaves
// relative paths relative. File and folder failures throw YException code 0
// naming the path as the caller passed it.
class YFile {
public:
    YFile() = delete;

    // --- Paths ---
    // "" gives "/", '\' becomes '/', one trailing '/' goes, "~" is HOME, a
    // relative path is taken from the current folder.
    static YString GetAbsolutePath(const YString& path);
    // base and name with one '/' between; ".." at the junction folds into
    // base.
    static YString JoinPath(const YString& base, const YString& name);
    // path relative to the folder base (components compared without case).
    static YString GetRelativePath(const YString& path, const YString& base);
    // Links are followed; neither throws. Where the look cannot tell (the
    // file layer refuses it: with administrator rights, a link of the
    // administrator's below a root folder others may write to; or the
    // system does) the answer is false, and GetLookFailure says why.
    static bool Exists(const YString& path);
    static bool IsDirectory(const YString& path);
    // Why the calling thread's last Exists or IsDirectory answered false
    // without knowing; empty after a look that knew.
    static YString GetLookFailure();
    static YString GetCurrentDirectory();
    // Changes the process's current folder to the path as given; a folder
    // that cannot be entered throws, naming it and the system's reason.
    static void SetCurrentDirectory(const YString& path);
    // The first existing folder/name, else name itself.
    static YString FindInDirectories(const YString& name, const YList<YString>& folders);
    // Appends per path a child "dir" (a folder) or "file" whose attribute
    // "path" is the path as given.
    static void WritePathList(const YList<YString>& paths, YXmlItem& item);

    // --- System folders ---
    // The folder of the index; a look, which makes nothing (whoever writes
    // into it makes it). Throws for an index outside 0..14.
    static YString GetSystemFolder(int32 index);
    // The identifier word of the index ("data", "userdata", ... "temp"),
    // the name other parts use for the folder. Throws outside 0..14.
    static YString GetSystemFolderName(int32 index);
    // Looks too: the writer makes the folder (MakeFolderFor).
    static YString GetStyleRepositoryFolder(bool user);
    static YString GetStyleRepositoryFile(bool user);
    // Before a write: makes the folder file lies in where it is missing;
    // a folder that cannot be made is left to the write to report.
    static void MakeFolderFor(const YString& file);
    // The path's folder part is the fonts folder (case ignored).
    static bool IsInFontsFolder(const YString& path);
    // The module's own folder in the user data folder; a look, like
    // GetSystemFolder.
    static YString GetUserDataPath(const YString& moduleName);
    // A name in the temporary folder, free at the moment of return, built
    // from the running module's name.
    static YString GetTemporaryPath(bool sequential, const YString& suffix);
    // The running module's name; the module object installs its own source,
    // otherwise it is the program file's name without its extension.
    static void SetModuleNameSource(YString (*source)());
    static YString GetModuleName();

    // --- Times, attributes, folders ---
    static void GetFileTimes(const YString& path, YDateTime* created, YDateTime* modified,
                             YDateTime* accessed);
    static void SetFileTimes(const YString& path, const YDateTime* created, const YDateTime* modified,
                             const YDateTime* accessed);
    // 0 when the path cannot be resolved.
    static uint16 GetAttributes(const YString& path);
    // Nothing when the path cannot be resolved.
    static void SetAttributes(const YString& path, uint16 mode);
    static void CreateDir(const YString& path);
    static void CreatePath(const YString& path);

    // --- Renaming, deleting, copying, moving ---
    // Moves and/or renames in one step; never replaces an existing target.
    static void Rename(const YString& from, const YString& to);
    static void Delete(const YString& path);
    static void RemoveDirectory(const YString& path);
    static void RemoveEntry(const YString& path, bool folder);
    // Never follows a link: a link in the tree, or the tree itself when it
    // is one, is removed as a link.
    static void DeleteTree(const YString& path);
    static void DeleteShortcut(const YString& path);
    static void CopyFile(const YString& from, const YString& to);
    static void CopyFileList(const YString& from, const YString& to, const YList<YString>& list);
    static void Copy(const YString& from, const YString& to, const YList<YString>& exclusions);
    static void CopyDirectory(const YString& from, const YString& to);
    static void CopyToDirectory(const YString& file, const YString& folder);
    static void Move(const YString& from, const YString& to);
    // The stream's whole content as a gzip file at path; 0 on success, else
    // the compression library's error (a file that cannot be opened or
    // written whole included). The stream's position is not used.
    static int32 WriteGzipFile(YMemoryStream& stream, const YString& path);

    // --- Listing ---
    static void GetFileList(bool folders, bool files, const YString& base, const YString& path,
                            bool recursive, YList<YString>& list,
                            const YFileTypeFilterList* filter = nullptr,
                            YFolderCallback* callback = nullptr);
    static void GetFileInfoList(bool folders, bool files, const YString& base, const YString& path,
                                bool recursive, YList<YDirectoryEntryInfo>& list,
                                const YFileTypeFilterList* filter = nullptr,
                                YFolderCallback* callback = nullptr);
    static void ForEachFile(const YString& path, YForEachFileFunction function, void* user, bool skipTop);
    static void BuildFileTree(bool files, const YString& folder, YTreeNode& node,
                              const YFileTypeFilterList* filter);
    static YString FindFirstFile(const YString& folder, const YFileTypeFilterList* filter);

    // --- Programs and links ---
    // A folder is opened as an application bundle; anything else is run
    // with the arguments in the working folder (when not empty). With wait
    // the result is the wait status, else 0. A program that cannot be
    // started throws "Could not execute file \"{0}\"."; in a process with
    // administrator rights it runs as whoever may change it
    // (YPlatform::Spawn), and one that no single person may be named for,
    // or whose person's rights cannot be taken on, throws a message that
    // says so.
    static int32 Execute(const YString& path, const YList<YString>* arguments, const YString& folder,
                         bool wait);
    // The text split at each blank into the arguments.
    static int32 ExecuteCommandLine(const YString& path, const YString& arguments, const YString& folder,
                                    bool wait);
    static void CreateLink(const YString& target, const YString& link);
    // A "cd" line when folder is not empty, then the command line; every
    // word quoted for the shell.
    static void WriteShellCommand(YStream& stream, const YString& program, const YList<YString>* arguments,
                                  const YString& folder);

    // --- Folder icons ---
    // From an existing folder towards the root (the root itself excluded):
    // the first ".directoryicon" that loads as PNG goes into icon. Files
    // that do not load are passed over; when none loads, icon stays as it
    // was. Built with the image files (library gfx_bitmap).
    static void FindDirectoryIcon(const YString& path, YBitmap& icon);
};

// The size of a file in bytes, -1 when it cannot be opened.
int64 YGetFileSize(const YString& path);

// The executable search path, split at ':' / joined with ':'.
void YGetSearchPath(YList<YString>& list);
void YSetSearchPath(const YList<YString>& list);

// Hands a URL to the user's handler; nothing is reported.
void YOpenURL(const YString& url);
// Opens "mailto: address" with "?subject=" and the URL-encoded subject.
void YSendMail(const YString& address, const YString& subject);

// The program, then per argument a blank and the argument, wrapped in double
// quotation marks when it holds a blank and no double quotation mark.
YString YBuildCommandLine(const YString& program, const YList<YString>* arguments);
