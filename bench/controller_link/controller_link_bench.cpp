// What one exchange with the controller costs: an answered position query and a missing
// answer (the 5000-read time-out), against the simulated controller on a pseudo-terminal.
#include "common/Variabili.h"
#include "link/ControllerLink.h"
#include "peers/SimController.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

// Declaration order matters: `table` takes its path from `sim`, so the simulator must be built
// first. Destruction runs in reverse, so `port` goes before the table entry and the
// pseudo-terminal behind it.
struct Line {
    peers::SimController sim{peers::SimController::Generation::Older};
    peers::PortTableFile table{{{1, sim.slavePath(), "Adapter"}}};
    serial::Port port;
    Line()
    {
        // The settings are global and outlive each benchmark, so they are reset before index 1 is
        // chosen, the number of the table's single entry.
        ResetVariabili();
        Variabili.ComPortIndex = 1;
        port.SetComPortNo(1);
        port.SetBaudRate(4800);
        port.SetActive(true);
    }
};

void BM_AnsweredExchange(benchmark::State &state)
{
    // Built ahead of the loop, so the set-up stays out of the measured time.
    Line line;
    line.sim.setPositions(12.5, 0);
    QString reply;
    for (auto _ : state) {
        SendMachineCommand(line.port, QStringLiteral("TPD\r"), reply);
        benchmark::DoNotOptimize(reply);
    }
    // Read once after the loop: it shows the state left at the end, not how many exchanges were
    // answered.
    state.counters["answered"] = Variabili.ReplyReceived ? 1 : 0;
}

void BM_MissingAnswer(benchmark::State &state)
{
    Line line;
    line.sim.setSilent(true);
    QString reply;
    for (auto _ : state) {
        SendMachineCommand(line.port, QStringLiteral("TPD\r"), reply);
        benchmark::DoNotOptimize(reply);
    }
    state.counters["answered"] = Variabili.ReplyReceived ? 1 : 0;
}

// Mean wall time of `n` exchanges, in milliseconds.
double meanExchangeMs(bool silent, int n)
{
    // A fresh line for each call, set up before the clock starts; `n` is the divisor and must be
    // positive.
    Line line;
    line.sim.setSilent(silent);
    QString reply;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) SendMachineCommand(line.port, QStringLiteral("TPD\r"), reply);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n;
}

} // namespace

// Fixed counts replace the library's own estimate of iterations, which bounds the run when each
// exchange waits out the time-out.
BENCHMARK(BM_AnsweredExchange)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MissingAnswer)->Unit(benchmark::kMillisecond)->Iterations(4);

int main(int argc, char **argv)
{
    std::printf("empty-read pause %lld us, read limit %d, pause after sending %d ms\n",
                static_cast<long long>(EmptyReadPause.count()), ReplyReadLimit, AfterSendPauseMs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Timed apart from the registered benchmarks, so a command-line filter does not remove these
    // figures.
    const double answered = meanExchangeMs(false, 20), missing = meanExchangeMs(true, 3);
    std::printf("answered exchange %.1f ms, missing answer %.1f ms, ratio %.1f\n", answered, missing,
                missing / answered);
    return 0;
}
