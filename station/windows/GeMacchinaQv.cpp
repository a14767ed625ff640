/*
 * Edits the machine records of the main window's machine table in a modal window that shows one
 * record at a time. The table's current record is copied into the edits by ShowMachineRecord, and
 * storeRecord writes the edits back, finding the record by its name. MachineFormDirty, raised by
 * typing, choosing a type or taking an offset, decides whether moving or closing asks first.
 * Measured offsets do not go straight into the table: CmdD and CmdL leave them in the PendingShift
 * variables until a record is stored. The list is printed from the edits, record by record.
 */
#include "windows/GeMacchinaQv.h"

#include "cnc/CncSetUp.h"
#include "common/Sottoprogrammi.h"
#include "common/StationSettings.h"
#include "common/Variabili.h"
#include "forms/Controls.h"
#include "forms/DialogService.h"
#include "labels/PrintRoutines.h"
#include "records/MachineArchive.h"
#include "records/TableFields.h"
#include "records/TableWrites.h"
#include "windows/ArchiveEdits.h"
#include "windows/MainWindowLink.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Points to the first window constructed; its destructor clears it, while further instances leave
// it alone.
TFormMacchina *FormMacchina = nullptr;
// Also raised when the window opens in create mode, before the operator has typed anything.
bool MachineFormDirty = false;
double PendingShiftX = 0, PendingShiftY = 0;
// The flags tell a waiting offset of 0 from none at all; PendingShiftX and PendingShiftY mean
// something just while their flag is true.
bool PendingShiftXSet = false, PendingShiftYSet = false;

namespace {

constexpr int MachineNameLength = 20;
constexpr int CommentLength = 50;

void notice(const QString &text) { forms::dialogs().showMessage(text); }

// Any answer but Yes, including a closed dialog, counts as no.
bool ask(const QString &text)
{
    return forms::dialogs().message(text, Variabili.MessageTexts[28], forms::MsgButtons::YesNo,
                                    forms::MsgIcon::Question) == forms::MsgResult::Yes;
}

void setCncText(QComboBox *combo, const QString &text)
{
    // The index must be set before the text: for a type missing from the list findText gives -1,
    // which empties the edit line, and setEditText then shows the type as stored.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
    combo->setEditText(text);
}

} // namespace

TFormMacchina::TFormMacchina(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("FormMacchina"));
    setModal(true);
    if (!FormMacchina) FormMacchina = this;
    buildControls();
    FormCreate();
}

TFormMacchina::~TFormMacchina()
{
    if (FormMacchina == this) FormMacchina = nullptr;
}

void TFormMacchina::buildControls()
{
    auto label = [this](const char *name, const QString &caption) {
        auto *l = new forms::Panel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameStyle(QFrame::NoFrame);
        l->setCaption(caption);
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Takes the handler as a member pointer, so a tool button is created and connected in one
    // call.
    auto tool = [this](const char *name, const QString &caption, void (TFormMacchina::*handler)()) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };

    LblMacchina = label("LblMacchina", QStringLiteral("Macchina"));
    LblCnc = label("LblCnc", QStringLiteral("Cnc"));
    LblCommento = label("LblCommento", QStringLiteral("Commento"));
    LblOriX = label("LblOriX", QStringLiteral("Origine X"));
    LblOriY = label("LblOriY", QStringLiteral("Origine Y"));
    LblOriZ = label("LblOriZ", QStringLiteral("Origine Z"));
    LblOriZ->hide();

    EditMAcchina = edit("EditMAcchina");
    // An upper-case edit.
    connect(EditMAcchina, &QLineEdit::textChanged, EditMAcchina, [this](const QString &t) {
        // setText puts the cursor at the end, so its place is restored. Typing b after the M of M1
        // gives MB1 with the cursor still at 2. The nested textChanged finds the text already in
        // upper case and stops.
        if (t != t.toUpper()) {
            const int at = EditMAcchina->cursorPosition();
            EditMAcchina->setText(t.toUpper());
            EditMAcchina->setCursorPosition(at);
        }
    });
    EditCommento = edit("EditCommento");
    EditOriX = edit("EditOriX");
    EditOriY = edit("EditOriY");
    EditOriZ = edit("EditOriZ");
    // The Z origin has an edit in the layout but stays hidden; ShowMachineRecord does not fill it
    // and recordValues does not read it.
    EditOriZ->hide();
    // Typing stops at the edits' lengths; a name or comment read from the file is kept whole.
    forms::SetKeyPressHandler(EditMAcchina, [this](QChar &k) { EditMacchinaKeyPress(k); }, MachineNameLength);
    forms::SetKeyPressHandler(EditCommento, [this](QChar &k) { EditMacchinaKeyPress(k); }, CommentLength);
    for (QLineEdit *e : {EditOriX, EditOriY, EditOriZ})
        forms::SetKeyPressHandler(e, [this](QChar &k) { EditOriXKeyPress(k); });
    // Installed after the key handlers, so this filter sees Enter first.
    for (QLineEdit *e : {EditMAcchina, EditCommento, EditOriX, EditOriY, EditOriZ}) e->installEventFilter(this);
    FocusWatch.watch({EditMAcchina, EditCommento, EditOriX, EditOriY, EditOriZ},
                   [this](QLineEdit *e) { EditMAcchinaEnter(e); }, [this](QLineEdit *e) { EditMAcchinaExit(e); });

    EditCnc = new QComboBox(this);
    EditCnc->setObjectName(QStringLiteral("EditCnc"));
    EditCnc->setEditable(true);   // shows a type that is not in the list as it is
    EditCnc->setInsertPolicy(QComboBox::NoInsert);
    EditCnc->lineEdit()->setReadOnly(true);
    EditCnc->installEventFilter(this);
    // The combo and its inner line edit are separate widgets and either can receive the key, so
    // both are filtered.
    EditCnc->lineEdit()->installEventFilter(this);
    // activated comes from a choice by the user, not from code, so setCncText can show a record
    // without marking it changed.
    connect(EditCnc, &QComboBox::activated, this, [this] { EditCncChange(); });

    CmdD = new QPushButton(QStringLiteral("D"), this);
    CmdD->setObjectName(QStringLiteral("CmdD"));
    CmdL = new QPushButton(QStringLiteral("L"), this);
    CmdL->setObjectName(QStringLiteral("CmdL"));
    // Both are default buttons as designed: Enter in an edit presses the first, CmdD.
    CmdL->setAutoDefault(true);
    CmdD->setDefault(true);
    connect(CmdD, &QPushButton::clicked, this, [this] { CmdDClick(); });
    connect(CmdL, &QPushButton::clicked, this, [this] { CmdLClick(); });
    LBLOkD = label("LBLOkD", QStringLiteral("OK"));
    LBLOkD->setStyleSheet(QStringLiteral("color: red;"));
    // The OK marks appear when an offset has been taken and waits to be stored.
    LBLOkD->hide();
    LbLOkL = label("LbLOkL", QStringLiteral("OK"));
    LbLOkL->setStyleSheet(QStringLiteral("color: blue;"));
    LbLOkL->hide();

    First = tool("First", QStringLiteral("|<"), &TFormMacchina::FirstClick);
    Prior = tool("Prior", QStringLiteral("<"), &TFormMacchina::PriorClick);
    Next = tool("Next", QStringLiteral(">"), &TFormMacchina::nextClick);
    Last = tool("Last", QStringLiteral(">|"), &TFormMacchina::LastClick);
    Cerca = tool("Cerca", QStringLiteral("?"), &TFormMacchina::CercaClick);
    Insert = tool("Insert", QStringLiteral("+"), &TFormMacchina::InsertClick);
    Delete = tool("Delete", QStringLiteral("-"), &TFormMacchina::DeleteClick);
    Change = tool("Change", QStringLiteral("="), &TFormMacchina::ChangeClick);
    CmdStampa = tool("CmdStampa", QStringLiteral("Print"), &TFormMacchina::CmdStampaClick);
    CmdChiude = new QPushButton(QStringLiteral("OK/Chiude"), this);
    CmdChiude->setObjectName(QStringLiteral("CmdChiude"));
    // Keeps Enter from closing the window through this button.
    CmdChiude->setAutoDefault(false);
    connect(CmdChiude, &QPushButton::clicked, this, [this] { close(); });

    auto *bar = new QHBoxLayout;
    for (QToolButton *b : {First, Prior, Next, Last, Cerca, Insert, Delete, Change, CmdStampa}) bar->addWidget(b);
    bar->addStretch();
    auto *grid = new QGridLayout;
    grid->addWidget(LblMacchina, 0, 0);
    grid->addWidget(EditMAcchina, 0, 1, 1, 3);
    grid->addWidget(LblCnc, 1, 0);
    grid->addWidget(EditCnc, 1, 1, 1, 3);
    grid->addWidget(LblCommento, 2, 0);
    grid->addWidget(EditCommento, 2, 1, 1, 3);
    grid->addWidget(LblOriX, 3, 0);
    grid->addWidget(EditOriX, 3, 1);
    grid->addWidget(CmdD, 3, 2);
    grid->addWidget(LBLOkD, 3, 3);
    grid->addWidget(LblOriY, 4, 0);
    grid->addWidget(EditOriY, 4, 1);
    grid->addWidget(CmdL, 4, 2);
    grid->addWidget(LbLOkL, 4, 3);
    grid->addWidget(LblOriZ, 5, 0);
    grid->addWidget(EditOriZ, 5, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CmdChiude);
    auto *all = new QVBoxLayout(this);
    all->addLayout(bar);
    all->addLayout(grid);
    all->addLayout(bottom);
}

// The table belongs to the main window, which must exist before this window is shown or used.
dataset::Table &TFormMacchina::Table() const { return MainWindow()->MachineTable(); }

// ---- Showing ----

void TFormMacchina::emptyEdits()
{
    // The machine name is left alone on purpose: FormShow calls this and then tests the name to
    // recognise create mode. InsertClick clears the name itself.
    setCncText(EditCnc, QString());
    for (QLineEdit *e : {EditCommento, EditOriX, EditOriY}) e->clear();
    LBLOkD->hide();
    LbLOkL->hide();
}

void ShowMachineRecord(TFormMacchina &Form)
{
    // Filling the edits from code does not raise MachineFormDirty, since the key handlers and the
    // combo's activated signal do that. The flag is not lowered here either; callers see to it.
    dataset::Table &t = Form.Table();
    Form.EditMAcchina->setText(t.FieldByName(MachineFields::Macchina).AsString());
    setCncText(Form.EditCnc, t.FieldByName(MachineFields::Cnc).AsString());
    Form.EditCommento->setText(t.FieldByName(MachineFields::Commento).AsString());
    Form.EditOriX->setText(MachineOriginText(t.FieldByName(MachineFields::OrigineX).AsFloat()));
    Form.EditOriY->setText(MachineOriginText(t.FieldByName(MachineFields::OrigineY).AsFloat()));
    Form.EditMAcchina->setFocus();
    // Eof and Bof follow the table's last move, so a move past the last record disables Next and
    // one before the first disables Prior.
    Form.Next->setEnabled(!t.Eof());
    Form.Prior->setEnabled(!t.Bof());
    Form.LBLOkD->hide();
    Form.LbLOkL->hide();
}

void TFormMacchina::FormCreate() { setWindowTitle(Variabili.ProgramTitle); }

void TFormMacchina::showEvent(QShowEvent *e)
{
    forms::Form::showEvent(e);
    // A spontaneous show comes from the window system, such as restoring a minimised window;
    // running FormShow then would throw away the edits.
    if (!e->spontaneous()) FormShow();
}

void TFormMacchina::FormShow()
{
    const TVariabili &v = Variabili;
    move(SecondaryWindowLeft(), DesignedTop);
    // Offsets left from an earlier opening are dropped, so they cannot end up in a record stored
    // now.
    PendingShiftXSet = false;
    PendingShiftYSet = false;
    // The type list is read again at each opening. Adding items to an empty combo selects the
    // first one, which emptyEdits below blanks again.
    EditCnc->clear();
    EditCnc->addItems(ReadCncTypeList(v.WorkDir));

    setWindowTitle(v.MessageTexts[28]);
    LblMacchina->setCaption(v.MessageTexts[7]);
    LblCnc->setCaption(v.MessageTexts[15]);
    LblCommento->setCaption(v.MessageTexts[8]);
    LblOriX->setCaption(v.MessageTexts[25]);
    LblOriY->setCaption(v.MessageTexts[26]);
    QWidget *hinted[] = {First, Prior, Next, Last, Cerca, Insert, Delete, Change, CmdStampa, CmdChiude};
    // The array order must match the texts: First takes 35 and CmdChiude, the tenth, takes 44.
    for (int i = 0; i < 10; ++i) hinted[i]->setToolTip(v.HintTexts[35 + i]);
    CmdD->setToolTip(v.HintTexts[55]);
    CmdL->setToolTip(v.HintTexts[56]);

    emptyEdits();
    EditMAcchina->setFocus();
    // A name already in the edit means the window was opened to create that machine: the name
    // stays, the other edits are empty and no record is loaded. With no name the first record is
    // shown.
    if (!EditMAcchina->text().isEmpty()) {
        MachineFormDirty = true;   // create mode
    } else {
        MachineFormDirty = false;
        Table().First();
        ShowMachineRecord(*this);
    }
}

// ---- Navigation and search ----

void TFormMacchina::navigate(Move move)
{
    // Storing comes before the move, because ChangeClick locates the record by name and leaves the
    // table on it; Next or Prior then steps from that record.
    if (MachineFormDirty && ask(Variabili.MessageTexts[24])) ChangeClick();
    MachineFormDirty = false;
    dataset::Table &t = Table();
    switch (move) {
    case Move::First: t.First(); break;
    case Move::Prior: t.Prior(); break;
    case Move::Next: t.Next(); break;
    case Move::Last: t.Last(); break;
    }
    ShowMachineRecord(*this);
}

void TFormMacchina::FirstClick() { navigate(Move::First); }
void TFormMacchina::PriorClick() { navigate(Move::Prior); }
void TFormMacchina::nextClick() { navigate(Move::Next); }
void TFormMacchina::LastClick() { navigate(Move::Last); }

void TFormMacchina::CercaClick()
{
    dataset::LocateOptions partial;
    // The text may be just the beginning of a name: FR finds FRESA1.
    partial.partialKey = true;
    Table().Locate(MachineFields::Macchina, EditMAcchina->text(), partial);   // nothing found: the record stays
    First->setEnabled(true);
    Next->setEnabled(true);
    ShowMachineRecord(*this);
    // The typed text was a search key and has been replaced by the record now shown, so nothing
    // counts as unsaved.
    MachineFormDirty = false;
}

// ---- Writing ----

bool TFormMacchina::takeOrigin(QLineEdit *edit, double &value)
{
    // On a text that is no number the operator is told and the cursor goes to that edit; callers
    // must stop on false.
    if (ReadMachineOrigin(edit->text(), value)) return true;
    forms::dialogs().message(StationSettings::NotANumberText(edit->text()), Variabili.ProgramTitle, forms::MsgButtons::Ok,
                             forms::MsgIcon::Error);
    edit->setFocus();
    return false;
}

bool TFormMacchina::recordValues(MachineRecordValues &out)
{
    out.Macchina = EditMAcchina->text();
    out.Cnc = EditCnc->currentText();
    out.Commento = EditCommento->text();
    // An empty origin counts as 0, and the 0 is also put in the edit so the operator sees what is
    // stored.
    for (QLineEdit *e : {EditOriX, EditOriY})
        if (e->text().isEmpty()) e->setText(QStringLiteral("0"));
    // X is read first and a failure stops there, so two bad origins give one message at a time.
    if (!takeOrigin(EditOriX, out.OrigineX) || !takeOrigin(EditOriY, out.OrigineY)) return false;
    // Without a waiting offset SpostaX and SpostaY are not assigned and keep the state in which
    // the caller created the values.
    if (PendingShiftXSet) out.SpostaX = PendingShiftX;
    if (PendingShiftYSet) out.SpostaY = PendingShiftY;
    return true;
}

bool TFormMacchina::storeRecord(bool append)
{
    const TVariabili &v = Variabili;
    dataset::Table &t = Table();
    // An empty name is refused before the table is searched, for inserting and changing alike.
    if (EditMAcchina->text().isEmpty()) {
        notice(v.MessageTexts[43]);
        return false;
    }
    // The name is the key: a new one must not be there yet, a changed one must be.
    if (t.Locate(MachineFields::Macchina, EditMAcchina->text()) == append) {
        // One comparison covers both refusals: inserting a name that is found gives text 42,
        // changing one that is not found gives 50. A record therefore cannot be renamed by typing
        // a new name and pressing Change; that name is looked up and missing.
        notice(v.MessageTexts[append ? 42 : 50]);
        return false;
    }
    // Both origins are read before the record is opened, so a text that is no number writes
    // nothing.
    MachineRecordValues values;
    if (!recordValues(values)) return false;
    // A failed write keeps the offsets waiting and the window's changes.
    if (append) {
        // The name once more in the file as it is: another program may have stored it meanwhile.
        const InsertOutcome stored =
            InsertNew(t, MachineFields::Macchina, {values.Macchina}, [&] { return WriteMachineRecord(t, values); });
        // KeyTaken is told with the same text as the earlier check. Any other outcome but Stored
        // returns false without a message from here.
        if (stored == InsertOutcome::KeyTaken) notice(v.MessageTexts[42]);
        if (stored != InsertOutcome::Stored) return false;
    } else {
        // Edit opens the record on which the Locate above has placed the table.
        t.Edit();
        // Post is skipped when the fields could not be written; either failure cancels the edit,
        // so the record stays as it was.
        if (!WriteMachineRecord(t, values) || !t.Post()) {
            t.Cancel();
            return false;
        }
    }
    // Lowered just after a successful write, so an offset goes into one record and not into the
    // next one stored.
    PendingShiftXSet = false;
    PendingShiftYSet = false;
    return true;
}

void TFormMacchina::InsertClick()
{
    if (!storeRecord(true)) return;
    // The name goes too, which leaves the window empty for the next machine.
    EditMAcchina->clear();
    emptyEdits();   // nothing waits any more
    MachineFormDirty = false;
}

void TFormMacchina::ChangeClick()
{
    if (!storeRecord(false)) return;
    MachineFormDirty = false;
    // Shows the record again as the table now holds it, with origins in their standard form and
    // the OK marks hidden.
    ShowMachineRecord(*this);
}

void TFormMacchina::DeleteClick()
{
    dataset::Table &t = Table();
    if (!ask(Variabili.MessageTexts[44])) return;
    // The record to delete is found by the name in the edit, which may differ from the one last
    // shown. An unknown name or a failed delete leaves window and flag untouched.
    if (!t.Locate(MachineFields::Macchina, EditMAcchina->text())) return;
    if (!t.Delete()) return;
    MachineFormDirty = false;
    // Shows whichever record the table stands on after the deletion.
    ShowMachineRecord(*this);
}

// ---- Offsets ----

void TFormMacchina::takeShift(QLineEdit *originEdit, double (*shift)(double, double), double measured,
                              double &pending, bool &pendingSet, QWidget *okMark)
{
    // The change is marked before the origin is read, so the flag is raised even when the text
    // turns out to be no number; in that case a waiting offset stays as it was.
    MachineFormDirty = true;
    double origin = 0;
    if (!takeOrigin(originEdit, origin)) return;
    // Computed afresh from the origin in the edit and the present measure, so pressing the button
    // again replaces the waiting offset instead of adding to it.
    pending = shift(origin, measured);
    pendingSet = true;
    okMark->show();
}

void TFormMacchina::CmdDClick()
{
    // D belongs to the X origin and L, in CmdLClick, to the Y origin; each has its own waiting
    // value, flag and mark.
    takeShift(EditOriX, MachineShiftD, Variabili.MeasuredD, PendingShiftX, PendingShiftXSet, LBLOkD);
}

void TFormMacchina::CmdLClick()
{
    takeShift(EditOriY, MachineShiftL, Variabili.MeasuredL, PendingShiftY, PendingShiftYSet, LbLOkL);
}

// ---- Keys, focus and closing ----

void TFormMacchina::EditMacchinaKeyPress(QChar &) { MachineFormDirty = true; }

void TFormMacchina::EditOriXKeyPress(QChar &Key)
{
    MachineFormDirty = true;
    // Filters single keys, not the whole text: the comma in 12,5 is dropped and leaves 125, while
    // 1-2 can be typed and is left for ReadMachineOrigin to judge.
    const bool passes = (Key >= u'0' && Key <= u'9') || Key == u'-' || Key == u'.' || Key == QChar(8);
    if (!passes) Key = QChar();
}

// Refuses typed text, so a type is chosen from the list; eventFilter swallows the key when it
// comes back null.
void TFormMacchina::EditCncKeyPress(QChar &Key) { Key = QChar(); }

void TFormMacchina::EditCncChange() { MachineFormDirty = true; }

void TFormMacchina::EditMAcchinaEnter(QLineEdit *edit) { ShowEditFocus(edit, true); }

void TFormMacchina::EditMAcchinaExit(QLineEdit *edit) { ShowEditFocus(edit, false); }

bool TFormMacchina::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditCnc || watched == EditCnc->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Tab, Enter and Escape carry a text character too, so they are let through by name to
            // keep focus moves and dialog keys working. Arrow keys have no text and pass, so they
            // can still step through the list.
            if (!k->text().isEmpty() && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab &&
                k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter && k->key() != Qt::Key_Escape) {
                QChar key = k->text().at(0);
                EditCncKeyPress(key);
                if (key.isNull()) return true;
            }
        }
        return false;
    }
    if (qobject_cast<QLineEdit *>(watched) && event->type() == QEvent::KeyPress) {
        // The default button takes Enter before the edit's key handler sees it.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in an edit takes the D offset. Returning true consumes the key, so the dialog
            // does not press its default button a second time.
            CmdD->click();
            return true;
        }
    }
    return forms::Form::eventFilter(watched, event);
}

// An unchanged window closes without a question. A Yes just lets it close; nothing is stored here.
bool TFormMacchina::FormCloseQuery() { return !MachineFormDirty || ask(Variabili.MessageTexts[41]); }

// ---- Printing ----

void TFormMacchina::CmdStampaClick()
{
    List.Print(Table(), Variabili.MessageTexts[82], [this] {
        // The record must be shown first, because PrintMachineRecord takes its values from the
        // edits and not from the table.
        ShowMachineRecord(*this);
        PrintMachineRecord();
    });
}

bool TFormMacchina::BeginRecordList() { return List.Begin(Variabili.MessageTexts[82]); }

void TFormMacchina::PrintListHeader() { List.Header(Variabili.MessageTexts[82]); }

void TFormMacchina::PrintFieldLine(const QString &label, const QString &value) { List.FieldLine(label, value); }

void TFormMacchina::PrintMachineRecord()
{
    const TVariabili &v = Variabili;
    // Labels come from the same message entries as the window's captions, so the list follows its
    // wording. Waiting offsets are not printed.
    PrintFieldLine(v.MessageTexts[7], EditMAcchina->text());
    PrintFieldLine(v.MessageTexts[15], EditCnc->currentText());
    PrintFieldLine(v.MessageTexts[8], EditCommento->text());
    PrintFieldLine(v.MessageTexts[25], EditOriX->text());
    PrintFieldLine(v.MessageTexts[26], EditOriY->text());
}

// Ends the document on the shared printer object directly, without going through a window's List.
void EndPrinting() { printing::printer().endDoc(); }
