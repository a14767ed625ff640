// The simulated controller and read/write head on their own, for trying the programs by hand:
// writes a port table (COM1 the controller, COM3 the head, description "Balluff head") to the
// file named by the first argument and serves both until it is ended. With "move" as the
// second argument the D axis moves a little every two seconds.
#include "peers/SimController.h"
#include "peers/SimHead.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {
std::atomic<bool> running{true};
void stop(int) { running = false; }
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_peers PORT_TABLE_FILE [move]\n");
        return 2;
    }
    const bool move = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("move");
    peers::SimController controller(peers::SimController::Generation::Older);
    peers::SimHead head;
    controller.setPositions(12500, 40000);
    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    table.write(("COM1\t" + controller.slavePath() + "\tPreset\n").toUtf8());
    table.write(("COM3\t" + head.slavePath() + "\tBalluff head\n").toUtf8());
    table.close();
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    std::printf("controller %s, head %s\n", qPrintable(controller.slavePath()), qPrintable(head.slavePath()));
    std::fflush(stdout);
    double d = 12500;
    for (int tick = 0; running; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (move && tick % 20 == 0) controller.setPositions(d += 10, 40000);
    }
    return 0;
}
