#pragma once
// The field names of the station's three tables, written once: every reader and writer of
// TabLista, TabMacchine and TabCosti takes them from here.
#include <QString>

// TabLista, the tool list.
namespace ToolListFields {
inline const QString ID = QStringLiteral("ID");
inline const QString Assieme = QStringLiteral("Assieme");
inline const QString Attacco = QStringLiteral("Attacco");
inline const QString Commento = QStringLiteral("Commento");
inline const QString Macchina = QStringLiteral("Macchina");
inline const QString Utensile = QStringLiteral("Utensile");
inline const QString FileImmagine = QStringLiteral("FileImmagine");
inline const QString QuotaX = QStringLiteral("QuotaX");
inline const QString QuotaY = QStringLiteral("QuotaY");
inline const QString Modello = QStringLiteral("Modello");
inline const QString Quantita = QStringLiteral("Quantita");
// For a locate: the rows of an assembly, and the one row of a tool.
inline const QString MachineAssembly = QStringLiteral("Macchina;Assieme");
inline const QString ToolKey = QStringLiteral("Macchina;Assieme;Utensile");
} // namespace ToolListFields

// TabMacchine, the machines archive.
namespace MachineFields {
inline const QString Macchina = QStringLiteral("Macchina");
inline const QString Cnc = QStringLiteral("Cnc");
inline const QString Commento = QStringLiteral("Commento");
inline const QString OrigineX = QStringLiteral("OrigineX");
inline const QString OrigineY = QStringLiteral("OrigineY");
inline const QString SpostaX = QStringLiteral("SpostaX");
inline const QString SpostaY = QStringLiteral("SpostaY");
} // namespace MachineFields

// TabCosti, the tool store.
namespace StoreFields {
inline const QString ID = QStringLiteral("ID");
inline const QString Utensile = QStringLiteral("Utensile");
inline const QString Costo = QStringLiteral("Costo");
inline const QString Scorta = QStringLiteral("Scorta");
inline const QString Quantita_attuale = QStringLiteral("Quantita_attuale");
inline const QString Fornitore = QStringLiteral("Fornitore");
inline const QString Commento = QStringLiteral("Commento");
inline const QString Allerta = QStringLiteral("Allerta");
inline const QString FileImmagine = QStringLiteral("FileImmagine");
} // namespace StoreFields
