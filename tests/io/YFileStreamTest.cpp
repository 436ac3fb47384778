/*
 * Runs the file, stdio and console streams against real files in the test's temporary folder and
 * checks bytes on disk, positions and exact error texts and codes. Relative names go into the
 * streams, and P() gives the absolute path they are expected to resolve to. Errors pass through
 * Catch, which turns a YException into a value that can be compared. Two tests run the same steps
 * on both file classes through a table of openers. Console tests replace the process's standard
 * handles, so InChild runs them in a forked child that answers with its exit code and a captured
 * output file.
 */
#include "io/YFileStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/YFile.h"
#include "tests/io/YFileTestUtil.h"

namespace {

using namespace yfiletest;
using YPlatform::FailFileOperation;
using YPlatform::FileOp;

// The inherited TearDown clears injected faults even when a test stops early, so a fault can't
// leak into the next test.
class YFileStreamTest : public FileTest {};

// Reads from the current position until Read returns 0, so callers seek first when they want the
// whole content. The 7-byte block makes longer texts take several reads: 10 bytes arrive as 7,
// then 3, then 0.
std::string ReadAll(YStream& s) {
    std::string out;
    char block[7];
    for (int32 n; (n = s.Read(block, sizeof(block))) > 0;) out.append(block, static_cast<size_t>(n));
    return out;
}

const char kCreateMessage[] =
    "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.";
const char kOpenMessage[] = "File \"{0}\" could not be open. Make sure it exists.";

// The pattern must contain {0}: without it find returns npos and replace throws std::out_of_range.
std::string Fill(const char* pattern, const std::string& path) {
    std::string s = pattern;
    s.replace(s.find("{0}"), 3, path);
    return s;
}

// The flags act as bits: 1 reads, 2 writes, 4 creates. Thus 3 needs an existing file, while 6
// makes one and fails just where it can't be made, which is why the two groups expect different
// messages.
TEST_F(YFileStreamTest, OpenFlagsAndFailures) {
    ytest::WriteFile("old", "old content");
    // A path that exists but is no file, so opening it has to fail for reading and for creating
    // alike.
    ASSERT_EQ(mkdir(P("folder").c_str(), 0755), 0);
    struct Case {
        const char* path;
        uint8 flags;
        const char* failure;  // null when the open succeeds
    } cases[] = {
        {"missing", 1, kOpenMessage},        {"missing", 2, kOpenMessage},
        {"missing", 3, kOpenMessage},        {"no/such/folder/f", 6, kCreateMessage},
        {"folder", 1, kOpenMessage},         {"folder", 6, kCreateMessage},
        {"old", 1, nullptr},                 {"old", 3, nullptr},
    };
    for (const Case& c : cases) {
        // A new stream for each case, so the path and state checked below can't come from an
        // earlier one.
        YFileStream s;
        const Thrown t = Catch([&] { s.Open(c.path, c.flags); });
        if (c.failure == nullptr) {
            // A uint8 would print as a character, so the cast shows the flags as a number.
            EXPECT_FALSE(t.thrown) << c.path << " " << int(c.flags);
            continue;
        }
        EXPECT_TRUE(t.thrown) << c.path;
        EXPECT_EQ(t.message, Fill(c.failure, P(c.path)));  // the absolute path
        EXPECT_EQ(t.code, 257);
        EXPECT_FALSE(s.IsOpen());
        // The path stays set although the open failed, and callers can still ask which file was
        // meant.
        EXPECT_EQ(Str(s.Path()), P(c.path));
    }
    // The constructor throws the same.
    EXPECT_EQ(Catch([] { YFileStream s("missing", 1); }).code, 257);
    // The failed create with flags 6 must not have replaced the directory.
    EXPECT_TRUE(YFile::IsDirectory("folder"));
}

TEST_F(YFileStreamTest, CreateReplacesAndReadWriteKeepsData) {
    ytest::WriteFile("f", "0123456789");
    {
        YFileStream s("f", 3);
        EXPECT_EQ(s.GetSize(), 10);
        // Flags 3 overwrite in place: from position 4, "ab" replaces '4' and '5', which leaves the
        // position at 6 and the size at 10.
        s.Seek(4, 0);
        s.Write("ab", 2);
        EXPECT_EQ(s.GetPosition(), 6);
        // One before the end is position 9, so a single byte read returns '9' and arrives at the
        // end.
        s.Seek(-1, 2);
        char c = 0;
        EXPECT_EQ(s.Read(&c, 1), 1);
        EXPECT_EQ(c, '9');
        EXPECT_TRUE(s.IsEnd());
        EXPECT_EQ(s.Read(&c, 1), 0);  // the end is no error
        s.Seek(2, 7);                 // an unknown origin seeks from the start
        EXPECT_EQ(s.GetPosition(), 2);
        // Origin 1 counts from the current position: 2 + 1 = 3.
        s.Seek(1, 1);
        EXPECT_EQ(s.GetPosition(), 3);
        // From position 3 this would lead to -17, before the start of the file.
        EXPECT_EQ(Catch([&] { s.Seek(-20, 1); }).message, "Could not perform file seek.");
    }
    EXPECT_EQ(ytest::ReadFile(P("f")), "0123ab6789");

    // Flags 6 empty an existing file at once, hence size 0 before anything is written.
    YFileStream s("f", 6);
    EXPECT_EQ(s.GetSize(), 0);
    s.Write("new", 3);
    EXPECT_TRUE(s.IsEnd());
    s.Close();
    EXPECT_EQ(ytest::ReadFile(P("f")), "new");

    s.Open("", 1);  // reopens the stored path
    EXPECT_EQ(ReadAll(s), "new");
    EXPECT_TRUE(s.IsEnd());
}

TEST_F(YFileStreamTest, WriteOnlyAndReadOnlyStreams) {
    ytest::WriteFile("f", "abc");
    YFileStream w("f", 2);
    // Stays uninitialized: the Read below throws before a value is needed.
    char c;
    EXPECT_EQ(Catch([&] { w.Read(&c, 1); }).message, Fill("Error reading from file \"{0}\".", P("f")));
    YFileStream r("f", 1);
    const Thrown t = Catch([&] { r.Write("x", 1); });
    EXPECT_EQ(t.message, Fill("Error writing to file \"{0}\". Probably disk full.", P("f")));
    EXPECT_EQ(t.code, 256);
    // Opening with 2 alone did not empty the file, and the refused Write changed nothing.
    EXPECT_EQ(ytest::ReadFile(P("f")), "abc");
}

TEST_F(YFileStreamTest, AppendCreatesOrGoesToTheEnd) {
    YFileStream s;
    s.OpenAppend("log");
    s.Write("one", 3);
    s.Close();
    // The second open has to start behind "one", at position 3; starting at 0 would leave just
    // "two".
    s.OpenAppend("log");
    s.Write("two", 3);
    s.Close();
    EXPECT_EQ(ytest::ReadFile(P("log")), "onetwo");
}

TEST_F(YFileStreamTest, TruncateCutsAtThePosition) {
    ytest::WriteFile("f", "0123456789");
    YFileStream s("f", 3);
    // Truncate takes no length, so the position decides: at 4, the six bytes from '4' on go.
    s.Seek(4, 0);
    s.Truncate();
    EXPECT_EQ(s.GetSize(), 4);
    s.Close();
    EXPECT_EQ(ytest::ReadFile(P("f")), "0123");
}

// Both file classes, for what they share.
struct StreamKind {
    const char* name;
    // The caller owns the returned stream, and destroying it closes the file. Tests rely on this
    // instead of calling Close, which keeps them within the YStream interface.
    std::function<std::unique_ptr<YStream>(const char* path, uint8 flags)> open;
} const kStreamKinds[] = {
    {"YFileStream", [](const char* path, uint8 flags) { return std::make_unique<YFileStream>(path, flags); }},
    {"YStdFileStream", [](const char* path, uint8 flags) { return std::make_unique<YStdFileStream>(path, flags); }},
};

// Write, cut, write again: the stream stays open for both, at the position.
TEST_F(YFileStreamTest, WritingGoesOnAfterTruncate) {
    for (const StreamKind& kind : kStreamKinds) {
        SCOPED_TRACE(kind.name);
        // Flags 7 start with an empty file, flags 3 with the 11 bytes of "old content". Ten bytes
        // are written over it, so with 3 an old 't' remains at the end until the cut at 4 removes
        // it. Both ways must then give the same result.
        for (const uint8 flags : {uint8(7), uint8(3)}) {
            ytest::WriteFile("f", "old content");
            {
                std::unique_ptr<YStream> s = kind.open("f", flags);
                s->Write("0123456789", 10);
                s->Seek(4, 0);
                s->Truncate();
                EXPECT_EQ(s->GetPosition(), 4);
                EXPECT_EQ(s->GetSize(), 4);
                s->Write("ab", 2);
                EXPECT_EQ(s->GetPosition(), 6);
                // The position is 6, at the end, so reading back needs the move to the start.
                s->Seek(0, 0);
                EXPECT_EQ(ReadAll(*s), "0123ab");
            }
            // The scope above has closed the stream, so this checks what reached the disk and not
            // what the stream still holds.
            EXPECT_EQ(ytest::ReadFile(P("f")), "0123ab");
        }
    }
}

// The end is the file's size now: a new file written, or an old one that
// grew, reads back to its last byte.
TEST_F(YFileStreamTest, IsEndCountsWhatTheStreamWrote) {
    for (const StreamKind& kind : kStreamKinds) {
        SCOPED_TRACE(kind.name);
        // The second kind finds the file left by the first, and the 4 in the flags replaces it.
        std::unique_ptr<YStream> s = kind.open("new", 7);
        s->Write("hello world", 11);
        s->Seek(0, 0);
        std::string back;
        // Eleven bytes come as 4, 4 and 3. The loop stops on IsEnd alone, so an end remembered
        // from opening, when the size was 0, would give an empty text.
        char block[4];
        while (!s->IsEnd()) back.append(block, size_t(s->Read(block, sizeof(block))));
        EXPECT_EQ(back, "hello world");

        ytest::WriteFile("old", "abc");
        s = kind.open("old", 3);
        // Writing at the old end, 3, grows the file to 6. Position 3 is then no longer the end,
        // and "def" can be read from there.
        s->Seek(0, 2);
        s->Write("def", 3);
        s->Seek(3, 0);
        EXPECT_FALSE(s->IsEnd());
        EXPECT_EQ(ReadAll(*s), "def");
        EXPECT_TRUE(s->IsEnd());
        // A cut end counts as well.
        s->Seek(2, 0);
        // With the cut at position 2 the size becomes 2 as well, so position and end meet without
        // a read.
        s->Truncate();
        EXPECT_TRUE(s->IsEnd());
    }
}

TEST_F(YFileStreamTest, ClosedStreamsRefuseEverythingButIsOpenAndClose) {
    YFileStream s;
    char c;
    // Each call must throw before it touches a file, since this stream was never opened.
    const std::function<void()> calls[] = {
        [&] { s.Write("x", 1); }, [&] { s.Read(&c, 1); }, [&] { s.Seek(0, 0); },  [&] { s.GetPosition(); },
        [&] { s.Flush(); },       [&] { s.IsEnd(); },     [&] { s.Truncate(); }, [&] { s.GetSize(); },
    };
    for (const auto& call : calls) {
        const Thrown t = Catch(call);
        EXPECT_EQ(t.message, "File stream is not initialized.");
        EXPECT_EQ(t.code, 258);
    }
    EXPECT_FALSE(s.IsOpen());
    // Close is allowed on a stream that was never opened, and again after that.
    s.Close();
    s.Close();
}

// Each operation gets the same ENOSPC, yet the messages differ: the failed operation picks the
// text, not the error number. Flush and Truncate share the text of Write, and Seek names no file.
TEST_F(YFileStreamTest, InjectedFailuresBecomeStreamErrors) {
    ytest::WriteFile("f", "abcdef");
    const std::string path = P("f");
    struct Case {
        FileOp op;
        std::function<void(YFileStream&)> call;
        std::string message;
    } cases[] = {
        {FileOp::Write, [](YFileStream& s) { s.Write("x", 1); },
         Fill("Error writing to file \"{0}\". Probably disk full.", path)},
        {FileOp::Read, [](YFileStream& s) { char b[2]; s.Read(b, 2); }, Fill("Error reading from file \"{0}\".", path)},
        {FileOp::Flush, [](YFileStream& s) { s.Flush(); },
         Fill("Error writing to file \"{0}\". Probably disk full.", path)},
        {FileOp::Truncate, [](YFileStream& s) { s.Truncate(); },
         Fill("Error writing to file \"{0}\". Probably disk full.", path)},
        {FileOp::Seek, [](YFileStream& s) { s.Seek(1, 0); }, "Could not perform file seek."},
    };
    for (const Case& c : cases) {
        YFileStream s("f", 3);
        // Set after the open and bound to this path and one operation, so the call below is what
        // meets the fault.
        FailFileOperation(path, ENOSPC, c.op);
        const Thrown t = Catch([&] { c.call(s); });
        EXPECT_EQ(t.message, c.message);
        EXPECT_EQ(t.code, 256);
        // Without this the fault would still be set when the next case opens the same file.
        YPlatform::ClearFileFaults();
    }
    // The failed Write and Truncate must leave the old content whole.
    EXPECT_EQ(ytest::ReadFile(path), "abcdef");
}

TEST_F(YFileStreamTest, CopyFileToStream) {
    ytest::WriteFile("src", std::string(10000, 'q'));
    YFileStream target("dst", 6);
    YCopyFileToStream("src", target);
    // A missing source neither throws nor adds to the target: the 10000 bytes of the first copy
    // remain as they are.
    YCopyFileToStream("missing", target);
    target.Close();
    EXPECT_EQ(ytest::ReadFile(P("dst")), std::string(10000, 'q'));
}

// --- Stdio streams ---

TEST_F(YFileStreamTest, StdioModesAndMessages) {
    YStdFileStream s;
    const Thrown missing = Catch([&] { s.Open("missing", 1); });
    EXPECT_EQ(missing.message, Fill(kOpenMessage, "missing"));  // the path as given
    EXPECT_EQ(missing.code, 257);
    EXPECT_EQ(Catch([&] { s.Open("no/folder/f", 6); }).message, Fill(kCreateMessage, "no/folder/f"));
    ytest::WriteFile("f", "abc");
    EXPECT_TRUE(Catch([&] { s.Open("f", 4); }).thrown);  // neither read nor write
    EXPECT_FALSE(s.IsOpen());
    s.Open("", 1);  // the failed open kept the path
    EXPECT_EQ(ReadAll(s), "abc");
    EXPECT_TRUE(s.IsEnd());
    // Unlike YFileStream, which treats an unknown origin as the start, the stdio stream refuses
    // it.
    EXPECT_EQ(Catch([&] { s.Seek(0, 7); }).message, "Could not perform file seek.");
    // The low 32 bits of 1 << 33 are zero, so an offset cut to 32 bits would quietly seek to the
    // start. The test demands an error instead.
    EXPECT_EQ(Catch([&] { s.Seek(int64(1) << 33, 0); }).message, "Could not perform file seek.");
    s.Close();
    EXPECT_EQ(Catch([&] { s.GetSize(); }).code, 258);
}

TEST_F(YFileStreamTest, StdioAppend) {
    ytest::WriteFile("f", "0123");
    YStdFileStream s;
    s.OpenAppend("f");
    s.Write("45", 2);
    s.Close();
    s.OpenAppend("new");
    s.Write("n", 1);
    s.Close();
    EXPECT_EQ(ytest::ReadFile(P("f")), "012345");
    EXPECT_EQ(ytest::ReadFile(P("new")), "n");
}

TEST_F(YFileStreamTest, AttachedHandlesNeverEndByPosition) {
    ytest::WriteFile("in", "xyz");
    FILE* in = std::fopen(P("in").c_str(), "rb");
    FILE* out = std::fopen(P("out").c_str(), "wb");
    // Both handles are needed below, and a null one would make the later checks meaningless.
    ASSERT_TRUE(in && out);
    YStdFileStream s("in", 1);
    // Replaces the file opened by name: reads now come from one handle, writes go to the other,
    // and the path becomes empty.
    s.AttachHandles(in, out);
    EXPECT_EQ(s.Path().Length(), 0);
    EXPECT_EQ(ReadAll(s), "xyz");
    // Still false although the input is used up. Loops over attached handles must therefore stop
    // on a Read of 0, as ReadAll does.
    EXPECT_FALSE(s.IsEnd());
    s.Write("ok", 2);
    s.Close();  // closes both handles
    EXPECT_EQ(ytest::ReadFile(P("out")), "ok");

    FILE* both = std::fopen(P("in").c_str(), "r+b");
    s.AttachHandles(both, nullptr);  // the read handle also writes
    // Without the move to the end, '!' would overwrite the 'x'.
    s.Seek(0, 2);
    s.Write("!", 1);
    s.Close();
    EXPECT_EQ(ytest::ReadFile(P("in")), "xyz!");
}

// The console is the process's own: each case runs in a child whose
// standard input is a pipe fed with the input and whose standard output is
// a file.
int InChild(const std::string& input, const std::function<int()>& body) {
    int feed[2];
    if (pipe(feed) != 0) return -1;
    // Output still buffered here would be copied by fork and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // While the child held a write end itself, its standard input would never reach the end.
        close(feed[1]);
        // Exit code 90 marks a failed setup, apart from the small numbers the bodies return.
        if (dup2(feed[0], 0) < 0 || !std::freopen(P("stdout").c_str(), "wb", stdout)) _exit(90);
        close(feed[0]);
        // The parent's stdin may already have been at its end, and fork copies that flag.
        std::clearerr(stdin);
        const int code = body();
        // _exit doesn't flush stdio buffers, so text printed by the body would be lost without
        // this.
        std::fflush(stdout);
        _exit(code);
    }
    close(feed[0]);
    // write may accept part of the data, so the loop goes on from the bytes already taken.
    for (size_t at = 0; at < input.size();) {
        const ssize_t n = write(feed[1], input.data() + at, input.size() - at);
        if (n <= 0) break;
        at += size_t(n);
    }
    // Gives the child its end of input. If it stayed open, a child reading on would block, and
    // waitpid with it.
    close(feed[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(YFileStreamTest, ConsoleLinesBytesAndHandles) {
    // Each return number names the step that failed, and 0 means the body got through.
    const int code = InChild("abc\r\nx\ry\nlong line here\n", [] {
        {
            YConsoleStream console;
            char buffer[8];
            if (console.ReadLine(buffer, sizeof(buffer)) != 0 || std::string(buffer) != "abc") return 1;
            if (console.ReadLine(buffer, sizeof(buffer)) != 0 || std::string(buffer) != "xy") return 2;
            // Size 5 leaves room for four characters and the terminating NUL. Result 1 says the
            // line goes on, and the next read continues right after "long".
            if (console.ReadLine(buffer, 5) != 1 || std::string(buffer) != "long") return 3;
            char rest[32] = {};
            // Read passes bytes through with the LF: " line here\n" is 11 bytes. The zeroed array
            // supplies the terminator.
            if (console.Read(rest, 31) != 11 || std::string(rest) != " line here\n") return 4;
            // With the input used up the result is 2, distinct from the 0 of an empty line.
            if (console.ReadLine(buffer, sizeof(buffer)) != 2) return 5;
            console.WriteLine(S("caf\xC3\xA9"));
            console.Write("12", 2);
            console.WriteString("|");
            if (console.Path().Length() != 0) return 6;
        }
        // Destroying the console left the standard handles open.
        if (std::fputs("end", stdout) < 0) return 7;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ytest::ReadFile(P("stdout")), "caf\xC3\xA9\n12|end");
}

// Lines from the console as the stream interface reads them: a CR is
// dropped wherever it stands, LF (or NUL) ends the line, and a line longer
// than the buffer comes in pieces marked as not ended.
TEST_F(YFileStreamTest, ConsoleLinesFollowTheStreamInterface) {
    struct Case {
        const char* name;
        std::string input;
        // Counts the terminating NUL, so 4 holds three characters. "abc\n" fills the buffer before
        // its LF is seen: the first call gives 1 with "abc", the next finds the LF at once and
        // gives 0 with an empty text.
        int32 size;
        const char* lines;  // each call's result and text, up to the end
    } cases[] = {
        {"CR inside", "a\rb\ncd\n", 8, "0:ab|0:cd|2:|"},
        {"CR LF and a last line without LF", "ab\r\ncd", 8, "0:ab|0:cd|2:|"},
        {"CR alone before the end", "ab\n\r", 8, "0:ab|2:|"},
        {"NUL ends a line", std::string("ab\0cd\n", 6), 8, "0:ab|0:cd|2:|"},
        {"longer than the buffer", "abcdefghij\nk\n", 4, "1:abc|1:def|1:ghi|0:j|0:k|2:|"},
        {"exactly the buffer", "abc\nd\n", 4, "1:abc|0:|0:d|2:|"},
        {"CRs take no room", "a\r\rbc\rd\n", 4, "1:abc|0:d|2:|"},
        {"empty lines", "\n\r\n", 4, "0:|0:|2:|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32 size = c.size;
        const int code = InChild(c.input, [size] {
            YConsoleStream console;
            char buffer[16];
            // The limit ends the child with code 1 if ReadLine never reports the end, instead of
            // looping forever.
            for (int call = 0; call < 16; ++call) {
                const int32 result = console.ReadLine(buffer, size);
                // The buffer is printed for result 2 too, so ReadLine must leave an empty string
                // there and not the previous line.
                std::printf("%d:%s|", int(result), buffer);
                if (result == 2) return 0;
            }
            return 1;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(ytest::ReadFile(P("stdout")), c.lines);
    }
}

TEST_F(YFileStreamTest, RedirectedConsole) {
    const int code = InChild("", [] {
        YRedirectConsole(S(P("redirected")));
        std::fputs("to the file", stdout);
        // Puts the text into the first target before the next call tries to switch the output
        // again.
        std::fflush(stdout);
        // A target that cannot be created is reported.
        try {
            YRedirectConsole(S(P("no/such/folder/out")));
        } catch (YException&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ytest::ReadFile(P("redirected")), "to the file");
}

}  // namespace
