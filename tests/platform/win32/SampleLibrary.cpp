// A library with resources and one export, loaded by the resource tests.
extern "C" __attribute__((visibility("default"))) int SampleAnswer() { return 42; }
