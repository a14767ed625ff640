#pragma once
// What the machines archive window computes and writes: the origins' texts, the offsets
// measured on a machine's reference master, and one machine record put into TabMacchine.
#include "dataset/Dataset.h"

#include <QString>
#include <optional>

// An origin as the window shows it: fixed-point with 3 decimals, precision 8, the locale's
// decimal separator. The value is taken in single precision, as the table holds it.
QString MachineOriginText(double value);

// An origin text as the operator typed or the window showed it: blanks around it allowed,
// the locale's decimal separator or the point. An empty text is 0. False when the text is
// no number (a lone "-", two separators ...); value is then left alone.
bool ReadMachineOrigin(const QString &text, double &value);

// Offsets from a reference master read on the live axes: the master's D is a diameter, the
// axis reads a radius.
inline double MachineShiftD(double originD, double measuredD) { return originD / 2 - measuredD; }
inline double MachineShiftL(double originL, double measuredL) { return originL - measuredL; }

// One record as the window writes it; an offset without a value is not written.
struct MachineRecordValues {
    QString Macchina, Cnc, Commento;
    double OrigineX = 0, OrigineY = 0;
    std::optional<double> SpostaX, SpostaY;
};

// Writes the values into the table's record that the caller has put into edit or insert
// state, numbers in single precision. ID, OrigineZ and SpostaZ are not touched. False when a
// field refused its value (reported by the table).
bool WriteMachineRecord(dataset::Table &TabMacchine, const MachineRecordValues &values);
