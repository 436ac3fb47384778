#include "core/YCoreStatics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/YCodecRegistry.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "platform/YClock.h"

// Registration functions and the trace belong to whichever part of the
// program defines them; a missing one leaves its row empty.
YStartupRow YStartupModuleShutdown() __attribute__((weak));
YStartupRow YStartupThreadSlots() __attribute__((weak));
YStartupRow YStartupGlobalLock() __attribute__((weak));
YStartupRow YStartupSignalShapeNames() __attribute__((weak));
YStartupRow YStartupFontList() __attribute__((weak));
YStartupRow YStartupXmlLoaderRegistry() __attribute__((weak));
YStartupRow YStartupInvalidatorThread() __attribute__((weak));
void YStartupTrace(YStartupRowId row, bool exiting) __attribute__((weak));

const YXmlEntity YXmlEntityPairs[6] = {
    {'&', "amp"}, {'<', "lt"}, {'>', "gt"}, {'\'', "apos"}, {'"', "quot"}, {'\n', "#10"},
};
const char16 YPathListSeparator = u':';
double YNote60Frequency = 0.0;
uint32 YRandomSeed = 0;
const int32 YPianoKeyLayout[12][3] = {
    {9, 13, 0},  {19, 15, 1}, {28, 29, 0}, {38, 31, 1},  {46, 46, 0},  {55, 61, 0},
    {65, 63, 1}, {73, 77, 0}, {83, 79, 1}, {91, 92, 0}, {101, 94, 1}, {109, 109, 0},
};

uint32 YRandomSeedFor(double absoluteSeconds) {
    // Truncated toward zero to 64 bits; the seed is the low half.
    return uint32(uint64(int64(absoluteSeconds * 2048.0)));
}

namespace {

bool gStarted = false;
void (*gExitSteps[kStartupRowCount + 1])() = {};

void Trace(YStartupRowId row, bool exiting) {
    if (YStartupTrace)
        YStartupTrace(row, exiting);
}

// One exit handler per row, so that the trace sees every step.
template <YStartupRowId kRow>
void RunExitStep() {
    Trace(kRow, true);
    if (void (*step)() = gExitSteps[int32(kRow)])
        step();
}

template <YStartupRowId kRow>
void RegisterExit(void (*step)()) {
    gExitSteps[int32(kRow)] = step;
    std::atexit(&RunExitStep<kRow>);
}

template <YStartupRowId kRow>
void BuildOwnRow(void (*build)(), void (*exit)()) {
    if (build)
        build();
    Trace(kRow, false);
    if (exit)
        RegisterExit<kRow>(exit);
}

template <YStartupRowId kRow>
void BuildForeignRow(YStartupRow (*registration)(), bool mayExit = true) {
    if (!registration)
        return;
    const YStartupRow row = registration();
    if (row.build)
        row.build();
    Trace(kRow, false);
    if (row.exit && mayExit)
        RegisterExit<kRow>(row.exit);
}

void NothingAtExit() {}

void BuildAll() {
    using R = YStartupRowId;
    BuildForeignRow<R::ModuleShutdown>(YStartupModuleShutdown);
    // The key and the lock stay until the process is gone.
    BuildForeignRow<R::ThreadSlots>(YStartupThreadSlots, false);
    BuildForeignRow<R::GlobalLock>(YStartupGlobalLock, false);
    // The filters are constant objects: they exist before anything runs.
    BuildOwnRow<R::CharFilters>(nullptr, nullptr);
    BuildOwnRow<R::TableCodecs>(&YEncoding::CreateTableCodecs, nullptr);
    BuildOwnRow<R::CodecNameTable>(&YEncoding::CreateCodecNameTable, &YEncoding::ReleaseCodecNameTable);
    BuildOwnRow<R::Codecs>(&YEncoding::CreateCodecs, nullptr);
    BuildOwnRow<R::CodePages>(&YEncoding::CreateCodePages, &YEncoding::ReleaseCodePages);
    // Constant data; the entity table's (empty) exit step follows these three rows.
    BuildOwnRow<R::XmlEntityTable>(nullptr, nullptr);
    BuildOwnRow<R::PathListSeparator>(nullptr, nullptr);
    BuildOwnRow<R::Note60Frequency>([] { YNote60Frequency = 440.0 * std::pow(2.0, 0.25); }, nullptr);
    RegisterExit<R::XmlEntityTable>(&NothingAtExit);
    BuildOwnRow<R::RandomSeed>([] { YRandomSeed = YRandomSeedFor(YPlatform::AbsoluteTime()); }, nullptr);
    BuildForeignRow<R::SignalShapeNames>(YStartupSignalShapeNames);
    BuildForeignRow<R::FontList>(YStartupFontList);
    BuildForeignRow<R::XmlLoaderRegistry>(YStartupXmlLoaderRegistry);
    // Constant data.
    BuildOwnRow<R::PianoKeyLayout>(nullptr, nullptr);
    BuildForeignRow<R::InvalidatorThread>(YStartupInvalidatorThread);
}

}  // namespace

void YInitializeCoreStatics() {
    if (gStarted)
        return;
    gStarted = true;
    try {
        BuildAll();
    } catch (const YException& e) {
        const YSharedBuffer message = e.Message().ToUtf8(true);
        std::fprintf(stderr, "Start-up failed: %s\n", reinterpret_cast<const char*>(message.Data()));
        std::abort();
    }
}

// Before every ordinary static constructor of the program (101 is left for
// the embedded resources, which come first).
__attribute__((constructor(102))) static void YCoreStaticsAtLoad() { YInitializeCoreStatics(); }
