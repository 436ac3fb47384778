// A plug-in that needs the library its host program needs, and searches no
// folder of its own for it.
extern "C" int YFixtureHostedAnswer();
extern "C" int YFixtureGuestAnswer() { return 7 * YFixtureHostedAnswer(); }
