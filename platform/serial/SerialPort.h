#pragma once
// A serial port with the operations of the station's serial component, on termios in raw
// mode. Everything is synchronous: reads never block, the caller polls.
#include <QByteArray>
#include <QString>
#include <vector>

namespace serial {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class Handshake { None, RtsCts, XonXoff };
enum class EnumMode { QuickAll, FullPresent };

struct DeviceInfo {
    QString portName;      // "COM5"
    QString description;   // the adapter's description
    QString path;          // the device behind it
};

class Port {
public:
    Port() = default;
    ~Port();
    Port(const Port &) = delete;
    Port &operator=(const Port &) = delete;

    // Opening and closing: Active true opens the device of ComPortNo from the port table.
    bool SetActive(bool on);
    bool Active() const { return fd_ >= 0; }
    QString LastError() const { return lastError_; }

    int ComPortNo() const { return portNo_; }
    void SetComPortNo(int n);            // closes an open port first
    int BaudRate() const { return baud_; }
    void SetBaudRate(int baud);          // applied at once to an open port
    Parity GetParity() const { return parity_; }
    void SetParity(Parity p);
    int ByteSize() const { return byteSize_; }
    void SetByteSize(int bits);
    StopBits GetStopBits() const { return stopBits_; }
    void SetStopBits(StopBits s);
    Handshake GetHandshake() const { return handshake_; }
    void SetHandshake(Handshake h);

    void ClearDeviceInput();             // discard what waits to be read
    void ClearDeviceOutput();            // discard what waits to be sent
    void SendChar(int c);                // one byte: the low 8 bits of c
    void SendString(const QByteArray &bytes);
    void FlushOutputBuffer();            // wait until everything is sent
    int InputCount() const;              // bytes waiting
    QByteArray ReadString();             // all waiting bytes, empty when none

    // Device list, as the component offers it.
    void SetEnumPorts(EnumMode m) { enumMode_ = m; }
    EnumMode EnumPorts() const { return enumMode_; }
    bool Update();                       // refresh the device list
    int DeviceCount() const { return int(devices_.size()); }
    const DeviceInfo &Device(int i) const { return devices_.at(std::size_t(i)); }

private:
    bool applySettings();
    int fd_ = -1;
    int portNo_ = 1;
    int baud_ = 19200;
    Parity parity_ = Parity::None;
    int byteSize_ = 8;
    StopBits stopBits_ = StopBits::One;
    Handshake handshake_ = Handshake::None;
    EnumMode enumMode_ = EnumMode::QuickAll;
    std::vector<DeviceInfo> devices_;
    QString lastError_;
};

// Maps COM numbers to devices. When STATION_PORTS names a file, each of its lines
// "COMn<TAB>device path<TAB>description" is one present device, in list order.
// Otherwise the system's serial devices are listed (see PortTable.cpp).
class PortTable {
public:
    static std::vector<DeviceInfo> devices();
    static QString devicePath(int comNumber);   // empty when the number is not in the table
};

} // namespace serial
