// The machine link's price. A PtMeas round trip through IppMachine and korvel-ippserver's
// serving on a loopback port, against a raw TCP echo that answers the same command line with
// the same three response lines without reading them (the floor any link over TCP pays); and
// 100 touches over the link against the same touches on the virtual machine in process.
// Compare the times of one run (the ratios), not their size.
#include "machine/VirtualMachine.h"
#include "machine/ipp/IppMachine.h"
#include "machine/ipp/IppSocket.h"
#include "machine/ipp/IppTcpServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace {

using korvel::machine::Vec3;
using korvel::machine::VirtualMachine;
using namespace korvel::ipp;

const Vec3 kTarget {300, 250, -400};

// The virtual machine served on a free loopback port for as long as the object lives.
struct Served
{
    Served()
        : server(machine, Options())
    {
        std::string error;
        server.Listen({"127.0.0.1", 0}, &error);
        thread = std::thread([this] { server.Serve(); });
    }
    ~Served()
    {
        server.Stop();
        thread.join();
    }
    static IppServerOptions Options()
    {
        IppServerOptions options;
        options.tools = {{"1", "1", "1"}};
        return options;
    }
    VirtualMachine machine {{}, 1};
    IppTcpServer server;
    std::thread thread;
};

void BM_PtMeasOverLink(benchmark::State &state)
{
    Served served;
    IppMachineOptions options;
    options.address = {"127.0.0.1", served.server.Port()};
    IppMachine machine(options);
    if (!machine.SelectTip("1")) {
        state.SkipWithError("no session with the served machine");
        return;
    }
    for (auto _ : state) {
        const auto touch = machine.Touch(kTarget, {0, 0, -1});
        if (!touch.touched) {
            state.SkipWithError(touch.error.text.c_str());
            return;
        }
    }
}
BENCHMARK(BM_PtMeasOverLink)->UseRealTime();

// Answers every line received with the lines a server sends for one PtMeas.
void BM_RawEchoOfTheSameLines(benchmark::State &state)
{
    const std::string command = "00012 PtMeas(X(300), Y(250), Z(-400), IJK(0, 0, 1))\r\n";
    const std::string answer = "00012 &\r\n00012 # X(300.0012345), Y(250.0012345), "
                               "Z(-398.9991234), IJK(0, 0, 1)\r\n00012 %\r\n";
    std::string error;
    const int listen = ListenTcp({"127.0.0.1", 0}, &error);
    std::atomic<bool> stop {false};
    std::thread echo([&] {
        pollfd p {listen, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0)
            return;
        const int client = accept(listen, nullptr, nullptr);
        std::string bytes;
        while (!stop) {
            const int got = ReceiveSome(client, bytes, 100);
            if (got < 0)
                break;
            size_t end;
            while ((end = bytes.find("\r\n")) != std::string::npos) {
                bytes.erase(0, end + 2);
                SendAll(client, answer);
            }
        }
        CloseSocket(client);
    });
    const int fd = ConnectTcp({"127.0.0.1", LocalPort(listen)}, 2000, &error);
    std::string received;
    for (auto _ : state) {
        SendAll(fd, command);
        // Read until the completion line arrived, as a client must.
        while (received.find("%\r\n") == std::string::npos)
            if (ReceiveSome(fd, received, 2000) < 0) {
                state.SkipWithError("the echo ended");
                break;
            }
        received.clear();
    }
    stop = true;
    CloseSocket(fd);
    echo.join();
    CloseSocket(listen);
}
BENCHMARK(BM_RawEchoOfTheSameLines)->UseRealTime();

void HundredTouches(benchmark::State &state, korvel::machine::Machine &machine)
{
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            // a grid of 45 x 45 mm on the top face, clear of its openings (part X 60..105,
            // Y 5..50)
            const Vec3 target {310 + (i % 10) * 5.0, 205 + (i / 10) * 5.0, -400};
            if (!machine.Touch(target, {0, 0, -1}).touched) {
                state.SkipWithError("a touch missed");
                return;
            }
        }
}

void BM_HundredTouchesInProcess(benchmark::State &state)
{
    VirtualMachine machine({}, 1);
    machine.SelectTip("1");
    HundredTouches(state, machine);
}
BENCHMARK(BM_HundredTouchesInProcess)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HundredTouchesOverLink(benchmark::State &state)
{
    Served served;
    IppMachineOptions options;
    options.address = {"127.0.0.1", served.server.Port()};
    IppMachine machine(options);
    machine.SelectTip("1");
    HundredTouches(state, machine);
}
BENCHMARK(BM_HundredTouchesOverLink)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
