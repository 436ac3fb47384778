// A loadable library that needs a needing one: what that one needs is
// taken in by the loader too.
extern "C" int YFixtureNeedingAnswer();
extern "C" int YFixtureChainAnswer() { return YFixtureNeedingAnswer(); }
