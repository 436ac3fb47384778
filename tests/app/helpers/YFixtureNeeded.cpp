// The library that the needing fixtures need, found through their run-path.
extern "C" int YFixtureNeededAnswer() { return 7; }
