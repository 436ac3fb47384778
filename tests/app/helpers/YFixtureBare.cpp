// A loadable library without the framework: no initialisation function.
extern "C" int YFixtureBareAnswer() { return 42; }
