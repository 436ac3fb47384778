#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// An open file with 64-bit positions: what the framework's file stream works
// on. Reads and writes are unbuffered. Results are errno values (0 success);
// each call consults the failure hook with the path the file was opened with.
namespace YPlatform {

class FileHandle {
 public:
  // Open flags, combined: read, write, create (or replace), and with
  // create, a file only its owner may read until its writer gives it its
  // mode (a replacement of a private file is never readable by others).
  enum : unsigned { kRead = 1, kWrite = 2, kCreate = 4, kPrivate = 8 };

  FileHandle() = default;
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;

  // Closes any open file first. Without kWrite the file is opened for reading
  // only; kWrite alone writes only; both read and write. kCreate deletes an
  // existing file (not a folder) at the path and creates a new empty one, so
  // that nothing of the old file and none of its other names are touched.
  // Folders cannot be opened (EISDIR).
  int Open(const std::string& path, unsigned flags);
  // Closing a closed handle does nothing.
  int Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // The open descriptor (-1 when closed), for copies inside the kernel.
  int Descriptor() const { return fd_; }

  // Reads until `count` bytes are in or the file ends; *done is what arrived.
  int Read(void* data, size_t count, size_t* done);
  // Writes all `count` bytes or fails; *done is what reached the file.
  int Write(const void* data, size_t count, size_t* done);
  // origin 0 start, 1 current position, 2 end. A position before the start
  // is EINVAL.
  int Seek(int64_t offset, int origin, int64_t* position = nullptr);
  int GetPosition(int64_t* position);
  int GetSize(int64_t* size);
  // The file ends at `size` (cut or extended with zeros).
  int SetSize(int64_t size);
  // Puts the written data on the disk.
  int Flush();
  // The open file's mode, set through its descriptor: its name may lead
  // elsewhere by now.
  int SetMode(uint16_t mode) const;

 private:
  int Check(int op) const;
  int fd_ = -1;
  std::string path_;
};

// The permission bits of the file that stands at a path, kept for a new file
// that takes its place (a writer's replacement of it): the entry's own,
// never what a link there leads to, and never its set-user-id, set-group-id
// or sticky bit. Nothing is kept where no plain file stands (a link, a
// folder, a device).
class KeptMode {
 public:
  explicit KeptMode(const std::string& path);
  // Gives the open new file that mode through its descriptor (its name may
  // lead elsewhere by now) where the new file has the old one's owner.
  // Another's file had a mode its owner chose for their own contents: the
  // new file is the writer's, and like one where nothing was kept it gets
  // `otherwise` when given, else keeps the mode it was made with.
  void GiveTo(const FileHandle& file, int otherwise = -1) const;

 private:
  bool kept_ = false;
  uint16_t mode_ = 0;
  uint32_t owner_ = 0;
};

}  // namespace YPlatform
