// A loadable library that needs another one of its own (DT_NEEDED), which
// the loader finds through the run-path it was built with.
extern "C" int YFixtureNeededAnswer();
extern "C" int YFixtureNeedingAnswer() { return 6 * YFixtureNeededAnswer(); }
