#pragma once
// Writes of several steps on one of the station's tables, each as one transaction of its file.
#include "dataset/Dataset.h"

#include <QString>
#include <QVariantList>
#include <functional>

// A change of many rows of the table as one transaction: all of them reach the file or none.
// A refused write (already reported) rolls back and the table reads the file again; so is a
// table that is not open. True when the change was written.
bool WriteAllOrNone(dataset::Table &table, const std::function<bool()> &change);

// A new record, unless the file holds one of its key already. Under the file's write lock the
// table reads the file; a row of the key becomes current and gives KeyTaken; else `fill` writes
// the appended record's fields (false: it reported why, nothing is written) and it is posted.
enum class InsertOutcome { Stored, KeyTaken, Refused };
InsertOutcome InsertNew(dataset::Table &table, const QString &keyFields, const QVariantList &key,
                        const std::function<bool()> &fill);
