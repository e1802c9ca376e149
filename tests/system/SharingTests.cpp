// Two processes, one with each library. The other process is this program again, running one of the skipped cases.
#include "tests/system/Hosts.h"

#include <atomic>

namespace
{

constexpr int kPlugInProcess = 0;
constexpr int kComProcess = 1;
constexpr int kNoProcess = -1;

// Each of the operations runs twice, so that either process leads it once.
constexpr int kOperations = 7;
constexpr int kRounds = 2 * kOperations;

// What the two processes share: who is ready for which round, and in which order their driver requests came.
struct Board
{
    int processWithoutLocking;
    std::atomic<int> roundsBegun[2];
    std::atomic<int> lastOperation[2];
    std::atomic<int> length;
    int operations[10000]; // for each request: twice the round, plus the process
};

class SharedBoard
{
public:
    Board* operator->() const { return m_board.get(); }

private:
    win32::UniqueHandle m_mapping{
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Board), "QuilloTestBoard")};
    std::unique_ptr<Board, decltype(&UnmapViewOfFile)> m_board{
        static_cast<Board*>(MapViewOfFile(m_mapping.get(), FILE_MAP_WRITE, 0, 0, 0)), UnmapViewOfFile};
};

template <class Condition>
bool WaitUntil(DWORD patienceMs, Condition condition)
{
    for (const DWORD start = GetTickCount(); !condition(); Sleep(1))
    {
        if (GetTickCount() - start > patienceMs)
            return false;
    }
    return true;
}

DWORD WINAPI PretendToWait(HANDLE /*mutex*/, DWORD /*timeout*/)
{
    return WAIT_OBJECT_0;
}

// In each round, one process leads. It pauses within its first request while the other begins the same operation,
// which gives that one every chance to cut in, then and at every later request.
void Compete(Host& host, int self)
{
    constexpr DWORD kPatienceMs = 120'000;
    const int other = 1 - self;
    const SharedBoard board;
    std::optional<sim::ImportRedirect> noLocking;
    if (board->processWithoutLocking == self)
        noLocking.emplace(host.Library(), "WaitForSingleObject", PretendToWait);

    int round = 0;
    const auto otherHasBegun = [&] { return board->lastOperation[other] == round; };
    host.Simulator().driver.observer = [&](const sim::DriverRequest&) {
        board->operations[board->length++] = 2 * round + self;
        if (board->lastOperation[self].exchange(round) != round)
            WaitUntil(200, otherHasBegun);
        return Fault::None;
    };

    Bytes bytes(400);
    const std::function<bool()> operations[kOperations] = {
        [&] {
            host.Close();
            return host.Open();
        },
        [&] { return host.Stop(); },
        [&] { return host.Write(host.ramSpace, 0, 200, 400, bytes.data()); },
        [&] { return host.Read(host.ramSpace, 0, 200, 400, bytes.data()); },
        [&] { return host.Write(host.storageSpace, 8, 400, 400, bytes.data()); },
        [&] { return host.Read(host.storageSpace, 8, 400, 400, bytes.data()); },
        [&] { return host.Boot(); },
    };
    for (const auto& operation : operations)
    {
        for (const int leader : {kPlugInProcess, kComProcess})
        {
            board->roundsBegun[self] = ++round;
            REQUIRE(WaitUntil(kPatienceMs, [&] { return board->roundsBegun[other] >= round; }));
            REQUIRE((self == leader || WaitUntil(kPatienceMs, otherHasBegun)));
            CHECK(operation());
        }
    }
    host.Simulator().driver.observer = nullptr;
}

std::string OtherProcess(const std::string& testCase)
{
    return "SystemTests.exe --no-skip --minimal \"--test-case=" + testCase + '"';
}

// The number of times that an operation's requests went on after the other process had cut in.
int Interruptions(int processWithoutLocking)
{
    const SharedBoard board;
    board->processWithoutLocking = processWithoutLocking;
    PlugInHost host;
    const ChildProcess other(OtherProcess("other process: compete with the COM server"));
    Compete(host, kPlugInProcess);
    REQUIRE(other.Wait() == 0);

    std::vector<int> turns(board->operations, board->operations + board->length);
    turns.erase(std::unique(turns.begin(), turns.end()), turns.end());
    return static_cast<int>(turns.size()) - 2 * kRounds;
}

constexpr UINT kDiedOnPurpose = 77;

void DieInTheMiddleOfAnOperation(Host& host)
{
    REQUIRE(host.Open());
    host.Simulator().driver.observer = [](const sim::DriverRequest&) {
        TerminateProcess(GetCurrentProcess(), kDiedOnPurpose);
        return Fault::None;
    };
    std::ignore = host.Stop();
}

void CheckSurvives(Host& host, const std::string& dyingCase, const std::string& failure)
{
    REQUIRE(host.Open());
    REQUIRE(ChildProcess(OtherProcess(dyingCase)).Wait() == kDiedOnPurpose);

    const int requests = host.Simulator().driver.Requests();
    CHECK_FALSE(host.Stop());
    CHECK(host.lastFailure == failure);
    CHECK(host.Simulator().driver.Requests() == requests);

    MutexHolder().Release(); // any process can have the mutex again
    CHECK(host.Stop());
}

} // namespace

TEST_CASE("the driver requests of one operation are never interleaved with those of another process")
{
    CHECK(Interruptions(kNoProcess) == 0);
}

TEST_CASE("without the locking of either library, they are")
{
    CHECK(Interruptions(kPlugInProcess) > 0);
    CHECK(Interruptions(kComProcess) > 0);
}

TEST_CASE("when the COM server's process dies with the mutex, the plug-in fails once")
{
    PlugInHost host;
    CheckSurvives(host, "other process: die with the COM server",
                  "Send Special command failed to lock quillo for communication.");
}

TEST_CASE("when the plug-in's process dies with the mutex, the COM server fails once")
{
    ComHost host(0x30005);
    CheckSurvives(host, "other process: die with the plug-in", "8004020E");
}

TEST_CASE("other process: compete with the COM server" * doctest::skip())
{
    ComHost host(0x30005);
    Compete(host, kComProcess);
}

TEST_CASE("other process: die with the COM server" * doctest::skip())
{
    ComHost host(0x30005);
    DieInTheMiddleOfAnOperation(host);
}

TEST_CASE("other process: die with the plug-in" * doctest::skip())
{
    PlugInHost host;
    DieInTheMiddleOfAnOperation(host);
}
