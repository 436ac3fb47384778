#pragma once
#include "core/YTypes.h"

// The process-wide objects of the core are built once, when the program is
// loaded, by one explicit initialiser that builds the rows below strictly in
// this order. Each row's exit step is registered with the C library's exit
// handlers as soon as the row is built, so at exit the steps run in reverse:
// the invalidator thread goes first and the module shutdown last.
//
// Rows that belong to later subsystems are filled through registration
// functions (YStartup... below) that the owning subsystem defines. The
// initialiser calls each one at its place when the program contains it;
// without it the row stays empty. Because nothing else refers to such a
// definition, the owning library must be linked whole (ylib_link_whole).
// A registration function and its build step run before any ordinary static
// constructor of the program: they may use constant-initialised data only.
enum class YStartupRowId : int32 {
    ModuleShutdown = 1,  // exit: the module shutdown handler (application frame)
    ThreadSlots,         // the thread-local slot key (application frame)
    GlobalLock,          // the process-wide lock (application frame)
    CharFilters,         // the seven character filters
    TableCodecs,         // the 28 code-page codecs, page pointers null
    CodecNameTable,      // the codec-name table, empty and unbuilt
    Codecs,              // the ASCII, UTF-8 and UTF-16 codecs
    CodePages,           // the 28 code pages with empty reverse tables
    XmlEntityTable,      // the six XML entities
    PathListSeparator,   // ':'
    Note60Frequency,     // 440 x 2^(1/4) Hz
    RandomSeed,          // seeded from the clock
    SignalShapeNames,    // the signal-generator shape names (graph editors)
    FontList,            // the system font list (fonts)
    XmlLoaderRegistry,   // the control XML loader registries (controls)
    PianoKeyLayout,      // the piano key layout
    InvalidatorThread,   // the control invalidator thread (window system)
};
constexpr int32 kStartupRowCount = 17;

// What a later subsystem puts into its row: the step that builds its objects
// and the step that tears them down at exit; either may be null. The rows of
// the process-wide lock and the thread key never get an exit step: they live
// as long as the process, so a late module destruction can still use them.
// A build step that fails throws YException; start-up then stops the program
// with the exception's message.
struct YStartupRow {
    void (*build)();
    void (*exit)();
};

YStartupRow YStartupModuleShutdown();
YStartupRow YStartupThreadSlots();
YStartupRow YStartupGlobalLock();
YStartupRow YStartupSignalShapeNames();
YStartupRow YStartupFontList();
YStartupRow YStartupXmlLoaderRegistry();
YStartupRow YStartupInvalidatorThread();

// Called, when a program defines it, after each row is built (exiting false)
// and before each registered exit step runs (exiting true). Diagnostics and
// tests use it to watch the order.
void YStartupTrace(YStartupRowId row, bool exiting);

// The load-time initialiser. It runs once, before every ordinary static
// constructor; a load-time initialiser that must run before it (the embedded
// resources) uses __attribute__((constructor(101))). Calling it again does
// nothing.
void YInitializeCoreStatics();

// --- The core's own process-wide data -------------------------------------

// The XML entities, in escaping order: & < > ' " and line feed.
struct YXmlEntity {
    char character;
    const char* name;
};
extern const YXmlEntity YXmlEntityPairs[6];

// Splits and joins the executable search path.
extern const char16 YPathListSeparator;

// The frequency of note number 60 in Hz: 440 x 2^(1/4).
extern double YNote60Frequency;

// Seeded at start-up from the clock; users advance it as
// seed = seed * 214013 + 2531011 and draw from bits 16 upward.
extern uint32 YRandomSeed;
// The seed for a time in absolute seconds: trunc(seconds x 2048), low 32 bits.
uint32 YRandomSeedFor(double absoluteSeconds);

// One row per key of an octave from C to B, as the piano control paints and
// hit-tests it: two horizontal positions within the octave, then 1 for the
// five black keys and 0 for the white ones.
extern const int32 YPianoKeyLayout[12][3];
