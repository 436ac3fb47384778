// Loading generated documents of 1, 10 and 100 MB in three shapes into
// items, against libexpat building a simple tree of the same bytes in the
// same run, and against libexpat's parse alone. Saving is measured too.
//
// Arguments of each benchmark: shape (0 attribute-heavy, 1 text-heavy,
// 2 entity-heavy) and size in MB. Compare the times of one shape and size.
//
// Hostile documents: a file of nested include parameters whose expansion
// passes the limit, and documents on one line of 30 MB that nest beyond
// the depth limit, with and without text between the tags; each reports
// the time to its refusal, the most memory the process held meanwhile, and
// (for the lines) the bytes read.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "bench/SideBySide.h"
#include "bench/Escape.h"
#include "bench/Brief.h"

namespace {

enum Shape { kAttributes = 0, kText = 1, kEntities = 2 };

// Index-like entries: many short attributes, some accented, no text.
void AppendAttributeGroup(std::string& s, int i) {
    s += "\t<folder name=\"folder " + std::to_string(i) + "\" id=\"" + std::to_string(i * 7) + "\">\n";
    for (int j = 0; j < 8; ++j) {
        s += "\t\t<file name=\"caf\xC3\xA9 " + std::to_string(j) + ".wav\" size=\"" + std::to_string(i * 1000 + j) +
             "\" path=\"sounds/folder " + std::to_string(i) + "/caf\xC3\xA9 " + std::to_string(j) +
             ".wav\" flags=\"read write\" op=\"create\"/>\n";
    }
    s += "\t</folder>\n";
}

// Prose in elements with a single attribute, wrapped over several lines.
void AppendTextGroup(std::string& s, int i) {
    s += "\t<chapter number=\"" + std::to_string(i) + "\">\n";
    for (int j = 0; j < 4; ++j) {
        s += "\t\t<para>\n";
        for (int line = 0; line < 4; ++line)
            s += "\t\t\tThe quick brown fox number " + std::to_string(i * 16 + j * 4 + line) +
                 " jumps over the lazy dog and keeps running.\n";
        s += "\t\t</para>\n";
    }
    s += "\t</chapter>\n";
}

// Texts and values in which references stand every few characters.
void AppendEntityGroup(std::string& s, int i) {
    s += "\t<rule test=\"a &lt; " + std::to_string(i) + " &amp;&amp; b &gt; c\" say=\"&quot;" +
         std::to_string(i) + "&quot;\">\n";
    for (int j = 0; j < 6; ++j)
        s += "\t\t<when>x &lt; y &amp;&amp; y &gt; z &amp; &apos;q&apos; &lt;&lt; " + std::to_string(j) +
             " &#10; &lt;tag&gt;</when>\n";
    s += "\t</rule>\n";
}

const std::string& Document(int shape, int megabytes) {
    static std::map<std::pair<int, int>, std::string> made;
    std::string& s = made[{shape, megabytes}];
    if (!s.empty())
        return s;
    s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<library version=\"3\">\n";
    const size_t size = size_t(megabytes) * 1024 * 1024;
    for (int i = 0; s.size() < size; ++i) {
        if (shape == kAttributes)
            AppendAttributeGroup(s, i);
        else if (shape == kText)
            AppendTextGroup(s, i);
        else
            AppendEntityGroup(s, i);
    }
    s += "</library>\n";
    return s;
}

// The brief run leaves out the 100 MB documents.
void Shapes(benchmark::internal::Benchmark* b) {
    for (int shape : {kAttributes, kText, kEntities})
        for (int megabytes : {1, 10, 100})
            if (megabytes < 100 || !ybench::Brief())
                b->Args({shape, megabytes});
}

// Bytes the heap hands out, mapped blocks included.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What a loaded tree keeps on the heap, in MB, as a counter beside the time:
// at 100 MB the memory a tree touches weighs as much as the work of reading.
void CountTreeMegabytes(benchmark::State& state, size_t before, size_t after) {
    state.counters["tree_MB"] = double(after > before ? after - before : 0) / (1024.0 * 1024.0);
}

void BM_YXmlItemLoad(benchmark::State& state) {
    const std::string& doc = Document(int(state.range(0)), int(state.range(1)));
    YMemoryStream stream;
    stream.Write(doc.data(), int32(doc.size()));
    for (auto _ : state) {
        stream.Seek(0, YStream::kBegin);
        std::unique_ptr<YXmlItem> item(new YXmlItem);
        benchmark::DoNotOptimize(item->Load(stream));
        // Freeing the tree is not part of reading it.
        state.PauseTiming();
        item.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
    stream.Seek(0, YStream::kBegin);
    const size_t before = HeapInUse();
    std::unique_ptr<YXmlItem> kept(new YXmlItem);
    kept->Load(stream);
    CountTreeMegabytes(state, before, HeapInUse());
}
BENCHMARK(BM_YXmlItemLoad)->Apply(Shapes)->MinWarmUpTime(ybench::Seconds(0.3))->Unit(benchmark::kMillisecond);

// --- The reference -------------------------------------------------------------

// The tree a simple expat user builds: names, attributes and text in
// standard strings, children owned by their parent.
struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
};

struct TreeBuilder {
    std::unique_ptr<Node> root;
    Node* current = nullptr;
};

void XMLCALL TreeStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    TreeBuilder* b = static_cast<TreeBuilder*>(user);
    std::unique_ptr<Node> node(new Node);
    node->name = name;
    for (const XML_Char** a = attributes; *a; a += 2)
        node->attributes.emplace_back(a[0], a[1]);
    node->parent = b->current;
    Node* added = node.get();
    if (b->current)
        b->current->children.push_back(std::move(node));
    else
        b->root = std::move(node);
    b->current = added;
}
void XMLCALL TreeEnd(void* user, const XML_Char*) {
    TreeBuilder* b = static_cast<TreeBuilder*>(user);
    b->current = b->current->parent;
}
void XMLCALL TreeText(void* user, const XML_Char* text, int length) {
    TreeBuilder* b = static_cast<TreeBuilder*>(user);
    if (b->current)
        b->current->text.append(text, size_t(length));
}

struct Counts {
    int64_t elements = 0;
    int64_t attributes = 0;
    int64_t textBytes = 0;
};
void XMLCALL CountStart(void* user, const XML_Char*, const XML_Char** attributes) {
    Counts* counts = static_cast<Counts*>(user);
    ++counts->elements;
    for (const XML_Char** a = attributes; *a; a += 2)
        ++counts->attributes;
}
void XMLCALL CountEnd(void*, const XML_Char*) {}
void XMLCALL CountText(void* user, const XML_Char*, int length) {
    static_cast<Counts*>(user)->textBytes += length;
}

// Feeds the document in 64 kB pieces.
bool ExpatParse(XML_Parser parser, const std::string& doc) {
    const char* p = doc.data();
    size_t left = doc.size();
    while (left > 0) {
        const int n = left < 65536 ? int(left) : 65536;
        if (XML_Parse(parser, p, n, 0) == XML_STATUS_ERROR)
            return false;
        p += n;
        left -= size_t(n);
    }
    return XML_Parse(parser, nullptr, 0, 1) != XML_STATUS_ERROR;
}

bool ExpatBuildTree(TreeBuilder& builder, const std::string& doc) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, TreeStart, TreeEnd);
    XML_SetCharacterDataHandler(parser, TreeText);
    const bool parsed = ExpatParse(parser, doc);
    XML_ParserFree(parser);
    return parsed;
}

void BM_ExpatTree(benchmark::State& state) {
    const std::string& doc = Document(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::unique_ptr<TreeBuilder> builder(new TreeBuilder);
        if (!ExpatBuildTree(*builder, doc))
            state.SkipWithError("expat refused the document");
        benchmark::DoNotOptimize(builder->root.get());
        state.PauseTiming();
        builder.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
    const size_t before = HeapInUse();
    TreeBuilder kept;
    ExpatBuildTree(kept, doc);
    CountTreeMegabytes(state, before, HeapInUse());
}
BENCHMARK(BM_ExpatTree)->Apply(Shapes)->MinWarmUpTime(ybench::Seconds(0.3))->Unit(benchmark::kMillisecond);

void BM_ExpatParseOnly(benchmark::State& state) {
    const std::string& doc = Document(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        Counts counts;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, CountStart, CountEnd);
        XML_SetCharacterDataHandler(parser, CountText);
        if (!ExpatParse(parser, doc))
            state.SkipWithError("expat refused the document");
        XML_ParserFree(parser);
        ybench::Escape(counts.elements);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ExpatParseOnly)->Apply(Shapes)->MinWarmUpTime(ybench::Seconds(0.3))->Unit(benchmark::kMillisecond);

// --- Side by side --------------------------------------------------------------------

using ybench::Median;
using ybench::ThreadSeconds;

// Ours and the reference tree in turn, each load timed on the thread's own
// clock: a machine busy with other work then weighs on both alike, and each
// starts from the heap the other one just freed. The counters hold the
// median loads and their ratio, ours over the reference.
void BM_LoadAgainstExpatTree(benchmark::State& state) {
    const std::string& doc = Document(int(state.range(0)), int(state.range(1)));
    YMemoryStream stream;
    stream.Write(doc.data(), int32(doc.size()));
    std::vector<double> ours;
    std::vector<double> reference;
    for (auto _ : state) {
        stream.Seek(0, YStream::kBegin);
        std::unique_ptr<YXmlItem> item(new YXmlItem);
        const double start = ThreadSeconds();
        benchmark::DoNotOptimize(item->Load(stream));
        ours.push_back(ThreadSeconds() - start);
        item.reset();
        std::unique_ptr<TreeBuilder> builder(new TreeBuilder);
        const double between = ThreadSeconds();
        if (!ExpatBuildTree(*builder, doc))
            state.SkipWithError("expat refused the document");
        reference.push_back(ThreadSeconds() - between);
        builder.reset();
    }
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["expat_ms"] = Median(reference) * 1e3;
    state.counters["ratio"] = Median(ours) / Median(reference);
}
BENCHMARK(BM_LoadAgainstExpatTree)->Apply(Shapes)->MinWarmUpTime(ybench::Seconds(0.3))->MinTime(ybench::Seconds(8.0))->Unit(benchmark::kMillisecond);

// Loading and freeing the tree, against the reference building and freeing
// its tree, in turn: what a reader of a document pays in all.
void LoadAndFreeInTurn(benchmark::State& state, const std::string& doc) {
    YMemoryStream stream;
    stream.Write(doc.data(), int32(doc.size()));
    ybench::SideBySide(
        state, 1,
        [&] {
            stream.Seek(0, YStream::kBegin);
            std::unique_ptr<YXmlItem> item(new YXmlItem);
            benchmark::DoNotOptimize(item->Load(stream));
        },
        [&] {
            std::unique_ptr<TreeBuilder> builder(new TreeBuilder);
            if (!ExpatBuildTree(*builder, doc))
                state.SkipWithError("expat refused the document");
            benchmark::DoNotOptimize(builder->root.get());
        });
}
void BM_LoadAndFreeSideBySide(benchmark::State& state) {
    LoadAndFreeInTurn(state, Document(int(state.range(0)), int(state.range(1))));
}
// Entity-heavy documents from 1 to 100 MB: between them lie the sizes at
// which a freed tree can go back to the system and be faulted in again.
void LoadAndFreeSizes(benchmark::internal::Benchmark* b) {
    b->Args({kAttributes, 1})->Args({kAttributes, 10})->Args({kText, 1});
    for (int megabytes : {1, 5, 10, 20, 50, 100})
        if (megabytes < 100 || !ybench::Brief())
            b->Args({kEntities, megabytes});
}
BENCHMARK(BM_LoadAndFreeSideBySide)
    ->Apply(LoadAndFreeSizes)
    ->MinWarmUpTime(ybench::Seconds(0.3))
    ->MinTime(ybench::Seconds(5.0))
    ->Unit(benchmark::kMillisecond);

// --- One long text of references ---------------------------------------------------

// A root holding one element whose text is `entities` times "x&lt;".
const std::string& EntityTextDocument(int64_t entities) {
    static std::map<int64_t, std::string> made;
    std::string& s = made[entities];
    if (!s.empty())
        return s;
    s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<doc><a>";
    s.reserve(s.size() + size_t(entities) * 5 + 16);
    for (int64_t i = 0; i < entities; ++i)
        s += "x&lt;";
    s += "</a></doc>\n";
    return s;
}

std::string Utf8Of(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

// Loading the document against the reference building its tree, in turn,
// after checking that both read the same text. Argument: the references.
// Whether our tree and the reference's of doc have the same number of
// children under the root, each with the same text.
bool SameChildren(const std::string& doc) {
    YMemoryStream stream;
    stream.Write(doc.data(), int32(doc.size()));
    stream.Seek(0, YStream::kBegin);
    YXmlItem item;
    item.Load(stream);
    TreeBuilder builder;
    if (!ExpatBuildTree(builder, doc) || size_t(item.ChildCount()) != builder.root->children.size())
        return false;
    for (int32 i = 0; i < item.ChildCount(); ++i)
        if (Utf8Of(item.Child(i)->Text()) != builder.root->children[size_t(i)]->text)
            return false;
    return true;
}

void BM_EntityTextSideBySide(benchmark::State& state) {
    const std::string& doc = EntityTextDocument(state.range(0));
    if (!SameChildren(doc)) {
        state.SkipWithError("the texts differ");
        return;
    }
    LoadAndFreeInTurn(state, doc);
    state.counters["ours_ns_per_entity"] = state.counters["ours_us"] * 1e3 / double(state.range(0));
}
// The brief run leaves out the 4M references (20 MB).
void EntityTextSizes(benchmark::internal::Benchmark* b) {
    b->Arg(16 << 10);
    if (!ybench::Brief())
        b->Arg(4 << 20);
}
BENCHMARK(BM_EntityTextSideBySide)
    ->Apply(EntityTextSizes)
    ->MinWarmUpTime(ybench::Seconds(0.3))
    ->MinTime(ybench::Seconds(3.0))
    ->Unit(benchmark::kMillisecond);

// --- Comments on one line ------------------------------------------------------------

// Argument: the number of "<a/><!---->" on the one line of the root: no
// blank anywhere, so every comment stands before the rest of a long line.
void BM_CommentsOnOneLineSideBySide(benchmark::State& state) {
    std::string doc = "<doc>";
    for (int64_t i = 0; i < state.range(0); ++i)
        doc += "<a/><!---->";
    doc += "</doc>";
    if (!SameChildren(doc)) {
        state.SkipWithError("the trees differ");
        return;
    }
    LoadAndFreeInTurn(state, doc);
}
BENCHMARK(BM_CommentsOnOneLineSideBySide)
    ->Arg(16 << 10)
    ->MinWarmUpTime(ybench::Seconds(0.3))
    ->MinTime(ybench::Seconds(3.0))
    ->Unit(benchmark::kMillisecond);

// --- Hostile documents -----------------------------------------------------------

long StatusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(key), key) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// The most memory f makes the process hold above what it held before, in
// MB: run in a child whose freed memory has gone back to the system and
// whose high-water mark starts again.
template <class F>
double PeakMegabytes(F f) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        malloc_trim(0);
        const int clear = open("/proc/self/clear_refs", O_WRONLY);
        if (clear >= 0) {
            (void)!write(clear, "5", 1);
            close(clear);
        }
        const long base = StatusKilobytes("VmRSS:");
        try {
            f();
        } catch (...) {
        }
        const double mb = double(StatusKilobytes("VmHWM:") - base) / 1024.0;
        (void)!write(fds[1], &mb, sizeof mb);
        _exit(0);
    }
    close(fds[1]);
    double mb = -1;
    if (pid > 0) {
        (void)!read(fds[0], &mb, sizeof mb);
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return mb;
}

// Nine parameters, each naming the next sixteen times (1.2 KB): 16^9
// copies of the last.
struct IncludeBomb {
    std::string folder;
    IncludeBomb() {
        char name[] = "/tmp/xmlbombXXXXXX";
        folder = mkdtemp(name) ? name : "/tmp";
        std::string bomb = "<a><INCLUDEXML src=\"piece.xml\">";
        for (int level = 1; level <= 9; ++level) {
            std::string value;
            for (int i = 0; i < 16; ++i)
                value += level < 9 ? "{{p" + std::to_string(level + 1) + "}}" : "x";
            bomb += "<INCLUDEXMLPARAM name=\"p" + std::to_string(level) + "\" value=\"" + value + "\"/>";
        }
        std::ofstream(folder + "/bomb.xml") << bomb << "</INCLUDEXML></a>";
        std::ofstream(folder + "/piece.xml") << "<piece v=\"{{p1}}\"/>";
    }
    ~IncludeBomb() {
        std::remove((folder + "/bomb.xml").c_str());
        std::remove((folder + "/piece.xml").c_str());
        rmdir(folder.c_str());
    }
    bool Refused() const {
        try {
            YXmlItem item;
            item.LoadFileWithIncludes(YString::FromText((folder + "/bomb.xml").c_str()));
        } catch (const YException&) {
            return true;
        }
        return false;
    }
};

void BM_IncludeBombRefusal(benchmark::State& state) {
    IncludeBomb bomb;
    std::vector<double> times;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        if (!bomb.Refused())
            state.SkipWithError("the bomb was not refused");
        times.push_back(ThreadSeconds() - start);
    }
    state.counters["refused_ms"] = Median(times) * 1e3;
    state.counters["peak_MB"] = PeakMegabytes([&] { bomb.Refused(); });
}
BENCHMARK(BM_IncludeBombRefusal)->Iterations(5)->Unit(benchmark::kMillisecond);

// A stream over a string that counts what is read from it.
class CountingStream : public YStream {
public:
    explicit CountingStream(const std::string& bytes) : bytes_(bytes) {}
    int32 Read(void* data, int32 count) override {
        const size_t left = bytes_.size() - position_;
        const size_t n = size_t(count) < left ? size_t(count) : left;
        std::memcpy(data, bytes_.data() + position_, n);
        position_ += n;
        read += int64_t(n);
        return int32(n);
    }
    int64 GetPosition() override { return int64(position_); }
    int64 GetSize() override { return int64(bytes_.size()); }
    int64_t read = 0;

private:
    const std::string& bytes_;
    size_t position_ = 0;
};

// Argument: 0 nests "<a>" (a line broken between '>' and '<'), 1 nests
// "<a>x" (a line with no blank and no "><" anywhere).
void BM_LongLineRefusal(benchmark::State& state) {
    const char* const step = state.range(0) == 0 ? "<a>" : "<a>x";
    std::string doc;
    doc.reserve(30u << 20);
    while (doc.size() < (30u << 20))
        doc += step;
    std::vector<double> times;
    int64_t read = 0;
    auto load = [&] {
        CountingStream stream(doc);
        try {
            YXmlItem item;
            item.Load(stream);
            state.SkipWithError("the document was not refused");
        } catch (const YException&) {
        }
        read = stream.read;
    };
    for (auto _ : state) {
        const double start = ThreadSeconds();
        load();
        times.push_back(ThreadSeconds() - start);
    }
    state.counters["refused_ms"] = Median(times) * 1e3;
    state.counters["read_MB"] = double(read) / (1 << 20);
    state.counters["peak_MB"] = PeakMegabytes(load);
}
BENCHMARK(BM_LongLineRefusal)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

// --- Writing -----------------------------------------------------------------------

void BM_YXmlItemSave(benchmark::State& state) {
    const std::string& doc = Document(int(state.range(0)), int(state.range(1)));
    YMemoryStream source;
    source.Write(doc.data(), int32(doc.size()));
    source.Seek(0, YStream::kBegin);
    YXmlItem item;
    item.Load(source);
    int64_t written = 0;
    // One stream for every run, so that its growth is not measured.
    YMemoryStream out;
    for (auto _ : state) {
        out.Seek(0, YStream::kBegin);
        item.Save(out, false, "utf-8");
        written = out.GetPosition();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * written);
}
BENCHMARK(BM_YXmlItemSave)->Args({kAttributes, 10})->Args({kText, 10})->Args({kEntities, 10})->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the process, so that after the warm-up each
    // reader is measured on its work rather than on the system's first
    // touch of fresh pages, which costs far more in a virtual machine.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
