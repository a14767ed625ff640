/*
 * Moves store records between the table and the texts of a window. Reading formats the current
 * record; writing checks the name, converts the numbers and only then puts the table into edit or
 * insert state, so a bad number leaves no record half changed. Insert and Change share Convert and
 * fill, and work through the table's one cursor, which their searches move.
 */
#include "records/StoreArchive.h"

#include "common/StationSettings.h"
#include "forms/NumberText.h"
#include "records/TableFields.h"
#include "records/TableWrites.h"

#include <cmath>
#include <limits>

namespace {

// Only an empty text becomes 0; a text of blanks goes to the conversion as it is.
QString orZero(const QString &text) { return text.isEmpty() ? QStringLiteral("0") : text; }

} // namespace

StoreArchive::StoreArchive(dataset::Table &table, QChar decimalSeparator)
    : table_(table), separator_(decimalSeparator)
{
}

StoreRecordView StoreArchive::Current()
{
    StoreRecordView v;
    StoreRecordTexts &t = v.texts;
    t.Utensile = table_.FieldByName(StoreFields::Utensile).AsString();
    t.Costo = forms::FormatFixed(table_.FieldByName(StoreFields::Costo).AsFloat(), 8, 2, separator_);
    t.Scorta = QString::number(table_.FieldByName(StoreFields::Scorta).AsInteger());
    t.Quantita = table_.FieldByName(StoreFields::Quantita_attuale).AsString();
    t.Fornitore = table_.FieldByName(StoreFields::Fornitore).AsString();
    t.Commento = table_.FieldByName(StoreFields::Commento).AsString();
    t.Allerta = table_.FieldByName(StoreFields::Allerta).AsBoolean();
    v.pictureFile = table_.FieldByName(StoreFields::FileImmagine).AsString();
    v.id = int(table_.FieldByName(StoreFields::ID).AsInteger());
    return v;
}

// The numbers are assigned together at the end, so a failure leaves the caller's values untouched.
bool StoreArchive::Convert(const StoreRecordTexts &texts, StoreNumbers &numbers, QString &error) const
{
    // The edits admit only the point while the record shows the locale's separator: both are read.
    const QString cost = orZero(texts.Costo);
    double c = 0;
    // The cost is stored as a float, so the check is made on the narrowed value: a number above
    // about 3.4e38 is finite as a double but infinite as a float.
    if (!forms::ReadDecimalText(cost, separator_, c) || !std::isfinite(float(c))) {
        error = StationSettings::NotANumberText(cost);
        return false;
    }
    int scorta = 0, quantita = 0;
    // The stocks are read in this order, so when both are bad the error names Scorta's text.
    for (const auto &[text, out] : {std::pair{orZero(texts.Scorta), &scorta}, std::pair{orZero(texts.Quantita), &quantita}}) {
        if (!forms::TryStrictInteger(text, *out)) {
            error = forms::NotAnIntegerText(text);
            return false;
        }
    }
    numbers = {float(c), scorta, quantita};
    return true;
}

// The chain stops at the first refused field, and Cancel then drops the fields already set.
// Posting is left to the caller.
bool StoreArchive::fill(const StoreRecordTexts &texts, const StoreNumbers &numbers, const QString &pictureFile)
{
    const bool ok = table_.FieldByName(StoreFields::Utensile).SetAsString(texts.Utensile) &&
                    table_.FieldByName(StoreFields::Costo).SetAsFloat(numbers.Costo) &&
                    table_.FieldByName(StoreFields::Scorta).SetAsInteger(numbers.Scorta) &&
                    table_.FieldByName(StoreFields::Quantita_attuale).SetAsInteger(numbers.Quantita) &&
                    table_.FieldByName(StoreFields::Fornitore).SetAsString(texts.Fornitore) &&
                    table_.FieldByName(StoreFields::Commento).SetAsString(texts.Commento) &&
                    table_.FieldByName(StoreFields::Allerta).SetAsBoolean(texts.Allerta) &&
                    table_.FieldByName(StoreFields::FileImmagine).SetAsString(pictureFile);
    if (!ok) table_.Cancel();
    return ok;
}

StoreArchive::Outcome StoreArchive::Insert(const StoreRecordTexts &texts, const QString &pictureFile)
{
    if (texts.Utensile.isEmpty()) return Outcome::EmptyName;
    // A taken name is reported before a bad number, and the record that bears it becomes current.
    if (table_.Locate(StoreFields::Utensile, texts.Utensile)) return Outcome::NameExists;
    StoreNumbers numbers;
    if (!Convert(texts, numbers, error_)) return Outcome::BadNumber;
    // The name once more in the file as it is: another program may have stored it meanwhile.
    switch (InsertNew(table_, StoreFields::Utensile, {texts.Utensile}, [&] { return fill(texts, numbers, pictureFile); })) {
    case InsertOutcome::Stored: return Outcome::Stored;
    case InsertOutcome::KeyTaken: return Outcome::NameExists;
    case InsertOutcome::Refused: break;
    }
    return Outcome::PostFailed;
}

StoreArchive::Outcome StoreArchive::Change(const StoreRecordTexts &texts, const QString &pictureFile, int shownId)
{
    if (texts.Utensile.isEmpty()) return Outcome::EmptyName;
    // A name that no record bears ends here, so Change cannot give a record a new name.
    if (!table_.Locate(StoreFields::Utensile, texts.Utensile)) return Outcome::NameMissing;
    // The shown record, else the one found by name. Writing the name of another record into
    // it would leave two records of one model.
    if (table_.Locate(StoreFields::ID, shownId) && table_.FieldByName(StoreFields::Utensile).AsString() != texts.Utensile)
        return Outcome::NameExists;
    StoreNumbers numbers;
    if (!Convert(texts, numbers, error_)) return Outcome::BadNumber;
    table_.Edit();
    return fill(texts, numbers, pictureFile) && table_.Post() ? Outcome::Stored : Outcome::PostFailed;
}

bool StoreArchive::Search(const QString &prefix)
{
    dataset::LocateOptions partial;
    partial.partialKey = true;
    return table_.Locate(StoreFields::Utensile, prefix, partial);
}

bool StoreArchive::DeleteByName(const QString &name)
{
    if (!table_.Locate(StoreFields::Utensile, name)) return false;
    return table_.Delete();
}
