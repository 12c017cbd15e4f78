// Hovlet, the management service program.
#include <string>
#include <vector>

#include "mgmt/service/HovletProgram.h"

int main(int argc, char** argv) { return HovletMain(std::vector<std::string>(argv + 1, argv + argc)); }
