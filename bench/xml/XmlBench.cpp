// Parsing and writing a generated 20 MB document, with libexpat parsing the
// same bytes in the same run as the reference.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"

namespace {

// An index-like document: nested entries with attributes and texts that
// hold escaped characters and accents, about 20 MB of UTF-8.
const std::string& Document() {
    static const std::string doc = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<library version=\"3\">\n";
        int i = 0;
        while (s.size() < 20u * 1024u * 1024u) {
            s += "\t<folder name=\"folder " + std::to_string(i) + "\" id=\"" + std::to_string(i * 7) + "\">\n";
            for (int j = 0; j < 8; ++j) {
                s += "\t\t<file name=\"caf\xC3\xA9 " + std::to_string(j) + ".wav\" size=\"" +
                     std::to_string(i * 1000 + j) + "\" flags=\"a&amp;b\" op=\"create\">\n";
                s += "\t\t\tSome descriptive text &lt;with&gt; entities and words to wrap " + std::to_string(j) +
                     "\n\t\t</file>\n";
            }
            s += "\t</folder>\n";
            ++i;
        }
        s += "</library>\n";
        return s;
    }();
    return doc;
}

void BM_YXmlItemLoad(benchmark::State& state) {
    const std::string& doc = Document();
    YMemoryStream stream;
    stream.Write(doc.data(), int32(doc.size()));
    for (auto _ : state) {
        stream.Seek(0, YStream::kBegin);
        YXmlItem* item = new YXmlItem;
        benchmark::DoNotOptimize(item->Load(stream));
        // Freeing the tree is not part of reading it.
        state.PauseTiming();
        delete item;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_YXmlItemLoad)->Unit(benchmark::kMillisecond);

void BM_YXmlItemSave(benchmark::State& state) {
    const std::string& doc = Document();
    YMemoryStream source;
    source.Write(doc.data(), int32(doc.size()));
    source.Seek(0, YStream::kBegin);
    YXmlItem item;
    item.Load(source);
    int64_t written = 0;
    for (auto _ : state) {
        YMemoryStream out;
        item.Save(out, false, "utf-8");
        written = out.GetLength();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * written);
}
BENCHMARK(BM_YXmlItemSave)->Unit(benchmark::kMillisecond);

struct ExpatCounts {
    int64_t elements = 0;
    int64_t attributes = 0;
    int64_t textBytes = 0;
};

void XMLCALL OnStart(void* user, const XML_Char*, const XML_Char** attributes) {
    ExpatCounts* counts = static_cast<ExpatCounts*>(user);
    ++counts->elements;
    for (const XML_Char** a = attributes; *a; a += 2)
        ++counts->attributes;
}
void XMLCALL OnEnd(void*, const XML_Char*) {}
void XMLCALL OnText(void* user, const XML_Char*, int length) { static_cast<ExpatCounts*>(user)->textBytes += length; }

void BM_ExpatParse(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        ExpatCounts counts;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        // Fed in 1024-byte pieces, as the item reader reads its stream.
        const char* p = doc.data();
        size_t left = doc.size();
        while (left > 0) {
            const int n = left < 1024 ? int(left) : 1024;
            if (XML_Parse(parser, p, n, 0) == XML_STATUS_ERROR)
                state.SkipWithError("expat refused the document");
            p += n;
            left -= size_t(n);
        }
        XML_Parse(parser, nullptr, 0, 1);
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts.elements);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ExpatParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
