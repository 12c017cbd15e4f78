// tolmira-bench-tftp: our TFTP engine on its own, for the benchmark. It
// serves the files under ROOT on UDP port 69 until SIGINT or SIGTERM.
//
//   tolmira-bench-tftp ROOT
#include <cstdio>
#include <thread>

#include "bench/lib/stop_signals.h"
#include "platform/tftp/tftp_server.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
    return 2;
  }
  const StopSignals stops;

  std::atomic<bool> stop{false};
  tolmira::tftp::TftpServer server(argv[1], tolmira::tftp::kTftpPort, stop,
                                   [](int, tolmira::tftp::TftpLogKind, std::wstring_view) {});
  if (const int error = server.bind()) {
    std::fprintf(stderr, "cannot bind port %u: error %d\n", tolmira::tftp::kTftpPort, error);
    return 1;
  }
  std::thread serving([&] { server.serve(); });
  std::puts("listening");
  std::fflush(stdout);
  stops.Wait();
  stop = true;
  serving.join();
  return 0;
}
