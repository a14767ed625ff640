/*
 * Runs the serial port against a pseudo-terminal, whose other end plays the connected device, and
 * checks the table that maps COM numbers to device paths. The fixture enters the pseudo-terminal
 * as COM3 and opens the port before each of its tests. Bytes cross from one end to the other with
 * some delay, so the tests poll with a limit instead of reading once. The remaining tests need no
 * open port: they read the table or watch an open fail.
 */
#include "peers/PseudoTerminal.h"
#include "serial/SerialPort.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using peers::PortTableFile;
using peers::PseudoTerminal;

namespace {

// Reads from the peer's side until `size` bytes came or a second passed.
QByteArray readPeer(PseudoTerminal &pty, qsizetype size)
{
    QByteArray got;
    // Bytes may come in several pieces, so they are gathered until there are enough. On a time-out
    // the short result is returned, and the caller's comparison fails instead of the test hanging.
    // The last piece is not cut, so surplus bytes show up as well.
    for (int i = 0; i < 1000 && got.size() < size; ++i) {
        got += pty.readAvailable();
        if (got.size() < size) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

// The same polling as readPeer, from the program's side of the line.
QByteArray readPort(serial::Port &port, qsizetype size)
{
    QByteArray got;
    for (int i = 0; i < 1000 && got.size() < size; ++i) {
        got += port.ReadString();
        if (got.size() < size) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

// The order of the members matters. The table needs the path of the pseudo-terminal, so pty is
// built first; on the way out the port goes first, while its device still exists.
class SerialOnPty : public ::testing::Test {
protected:
    PseudoTerminal pty;
    PortTableFile table{{{3, pty.slavePath(), "USB Serial Port"}}};
    serial::Port port;
    void SetUp() override
    {
        port.SetComPortNo(3);
        // A fatal failure in SetUp keeps the test body from running on a closed port.
        ASSERT_TRUE(port.SetActive(true)) << port.LastError().toStdString();
    }
};

} // namespace

TEST_F(SerialOnPty, BytesTravelBothWaysUnchanged)
{
    // Every byte value, CR and LF included, goes out as it is (low 8 bits of SendChar).
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += char(b);
    // The added 0x100 must be dropped: 0x141 has to arrive as 0x41. CR and LF are the risky
    // values, since a terminal not in raw mode may translate them.
    for (int b = 0; b < 256; ++b) port.SendChar(b + 0x100);
    port.FlushOutputBuffer();
    EXPECT_EQ(readPeer(pty, all.size()), all);

    pty.write(all);
    EXPECT_EQ(readPort(port, all.size()), all);
    EXPECT_EQ(port.InputCount(), 0);
    EXPECT_TRUE(port.ReadString().isEmpty());
}

TEST_F(SerialOnPty, ClearDeviceInputDropsWaitingBytes)
{
    pty.write("old reply\r");
    // All 10 bytes of "old reply\r" must have arrived before the clearing. A late one would
    // survive it and turn up in front of "new\r".
    for (int i = 0; i < 1000 && port.InputCount() < 10; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(port.InputCount(), 10);
    port.ClearDeviceInput();
    EXPECT_EQ(port.InputCount(), 0);
    pty.write("new\r");
    EXPECT_EQ(readPort(port, 4), QByteArray("new\r"));
}

TEST_F(SerialOnPty, BaudChangeIsSeenByThePeer)
{
    for (int baud : {2400, 4800, 9600, 19200}) {
        port.SetBaudRate(baud);
        EXPECT_EQ(pty.slaveBaud(), baud);
        EXPECT_EQ(port.BaudRate(), baud);
    }
    // A speed set while closed holds when the port opens.
    port.SetActive(false);
    // The loop above ended at 19200, so the 4800 seen after opening cannot be left over from it.
    port.SetBaudRate(4800);
    ASSERT_TRUE(port.SetActive(true));
    EXPECT_EQ(pty.slaveBaud(), 4800);
}

TEST(PortTable, FileGivesDevicesInOrderWithDescriptions)
{
    PseudoTerminal a, b, c;
    PortTableFile table{{{5, a.slavePath(), "USB Serial Port"},
                         {2, b.slavePath(), "Prolific USB-to-Serial"},
                         {7, c.slavePath(), "USB Serial Port"}}};
    // The numbers 5, 2, 7 are neither rising nor falling, so the list can match only if it keeps
    // the order of the table.
    const auto list = serial::PortTable::devices();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].portName, "COM5");
    EXPECT_EQ(list[1].portName, "COM2");
    EXPECT_EQ(list[2].portName, "COM7");
    EXPECT_EQ(list[1].description, "Prolific USB-to-Serial");
    EXPECT_EQ(list[2].path, c.slavePath());
    // devicePath takes the COM number, not the place in the list: 2 finds the second entry, and 1
    // finds nothing although the list has an index 1.
    EXPECT_EQ(serial::PortTable::devicePath(2), b.slavePath());
    EXPECT_TRUE(serial::PortTable::devicePath(1).isEmpty());

    serial::Port port;
    port.SetEnumPorts(serial::EnumMode::FullPresent);
    ASSERT_TRUE(port.Update());
    ASSERT_EQ(port.DeviceCount(), 3);
    EXPECT_EQ(port.Device(0).description, "USB Serial Port");
    EXPECT_EQ(port.Device(2).portName, "COM7");
}

TEST(PortTable, BrokenLinesAreSkipped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ports.tsv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Of the five lines, two count: COM4 is complete, and COM6 merely lacks its description. The
    // line without tabs, the empty one and the one whose name is not a COM port are dropped. Lines
    // end in CR LF, and the CR must not stick to "Null device".
    f.write("garbage line\r\nCOM4\t/dev/null\tNull device\r\n\r\nTTY1\t/dev/tty\tx\r\nCOM6\t/dev/zero\r\n");
    f.close();
    qputenv("STATION_PORTS", file.toLocal8Bit());
    const auto list = serial::PortTable::devices();
    // The variable holds for the whole process, so it is removed as soon as the list is read,
    // before an assertion could leave the test early.
    qunsetenv("STATION_PORTS");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].portName, "COM4");
    EXPECT_EQ(list[0].description, "Null device");
    EXPECT_EQ(list[1].portName, "COM6");
    EXPECT_TRUE(list[1].description.isEmpty());
}

TEST(SerialOpen, FailureNamesThePortOrTheDevice)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("no-such-device");
    PortTableFile table{{{2, missing, "Gone"}}};
    serial::Port port;

    port.SetComPortNo(9);
    EXPECT_FALSE(port.SetActive(true));
    EXPECT_FALSE(port.Active());
    EXPECT_EQ(port.LastError(), "COM9 is not present");

    // COM2 is in the table but its device does not exist, so the message starts with the device
    // path. COM9 above is not in the table, and there only the port name can be given.
    port.SetComPortNo(2);
    EXPECT_FALSE(port.SetActive(true));
    EXPECT_TRUE(port.LastError().startsWith(missing + ": ")) << port.LastError().toStdString();
    // A closed port sends and reads nothing, and says so without failing.
    port.SendChar('x');
    EXPECT_TRUE(port.ReadString().isEmpty());
    EXPECT_EQ(port.InputCount(), 0);
}
