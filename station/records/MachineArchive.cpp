#include "records/MachineArchive.h"

#include "forms/NumberText.h"
#include "records/TableFields.h"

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
    namespace F = MachineFields;
    const auto text = [&](const QString &name, const QString &v) { return TabMacchine.FieldByName(name).SetAsString(v); };
    const auto number = [&](const QString &name, double v) {
        return TabMacchine.FieldByName(name).SetAsFloat(double(float(v)));
    };
    bool ok = text(F::Macchina, values.Macchina) && text(F::Cnc, values.Cnc) && text(F::Commento, values.Commento) &&
              number(F::OrigineX, values.OrigineX) && number(F::OrigineY, values.OrigineY);
    if (ok && values.SpostaX) ok = number(F::SpostaX, *values.SpostaX);
    if (ok && values.SpostaY) ok = number(F::SpostaY, *values.SpostaY);
    return ok;
}
