#include "platform/YLibraryNeeds.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <glob.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/YFileChanger.h"

namespace YPlatform {

namespace {

// More than any real library has; what a file claims beyond is not read.
constexpr uint64_t kMostProgramHeaders = 4096;
constexpr uint64_t kMostDynamicBytes = uint64_t(1) << 20;
constexpr size_t kMostNames = 4096;
// A name longer than a path may be is not read to its end.
constexpr uint64_t kLongestName = 4096;
// What one judgement reads at the most: every limit is a refusal.
constexpr int kMostDepth = 64;
constexpr size_t kMostLibraries = 1024;
constexpr size_t kMostAlternatives = 64;
constexpr int kMostIncludeDepth = 16;
constexpr int kMostIncludes = 256;
constexpr size_t kMostFolders = 1024;
constexpr size_t kLongestLine = 4096;
// The process's environment as it started, read at the most.
constexpr size_t kMostEnvironment = size_t(4) << 20;

// The loader's cache, in the form this loader reads: a header, entries
// of a name and a path (offsets into the file), their strings.
constexpr char kCacheMagic[] = "glibc-ld.so.cache1.1";
constexpr size_t kCacheHeader = 48, kCacheEntry = 24;
constexpr size_t kLargestCache = size_t(64) << 20;

std::mutex configurationLock;
std::string* configurationFile = nullptr;
std::string* cacheFile = nullptr;

std::string LoaderConfiguration() {
  std::lock_guard<std::mutex> hold(configurationLock);
  return configurationFile != nullptr ? *configurationFile : std::string("/etc/ld.so.conf");
}

std::string LoaderCache() {
  std::lock_guard<std::mutex> hold(configurationLock);
  return cacheFile != nullptr ? *cacheFile : std::string("/etc/ld.so.cache");
}

class ElfFile {
 public:
  // Opens the path without following it to anything but a plain file: a
  // FIFO or a device is never opened for reading.
  explicit ElfFile(const std::string& path) : fd_(open(path.c_str(), O_PATH | O_CLOEXEC)) {}
  ~ElfFile() {
    if (fd_ >= 0) close(fd_);
  }
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;

  int Open() {
    if (fd_ < 0) return errno;
    struct stat st;
    if (fstat(fd_, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    const int readable = open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (readable < 0) return errno;
    close(fd_);
    fd_ = readable;
    if (fstat(fd_, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    size_ = uint64_t(st.st_size);
    return 0;
  }
  // Whether [offset, offset + length) lies inside the file.
  bool Inside(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

  // Reads exactly length bytes at offset, which Inside has allowed.
  int Read(uint64_t offset, void* to, size_t length) const {
    size_t got = 0;
    while (got < length) {
      const ssize_t n = pread(fd_, static_cast<char*>(to) + got, length - got, off_t(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return EIO;  // the file shrank while it was read
      got += size_t(n);
    }
    return 0;
  }

  uint64_t Size() const { return size_; }

 private:
  int fd_;
  uint64_t size_ = 0;
};

int Damaged(std::string* why, const char* text) {
  *why = text;
  return EINVAL;
}

// The file offset of a virtual address, through the loadable segment that
// holds it; false where none does.
bool FileOffset(const std::vector<Elf64_Phdr>& programs, uint64_t address, uint64_t* offset) {
  for (const Elf64_Phdr& program : programs) {
    if (program.p_type != PT_LOAD || address < program.p_vaddr) continue;
    const uint64_t into = address - program.p_vaddr;
    if (into >= program.p_filesz) continue;
    *offset = program.p_offset + into;
    return true;
  }
  return false;
}

// The folder part of a path ("/" for one at the root).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* current = getcwd(nullptr, 0);
  if (current == nullptr) return std::string();
  const std::string absolute = std::string(current) + "/" + path;
  free(current);
  return absolute;
}

std::vector<std::string> Split(const std::string& list, const char* separators) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = list.find_first_of(separators, start);
    parts.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The length of the token `name` at text[at] (just after a "$"), as the
// loader reads one: a whole name, or one in braces; 0 where it is none.
size_t TokenAt(const std::string& text, size_t at, const char* name) {
  const size_t length = std::strlen(name);
  if (at < text.size() && text[at] == '{')
    return text.compare(at + 1, length, name) == 0 && at + 1 + length < text.size() && text[at + 1 + length] == '}'
               ? length + 2
               : 0;
  if (text.compare(at, length, name) != 0) return 0;
  const size_t after = at + length;
  if (after < text.size() && (std::isalnum(static_cast<unsigned char>(text[after])) || text[after] == '_')) return 0;
  return length;
}

// What $PLATFORM and $LIB may stand for in this process's loader: every
// one it might use is judged.
std::vector<std::string> Platforms() {
  std::vector<std::string> platforms{"x86_64", "haswell", "xeon_phi"};
  if (const char* own = reinterpret_cast<const char*>(getauxval(AT_PLATFORM)))
    if (std::find(platforms.begin(), platforms.end(), own) == platforms.end()) platforms.push_back(own);
  return platforms;
}

std::vector<std::string> LibraryFolderNames() {
  std::vector<std::string> names{"lib/x86_64-linux-gnu", "lib64", "lib"};
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&strlen), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] == '/') {
    const std::string own = FolderOf(info.dli_fname).substr(1);
    if (!own.empty() && std::find(names.begin(), names.end(), own) == names.end()) names.push_back(own);
  }
  return names;
}

// A run-path entry or needed name with $ORIGIN, $LIB and $PLATFORM (or in
// braces) replaced as the loader replaces them, each folder it may stand
// for: 0, or EINVAL where a "$" starts no token the loader replaces, or
// E2BIG past kMostAlternatives.
int Expand(const std::string& entry, const std::string& origin, std::vector<std::string>* into) {
  std::vector<std::string> texts{std::string()};
  for (size_t at = 0; at < entry.size();) {
    if (entry[at] != '$') {
      for (std::string& text : texts) text += entry[at];
      ++at;
      continue;
    }
    std::vector<std::string> values;
    size_t length = 0;
    if ((length = TokenAt(entry, at + 1, "ORIGIN")) != 0) {
      values = {origin};
    } else if ((length = TokenAt(entry, at + 1, "PLATFORM")) != 0) {
      values = Platforms();
    } else if ((length = TokenAt(entry, at + 1, "LIB")) != 0) {
      values = LibraryFolderNames();
    } else {
      return EINVAL;
    }
    if (texts.size() * values.size() > kMostAlternatives) return E2BIG;
    std::vector<std::string> longer;
    for (const std::string& text : texts)
      for (const std::string& value : values) longer.push_back(text + value);
    texts.swap(longer);
    at += 1 + length;
  }
  *into = texts;
  return 0;
}

// The subfolders of a search folder the loader tries before it, for this
// processor or another of its kind ("" the folder itself, last).
const std::vector<std::string>& SubfolderNames() {
  static const std::vector<std::string>* names = [] {
    auto* list = new std::vector<std::string>{"glibc-hwcaps/x86-64-v4", "glibc-hwcaps/x86-64-v3",
                                              "glibc-hwcaps/x86-64-v2"};
    // The older ones: "tls", a platform and the processor's capabilities,
    // each where it may be, in turn.
    std::vector<std::string> platforms{std::string()};
    for (const std::string& platform : Platforms()) platforms.push_back(platform);
    for (const char* tls : {"tls", ""}) {
      for (const std::string& platform : platforms) {
        for (const char* capabilities : {"x86_64/avx512_1", "avx512_1", "x86_64", ""}) {
          std::string name;
          for (const std::string& part : {std::string(tls), platform, std::string(capabilities)})
            if (!part.empty()) name += (name.empty() ? "" : "/") + part;
          if (!name.empty()) list->push_back(name);
        }
      }
    }
    list->push_back("");
    return list;
  }();
  return *names;
}

// One library the loader maps: where it is and the run-path it searches.
struct Mapped {
  std::string path;
  LibraryNeeds needs;
};

class Judge {
 public:
  explicit Judge(LibraryRefusal* refusal) : refusal_(refusal) {}

  bool Refused() const { return refusal_->kind != LibraryRefusal::None; }

  int Refuse(LibraryRefusal::Kind kind, const std::string& library, const std::string& detail) {
    refusal_->kind = kind;
    refusal_->library = library;
    refusal_->detail = detail;
    return 0;
  }

  int Limit(LibraryRefusal::LimitKind limit, int most, const std::string& library, const std::string& detail) {
    refusal_->limit = limit;
    refusal_->most = most;
    return Refuse(LibraryRefusal::Limit, library, detail);
  }

  // The main program and the object of this code, which calls dlopen: the
  // loader searches their DT_RPATH for what a library needs, and the
  // caller's DT_RUNPATH for what dlopen is given a bare name for.
  int ReadProcess() {
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return errno != 0 ? errno : ENOENT;
    main_.path.assign(exe, size_t(length));
    // The program read is the one running, even where its name now leads
    // to another file or none.
    const std::string deleted = " (deleted)";
    const size_t named = main_.path.size() - std::min(main_.path.size(), deleted.size());
    if (main_.path.compare(named, std::string::npos, deleted) == 0) main_.path.resize(named);
    environmentOwner_.path = main_.path;
    std::string why;
    if (const int error = ReadLibraryNeeds("/proc/self/exe", &main_.needs, &why)) {
      if (why.empty()) return error;
      main_.needs = LibraryNeeds();  // a program without a dynamic section searches nothing of its own
    }
    caller_ = main_;
    Dl_info info;
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&FolderOf), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
        map != nullptr && map->l_name != nullptr && map->l_name[0] == '/') {
      caller_.path = map->l_name;
      if (const int error = ReadLibraryNeeds(caller_.path, &caller_.needs, &why)) {
        if (why.empty()) return error;
        return Refuse(LibraryRefusal::Unreadable, caller_.path, why);
      }
    }
    return 0;
  }

  // The DT_RPATH entries of the caller and the main program, which the
  // loader searches last of the DT_RPATH chain.
  std::vector<std::pair<const Mapped*, std::string>> ProcessRpath() const {
    std::vector<std::pair<const Mapped*, std::string>> list;
    for (const Mapped* object : {&caller_, &main_}) {
      if (object == &main_ && main_.path == caller_.path) break;
      if (object->needs.hasRpath && !object->needs.hasRunpath)
        for (const std::string& entry : Split(object->needs.rpath, ":")) list.emplace_back(object, entry);
    }
    return list;
  }

  using Entries = std::vector<std::pair<const Mapped*, std::string>>;

  // The folders an entry of `object`'s list names: false with the refusal
  // where it names none the loader reads as written, or nobody else may
  // not add names to.
  int Folders(const Mapped& object, const std::string& entry, std::vector<std::string>* folders) {
    const int expanded = Expand(entry, FolderOf(object.path), folders);
    if (expanded == E2BIG) return Limit(LibraryRefusal::Alternatives, int(kMostAlternatives), object.path, entry);
    if (expanded != 0 || folders->empty()) return Refuse(LibraryRefusal::Entry, object.path, entry);
    for (const std::string& folder : *folders)
      if (folder.empty() || folder[0] != '/') return Refuse(LibraryRefusal::Entry, object.path, entry);
    // The folder itself is named first where it fails; then what the
    // loader tries below it.
    std::vector<std::string> subfolders{std::string()};
    subfolders.insert(subfolders.end(), SubfolderNames().begin(), SubfolderNames().end() - 1);
    for (const std::string& folder : *folders) {
      for (const std::string& sub : subfolders) {
        const std::string look = sub.empty() ? folder : folder + "/" + sub;
        auto known = safe_.find(look);
        if (known == safe_.end()) {
          bool only = false;
          if (const int error = OnlyAdministratorAddsNames(look, &only)) return error;
          known = safe_.emplace(look, only).first;
        }
        if (!known->second) return Refuse(LibraryRefusal::Folder, object.path, look);
      }
    }
    return 0;
  }

  // Whether the loader passes over the file at path, a library of another
  // kind; it is read only where nobody else may change it, else refused.
  int PassedOver(const Mapped& needer, const std::string& path, const struct stat& st, bool* over) {
    *over = false;
    FileChanger changer;
    if (const int error = WhoMayChangeOrCut(path, &changer)) return error;
    if (changer.kind != FileChanger::Administrator) return Refuse(LibraryRefusal::Needed, needer.path, path);
    LibraryNeeds needs;
    std::string why;
    *over = S_ISREG(st.st_mode) && ReadLibraryNeeds(path, &needs, &why) == ENOEXEC;
    return 0;
  }

  // The first file named `name` in the folders of the list, as the loader
  // tries them; each folder judged before it is searched.
  int Search(const Mapped& needer, const Entries& entries, const std::string& name, std::string* found) {
    for (const auto& entry : entries) {
      std::vector<std::string> folders;
      if (const int error = Folders(*entry.first, entry.second, &folders)) return error;
      if (Refused()) {
        refusal_->environment = entry.first == &environmentOwner_;
        return 0;
      }
      for (const std::string& folder : folders) {
        for (const std::string& sub : SubfolderNames()) {
          const std::string path = (sub.empty() ? folder : folder + "/" + sub) + "/" + name;
          struct stat st;
          if (stat(path.c_str(), &st) != 0) continue;
          bool over = false;
          if (const int error = PassedOver(needer, path, st, &over)) return error;
          if (Refused()) return 0;
          if (over) continue;
          *found = path;
          return 0;
        }
      }
    }
    return 0;
  }

  // Where the loader finds `name` for `needer` (whose DT_RPATH chain of
  // the libraries that needed it, in turn, is `chain`): what it opens
  // first, then every other file its cache holds for the name, which are
  // judged too.
  int Find(const Mapped& needer, const Entries& chain, const std::string& name, std::vector<std::string>* found) {
    found->clear();
    std::string one;
    if (name.find('$') != std::string::npos || name.find('/') != std::string::npos) {
      std::vector<std::string> paths;
      const int expanded = Expand(name, FolderOf(needer.path), &paths);
      if (expanded == E2BIG) return Limit(LibraryRefusal::Alternatives, int(kMostAlternatives), needer.path, name);
      if (expanded != 0 || paths.size() != 1 || paths[0].find('/') == std::string::npos)
        return Refuse(LibraryRefusal::Entry, needer.path, name);
      found->push_back(Absolute(paths[0]));
      return 0;
    }
    // The loader takes an object it has mapped already that answers to the
    // name, before any folder is searched.
    if (const std::string* loaded = Loaded(name)) {
      found->push_back(*loaded);
      return 0;
    }
    Entries first;
    if (!needer.needs.hasRunpath) {
      first = chain;
      for (const auto& entry : ProcessRpath()) first.push_back(entry);
    }
    for (const std::string& entry : EnvironmentPath()) first.emplace_back(&environmentOwner_, entry);
    if (needer.needs.hasRunpath)
      for (const std::string& entry : Split(needer.needs.runpath, ":")) first.emplace_back(&needer, entry);
    if (const int error = Search(needer, first, name, &one)) return error;
    if (Refused() || !one.empty()) {
      if (!one.empty()) found->push_back(one);
      return 0;
    }
    if (!systemRead_) {
      systemRead_ = true;
      if (const int error = ReadSystemFolders()) return error;
      if (Refused()) return 0;
      if (const int error = ReadCache()) return error;
      if (Refused()) return 0;
    }
    if (const int error = CachePaths(needer, name, found)) return error;
    if (Refused() || !found->empty()) return 0;
    if (const int error = Search(needer, system_, name, &one)) return error;
    if (!one.empty()) found->push_back(one);
    return 0;
  }

  // A library the loader may open for `needer`: nobody else may change it,
  // nor what it needs in turn.
  int Candidate(const Mapped& needer, const std::string& found, const Entries& chain, int depth) {
    FileChanger changer;
    if (const int error = WhoMayChangeOrCut(found, &changer)) return error;
    if (changer.kind != FileChanger::Administrator) return Refuse(LibraryRefusal::Needed, needer.path, found);
    return Library(found, chain, depth);
  }

  // The library at path, and what it needs in turn; chain holds the
  // DT_RPATH entries of the libraries that needed it, which the loader
  // searches too where a library has no DT_RUNPATH.
  int Library(const std::string& path, const Entries& chain, int depth) {
    if (depth > kMostDepth) return Limit(LibraryRefusal::Depth, kMostDepth, path, std::string());
    if (!judged_.insert(path).second) return 0;
    if (judged_.size() > kMostLibraries) return Limit(LibraryRefusal::Libraries, int(kMostLibraries), path, "");
    auto* library = new Mapped{path, LibraryNeeds()};
    mapped_.emplace_back(library);
    std::string why;
    if (const int error = ReadLibraryNeeds(path, &library->needs, &why)) {
      if (why.empty()) return error;
      return Refuse(LibraryRefusal::Unreadable, path, why);
    }
    // The loader ignores DT_RPATH where there is a DT_RUNPATH.
    if (library->needs.hasRunpath) library->needs.hasRpath = false;
    Entries own;
    if (library->needs.hasRunpath || library->needs.hasRpath) {
      for (const std::string& entry :
           Split(library->needs.hasRunpath ? library->needs.runpath : library->needs.rpath, ":")) {
        std::vector<std::string> folders;
        if (const int error = Folders(*library, entry, &folders)) return error;
        if (Refused()) return 0;
        own.emplace_back(library, entry);
      }
    }
    Entries below = library->needs.hasRpath ? own : Entries();
    below.insert(below.end(), chain.begin(), chain.end());
    for (const std::string& name : library->needs.needed) {
      std::vector<std::string> found;
      if (const int error = Find(*library, below, name, &found)) return error;
      if (Refused()) return 0;
      if (found.empty()) return Refuse(LibraryRefusal::Missing, path, name);
      for (const std::string& candidate : found) {
        if (const int stop = Candidate(*library, candidate, below, depth + 1)) return stop;
        if (Refused()) return 0;
      }
    }
    return 0;
  }

  // What dlopen searches for a bare name: the caller's run-path (and the
  // main program's DT_RPATH), LD_LIBRARY_PATH, the system's folders.
  int FindForCaller(const std::string& name, std::string* found) {
    std::vector<std::string> candidates;
    if (const int error = Find(caller_, Entries(), name, &candidates)) return error;
    if (Refused() || candidates.empty()) return 0;
    *found = candidates[0];
    for (size_t i = 1; i < candidates.size(); ++i) {
      if (const int stop = Candidate(caller_, candidates[i], Entries(), 0)) return stop;
      if (Refused()) return 0;
    }
    return 0;
  }

 private:
  // The file of the first object the process has mapped, in the loader's
  // order, whose DT_SONAME is name; null where none answers to it. An
  // object whose file cannot be read now answers to nothing: its name is
  // searched for as though it were not mapped.
  const std::string* Loaded(const std::string& name) {
    if (!loadedRead_) {
      loadedRead_ = true;
      std::vector<std::string> paths;
      dl_iterate_phdr(
          [](dl_phdr_info* info, size_t, void* list) {
            auto* paths = static_cast<std::vector<std::string>*>(list);
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/') paths->push_back(info->dlpi_name);
            return 0;
          },
          &paths);
      if (!main_.needs.soname.empty()) loaded_.emplace_back(main_.needs.soname, main_.path);
      for (const std::string& path : paths) {
        LibraryNeeds needs;
        std::string why;
        if (ReadLibraryNeeds(path, &needs, &why) == 0 && !needs.soname.empty())
          loaded_.emplace_back(needs.soname, path);
      }
    }
    for (const auto& object : loaded_)
      if (object.first == name) return &object.second;
    return nullptr;
  }

  // LD_LIBRARY_PATH as the loader read it when the process started.
  std::vector<std::string> EnvironmentPath() {
    if (!environmentRead_) {
      environmentRead_ = true;
      const int fd = open("/proc/self/environ", O_RDONLY | O_CLOEXEC);
      std::string text;
      if (fd >= 0) {
        char block[65536];
        ssize_t got;
        while (text.size() < kMostEnvironment && (got = read(fd, block, sizeof block)) > 0)
          text.append(block, size_t(got));
        close(fd);
      }
      for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\0', at), text.size());
        if (text.compare(at, 16, "LD_LIBRARY_PATH=") == 0 && end > at + 16)
          environment_ = Split(text.substr(at + 16, end - at - 16), ":;");
        at = end + 1;
      }
    }
    return environment_;
  }

  // The loader's cache, which only the administrator may change; empty
  // where there is none.
  int ReadCache() {
    const std::string file = LoaderCache();
    FileChanger changer;
    const int error = WhoMayChangeOrCut(file, &changer);
    if (error == ENOENT) return 0;
    if (error != 0) return error;
    if (changer.kind != FileChanger::Administrator) return Refuse(LibraryRefusal::Folder, main_.path, file);
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    struct stat st;
    int failed = fstat(fd, &st) != 0 ? errno : 0;
    if (failed == 0 && (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > kLargestCache)) failed = -1;
    if (failed == 0) {
      cache_.resize(size_t(st.st_size));
      size_t got = 0;
      while (got < cache_.size()) {
        const ssize_t n = pread(fd, &cache_[got], cache_.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          failed = n < 0 ? errno : EIO;
          break;
        }
        got += size_t(n);
      }
    }
    close(fd);
    if (failed > 0) return failed;
    uint32_t count = 0;
    if (failed == 0 && cache_.size() >= kCacheHeader &&
        cache_.compare(0, sizeof kCacheMagic - 1, kCacheMagic) == 0) {
      std::memcpy(&count, &cache_[sizeof kCacheMagic - 1], sizeof count);
      if (uint64_t(count) * kCacheEntry <= cache_.size() - kCacheHeader) {
        cacheCount_ = count;
        return 0;
      }
    }
    return Limit(LibraryRefusal::Cache, 0, main_.path, file);
  }

  // The text at offset in the cache; false where it does not end there.
  bool CacheText(uint32_t offset, std::string* text) const {
    if (offset >= cache_.size()) return false;
    const size_t end = cache_.find('\0', offset);
    if (end == std::string::npos) return false;
    text->assign(cache_, offset, end - offset);
    return true;
  }

  // Every path the cache holds for name, in its order: what exists, then
  // judged as the loader may open it; where one is missing, whether
  // nobody else may make it.
  int CachePaths(const Mapped& needer, const std::string& name, std::vector<std::string>* found) {
    for (uint32_t i = 0; i < cacheCount_; ++i) {
      const size_t at = kCacheHeader + size_t(i) * kCacheEntry;
      uint32_t key = 0, value = 0;
      std::memcpy(&key, &cache_[at + 4], sizeof key);
      std::memcpy(&value, &cache_[at + 8], sizeof value);
      std::string text, path;
      if (!CacheText(key, &text) || !CacheText(value, &path))
        return Limit(LibraryRefusal::Cache, 0, main_.path, LoaderCache());
      if (text != name) continue;
      struct stat st;
      if (path.empty() || path[0] != '/') return Limit(LibraryRefusal::Cache, 0, main_.path, LoaderCache());
      if (stat(path.c_str(), &st) != 0) {
        bool only = false;
        if (const int error = OnlyAdministratorAddsNames(FolderOf(path), &only)) return error;
        if (!only) return Refuse(LibraryRefusal::Folder, needer.path, FolderOf(path));
        continue;
      }
      bool over = false;
      if (const int error = PassedOver(needer, path, st, &over)) return error;
      if (Refused()) return 0;
      if (!over) found->push_back(path);
    }
    return 0;
  }

  // Where the loader looks after a library's run-path: the folders of its
  // configuration (which its cache holds), then the standard ones.
  int ReadSystemFolders() {
    std::vector<std::string> folders;
    std::vector<std::pair<dev_t, ino_t>> reading;
    int files = 0;
    const std::string file = LoaderConfiguration();
    if (const int error = ReadConfiguration(file, &reading, &files, &folders)) return error;
    if (Refused()) return 0;
    for (const char* folder : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64", "/lib",
                               "/usr/lib"})
      folders.push_back(folder);
    for (const std::string& folder : folders) system_.emplace_back(&main_, folder);
    return 0;
  }

  int ReadConfiguration(const std::string& file, std::vector<std::pair<dev_t, ino_t>>* reading, int* files,
                        std::vector<std::string>* folders) {
    if (++*files > kMostIncludes) return Limit(LibraryRefusal::Includes, kMostIncludes, "", file);
    if (int(reading->size()) >= kMostIncludeDepth)
      return Limit(LibraryRefusal::IncludeDepth, kMostIncludeDepth, "", file);
    FILE* stream = fopen(file.c_str(), "re");
    if (stream == nullptr) return 0;  // as for ldconfig, a file that is not there names nothing
    struct stat st;
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) {
      fclose(stream);
      return 0;
    }
    for (const auto& open : *reading) {
      if (open.first == st.st_dev && open.second == st.st_ino) {
        fclose(stream);
        return Limit(LibraryRefusal::IncludeCycle, 0, "", file);
      }
    }
    reading->emplace_back(st.st_dev, st.st_ino);
    const int error = ReadLines(file, stream, reading, files, folders);
    fclose(stream);
    reading->pop_back();
    return error;
  }

  int ReadLines(const std::string& file, FILE* stream, std::vector<std::pair<dev_t, ino_t>>* reading, int* files,
                std::vector<std::string>* folders) {
    std::string text;
    for (int c = 0; c != EOF;) {
      text.clear();
      while ((c = fgetc(stream)) != EOF && c != '\n') {
        if (text.size() >= kLongestLine) return Limit(LibraryRefusal::LongLine, int(kLongestLine), "", file);
        text += char(c);
      }
      text = text.substr(0, text.find('#'));
      const size_t first = text.find_first_not_of(" \t\r");
      if (first == std::string::npos) continue;
      text = text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
      if (text.compare(0, 8, "include ") == 0 || text.compare(0, 8, "include\t") == 0) {
        std::string pattern = text.substr(text.find_first_not_of(" \t", 8));
        if (pattern[0] != '/') pattern = FolderOf(file) + "/" + pattern;
        glob_t found;
        int error = 0;
        if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
          for (size_t i = 0; i < found.gl_pathc && error == 0 && !Refused(); ++i)
            error = ReadConfiguration(found.gl_pathv[i], reading, files, folders);
        }
        globfree(&found);
        if (error != 0 || Refused()) return error;
      } else if (text[0] == '/') {
        if (folders->size() >= kMostFolders) return Limit(LibraryRefusal::Folders, int(kMostFolders), "", file);
        folders->push_back(text);
      }
    }
    return 0;
  }

  LibraryRefusal* refusal_;
  Mapped main_, caller_;
  // What LD_LIBRARY_PATH's entries are read for: the main program's path
  // ($ORIGIN its folder), kept apart so a refusal can name the variable.
  Mapped environmentOwner_;
  std::vector<std::unique_ptr<Mapped>> mapped_;
  std::set<std::string> judged_;
  std::map<std::string, bool> safe_;
  std::vector<std::string> environment_;
  bool environmentRead_ = false;
  std::vector<std::pair<std::string, std::string>> loaded_;  // DT_SONAME, file
  bool loadedRead_ = false;
  Entries system_;
  bool systemRead_ = false;
  std::string cache_;
  uint32_t cacheCount_ = 0;
};

}  // namespace

int ReadLibraryNeeds(const std::string& path, LibraryNeeds* needs, std::string* why) {
  *needs = LibraryNeeds();
  why->clear();
  ElfFile file(path);
  if (const int error = file.Open()) return error == EINVAL ? Damaged(why, "it is not a plain file") : error;
  unsigned char ident[EI_NIDENT] = {};
  if (!file.Inside(0, EI_NIDENT)) return Damaged(why, "it is not an ELF file");
  if (const int error = file.Read(0, ident, EI_NIDENT)) return error;
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return Damaged(why, "it is not an ELF file");
  Elf64_Ehdr header;
  if (!file.Inside(0, sizeof header)) return Damaged(why, "its ELF header is cut short");
  if (const int error = file.Read(0, &header, sizeof header)) return error;
  if (ident[EI_CLASS] != ELFCLASS64 || ident[EI_DATA] != ELFDATA2LSB || header.e_machine != EM_X86_64)
  {
    *why = "it is not a 64-bit library of this machine";
    return ENOEXEC;
  }
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > kMostProgramHeaders ||
      !file.Inside(header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr)))
    return Damaged(why, "its program headers lie outside the file");
  std::vector<Elf64_Phdr> programs(header.e_phnum);
  if (!programs.empty()) {
    if (const int error = file.Read(header.e_phoff, programs.data(), programs.size() * sizeof(Elf64_Phdr)))
      return error;
  }
  const Elf64_Phdr* dynamic = nullptr;
  for (const Elf64_Phdr& program : programs)
    if (program.p_type == PT_DYNAMIC) dynamic = &program;
  if (dynamic == nullptr) return Damaged(why, "it has no dynamic section");
  if (dynamic->p_filesz > kMostDynamicBytes || !file.Inside(dynamic->p_offset, dynamic->p_filesz) ||
      dynamic->p_filesz < sizeof(Elf64_Dyn))
    return Damaged(why, "its dynamic section lies outside the file");
  std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
  if (const int error = file.Read(dynamic->p_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn)))
    return error;

  uint64_t tableAddress = 0, tableSize = 0;
  bool hasTable = false;
  std::vector<std::pair<Elf64_Sxword, uint64_t>> names;
  for (const Elf64_Dyn& entry : entries) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_STRTAB) {
      tableAddress = entry.d_un.d_ptr;
      hasTable = true;
    } else if (entry.d_tag == DT_STRSZ) {
      tableSize = entry.d_un.d_val;
    } else if (entry.d_tag == DT_NEEDED || entry.d_tag == DT_RPATH || entry.d_tag == DT_RUNPATH ||
               entry.d_tag == DT_SONAME) {
      if (names.size() >= kMostNames)
        return Damaged(why, "its dynamic section names more libraries than a library needs");
      names.emplace_back(entry.d_tag, entry.d_un.d_val);
    }
  }
  if (names.empty()) return 0;
  uint64_t tableOffset = 0;
  if (!hasTable || !FileOffset(programs, tableAddress, &tableOffset) ||
      !file.Inside(tableOffset, tableSize))
    return Damaged(why, "its string table lies outside the file");
  for (const auto& name : names) {
    // A name must end inside the table; only the name itself is read.
    if (name.second >= tableSize) return Damaged(why, "a name in its dynamic section lies outside its string table");
    std::string text(size_t(std::min<uint64_t>(tableSize - name.second, kLongestName)), '\0');
    if (const int error = file.Read(tableOffset + name.second, &text[0], text.size())) return error;
    const size_t end = text.find('\0');
    if (end == std::string::npos && text.size() == kLongestName)
      return Damaged(why, "a name in its dynamic section is longer than a path may be");
    if (end == std::string::npos) return Damaged(why, "a name in its dynamic section lies outside its string table");
    text.resize(end);
    if (name.first == DT_NEEDED) {
      needs->needed.push_back(text);
    } else if (name.first == DT_RPATH) {
      needs->rpath = text;
      needs->hasRpath = true;
    } else if (name.first == DT_SONAME) {
      needs->soname = text;
    } else {
      needs->runpath = text;
      needs->hasRunpath = true;
    }
  }
  return 0;
}

int JudgeLibraryNeeds(const std::string& path, LibraryRefusal* refusal) {
  *refusal = LibraryRefusal();
  const std::string absolute = Absolute(path);
  if (absolute.empty()) return errno != 0 ? errno : ENOENT;
  Judge judge(refusal);
  if (const int error = judge.ReadProcess()) return error;
  if (judge.Refused()) return 0;
  return judge.Library(absolute, {}, 0);
}

int FindLibrary(const std::string& name, std::string* path, LibraryRefusal* refusal) {
  *refusal = LibraryRefusal();
  path->clear();
  if (name.find('/') != std::string::npos) {
    *path = Absolute(name);
    return path->empty() ? (errno != 0 ? errno : ENOENT) : 0;
  }
  Judge judge(refusal);
  if (const int error = judge.ReadProcess()) return error;
  if (judge.Refused()) return 0;
  if (const int error = judge.FindForCaller(name, path)) return error;
  if (!judge.Refused() && path->empty()) refusal->kind = LibraryRefusal::Missing, refusal->detail = name;
  return 0;
}

void SetLoaderConfigurationForTesting(const std::string& file, const std::string& cache) {
  std::lock_guard<std::mutex> hold(configurationLock);
  delete configurationFile;
  configurationFile = file.empty() ? nullptr : new std::string(file);
  delete cacheFile;
  cacheFile = cache.empty() ? nullptr : new std::string(cache);
}

}  // namespace YPlatform
