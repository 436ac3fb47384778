#include "platform/YLibraryNeeds.h"

#include <elf.h>
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/YFileChanger.h"

namespace YPlatform {

namespace {

// More than any real library has; what a file claims beyond is not read.
constexpr uint64_t kMostProgramHeaders = 4096;
constexpr uint64_t kMostDynamicBytes = uint64_t(1) << 20;
// A name longer than a path may be is not read to its end.
constexpr uint64_t kLongestName = 4096;
// Libraries needed in turn, and ld.so.conf files included in turn.
constexpr int kMostDepth = 16;
constexpr int kMostIncludes = 8;

class ElfFile {
 public:
  explicit ElfFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~ElfFile() {
    if (fd_ >= 0) close(fd_);
  }
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;

  int Open() {
    if (fd_ < 0) return errno;
    struct stat st;
    if (fstat(fd_, &st) != 0) return errno;
    // Only a plain file is read: a FIFO or a device is no library.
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

// A run-path entry with $ORIGIN and ${ORIGIN} replaced by origin; false
// where it names no fixed folder: relative, empty, or another token.
bool Expand(const std::string& entry, const std::string& origin, std::string* folder) {
  folder->clear();
  for (size_t at = 0; at < entry.size();) {
    if (entry[at] != '$') {
      *folder += entry[at++];
      continue;
    }
    if (entry.compare(at, 7, "$ORIGIN") == 0) {
      at += 7;
    } else if (entry.compare(at, 9, "${ORIGIN}") == 0) {
      at += 9;
    } else {
      return false;
    }
    *folder += origin;
  }
  return !folder->empty() && (*folder)[0] == '/';
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = list.find(':', start);
    parts.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Whether only the administrator may change the folder, or where it is
// missing, the nearest folder above it that exists (whoever may change
// that could make it). 0, or the errno of a look that failed.
int OnlyAdministratorMayChangeFolder(const std::string& folder, bool* only) {
  std::string look = folder;
  for (;;) {
    FileChanger changer;
    const int error = WhoMayChange(look, &changer);
    if (error == 0) {
      *only = changer.kind == FileChanger::Administrator;
      return 0;
    }
    if (error != ENOENT || look == "/") return error;
    look = FolderOf(look);
  }
}

void ReadLoaderConfiguration(const std::string& file, int depth, std::vector<std::string>* folders) {
  if (depth > kMostIncludes) return;
  FILE* stream = fopen(file.c_str(), "re");
  if (stream == nullptr) return;
  char line[4096];
  while (fgets(line, sizeof line, stream) != nullptr) {
    std::string text = line;
    text = text.substr(0, text.find('#'));
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) continue;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (text.compare(0, 8, "include ") == 0 || text.compare(0, 8, "include\t") == 0) {
      std::string pattern = text.substr(8);
      pattern = pattern.substr(pattern.find_first_not_of(" \t"));
      if (pattern[0] != '/') pattern = FolderOf(file) + "/" + pattern;
      glob_t found;
      if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) ReadLoaderConfiguration(found.gl_pathv[i], depth + 1, folders);
      }
      globfree(&found);
    } else if (text[0] == '/') {
      folders->push_back(text);
    }
  }
  fclose(stream);
}

// Where the loader looks after a library's run-path: the folders of its
// configuration (which its cache holds), then the standard ones.
const std::vector<std::string>& SystemFolders() {
  static const std::vector<std::string>* folders = [] {
    auto* list = new std::vector<std::string>;
    ReadLoaderConfiguration("/etc/ld.so.conf", 0, list);
    for (const char* folder : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64", "/lib",
                               "/usr/lib"})
      list->push_back(folder);
    return list;
  }();
  return *folders;
}

struct Judge {
  LibraryRefusal* refusal;
  std::set<std::string> judged;

  int Refuse(LibraryRefusal::Kind kind, const std::string& library, const std::string& detail) {
    refusal->kind = kind;
    refusal->library = library;
    refusal->detail = detail;
    return 0;
  }

  // The folders of the run-path list of the library at path, into *into;
  // the first that names no folder only the administrator may change is
  // the refusal.
  int Folders(const std::string& path, const std::string& list, std::vector<std::string>* into) {
    for (const std::string& entry : Split(list)) {
      std::string folder;
      if (!Expand(entry, FolderOf(path), &folder)) return Refuse(LibraryRefusal::Folder, path, entry);
      bool only = false;
      if (const int error = OnlyAdministratorMayChangeFolder(folder, &only)) return error;
      if (!only) return Refuse(LibraryRefusal::Folder, path, folder);
      into->push_back(folder);
    }
    return 0;
  }

  // The library at path, and what it needs in turn; inherited holds the
  // DT_RPATH folders of the libraries that needed it, which the loader
  // searches too where a library has no DT_RUNPATH.
  int Library(const std::string& path, const std::vector<std::string>& inherited, int depth) {
    if (depth > kMostDepth || !judged.insert(path).second) return 0;
    LibraryNeeds needs;
    std::string why;
    if (const int error = ReadLibraryNeeds(path, &needs, &why)) {
      if (why.empty()) return error;
      return Refuse(LibraryRefusal::Unreadable, path, why);
    }
    const std::string origin = FolderOf(path);
    std::vector<std::string> rpath = inherited, runpath;
    // DT_RPATH counts only where there is no DT_RUNPATH, as for the loader.
    if (needs.hasRunpath) {
      rpath.clear();
      if (const int error = Folders(path, needs.runpath, &runpath)) return error;
    } else if (needs.hasRpath) {
      if (const int error = Folders(path, needs.rpath, &rpath)) return error;
    }
    if (refusal->kind != LibraryRefusal::None) return 0;
    for (const std::string& name : needs.needed) {
      std::string found;
      if (name.find('/') != std::string::npos) {
        found = Absolute(name);
      } else {
        const std::vector<std::string>* lists[] = {&rpath, &runpath, &SystemFolders()};
        for (const std::vector<std::string>* list : lists) {
          for (const std::string& folder : *list) {
            struct stat st;
            if (stat((folder + "/" + name).c_str(), &st) == 0) {
              found = folder + "/" + name;
              break;
            }
          }
          if (!found.empty()) break;
        }
        if (found.empty()) continue;  // the loader fails on it
      }
      FileChanger changer;
      const int error = WhoMayChange(found, &changer);
      if (error == ENOENT) continue;
      if (error != 0) return error;
      if (changer.kind != FileChanger::Administrator) return Refuse(LibraryRefusal::Needed, path, found);
      if (const int stop = Library(found, needs.hasRunpath ? std::vector<std::string>() : rpath, depth + 1))
        return stop;
      if (refusal->kind != LibraryRefusal::None) return 0;
    }
    return 0;
  }
};

}  // namespace

int ReadLibraryNeeds(const std::string& path, LibraryNeeds* needs, std::string* why) {
  *needs = LibraryNeeds();
  why->clear();
  ElfFile file(path);
  if (const int error = file.Open()) return error == EINVAL ? Damaged(why, "it is not an ELF file") : error;
  unsigned char ident[EI_NIDENT] = {};
  if (!file.Inside(0, EI_NIDENT)) return Damaged(why, "it is not an ELF file");
  if (const int error = file.Read(0, ident, EI_NIDENT)) return error;
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return Damaged(why, "it is not an ELF file");
  Elf64_Ehdr header;
  if (!file.Inside(0, sizeof header)) return Damaged(why, "its ELF header is cut short");
  if (const int error = file.Read(0, &header, sizeof header)) return error;
  if (ident[EI_CLASS] != ELFCLASS64 || ident[EI_DATA] != ELFDATA2LSB || header.e_machine != EM_X86_64)
    return Damaged(why, "it is not a 64-bit library of this machine");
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
    } else if (entry.d_tag == DT_NEEDED || entry.d_tag == DT_RPATH || entry.d_tag == DT_RUNPATH) {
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
  Judge judge{refusal, {}};
  return judge.Library(absolute, {}, 0);
}

}  // namespace YPlatform
