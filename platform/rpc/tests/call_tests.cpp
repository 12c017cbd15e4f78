// Calls through real local sockets: a server on its own thread, bindings in
// the test, and raw connections for what a well-behaved caller never sends.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/rpc/binding.h"
#include "platform/rpc/endpoint.h"
#include "platform/rpc/server.h"
#include "testing/temp_root.h"

namespace tolmira::rpc {
namespace {

constexpr InterfaceId kInterface{com::make_guid("{0B9E46D2-1A3C-4E5F-8D7A-6C5B4A392817}"), 1, 0};
constexpr std::string_view kEndpoint = "\\pipe\\rpc-test";

// kOperationCount, 4, is both the registered operation count and the first operation number out of
// range.
enum Operation : std::uint16_t { kEcho, kRefuse, kThrow, kCaller, kOperationCount };

// Echoes its request, refuses it, throws, or names the caller's uid.
DispatchResult TestDispatch(std::uint16_t operation, std::span<const std::uint8_t> request, const CallContext& call) {
  switch (operation) {
    case kEcho:
      return {RPC_S_OK, Bytes(request.begin(), request.end())};
    case kRefuse:
      return {RPC_X_BAD_STUB_DATA, {}};
    case kThrow:
      throw std::runtime_error("manager failure");
    // Reached by kCaller. It replies with the caller's uid as 4 little-endian bytes.
    default: {
      Writer writer;
      writer.put_u32(call.caller.uid);
      return {RPC_S_OK, writer.take()};
    }
  }
}

// A server listening on its own thread until the fixture ends.
class ListeningServer {
 public:
  explicit ListeningServer(unsigned max_calls = 20, AccessPolicy policy = AccessPolicy::of_this_process(),
                           Dispatch dispatch = TestDispatch)
      : server_(policy) {
    EXPECT_EQ(server_.use_protseq_endpoint(kNamedPipeProtocol, max_calls, kEndpoint), RPC_S_OK);
    EXPECT_EQ(server_.register_interface({kInterface, kOperationCount, std::move(dispatch)}), RPC_S_OK);
    // listen blocks, so it runs on its own thread, and its result is kept for stop to check.
    thread_ = std::jthread([this, max_calls] { listened_ = server_.listen(1, max_calls); });
    // Waiting until the session exists keeps stop_listening in stop from running before listen has
    // started, which would give RPC_S_NOT_LISTENING.
    server_.wait_listening();
  }
  ~ListeningServer() { stop(); }

  void stop() {
    // This returns early after an earlier stop, so a test may stop the server itself and the
    // destructor then does nothing.
    if (!thread_.joinable()) return;
    EXPECT_EQ(server_.stop_listening(), RPC_S_OK);
    thread_.join();
    EXPECT_EQ(listened_, RPC_S_OK);
  }
  Server& server() { return server_; }

 private:
  Server server_;
  RPC_STATUS listened_ = RPC_S_INVALID_ARG;
  std::jthread thread_;
};

Binding MakeBinding() {
  std::optional<Binding> binding;
  EXPECT_EQ(Binding::create(kNamedPipeProtocol, "", kEndpoint, binding), RPC_S_OK);
  return *binding;
}

// A connection that sends whatever a test wants.
net::Socket RawConnection() {
  // Connects straight to the socket path, bypassing the binding, so a test can send frames that a
  // binding would never build.
  net::Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto path = *pipe_socket_path(kEndpoint);
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::connect(socket.native(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return socket;
}

// Everything the server sends back before it closes.
Bytes ReadToEnd(const net::Socket& socket) {
  Bytes all;
  std::uint8_t chunk[256];
  for (;;) {
    const net::IoResult got = net::receive_some(socket, chunk, net::Milliseconds(30000), nullptr);
    // The loop ends when the server closes the connection, or on any error, including 30 seconds
    // with nothing to read.
    if (!got.ok()) return all;
    all.insert(all.end(), chunk, chunk + got.bytes);
  }
}

TEST(RpcCall, ARequestComesBackThroughTheServer) {
  testing::TempRoot root;
  ListeningServer server;
  const Binding binding = MakeBinding();
  Bytes request(40000);
  // Byte i is i*31 mod 256; for example, i = 9 gives 279, which is stored as 23.
  for (std::size_t i = 0; i < request.size(); ++i) request[i] = static_cast<std::uint8_t>(i * 31);
  const CallResult result = binding.call(kInterface, kEcho, request);
  EXPECT_EQ(result.status, RPC_S_OK);
  EXPECT_EQ(result.reply, request);

  const CallResult caller = binding.call(kInterface, kCaller, {});
  Reader reader(caller.reply);
  std::uint32_t uid = 1;
  // finished also proves that the reply holds exactly the four bytes of the uid.
  EXPECT_TRUE(reader.get_u32(uid) && reader.finished());
  EXPECT_EQ(uid, geteuid());

  struct stat info {};
  ASSERT_EQ(stat(pipe_socket_path(kEndpoint)->c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // The 07777 mask keeps the setuid, setgid and sticky bits as well, so exactly 0660 must remain.
  EXPECT_EQ(info.st_mode & 07777, 0660u);
}

TEST(RpcCall, RefusalsComeBackAsTheirStatus) {
  testing::TempRoot root;
  ListeningServer server;
  const Binding binding = MakeBinding();
  InterfaceId newer = kInterface;
  // The same id with a higher minor version, which the server is expected not to serve.
  newer.minor = 1;
  InterfaceId unknown = kInterface;
  // Flipping one bit of the GUID gives an interface that was never registered.
  unknown.uuid.Data2 ^= 1;
  struct Case {
    InterfaceId interface;
    std::uint16_t operation;
    RPC_STATUS status;
  };
  const Case cases[] = {
      {kInterface, kRefuse, RPC_X_BAD_STUB_DATA},
      {kInterface, kThrow, RPC_S_CALL_FAILED},
      {kInterface, kOperationCount, RPC_S_PROCNUM_OUT_OF_RANGE},
      {newer, kEcho, RPC_S_UNKNOWN_IF},
      {unknown, kEcho, RPC_S_UNKNOWN_IF},
  };
  for (const Case& c : cases) {
    const CallResult result = binding.call(c.interface, c.operation, {});
    EXPECT_EQ(result.status, c.status) << c.operation;
    // A fault carries a status but no reply body.
    EXPECT_TRUE(result.reply.empty());
  }
  // One byte over the frame limit is expected to come back as RPC_S_INVALID_ARG, not as a server
  // fault.
  EXPECT_EQ(binding.call(kInterface, kEcho, Bytes(kMaxFrameBody + 1)).status, RPC_S_INVALID_ARG);
  // After unregistering, calls to the interface get RPC_S_UNKNOWN_IF, and a second unregister gets
  // it too.
  EXPECT_EQ(server.server().unregister_interface(kInterface), RPC_S_OK);
  EXPECT_EQ(binding.call(kInterface, kEcho, {}).status, RPC_S_UNKNOWN_IF);
  EXPECT_EQ(server.server().unregister_interface(kInterface), RPC_S_UNKNOWN_IF);
}

TEST(RpcCall, WithNoServerABindingIsMadeButTheCallFindsNoServer) {
  testing::TempRoot root;
  const Binding binding = MakeBinding();
  // Creating the binding succeeded without a server; only the call finds none.
  EXPECT_EQ(binding.call(kInterface, kEcho, {}).status, RPC_S_SERVER_UNAVAILABLE);

  // A server that is gone leaves nothing behind that answers.
  { ListeningServer server; }
  // The server's destructor unlinked its socket file, so the call fails as before and reaches no
  // stale socket.
  EXPECT_EQ(binding.call(kInterface, kEcho, {}).status, RPC_S_SERVER_UNAVAILABLE);
}

TEST(RpcCall, AStaleSocketIsReplacedButALiveServersEndpointIsNot) {
  testing::TempRoot root;
  const auto path = *pipe_socket_path(kEndpoint);
  std::filesystem::create_directories(path.parent_path());
  {
    // A socket file whose server died without removing it.
    net::Socket dead(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The socket is bound but never listens, and it is closed at the end of the block, so the file
    // stays and a connect to it is refused, which open takes as stale.
    ASSERT_EQ(::bind(dead.native(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ListeningServer server;
  // The new server replaced the dead file and answers.
  EXPECT_EQ(MakeBinding().call(kInterface, kEcho, {}).status, RPC_S_OK);

  Server second;
  // The first server is live, so the second may not take over its path and is left with no
  // endpoint, as the next two checks show.
  EXPECT_EQ(second.use_protseq_endpoint(kNamedPipeProtocol, 20, kEndpoint), RPC_S_DUPLICATE_ENDPOINT);
  EXPECT_EQ(second.listen(1, 20), RPC_S_NO_PROTSEQS_REGISTERED);
  EXPECT_EQ(second.stop_listening(), RPC_S_NOT_LISTENING);
  // Repeating the endpoint in use is accepted; a different one is not.
  EXPECT_EQ(server.server().use_protseq_endpoint(kNamedPipeProtocol, 20, kEndpoint), RPC_S_OK);
  EXPECT_EQ(server.server().use_protseq_endpoint(kNamedPipeProtocol, 20, "\\pipe\\other"), RPC_S_DUPLICATE_ENDPOINT);
  EXPECT_EQ(server.server().listen(1, 20), RPC_S_ALREADY_LISTENING);
  EXPECT_EQ(server.server().register_interface({kInterface, 1, TestDispatch}), RPC_S_ALREADY_REGISTERED);

  // A plain file in the way is never removed.
  testing::TempRoot other_root;
  std::filesystem::create_directories(pipe_dir());
  { std::ofstream(*pipe_socket_path(kEndpoint)) << "data"; }
  Server blocked;
  // bind fails because the path is taken, and since the file is not a socket, open leaves it in
  // place.
  EXPECT_EQ(blocked.use_protseq_endpoint(kNamedPipeProtocol, 20, kEndpoint), RPC_S_CANT_CREATE_ENDPOINT);
  EXPECT_TRUE(std::filesystem::is_regular_file(*pipe_socket_path(kEndpoint)));
}

TEST(RpcCall, MalformedAndTruncatedFramesAreRefusedAndTheServerGoesOn) {
  testing::TempRoot root;
  ListeningServer server;
  // A well-formed request with a 100-byte body, which the cases below cut short or alter.
  const Bytes good = encode_frame(FrameKind::request, kInterface, kEcho, std::vector<std::uint8_t>(100, 7));

  {  // a header cut short, then the caller is gone
    net::Socket raw = RawConnection();
    ASSERT_TRUE(net::send_all(raw, std::span(good).first(10), net::Milliseconds(30000), nullptr).ok());
    // Shutting down the sending side makes the server see end of input at once, instead of waiting
    // out kRequestTimeout.
    raw.shutdown_send();
    // A request cut short is dropped without any answer.
    EXPECT_TRUE(ReadToEnd(raw).empty());
  }
  {  // a body cut short
    net::Socket raw = RawConnection();
    ASSERT_TRUE(net::send_all(raw, std::span(good).first(80), net::Milliseconds(30000), nullptr).ok());
    raw.shutdown_send();
    EXPECT_TRUE(ReadToEnd(raw).empty());
  }
  const auto refused_with = [](Bytes frame) {
    net::Socket raw = RawConnection();
    EXPECT_TRUE(net::send_all(raw, frame, net::Milliseconds(30000), nullptr).ok());
    const Bytes answer = ReadToEnd(raw);
    const DecodedFrame decoded = decode_frame(answer);
    EXPECT_EQ(decoded.error, FrameError::none);
    EXPECT_EQ(decoded.header.kind, FrameKind::fault);
    // value_or(RPC_S_OK) turns a fault body that does not decode into a value that none of the
    // checks expect.
    return decode_fault_body(decoded.body).value_or(RPC_S_OK);
  };
  Bytes bad_magic = good;
  bad_magic[0] = 'X';
  Bytes too_long = good;
  too_long[31] = 0x7F;
  Bytes reply_kind = good;
  // Byte 4 gets the reply kind's value, and the server answers anything but a request kind with a
  // protocol error.
  reply_kind[4] = static_cast<std::uint8_t>(FrameKind::reply);
  EXPECT_EQ(refused_with(bad_magic), RPC_S_PROTOCOL_ERROR);
  EXPECT_EQ(refused_with(too_long), RPC_S_PROTOCOL_ERROR);
  EXPECT_EQ(refused_with(reply_kind), RPC_S_PROTOCOL_ERROR);

  // The refused connections did not stop the server: an ordinary call still echoes.
  const CallResult after = MakeBinding().call(kInterface, kEcho, std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_EQ(after.status, RPC_S_OK);
  EXPECT_EQ(after.reply, (Bytes{1, 2, 3}));
}

TEST(RpcCall, NoMoreCallsRunAtOnceThanTheServerAllows) {
  testing::TempRoot root;
  constexpr unsigned kMaxCalls = 3;
  constexpr int kCalls = 12;
  std::mutex mutex;
  std::condition_variable changed;
  int active = 0;
  int most_active = 0;
  int served = 0;
  // The first calls wait until the server is full once; later ones go on.
  const auto dispatch = [&](std::uint16_t, std::span<const std::uint8_t>, const CallContext&) {
    std::unique_lock lock(mutex);
    ++active;
    // The highest number of dispatches seen running at once; it must end at exactly 3.
    most_active = std::max(most_active, active);
    changed.notify_all();
    // Each call waits until three have been active together, or until every remaining call is
    // already inside. With three threads, the first three calls meet here and most_active reaches
    // 3. Because most_active never drops, every later call then passes straight through.
    changed.wait(lock, [&] { return most_active >= static_cast<int>(kMaxCalls) || served + active == kCalls; });
    --active;
    ++served;
    changed.notify_all();
    return DispatchResult{};
  };
  // Both the endpoint and listen get kMaxCalls, so the server runs three worker threads.
  ListeningServer server(kMaxCalls, AccessPolicy::of_this_process(), dispatch);
  std::vector<std::jthread> callers;
  std::atomic<int> answered = 0;
  for (int i = 0; i < kCalls; ++i) {
    callers.emplace_back([&] {
      if (MakeBinding().call(kInterface, kEcho, {}).status == RPC_S_OK) ++answered;
    });
  }
  // Clearing the vector joins every caller thread, so all 12 calls have returned before the counts
  // are checked.
  callers.clear();
  EXPECT_EQ(answered, kCalls);
  EXPECT_EQ(most_active, static_cast<int>(kMaxCalls));
}

TEST(RpcCall, AStopEndsListeningWhileACallerSendsNothing) {
  testing::TempRoot root;
  ListeningServer server(2);
  // A connection that sends nothing; it ties up one of the server's two threads.
  net::Socket silent = RawConnection();
  // Connections are taken in order, so once a later call is answered, a
  // server thread holds the silent one and waits for its request.
  EXPECT_EQ(MakeBinding().call(kInterface, kEcho, {}).status, RPC_S_OK);
  // The stop interrupts that thread's wait for the silent request, and listen returns once both
  // threads have returned.
  server.stop();
  // The silent caller gets no answer, only a closed connection.
  EXPECT_TRUE(ReadToEnd(silent).empty());
  EXPECT_EQ(server.server().stop_listening(), RPC_S_NOT_LISTENING);
  // Until the server listens again, callers find no server.
  EXPECT_EQ(MakeBinding().call(kInterface, kEcho, {}).status, RPC_S_SERVER_UNAVAILABLE);

  // listen opens the socket again for a new session. This thread is joined when again leaves
  // scope, after the stop below.
  std::jthread again([&] { EXPECT_EQ(server.server().listen(1, 20), RPC_S_OK); });
  server.server().wait_listening();
  EXPECT_EQ(MakeBinding().call(kInterface, kEcho, {}).status, RPC_S_OK);
  EXPECT_EQ(server.server().stop_listening(), RPC_S_OK);
}

// Runs a call as another user in a child process; the child's exit status
// is the call's status (truncated to 8 bits, enough for the codes here).
RPC_STATUS CallAsOtherUser(uid_t uid, gid_t gid) {
  const pid_t child = fork();
  if (child == 0) {
    // Supplementary groups are dropped first, and the group is set before the user, because after
    // setresuid the child no longer has root's right to change them. Any failure exits with 255.
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) _exit(255);
    // Only the low 8 bits survive _exit: RPC_S_ACCESS_DENIED, 5, and RPC_S_OK, 0, come through
    // intact.
    _exit(static_cast<int>(MakeBinding().call(kInterface, kEcho, {}).status & 0xFF));
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Gives -1 when the child did not exit normally, for example when a signal killed it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RpcCall, ACallerOutsideThePolicyIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "changing to another user needs root";
  testing::TempRoot root;
  // Other users must be able to reach the socket's folder for a connect to be tried at all.
  std::filesystem::permissions(root.path(), std::filesystem::perms(0755));
  const AccessPolicy policy{4242, 4243};
  ListeningServer server(20, policy);
  const auto socket_path = *pipe_socket_path(kEndpoint);
  struct stat info {};
  ASSERT_EQ(stat(socket_path.c_str(), &info), 0);
  // open gave the socket file the policy's service group.
  EXPECT_EQ(info.st_gid, 4243u);

  // The socket's mode keeps out whoever is neither its owner nor in its group.
  EXPECT_EQ(CallAsOtherUser(4245, 4244), RPC_S_ACCESS_DENIED);
  // A member of the service's group gets through.
  EXPECT_EQ(CallAsOtherUser(4245, 4243), RPC_S_OK);
  // With the mode opened up, the server itself still refuses an outsider.
  ASSERT_EQ(chmod(socket_path.c_str(), 0666), 0);
  // Now connect succeeds, and the refusal comes from peer_allowed as a fault reply with
  // RPC_S_ACCESS_DENIED.
  EXPECT_EQ(CallAsOtherUser(4245, 4244), RPC_S_ACCESS_DENIED);
  // Root is always served.
  EXPECT_EQ(MakeBinding().call(kInterface, kEcho, {}).status, RPC_S_OK);
}

}  // namespace
}  // namespace tolmira::rpc
