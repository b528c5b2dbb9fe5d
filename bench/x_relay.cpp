// A relay between X clients and an X server that counts each client's round trips and can delay
// every chunk by a fixed latency each way, as a remote display would.
//
//   bench_x_relay LISTEN_DISPLAY TARGET_DISPLAY DELAY_US REPORT_FILE
//
// Listens on /tmp/.X11-unix/X<LISTEN_DISPLAY>. For every client that connects it appends one line
// "requests R round_trips T" to REPORT_FILE when the client goes.
//
// A round trip is counted when the server answers the client's newest request that has a reply,
// the connection set-up included: the client had nothing else under way and, for an XCB or Xlib
// client, was waiting for that answer. A client that sends a level of the window tree in one
// flight is counted once for the flight, however many windows it asks about.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Core requests that the server answers with a reply.
bool HasReply(std::uint8_t opcode) {
  switch (opcode) {
    case 3:
    case 14:
    case 15:
    case 16:
    case 17:
    case 20:
    case 21:
    case 23:
    case 26:
    case 31:
    case 38:
    case 39:
    case 40:
    case 43:
    case 44:
    case 47:
    case 48:
    case 49:
    case 50:
    case 52:
    case 73:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 91:
    case 92:
    case 97:
    case 98:
    case 99:
    case 101:
    case 103:
    case 106:
    case 108:
    case 110:
    case 116:
    case 117:
    case 118:
    case 119:
      return true;
    default:
      // Extension requests: those the programs measured here send (BIG-REQUESTS) have replies.
      return opcode >= 128;
  }
}

// Reads the two streams of one connection and counts.
class Counter {
 public:
  void FromClient(const char* data, std::size_t size) {
    m_up.append(data, size);
    std::size_t at = 0;
    for (;;) {
      if (!m_setupSent) {
        if (m_up.size() - at < 12) break;
        m_littleEndian = m_up[at] == 'l';
        const std::size_t length = 12 + Padded(U16(at + 6)) + Padded(U16(at + 8));
        if (m_up.size() - at < length) break;
        at += length;
        m_setupSent = true;
        m_waiting = true;  // for the set-up reply
        continue;
      }
      if (m_up.size() - at < 4) break;
      std::size_t length = 4u * U16(at + 2);
      if (length == 0) {  // BIG-REQUESTS: the length follows
        if (m_up.size() - at < 8) break;
        length = 4u * U32(at + 4);
      }
      if (length < 4 || m_up.size() - at < length) break;
      ++m_requests;
      ++m_sequence;
      if (HasReply(static_cast<std::uint8_t>(m_up[at]))) {
        m_waitedFor = m_sequence & 0xFFFF;
        m_waiting = true;
      }
      at += length;
    }
    m_up.erase(0, at);
  }

  void FromServer(const char* data, std::size_t size) {
    m_down.append(data, size);
    std::size_t at = 0;
    for (;;) {
      if (!m_setupAnswered) {
        if (m_down.size() - at < 8) break;
        const std::size_t length = 8 + 4u * U16Down(at + 6);
        if (m_down.size() - at < length) break;
        at += length;
        m_setupAnswered = true;
        if (m_waiting) ++m_roundTrips;
        m_waiting = false;
        continue;
      }
      if (m_down.size() - at < 32) break;
      const auto type = static_cast<std::uint8_t>(m_down[at]) & 0x7F;
      std::size_t length = 32;
      if (type == 1 || type == 35) length += 4u * U32Down(at + 4);
      if (m_down.size() - at < length) break;
      if ((type == 0 || type == 1) && m_waiting && U16Down(at + 2) == m_waitedFor) {
        ++m_roundTrips;
        m_waiting = false;
      }
      at += length;
    }
    m_down.erase(0, at);
  }

  unsigned long Requests() const { return m_requests; }
  unsigned long RoundTrips() const { return m_roundTrips; }

 private:
  static std::size_t Padded(std::size_t n) { return (n + 3) & ~std::size_t{3}; }
  std::uint32_t Read(const std::string& s, std::size_t at, int bytes) const {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      const auto byte = static_cast<std::uint8_t>(s[at + (m_littleEndian ? bytes - 1 - i : i)]);
      value = (value << 8) | byte;
    }
    return value;
  }
  std::uint32_t U16(std::size_t at) const { return Read(m_up, at, 2); }
  std::uint32_t U32(std::size_t at) const { return Read(m_up, at, 4); }
  std::uint32_t U16Down(std::size_t at) const { return Read(m_down, at, 2); }
  std::uint32_t U32Down(std::size_t at) const { return Read(m_down, at, 4); }

  std::string m_up, m_down;
  bool m_littleEndian = true;
  bool m_setupSent = false;
  bool m_setupAnswered = false;
  bool m_waiting = false;
  std::uint32_t m_waitedFor = 0;
  std::uint32_t m_sequence = 0;
  unsigned long m_requests = 0;
  unsigned long m_roundTrips = 0;
};

// One direction of a connection: what was read, held back until it is due, then written.
struct Direction {
  int from = -1;
  int to = -1;
  std::deque<std::pair<Clock::time_point, std::string>> held;
  std::string out;
  bool fromClosed = false;
};

struct Connection {
  Direction up;    // client to server
  Direction down;  // server to client
  Counter counter;
};

int ConnectTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s LISTEN_DISPLAY TARGET_DISPLAY DELAY_US REPORT_FILE\n", argv[0]);
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  const std::string listenPath = std::string("/tmp/.X11-unix/X") + argv[1];
  const std::string targetPath = std::string("/tmp/.X11-unix/X") + argv[2];
  const auto delay = std::chrono::microseconds(std::atol(argv[3]));
  const std::string reportFile = argv[4];

  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", listenPath.c_str());
  ::unlink(listenPath.c_str());
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 64) != 0) {
    std::perror("bench_x_relay: listen");
    return 1;
  }
  std::vector<std::unique_ptr<Connection>> connections;
  char buffer[65536];
  for (;;) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    auto timeout = Clock::time_point::max();
    for (const auto& c : connections) {
      for (Direction* d : {&c->up, &c->down}) {
        if (!d->fromClosed) fds.push_back({d->from, POLLIN, 0});
        if (!d->out.empty()) fds.push_back({d->to, POLLOUT, 0});
        if (!d->held.empty() && d->held.front().first < timeout) timeout = d->held.front().first;
      }
    }
    int waitMs = -1;
    if (timeout != Clock::time_point::max()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(timeout - Clock::now());
      waitMs = left.count() <= 0 ? 0 : static_cast<int>((left.count() + 999) / 1000);
    }
    ::poll(fds.data(), fds.size(), waitMs);

    if ((fds[0].revents & POLLIN) != 0) {
      const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = client >= 0 ? ConnectTo(targetPath) : -1;
      if (server >= 0) {
        NonBlocking(client);
        NonBlocking(server);
        auto c = std::make_unique<Connection>();
        c->up.from = c->down.to = client;
        c->up.to = c->down.from = server;
        connections.push_back(std::move(c));
      } else if (client >= 0) {
        ::close(client);
      }
    }
    const auto now = Clock::now();
    for (auto& c : connections) {
      for (Direction* d : {&c->up, &c->down}) {
        if (!d->fromClosed) {
          const ssize_t n = ::read(d->from, buffer, sizeof buffer);
          if (n > 0) {
            if (d == &c->up)
              c->counter.FromClient(buffer, static_cast<std::size_t>(n));
            else
              c->counter.FromServer(buffer, static_cast<std::size_t>(n));
            d->held.emplace_back(now + delay, std::string(buffer, static_cast<std::size_t>(n)));
          } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            d->fromClosed = true;
          }
        }
        while (!d->held.empty() && d->held.front().first <= now) {
          d->out += d->held.front().second;
          d->held.pop_front();
        }
        if (!d->out.empty()) {
          const ssize_t n = ::write(d->to, d->out.data(), d->out.size());
          if (n > 0) d->out.erase(0, static_cast<std::size_t>(n));
        }
      }
    }
    // A connection ends when the client has gone and what it sent has been passed on, or when
    // the server has gone.
    for (auto it = connections.begin(); it != connections.end();) {
      Connection& c = **it;
      const bool clientGone = c.up.fromClosed && c.up.held.empty() && c.up.out.empty();
      if (clientGone || c.down.fromClosed) {
        if (FILE* report = std::fopen(reportFile.c_str(), "a")) {
          std::fprintf(report, "requests %lu round_trips %lu\n", c.counter.Requests(),
                       c.counter.RoundTrips());
          std::fclose(report);
        }
        ::close(c.up.from);
        ::close(c.up.to);
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
  }
}
