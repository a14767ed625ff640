/*
 * Builds the list that maps COM names to device paths, either from a tab-separated file named by
 * the environment or from the ttys in sysfs. devicePath searches that same list, so both sources
 * answer look-ups alike. Nothing is cached: every call reads the source again and sees devices
 * that came or went.
 */
#include "SerialPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace serial {

namespace {

QString readAttr(const QString &path)
{
    // A missing attribute and a blank one both give an empty string, which the callers treat as
    // not there.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// The description of a tty from sysfs: the USB product text of its device when it has one,
// else the name of its driver.
QString describe(const QString &ttyName)
{
    const QString dev = QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(ttyName)).canonicalFilePath();
    if (dev.isEmpty()) return ttyName;
    QDir d(dev);
    // Looks in the device's folder and two above it. A ttyUSB device lies two levels below the USB
    // device that holds the product text, a ttyACM one level.
    for (int up = 0; up < 3; ++up) {
        const QString product = readAttr(d.filePath(QStringLiteral("product")));
        if (!product.isEmpty()) return product;
        if (!d.cdUp()) break;
    }
    const QString driver = QFileInfo(dev + QStringLiteral("/driver")).canonicalFilePath();
    return driver.isEmpty() ? ttyName : QFileInfo(driver).fileName();
}

std::vector<DeviceInfo> fromFile(const QString &file)
{
    std::vector<DeviceInfo> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        QString line = QString::fromUtf8(raw);
        if (line.endsWith('\r')) line.chop(1);
        const QStringList cols = line.split('\t');
        // The columns are name, path and an optional description: COM3, /dev/ttyUSB0, Scale. Other
        // lines are skipped, and the path goes last into the record.
        if (cols.size() < 2 || !cols[0].startsWith(QStringLiteral("COM"))) continue;
        out.push_back({cols[0], cols.size() > 2 ? cols[2] : QString(), cols[1]});
    }
    return out;
}

// ttyUSB*, then ttyACM*, then ttyS* that have a real device, each by number: COM1, COM2, ...
std::vector<DeviceInfo> fromSystem()
{
    struct Entry { int group; int number; QString name; };
    std::vector<Entry> found;
    static const QRegularExpression re(QStringLiteral("^tty(USB|ACM|S)(\\d+)$"));
    const QStringList names = QDir(QStringLiteral("/sys/class/tty")).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &n : names) {
        const auto m = re.match(n);
        if (!m.hasMatch()) continue;
        if (!QFileInfo::exists(QStringLiteral("/sys/class/tty/%1/device").arg(n))) continue;
        const QString kind = m.captured(1);
        if (kind == QLatin1String("S")) {
            // Legacy ports without hardware report type 0.
            if (readAttr(QStringLiteral("/sys/class/tty/%1/type").arg(n)) == QLatin1String("0")) continue;
        }
        // The number is kept as an int so that ttyUSB10 sorts after ttyUSB2, which text order
        // would reverse.
        found.push_back({kind == QLatin1String("USB") ? 0 : kind == QLatin1String("ACM") ? 1 : 2, m.captured(2).toInt(), n});
    }
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        return a.group != b.group ? a.group < b.group : a.number < b.number;
    });
    std::vector<DeviceInfo> out;
    // Numbers follow the position in the sorted list, not the tty's own number: ttyUSB0, ttyUSB2
    // and ttyS0 become COM1, COM2 and COM3. Without ttyUSB0 the others each move down by one.
    int com = 1;
    for (const Entry &e : found)
        out.push_back({QStringLiteral("COM%1").arg(com++), describe(e.name), QStringLiteral("/dev/") + e.name});
    return out;
}

} // namespace

std::vector<DeviceInfo> PortTable::devices()
{
    const QByteArray file = qgetenv("STATION_PORTS");
    // Once a file is named it is the only source; if it cannot be opened the list is empty, with
    // no fall back to sysfs.
    if (!file.isEmpty()) return fromFile(QString::fromLocal8Bit(file));
    return fromSystem();
}

QString PortTable::devicePath(int comNumber)
{
    const QString name = QStringLiteral("COM%1").arg(comNumber);
    // The first match wins when a file names a port twice; an empty result means there is no such
    // port.
    for (const DeviceInfo &d : devices())
        if (d.portName == name) return d.path;
    return {};
}

} // namespace serial
