#pragma once
// The set-up files of the CNC transfer and the tool blocks it sends from.
//
// ListaCnc.TXT: the CNC type names, one a line. CncSetUp.TXT: sections of 17 lines, a header
// "[name]" and lines read by their distance from it (port, baud, parity, data bits, stop bits,
// start sequences, line prefix and suffix, end sequences, output coding). Number lines are a
// key up to the first "=" and a list of integers, each ended by ",".
#include "cnc/CncTemplate.h"
#include "dataset/Dataset.h"
#include "forms/LineList.h"
#include "serial/SerialPort.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

inline const QString CncListFileName = QStringLiteral("ListaCnc.TXT");
inline const QString CncSetUpFileName = QStringLiteral("CncSetUp.TXT");

// Distances of the set-up lines from their header.
enum CncSetupLine {
    CncLinePort = 1, CncLineBaud = 2, CncLineParity = 3, CncLineDataBits = 4, CncLineStopBits = 5,
    CncLineStart1 = 6, CncLineStart2 = 7, CncLinePrefix = 8, CncLineSuffix = 9,
    CncLineEnd1 = 14, CncLineEnd2 = 15, CncLineCoding = 16,
};

// The values of one number line in order; every entry after the last value is -1. A line
// holds at most 255 values: further ones are not read.
inline constexpr int CncSetupValueCount = 255;
using CncSetupValueList = std::array<int, CncSetupValueCount>;
CncSetupValueList ParseCncSetupValues(const QString &line);

// The index of the first line that is "[" + name + "]", case ignored; -1 when none.
int FindCncSetupSection(const forms::LineList &setup, const QString &cncName);

// What the lines of a section give.
int CncPortNumber(const CncSetupValueList &values);   // 0: no port, else COM1..COM4
int CncBaudRate(const CncSetupValueList &values);
serial::Parity CncParity(const QString &line);         // its 5th character
int CncDataBits(const CncSetupValueList &values);
serial::StopBits CncStopBits(const CncSetupValueList &values);
bool CncRawOutputCoding(const QString &line);          // its 10th character is "A"
// The values up to the first -1 as a text of character codes (their low 8 bits).
QString CncSequenceText(const CncSetupValueList &values);
// The start, line and end sequences of the section headed at line `section`.
CncSequences ReadCncSequences(const forms::LineList &setup, int section);

// The bytes a text goes out as: a character up to U+00FF is its code, another one its
// Windows-1252 byte ("?" when it has none).
QByteArray CncTextBytes(const QString &text);
// Sets bit 7 of every byte whose bits 0..6 hold an odd number of one bits.
void ApplyEvenParity(QByteArray &Text);

// The CNC type names of ListaCnc.TXT in workDir, every line, sorted; empty when missing.
QStringList ReadCncTypeList(const QString &workDir);

// The tool blocks of an assembly: six lines a tool number (QuotaX and QuotaY with three
// decimals and ".", Commento, three empty lines); a number without a record gives six empty
// lines. Each tool record of the machine and assembly (not the assembly's own row) is placed
// by the integer that ends its Utensile. Records that cannot be placed (no integer, a number
// outside 1..CncMaxToolNumber, a number already taken) are left out with a text each in
// problems. Walks the table from its first row to its end.
inline constexpr int CncMaxToolNumber = 9999;
struct CncToolBlocks {
    QStringList lines;
    QStringList problems;
};
CncToolBlocks BuildCncToolBlocks(dataset::Table &TabLista, const QString &machine, const QString &assembly);
