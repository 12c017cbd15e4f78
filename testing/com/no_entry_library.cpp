// A shared library that exports none of a server's entry points.
extern "C" int NotAServer() { return 1; }
