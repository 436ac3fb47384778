/*
 * Runs FileHandle against real files in the test's temp folder and checks three things side by
 * side: the errno value each call returns, the state the handle reports, and the bytes on disk,
 * read back without the handle. The tests build full paths with P(), while the ytest helpers also
 * take a bare name for the same file. Failures a disk seldom gives are armed by path and operation
 * through FailFileOperation. Those faults outlive the handle they were meant for, so the fixture
 * clears them after each test.
 */
#include "platform/YFileHandle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>

#include "platform/YFileFaults.h"
#include "platform/YFileSystem.h"
#include "tests/support/YTestSupport.h"

namespace {

using namespace YPlatform;

class FileHandleTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearFileFaults(); }
  std::string P(const std::string& relative) { return ytest::TempDir() + "/" + relative; }

  // Makes a single read from the current position, so it serves only for files of up to 64 bytes;
  // at the end of the file it returns an empty string.
  std::string ReadAll(FileHandle& file) {
    std::string out(64, '\0');
    size_t done = 0;
    EXPECT_EQ(file.Read(&out[0], out.size(), &done), 0);
    out.resize(done);
    return out;
  }
  // Returns the error alone and drops the count, so a test that cares how much was written must
  // look at the file.
  int WriteText(FileHandle& file, const std::string& text) {
    size_t done = 0;
    return file.Write(text.data(), text.size(), &done);
  }
};

TEST_F(FileHandleTest, OpenFlagsDecideWhatIsAllowed) {
  struct Case {
    unsigned flags;
    bool fileExists;
    int openError;
    bool canRead, canWrite;
    // Null where the open fails: the loop moves on before comparing it.
    const char* contentAfterOpen;
  } cases[] = {
      {FileHandle::kRead, true, 0, true, false, "old"},
      {FileHandle::kRead, false, ENOENT, false, false, nullptr},
      {FileHandle::kWrite, true, 0, false, true, "old"},
      {FileHandle::kWrite, false, ENOENT, false, false, nullptr},
      {FileHandle::kRead | FileHandle::kWrite, true, 0, true, true, "old"},
      {FileHandle::kWrite | FileHandle::kCreate, true, 0, false, true, ""},
      {FileHandle::kWrite | FileHandle::kCreate, false, 0, false, true, ""},
      {FileHandle::kRead | FileHandle::kWrite | FileHandle::kCreate, true, 0, true, true, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n));
    // The number rises only here, after the trace has used it, so trace and file name agree and no
    // case finds a file left by another.
    std::string path = P("f" + std::to_string(n++));
    if (c.fileExists) ytest::WriteFile(path, "old");
    FileHandle file;
    ASSERT_EQ(file.Open(path, c.flags), c.openError);
    EXPECT_EQ(file.IsOpen(), c.openError == 0);
    // The path is kept even when the open failed.
    EXPECT_EQ(file.Path(), path);
    if (c.openError) continue;
    EXPECT_EQ(ytest::ReadFile(path), c.contentAfterOpen);
    char byte;
    size_t done = 0;
    // An empty file still counts as readable: in the last case the read returns 0 with no bytes.
    EXPECT_EQ(file.Read(&byte, 1, &done) == 0, c.canRead);
    EXPECT_EQ(WriteText(file, "w") == 0, c.canWrite);
  }
}

TEST_F(FileHandleTest, CreateMakesANewFileAndLeavesOtherNamesAlone) {
  ytest::WriteFile("orig", "original data");
  // A second name for the same file shows whether kCreate empties it in place or puts a new file
  // under the name. Emptying in place would also change "hard" and what the open reader sees.
  ASSERT_EQ(link(P("orig").c_str(), P("hard").c_str()), 0);
  FileHandle reader;
  ASSERT_EQ(reader.Open(P("orig"), FileHandle::kRead), 0);

  FileHandle writer;
  ASSERT_EQ(writer.Open(P("orig"), FileHandle::kWrite | FileHandle::kCreate), 0);
  ASSERT_EQ(WriteText(writer, "new"), 0);
  ASSERT_EQ(writer.Close(), 0);
  EXPECT_EQ(ytest::ReadFile("orig"), "new");
  EXPECT_EQ(ytest::ReadFile("hard"), "original data");
  // A reader of the old file still reads the old data.
  EXPECT_EQ(ReadAll(reader), "original data");

  ASSERT_EQ(CreateFolder(P("dir"), 0777), 0);
  EXPECT_EQ(writer.Open(P("dir"), FileHandle::kWrite | FileHandle::kCreate), EISDIR);
  EXPECT_EQ(writer.Open(P("dir"), FileHandle::kRead), EISDIR);
  EXPECT_TRUE(IsFolder(P("dir")));
  EXPECT_FALSE(writer.IsOpen());
  // kCreate makes the file only, not the folders above it.
  EXPECT_EQ(writer.Open(P("no/such/file"), FileHandle::kWrite | FileHandle::kCreate), ENOENT);
  EXPECT_EQ(writer.Open("", FileHandle::kRead), ENOENT);
}

TEST_F(FileHandleTest, ReadWriteSeekAndSize) {
  FileHandle file;
  ASSERT_EQ(file.Open(P("f"), FileHandle::kRead | FileHandle::kWrite | FileHandle::kCreate), 0);
  ASSERT_EQ(WriteText(file, "0123456789"), 0);
  int64_t at = -1, size = -1;
  ASSERT_EQ(file.GetPosition(&at), 0);
  EXPECT_EQ(at, 10);
  ASSERT_EQ(file.GetSize(&size), 0);
  EXPECT_EQ(size, 10);

  // The rows depend on their order, as each starts where the last one ended: from 3, two further
  // gives 5; four back from the end of 10 bytes gives 6; the refused -1 leaves the position at 10.
  struct Case {
    int64_t offset;
    int origin;
    int error;
    int64_t position;
  } seeks[] = {
      {3, 0, 0, 3}, {2, 1, 0, 5}, {-4, 2, 0, 6}, {0, 2, 0, 10}, {-1, 0, EINVAL, 10},
      {4, 7, 0, 4},  // an unknown origin counts from the start
      {20, 0, 0, 20},
  };
  for (const Case& c : seeks) {
    EXPECT_EQ(file.Seek(c.offset, c.origin, &at), c.error);
    ASSERT_EQ(file.GetPosition(&at), 0);
    EXPECT_EQ(at, c.position);
  }
  // At and beyond the end a read brings nothing and is no error.
  EXPECT_EQ(ReadAll(file), "");
  ASSERT_EQ(file.Seek(6, 0), 0);
  EXPECT_EQ(ReadAll(file), "6789");

  ASSERT_EQ(file.SetSize(4), 0);
  ASSERT_EQ(file.GetSize(&size), 0);
  EXPECT_EQ(size, 4);
  ASSERT_EQ(file.SetSize(6), 0);
  ASSERT_EQ(file.Flush(), 0);
  // The length is given because the string would otherwise stop at the first zero byte; growing
  // from 4 to 6 fills with zeros.
  EXPECT_EQ(ytest::ReadFile("f"), std::string("0123\0\0", 6));
  EXPECT_EQ(file.SetSize(-1), EINVAL);
}

TEST_F(FileHandleTest, ClosedHandleRefusesEverything) {
  FileHandle file;
  char buffer[4];
  // Starts nonzero, so the check for 0 proves that the refused read set it.
  size_t done = 7;
  int64_t value;
  EXPECT_EQ(file.Read(buffer, 4, &done), EBADF);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file.Write(buffer, 4, &done), EBADF);
  EXPECT_EQ(file.Seek(0, 0), EBADF);
  EXPECT_EQ(file.GetSize(&value), EBADF);
  EXPECT_EQ(file.GetPosition(&value), EBADF);
  EXPECT_EQ(file.SetSize(0), EBADF);
  EXPECT_EQ(file.Flush(), EBADF);
  EXPECT_EQ(file.Close(), 0);

  // Moving hands the open file over.
  ytest::WriteFile("f", "abc");
  FileHandle first;
  ASSERT_EQ(first.Open(P("f"), FileHandle::kRead), 0);
  FileHandle second(std::move(first));
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(ReadAll(second), "abc");
}

TEST_F(FileHandleTest, InjectedFailuresReachEachOperation) {
  struct Case {
    FileOp op;
    int error;
  } cases[] = {{FileOp::Read, EIO}, {FileOp::Write, ENOSPC}, {FileOp::Seek, ESPIPE},
               {FileOp::Size, EIO}, {FileOp::Truncate, EFBIG}, {FileOp::Flush, EIO}};
  ytest::WriteFile("f", "abc");
  for (const Case& c : cases) {
    FileHandle file;
    ASSERT_EQ(file.Open(P("f"), FileHandle::kRead | FileHandle::kWrite), 0);
    // Armed after the open and for one operation, which is the only one this round then calls.
    FailFileOperation(P("f"), c.error, c.op);
    char byte = 'x';
    size_t done;
    int64_t value;
    int got = c.op == FileOp::Read    ? file.Read(&byte, 1, &done)
              : c.op == FileOp::Write ? file.Write(&byte, 1, &done)
              : c.op == FileOp::Seek  ? file.Seek(0, 0)
              : c.op == FileOp::Size  ? file.GetSize(&value)
              : c.op == FileOp::Truncate ? file.SetSize(1)
                                         : file.Flush();
    EXPECT_EQ(got, c.error) << (int)c.op;
  }
  // A write that got through would have left "xbc", a truncation "a".
  EXPECT_EQ(ytest::ReadFile("f"), "abc");

  // The disk fills on the third write: the first two stay in the file.
  FileHandle file;
  ASSERT_EQ(file.Open(P("g"), FileHandle::kWrite | FileHandle::kCreate), 0);
  // The last argument is how many writes succeed before the failure.
  FailFileOperation(P("g"), ENOSPC, FileOp::Write, 2);
  EXPECT_EQ(WriteText(file, "one"), 0);
  EXPECT_EQ(WriteText(file, "two"), 0);
  size_t done = 9;
  EXPECT_EQ(file.Write("three", 5, &done), ENOSPC);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(ytest::ReadFile("g"), "onetwo");

  FailFileOperation(P("g"), EACCES, FileOp::Open);
  // The handle is still open from the writes; a failed reopen leaves it closed, not on its former
  // file.
  EXPECT_EQ(file.Open(P("g"), FileHandle::kRead), EACCES);
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
