#pragma once
// The machines archive window: the record editor of TabMacchine, on the main window's table
// object and its current record. Browse, search, insert, change and delete by the machine
// name, the machine's offsets measured on its reference master with the live axes, and the
// printed record list.
#include "labels/PrintRoutines.h"
#include "forms/Form.h"
#include "windows/ArchiveEdits.h"


class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace dataset { class Table; }
struct MachineRecordValues;
namespace forms { class Panel; }

// State of the window.
extern bool MachineFormDirty;                  // unsaved changes, or opened in create mode
extern double PendingShiftX, PendingShiftY;    // offsets measured with CmdD and CmdL
extern bool PendingShiftXSet, PendingShiftYSet;

class TFormMacchina : public forms::Form {
    Q_OBJECT
public:
    explicit TFormMacchina(QWidget *parent = nullptr);
    ~TFormMacchina() override;

    // Controls
    QLineEdit *EditMAcchina, *EditCommento, *EditOriX, *EditOriY, *EditOriZ;
    QComboBox *EditCnc;
    forms::Panel *LblMacchina, *LblCnc, *LblCommento, *LblOriX, *LblOriY, *LblOriZ, *LBLOkD, *LbLOkL;
    QPushButton *CmdD, *CmdL, *CmdChiude;
    QToolButton *First, *Prior, *Next, *Last, *Cerca, *Insert, *Delete, *Change, *CmdStampa;

    // Handlers
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();   // true: the window may close
    void FirstClick();
    void PriorClick();
    void nextClick();
    void LastClick();
    void CercaClick();
    void DeleteClick();
    void InsertClick();
    void ChangeClick();
    void CmdDClick();
    void CmdLClick();
    void CmdStampaClick();
    void EditMacchinaKeyPress(QChar &Key);   // EditMAcchina and EditCommento
    void EditOriXKeyPress(QChar &Key);       // EditOriX, EditOriY, EditOriZ
    void EditCncKeyPress(QChar &Key);
    void EditCncChange();
    void EditMAcchinaEnter(QLineEdit *edit);
    void EditMAcchinaExit(QLineEdit *edit);

    // The record list: font and line height, then the job; false when the printer would not
    // start (reported).
    bool BeginRecordList();
    void PrintListHeader();
    void PrintFieldLine(const QString &label, const QString &value);
    void PrintMachineRecord();
    static constexpr int RecordsPerPage = 8;

    // The table the window works on: the main window's TabellaMacchina.
    dataset::Table &Table() const;

    static constexpr int DesignedTop = 210;

protected:
    void showEvent(QShowEvent *e) override;
    bool closeQuery() override { return FormCloseQuery(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // All but the name empty, no offset marked as waiting.
    void emptyEdits();
    enum class Move { First, Prior, Next, Last };
    void navigate(Move move);
    // The edits' values for a write; false (reported) when an origin is no number.
    bool recordValues(MachineRecordValues &out);
    // An offset button: the origin's offset from the live reading waits for the next write.
    void takeShift(QLineEdit *originEdit, double (*shift)(double, double), double measured, double &pending,
                   bool &pendingSet, QWidget *okMark);
    // Insert (append) or Change up to the post; false when refused or not written.
    bool storeRecord(bool append);
    // An origin edit's number (empty = 0); false (reported) when the text is no number.
    bool takeOrigin(QLineEdit *edit, double &value);

    ArchiveRecordList List{RecordsPerPage};   // the printed list
    EditFocusWatch FocusWatch;   // last: it ends first
};

// Ends the print job.
void EndPrinting();

// Copies the current record of the window's table into its edits.
void ShowMachineRecord(TFormMacchina &Form);

extern TFormMacchina *FormMacchina;
