// The library a host program needs and finds through its own run-path.
extern "C" int YFixtureHostedAnswer() { return 5; }
