#include "cnc/CncSetUp.h"

#include "forms/NumberText.h"
#include "forms/TextFile.h"
#include "records/TableFields.h"
#include "records/ToolTree.h"

#include <QDir>
#include <algorithm>
#include <map>

CncSetupValueList ParseCncSetupValues(const QString &line)
{
    CncSetupValueList values;
    values.fill(-1);
    const int eq = line.indexOf(QLatin1Char('='));
    const QString list = eq >= 0 ? line.mid(eq + 1) : line;
    // Only items ended by their comma count: the text after the last comma is no item.
    const QStringList items = list.split(QLatin1Char(','));
    int stored = 0;
    for (int i = 0; i + 1 < items.size() && stored < CncSetupValueCount; ++i) {
        int v = 0;
        if (!forms::TryStrictInteger(items[i], v)) break;
        values[std::size_t(stored++)] = v;
    }
    return values;
}

int FindCncSetupSection(const forms::LineList &setup, const QString &cncName)
{
    const QString header = QLatin1Char('[') + cncName + QLatin1Char(']');
    for (int i = 0; i < setup.count(); ++i)
        if (setup.line(i).compare(header, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int CncPortNumber(const CncSetupValueList &values)
{
    const int v = values[0];
    if (v == 0) return 0;
    return v >= 1 && v <= 4 ? v : 1;
}

int CncBaudRate(const CncSetupValueList &values)
{
    static constexpr int rates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 19200};
    const int v = values[0];
    return std::find(std::begin(rates), std::end(rates), v) != std::end(rates) ? v : 2400;
}

serial::Parity CncParity(const QString &line)
{
    const QChar c = line.size() >= 5 ? line[4].toUpper() : QChar();
    if (c == u'E') return serial::Parity::Even;
    if (c == u'O') return serial::Parity::Odd;
    return serial::Parity::None;
}

int CncDataBits(const CncSetupValueList &values) { return values[0] == 7 ? 7 : 8; }

serial::StopBits CncStopBits(const CncSetupValueList &values)
{
    return values[0] == 1 ? serial::StopBits::One : serial::StopBits::Two;
}

bool CncRawOutputCoding(const QString &line) { return line.size() >= 10 && line[9].toUpper() == u'A'; }

QString CncSequenceText(const CncSetupValueList &values)
{
    QString text;
    for (int v : values) {
        if (v == -1) break;
        text += QChar(char16_t(v & 0xFF));
    }
    return text;
}

CncSequences ReadCncSequences(const forms::LineList &setup, int section)
{
    const auto text = [&](int line) { return CncSequenceText(ParseCncSetupValues(setup.line(section + line))); };
    return {text(CncLineStart1), text(CncLineStart2), text(CncLinePrefix),
            text(CncLineSuffix), text(CncLineEnd1),   text(CncLineEnd2)};
}

QByteArray CncTextBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() <= 0xFF) bytes += char(c.unicode());
        else bytes += forms::toAnsi(QString(c)).left(1);
    }
    return bytes;
}

void ApplyEvenParity(QByteArray &Text)
{
    for (char &c : Text) {
        const unsigned b = static_cast<unsigned char>(c);
        int ones = 0;
        for (unsigned low = b & 0x7F; low; low &= low - 1) ++ones;
        if (ones % 2) c = char(b | 0x80);
    }
}

QStringList ReadCncTypeList(const QString &workDir)
{
    QStringList names = forms::readTextLines(QDir(workDir).filePath(CncListFileName)).value_or(QStringList());
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

CncToolBlocks BuildCncToolBlocks(dataset::Table &TabLista, const QString &machine, const QString &assembly)
{
    CncToolBlocks out;
    std::map<int, QStringList> byNumber;   // tool number -> its six lines
    std::map<int, QString> owner;          // tool number -> the Utensile placed there
    if (!TabLista.IsEmpty()) {
        for (TabLista.First(); !TabLista.Eof(); TabLista.Next()) {
            const QString tool = TabLista.FieldByName(ToolListFields::Utensile).AsString();
            if (TabLista.FieldByName(ToolListFields::Macchina).AsString() != machine ||
                TabLista.FieldByName(ToolListFields::Assieme).AsString() != assembly || tool == assembly)
                continue;
            int number = 0;
            if (!forms::TryStrictInteger(LastWord(tool), number)) {
                out.problems << QStringLiteral("Tool \"%1\": its name does not end in a tool number").arg(tool);
                continue;
            }
            if (number < 1 || number > CncMaxToolNumber) {
                out.problems << QStringLiteral("Tool \"%1\": tool number %2 is outside 1 to %3")
                                    .arg(tool).arg(number).arg(CncMaxToolNumber);
                continue;
            }
            if (owner.count(number)) {
                out.problems << QStringLiteral("Tool \"%1\": tool number %2 is already taken by \"%3\"")
                                    .arg(tool).arg(number).arg(owner[number]);
                continue;
            }
            owner[number] = tool;
            const auto value = [&](const QString &field) {
                return forms::FormatFixed(TabLista.FieldByName(field).AsFloat(), 8, 3);
            };
            byNumber[number] = {value(ToolListFields::QuotaX), value(ToolListFields::QuotaY),
                                TabLista.FieldByName(ToolListFields::Commento).AsString(), {}, {}, {}};
        }
    }
    const int last = byNumber.empty() ? 0 : byNumber.rbegin()->first;
    for (int n = 1; n <= last; ++n) {
        const auto it = byNumber.find(n);
        out.lines << (it != byNumber.end() ? it->second : QStringList(6, QString()));
    }
    return out;
}
