// The engine's safe installation (files checked against their size and MD5,
// synced, journalled and recorded) against `cp -r` of the same tree, in the
// same run: 10,000 small files, then 10 large ones. Each run installs into a
// new folder, as a first installation does: every file goes into a folder
// the run made, under its own name, so no work file is renamed. The
// library's entries are stored (no compression), so both copy bytes. A copy
// followed by a sync of its file system is the fair second reference: the
// engine waits for its files to reach the disk.
//
//   bench_setup_install [--benchmark_...]   YBENCH_BIG_MIB sets the large
//                                            files' size (default 64; 1 in
//                                            the brief run, bench/Brief.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/YLargeResourceLibrary.h"
#include "core/YString.h"
#include "io/YFileStream.h"
#include "io/YXmlItem.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallRun.h"
#include "tools/YSetupDatBuilder.h"
#include "bench/Brief.h"

namespace {

namespace fs = std::filesystem;

std::string Work() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/ybench-install.XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        // The installations' root folder: their lock lies in it for whoever
        // runs the benchmark (outside the root and home folders only the
        // administrator may hold one, in /run).
        setenv("YLIB_ROOT", made, 1);
        return std::string(made);
    }();
    return folder;
}

YString Text(const std::string& s) { return YString::FromText(s.c_str()); }

struct Tree {
    std::unique_ptr<YLargeResourceLibrary> library;
    std::string reference;  // the same tree on disk, for cp -r
};

// A library of the tree and, once installed, its copy for cp -r.
Tree& Build(const char* name, int32 folders, int32 filesPerFolder, int64 fileSize) {
    static std::map<std::string, Tree> built;
    Tree& tree = built[name];
    if (tree.library) return tree;
    std::string xml = "<setup name=\"Bench\"><files name=\"All\" enabled=\"1\">";
    for (int32 f = 0; f < folders; ++f) {
        xml += "<dir name=\"d" + std::to_string(f) + "\" op=\"create\">";
        for (int32 i = 0; i < filesPerFolder; ++i)
            xml += "<file name=\"f" + std::to_string(i) + ".bin\" op=\"create\" fill=\"" + std::to_string(f) + "." +
                   std::to_string(i) + "\" fillsize=\"" + std::to_string(fileSize) + "\"/>";
        xml += "</dir>";
    }
    xml += "</files></setup>";
    const std::string definitionPath = Work() + "/" + name + ".xml";
    if (FILE* out = std::fopen(definitionPath.c_str(), "wb")) {
        std::fwrite(xml.data(), 1, xml.size(), out);
        std::fclose(out);
    }
    YSetupDatBuilder::Options options;
    options.flags = 0;
    const std::string libraryPath = Work() + "/" + name + ".dat";
    YSetupDatBuilder::BuildFile(Text(definitionPath), Text(libraryPath), options);
    tree.library.reset(new YLargeResourceLibrary);
    tree.library->OpenFile(Text(libraryPath));
    return tree;
}

// One safe installation of the tree into target.
void Install(Tree& tree, const std::string& target) {
    YXmlItem& files = *tree.library->Child(0);
    files.SetAttribute(YString("currentpath"), Text(target));
    YInstallRun run;
    run.Begin(Text(target));
    // As the installation thread runs it: written and checked, synced once
    // (files that replace others would be renamed after that sync).
    run.deferRenames = true;
    YInstallContext context;
    context.run = &run;
    context.scratch.SetCapacity(YInstallContext::kBlockSize);
    context.scratch.SetSize(YInstallContext::kBlockSize);
    YInstallFiles(context, *tree.library, tree.library.get(), false);
    run.Commit();
}

enum class Way { kEngine, kCopy, kCopyAndSync };

void Run(benchmark::State& state, const char* name, int32 folders, int32 filesPerFolder, int64 fileSize, Way way) {
    Tree& tree = Build(name, folders, filesPerFolder, fileSize);
    if (tree.reference.empty()) {
        tree.reference = Work() + "/" + name + "-reference";
        Install(tree, tree.reference);
    }
    const std::string target = Work() + "/" + name + (way == Way::kEngine ? "-engine" : "-cp");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        ::sync();
        state.ResumeTiming();
        if (way == Way::kEngine) {
            Install(tree, target);
        } else {
            // The second reference also waits for the copy to reach the disk,
            // as the engine does.
            std::string command = "cp -r '" + tree.reference + "' '" + target + "'";
            if (way == Way::kCopyAndSync) command += " && sync -f '" + target + "'";
            if (std::system(command.c_str()) != 0) state.SkipWithError("cp -r failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * int64(folders) * filesPerFolder * fileSize);
    state.SetItemsProcessed(state.iterations() * int64(folders) * filesPerFolder);
}

int64 BigSize() {
    const char* mib = std::getenv("YBENCH_BIG_MIB");
    return int64(mib != nullptr ? std::atoi(mib) : (ybench::Brief() ? 1 : 64)) * 1048576;
}

void SmallFilesEngine(benchmark::State& state) { Run(state, "small", 100, 100, 2048, Way::kEngine); }
void SmallFilesCopy(benchmark::State& state) { Run(state, "small", 100, 100, 2048, Way::kCopy); }
void SmallFilesCopyAndSync(benchmark::State& state) { Run(state, "small", 100, 100, 2048, Way::kCopyAndSync); }
void LargeFilesEngine(benchmark::State& state) { Run(state, "large", 1, 10, BigSize(), Way::kEngine); }
void LargeFilesCopy(benchmark::State& state) { Run(state, "large", 1, 10, BigSize(), Way::kCopy); }
void LargeFilesCopyAndSync(benchmark::State& state) { Run(state, "large", 1, 10, BigSize(), Way::kCopyAndSync); }

BENCHMARK(SmallFilesCopy)->Unit(benchmark::kMillisecond)->Iterations(ybench::Brief() ? 1 : 3);
BENCHMARK(SmallFilesCopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(ybench::Brief() ? 1 : 3);
BENCHMARK(SmallFilesEngine)->Unit(benchmark::kMillisecond)->Iterations(ybench::Brief() ? 1 : 3);
BENCHMARK(LargeFilesCopy)->Unit(benchmark::kMillisecond)->Iterations(ybench::Brief() ? 1 : 2);
BENCHMARK(LargeFilesCopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(ybench::Brief() ? 1 : 2);
BENCHMARK(LargeFilesEngine)->Unit(benchmark::kMillisecond)->Iterations(ybench::Brief() ? 1 : 2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Work());
    return 0;
}
