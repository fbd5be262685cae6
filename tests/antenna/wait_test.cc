// The wait asks poll for POLLPRI and POLLERR only. Descriptors that report
// those (TCP urgent data, a pipe whose reader is gone), or that poll reports
// whatever is asked (hang-up, an invalid descriptor), end the wait at once;
// plain readable data does not.
#include <android/log.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "KvrAntCtrl.h"
#include "LogCapture.h"

namespace {

std::string WaitLine(char status, int timeout, int result) {
  return kvtest::Fmt("DoWaitForDeviceNodeChanged: pre ant status= %c, timeout = %d, cur poll status = %d", status,
                     timeout, result);
}

// A connected loopback TCP pair; closes both ends when destroyed.
struct TcpPair {
  int client = -1;
  int server = -1;
  TcpPair() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "loopback listener: " << errno;
      return;
    }
    client = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) ADD_FAILURE() << "connect";
    server = accept(listener, nullptr, nullptr);
    close(listener);
  }
  ~TcpPair() {
    close(client);
    close(server);
  }
};

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  int& reader() { return fds[0]; }
  int& writer() { return fds[1]; }
};

TEST(WaitForDeviceNode, SignalledDescriptorEndsTheWait) {
  struct Case {
    const char* what;
    char status;
    std::function<int(TcpPair&, Pipe&)> prepare;  // returns the descriptor to wait on
  } cases[] = {
      {"urgent data", '0',
       [](TcpPair& tcp, Pipe&) {
         EXPECT_EQ(send(tcp.client, "!", 1, MSG_OOB), 1);
         return tcp.server;
       }},
      {"urgent data, bounded wait", '1',
       [](TcpPair& tcp, Pipe&) {
         EXPECT_EQ(send(tcp.client, "!", 1, MSG_OOB), 1);
         return tcp.server;
       }},
      {"error: reader gone", 'x',
       [](TcpPair&, Pipe& p) {
         close(p.reader());
         p.reader() = -1;
         return p.writer();
       }},
      {"hang-up: writer gone", '2',
       [](TcpPair&, Pipe& p) {
         close(p.writer());
         p.writer() = -1;
         return p.reader();
       }},
      {"invalid descriptor", '0',
       [](TcpPair&, Pipe& p) {
         int fd = dup(p.reader());
         close(fd);
         return fd;
       }},
  };
  for (const Case& c : cases) {
    TcpPair tcp;
    Pipe pipe;
    int fd = c.prepare(tcp, pipe);
    kvtest::LogCapture log;
    EXPECT_EQ(DoWaitForDeviceNodeChanged(fd, c.status), 1) << c.what;
    int timeout = c.status == '1' ? 3000 : -1;
    EXPECT_EQ(log.Texts(), std::vector<std::string>{WaitLine(c.status, timeout, 1)}) << c.what;
    EXPECT_TRUE(log.Has(ANDROID_LOG_INFO, WaitLine(c.status, timeout, 1))) << c.what;
  }
}

void OnAlarm(int) {}

// Any status other than '1' waits without limit; a failed wait (here an
// interrupting signal) is passed through as -1.
TEST(WaitForDeviceNode, FailedWaitGivesMinusOne) {
  struct sigaction action {};
  action.sa_handler = OnAlarm;
  ASSERT_EQ(sigaction(SIGALRM, &action, nullptr), 0);
  itimerval timer{};
  timer.it_value.tv_usec = 100 * 1000;
  Pipe p;
  ASSERT_EQ(write(p.writer(), "data", 4), 4);  // readable, but not a signal
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  kvtest::LogCapture log;
  EXPECT_EQ(DoWaitForDeviceNodeChanged(p.reader(), '0'), -1);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{WaitLine('0', -1, -1)});
}

// The one case that waits its full 3000 ms.
TEST(WaitForDeviceNode, StatusOneGivesUpAfterThreeSeconds) {
  Pipe p;
  ASSERT_EQ(write(p.writer(), "data", 4), 4);  // readable, but not a signal
  kvtest::LogCapture log;
  EXPECT_EQ(DoWaitForDeviceNodeChanged(p.reader(), '1'), 0);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{WaitLine('1', 3000, 0)});
}

}  // namespace
