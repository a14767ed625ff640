#pragma once
// The tool store's records (table TabCosti) as the store window shows and writes them: the
// texts of its edits, their conversion, and insert, change, search and delete by model name.
// Nothing here shows a dialog; the window turns the outcomes into its messages.
#include "dataset/Dataset.h"

#include <QChar>
#include <QString>

// The window's edits and check box.
struct StoreRecordTexts {
    QString Utensile, Costo, Scorta, Quantita, Fornitore, Commento;
    bool Allerta = false;
};

// What the window shows of the current record, and its ID and picture file.
struct StoreRecordView {
    StoreRecordTexts texts;
    QString pictureFile;
    int id = 0;
};

// The numbers of a record as they are stored.
struct StoreNumbers {
    float Costo = 0;
    int Scorta = 0;
    int Quantita = 0;
};

class StoreArchive {
public:
    enum class Outcome {
        Stored,
        EmptyName,     // the model name is empty
        NameExists,    // insert: a model of that name exists; change: another record bears it
        NameMissing,   // change: no model of that name
        BadNumber,     // a cost or stock text that does not convert (error() tells which)
        PostFailed     // the database refused, or another program changed the record; its error box has been shown
    };

    explicit StoreArchive(dataset::Table &table, QChar decimalSeparator);

    // The current record in the window's forms: cost with 2 decimals in the locale's form,
    // stocks as integer texts.
    StoreRecordView Current();

    // The cost and stock texts as stored: the cost in the locale's form or with a point,
    // read as a single-precision value; the stocks as 32-bit integers. An empty text is 0.
    // A text that does not convert gives false and an error text naming it.
    bool Convert(const StoreRecordTexts &texts, StoreNumbers &numbers, QString &error) const;

    // A new record of the texts and picture file, unless the name is empty or taken.
    Outcome Insert(const StoreRecordTexts &texts, const QString &pictureFile);
    // Writes the record whose ID is shownId (the record found by name when no record has that
    // ID), unless the name is empty, no record bears it, or another record bears it.
    Outcome Change(const StoreRecordTexts &texts, const QString &pictureFile, int shownId);
    // The first record, in the table's order, whose model begins with the text; false leaves
    // the cursor where it was.
    bool Search(const QString &prefix);
    // Deletes the record of exactly that model; false when there is none (nothing happens).
    bool DeleteByName(const QString &name);

    // The conversion error of the last BadNumber.
    QString error() const { return error_; }

private:
    // The record's fields, the table in edit or insert state; false (reported) cancels it.
    bool fill(const StoreRecordTexts &texts, const StoreNumbers &numbers, const QString &pictureFile);
    dataset::Table &table_;
    QChar separator_;
    QString error_;
};
