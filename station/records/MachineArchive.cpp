#include "records/MachineArchive.h"

#include "forms/NumberText.h"

QString MachineOriginText(double value)
{
    return forms::FormatFixed(double(float(value)), 8, 3, forms::LocaleDecimalSeparator());
}

bool ReadMachineOrigin(const QString &text, double &value)
{
    if (text.trimmed().isEmpty()) {
        value = 0;
        return true;
    }
    return forms::ReadDecimalText(text, forms::LocaleDecimalSeparator(), value);
}

bool WriteMachineRecord(dataset::Table &TabMacchine, const MachineRecordValues &values)
{
    const auto text = [&](const char *name, const QString &v) {
        return TabMacchine.FieldByName(QString::fromLatin1(name)).SetAsString(v);
    };
    const auto number = [&](const char *name, double v) {
        return TabMacchine.FieldByName(QString::fromLatin1(name)).SetAsFloat(double(float(v)));
    };
    bool ok = text("Macchina", values.Macchina) && text("Cnc", values.Cnc) && text("Commento", values.Commento) &&
              number("OrigineX", values.OrigineX) && number("OrigineY", values.OrigineY);
    if (ok && values.SpostaX) ok = number("SpostaX", *values.SpostaX);
    if (ok && values.SpostaY) ok = number("SpostaY", *values.SpostaY);
    return ok;
}
