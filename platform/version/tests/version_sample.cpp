// A library whose only purpose is to carry a version record for the tests.
extern "C" int version_sample_marker() { return 1; }
