#pragma once
// The tool store archive window: the record editor of TabCosti, on the main window's
// TabellaCosti. Its record logic is StoreArchive's.
#include "labels/PrintRoutines.h"
#include "records/StoreArchive.h"
#include "forms/Form.h"
#include "windows/ArchiveEdits.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace forms { class Image; class Panel; class SpeedButton; }
using TImage = forms::Image;

// The shown record has unsaved changes, or the window was opened in create mode.
extern bool StoreFormDirty;

class TFormMagazzino : public forms::Form {
    Q_OBJECT
public:
    explicit TFormMagazzino(QWidget *parent = nullptr);
    ~TFormMagazzino() override;

    QLineEdit *EditUtensile, *EditCosto, *EditScorta, *EditQuantita, *EditFornitore, *EditCommento;
    QCheckBox *BoxAllerta;
    TImage *ImmagineCrea, *ImmagineSup;
    forms::Panel *LblImmagine, *ID;
    QLabel *LblUtensile, *LblCosto, *LblScorta, *LblQuantita, *LblFornitore, *LblCommento, *LblAllerta;
    forms::SpeedButton *First, *Prior, *Next, *Last, *Cerca, *Insert, *Delete, *Change, *CmdStampa;
    QPushButton *CmdChiude;

    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FirstClick();
    void PriorClick();
    void nextClick();
    void LastClick();
    void CercaClick();
    void DeleteClick();
    void InsertClick();
    void ChangeClick();
    void CmdStampaClick();
    void ImmagineCreaClick();
    void EditUtensileKeyPress(QLineEdit *edit, QChar &Key);   // EditUtensile, EditFornitore, EditCommento
    void EditCostoKeyPress(QChar &Key);
    void EditScortaKeyPress(QChar &Key);                      // EditScorta and EditQuantita
    void EditUtensileEnter(QLineEdit *edit);
    void EditUtensileExit(QLineEdit *edit);
    void NavigatoreClick();
    // The current record of TabellaCosti into the window.
    void ShowStoreRecord();

    // The record list on the printer in use.
    bool BeginRecordList();
    void PrintListHeader();
    void PrintFieldLine(const QString &label, const QString &value);
    void PrintStoreRecord();
    void EndPrinting();
    static constexpr int RecordsPerPage = 5;

protected:
    void showEvent(QShowEvent *e) override;
    // Closing (CmdChiude, the title bar) goes through the close question.
    bool closeQuery() override { return FormCloseQuery(); }

private:
    dataset::Table *table() const;
    void navigate(void (dataset::Table::*move)());
    // Insert or change: empty numbers read 0, a refusal is told; true when stored.
    bool writeRecord(const std::function<StoreArchive::Outcome(StoreArchive &, const StoreRecordTexts &)> &write);
    void showPlaceholder();
    void emptyEdits();
    ArchiveRecordList List{RecordsPerPage};   // the printed list
    EditFocusWatch FocusWatch;   // last: it ends first
};

extern TFormMagazzino *FormMagazzino;
