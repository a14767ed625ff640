/*
 * Edits the records of the store table one at a time in a modal window: moves through them,
 * searches, inserts, changes, deletes, picks a picture and prints the list. The table's cursor
 * decides which record is shown; ShowStoreRecord copies it into the edits, and writes go from the
 * edits through a StoreArchive made for each operation. StoreFormDirty marks unsaved input and
 * makes moving and closing ask first. The shared Variabili carry the shown record's id and picture
 * file on to ChangeClick, so showing has to come before changing.
 */
#include "windows/GeCostiQv.h"

#include "common/Sottoprogrammi.h"
#include "common/Variabili.h"
#include "forms/Controls.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "forms/Painted.h"
#include "labels/PrintRoutines.h"
#include "records/RecordPictures.h"
#include "records/StoreArchive.h"
#include "windows/ArchiveEdits.h"
#include "windows/MainWindowLink.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFormMagazzino *FormMagazzino = nullptr;
// Set by the key handlers, by a newly chosen picture and by FormShow when it finds a name; cleared
// after a store, a delete, a search or a move.
bool StoreFormDirty = false;

namespace {

constexpr int DesignedTop = 190;
constexpr int NameLength = 30;
constexpr int TextLength = 50;
const QString PictureFilter = QStringLiteral("File Bit Map (*.bmp);;File JPEG (*.jpg);;File JPEG (*.ipeg)");

QLineEdit *edit(QWidget *parent, const char *name, int x, int y, int w)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, y, w, 24);
    return e;
}

QLabel *label(QWidget *parent, const char *name, int x, int y)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, 130, 20);
    return l;
}

forms::SpeedButton *toolButton(QWidget *parent, const char *name, const QString &text, int x)
{
    auto *b = new forms::SpeedButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setGeometry(x, 8, 44, 30);
    return b;
}

} // namespace

TFormMagazzino::TFormMagazzino(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("FormMagazzino"));
    setModal(true);
    resize(720, 400);

    First = toolButton(this, "First", QStringLiteral("|<"), 10);
    Prior = toolButton(this, "Prior", QStringLiteral("<"), 56);
    Next = toolButton(this, "Next", QStringLiteral(">"), 102);
    Last = toolButton(this, "Last", QStringLiteral(">|"), 148);
    Cerca = toolButton(this, "Cerca", QStringLiteral("?"), 204);
    Insert = toolButton(this, "Insert", QStringLiteral("+"), 260);
    Delete = toolButton(this, "Delete", QStringLiteral("-"), 306);
    Change = toolButton(this, "Change", QStringLiteral("*"), 352);
    CmdStampa = toolButton(this, "CmdStampa", QStringLiteral("Print"), 408);

    const int lx = 10, ex = 145;
    int y = 55;
    LblUtensile = label(this, "LblUtensile", lx, y);
    EditUtensile = edit(this, "EditUtensile", ex, y, 220);
    // The label call advances y and the edit on the next line uses the new value, so the two calls
    // must stay in this order. The rows lie at 55, 87, 119, 151, 183, 215 and 247.
    LblCosto = label(this, "LblCosto", lx, y += 32);
    EditCosto = edit(this, "EditCosto", ex, y, 100);
    LblScorta = label(this, "LblScorta", lx, y += 32);
    EditScorta = edit(this, "EditScorta", ex, y, 100);
    LblQuantita = label(this, "LblQuantita", lx, y += 32);
    EditQuantita = edit(this, "EditQuantita", ex, y, 100);
    LblFornitore = label(this, "LblFornitore", lx, y += 32);
    EditFornitore = edit(this, "EditFornitore", ex, y, 220);
    LblCommento = label(this, "LblCommento", lx, y += 32);
    EditCommento = edit(this, "EditCommento", ex, y, 220);
    LblAllerta = label(this, "LblAllerta", lx, y += 32);
    BoxAllerta = new QCheckBox(this);
    BoxAllerta->setObjectName(QStringLiteral("BoxAllerta"));
    BoxAllerta->setGeometry(ex, y, 30, 24);

    ImmagineCrea = new TImage(this);
    ImmagineCrea->setObjectName(QStringLiteral("ImmagineCrea"));
    ImmagineCrea->setGeometry(385, 55, 320, 230);
    // Stays hidden over the same place as ImmagineCrea; it holds the placeholder that
    // showPlaceholder copies from.
    ImmagineSup = new TImage(this);
    ImmagineSup->setObjectName(QStringLiteral("ImmagineSup"));
    ImmagineSup->setGeometry(385, 55, 320, 230);
    ImmagineSup->setPicture(PlaceholderPicture(320, 230));
    ImmagineSup->hide();
    LblImmagine = new forms::Panel(this);
    LblImmagine->setObjectName(QStringLiteral("LblImmagine"));
    LblImmagine->setGeometry(385, 290, 320, 20);
    // Hidden text copy of the shown record's id; ChangeClick works with the number in
    // StoreRecordId.
    ID = new forms::Panel(this);
    ID->setObjectName(QStringLiteral("ID"));
    ID->setGeometry(10, 320, 80, 20);
    ID->hide();

    CmdChiude = new QPushButton(QStringLiteral("OK/Chiude"), this);
    CmdChiude->setObjectName(QStringLiteral("CmdChiude"));
    CmdChiude->setGeometry(605, 355, 100, 30);
    // Push buttons in a dialog are auto-default, so without this Return in an edit would press the
    // button and close the window.
    CmdChiude->setAutoDefault(false);

    // Keys, focus colours, clicks.
    // Typing stops at the edits' lengths; a text set by the program may be longer.
    forms::SetKeyPressHandler(EditUtensile, [this](QChar &k) { EditUtensileKeyPress(EditUtensile, k); }, NameLength);
    forms::SetKeyPressHandler(EditFornitore, [this](QChar &k) { EditUtensileKeyPress(EditFornitore, k); }, TextLength);
    forms::SetKeyPressHandler(EditCommento, [this](QChar &k) { EditUtensileKeyPress(EditCommento, k); }, TextLength);
    forms::SetKeyPressHandler(EditCosto, [this](QChar &k) { EditCostoKeyPress(k); });
    forms::SetKeyPressHandler(EditScorta, [this](QChar &k) { EditScortaKeyPress(k); });
    // The quantity follows the rule of the stock edit: digits only, no sign and no point.
    forms::SetKeyPressHandler(EditQuantita, [this](QChar &k) { EditScortaKeyPress(k); });
    // An upper-case edit, whoever sets its text.
    connect(EditUtensile, &QLineEdit::textChanged, EditUtensile, [this](const QString &t) {
        const QString upper = t.toUpper();
        // The setText below fires textChanged again; on that second run the text is already upper
        // case and this return ends the recursion.
        if (upper == t) return;
        // setText moves the cursor to the end, so a letter typed in the middle of the name would
        // otherwise throw the operator out of place.
        const int cursor = EditUtensile->cursorPosition();
        EditUtensile->setText(upper);
        EditUtensile->setCursorPosition(cursor);
    });
    FocusWatch.watch({EditUtensile, EditCosto, EditScorta, EditQuantita, EditFornitore, EditCommento},
                   [this](QLineEdit *e) { EditUtensileEnter(e); }, [this](QLineEdit *e) { EditUtensileExit(e); });
    ImmagineCrea->onClick = [this] { ImmagineCreaClick(); };
    First->onClick = [this] { FirstClick(); };
    Prior->onClick = [this] { PriorClick(); };
    Next->onClick = [this] { nextClick(); };
    Last->onClick = [this] { LastClick(); };
    Cerca->onClick = [this] { CercaClick(); };
    Insert->onClick = [this] { InsertClick(); };
    Delete->onClick = [this] { DeleteClick(); };
    Change->onClick = [this] { ChangeClick(); };
    CmdStampa->onClick = [this] { CmdStampaClick(); };
    connect(CmdChiude, &QPushButton::clicked, this, [this] { close(); });

    // Has to follow the setPicture on ImmagineSup, whose picture it copies.
    showPlaceholder();
    if (!FormMagazzino) FormMagazzino = this;
    FormCreate();
}

TFormMagazzino::~TFormMagazzino()
{
    if (FormMagazzino == this) FormMagazzino = nullptr;
}

// The table belongs to the main window and is looked up again for each use. It is null without a
// main window, so every caller tests the pointer before touching the table.
dataset::Table *TFormMagazzino::table() const { return MainWindow() ? &MainWindow()->StoreTable() : nullptr; }

void TFormMagazzino::FormCreate() { setWindowTitle(Variabili.ProgramTitle); }

void TFormMagazzino::showPlaceholder()
{
    ImmagineCrea->setPicture(QPixmap());
    ImmagineCrea->setPicture(ImmagineSup->picture());
}

void TFormMagazzino::emptyEdits()
{
    // The name edit is left out on purpose of the callers: FormShow tests the name right after
    // this call, and InsertClick clears it separately.
    for (QLineEdit *e : {EditCosto, EditScorta, EditQuantita, EditFornitore, EditCommento}) e->clear();
    BoxAllerta->setChecked(false);
}

// ---- Showing ----

void TFormMagazzino::ShowStoreRecord()
{
    // Copies the record under the cursor into the window and into EditPictureFile and
    // StoreRecordId, which ChangeClick and PrintStoreRecord read later. It leaves StoreFormDirty
    // alone, so a caller that has stored or given up the input clears the flag itself. Without a
    // table the window stays as it is.
    TVariabili &v = Variabili;
    dataset::Table *t = table();
    if (!t) return;
    // 1
    showPlaceholder();
    // 2
    const StoreRecordView r = StoreArchive(*t, forms::LocaleDecimalSeparator()).Current();
    // Goes through the textChanged handler as well, so a name stored in lower case is shown in
    // upper case.
    EditUtensile->setText(r.texts.Utensile);
    EditCosto->setText(r.texts.Costo);
    EditScorta->setText(r.texts.Scorta);
    EditQuantita->setText(r.texts.Quantita);
    EditFornitore->setText(r.texts.Fornitore);
    EditCommento->setText(r.texts.Commento);
    BoxAllerta->setChecked(r.texts.Allerta);
    // 3
    v.EditPictureFile = r.pictureFile;
    LblImmagine->setCaption(v.MessageTexts[9] + QLatin1Char(' ') + v.EditPictureFile);
    // 4: no message when the picture does not load.
    QPixmap picture;
    if (LoadRecordPicture(v.EditPictureFile, picture)) ImmagineCrea->setPicture(picture);
    else showPlaceholder();
    // 5
    ID->setCaption(QString::number(r.id));
    // ChangeClick passes this id on, so it must always belong to the record whose texts stand in
    // the edits.
    v.StoreRecordId = r.id;
    // 6
    EditUtensile->setFocus();
    // Decided anew at every showing, from where the last move left the cursor; this also overrides
    // what CercaClick sets just before.
    Next->setEnabled(!t->Eof());
    Prior->setEnabled(!t->Bof());
}

void TFormMagazzino::showEvent(QShowEvent *e)
{
    forms::Form::showEvent(e);
    // Not when the system shows it again (restored from an icon).
    if (!e->spontaneous()) FormShow();
}

void TFormMagazzino::FormShow()
{
    TVariabili &v = Variabili;
    move(SecondaryWindowLeft(), DesignedTop);
    setWindowTitle(v.MessageTexts[29]);
    LblUtensile->setText(v.MessageTexts[1]);
    LblCosto->setText(v.MessageTexts[11]);
    LblScorta->setText(v.MessageTexts[12]);
    LblQuantita->setText(v.MessageTexts[10]);
    LblFornitore->setText(v.MessageTexts[13]);
    LblCommento->setText(v.MessageTexts[8]);
    LblAllerta->setText(v.MessageTexts[14]);
    LblImmagine->setCaption(v.MessageTexts[9]);
    const std::array<forms::SpeedButton *, 9> buttons{First, Prior, Next, Last, Cerca, Insert, Delete, Change, CmdStampa};
    // The array order is the order of the hint texts: First takes 35, CmdStampa 43, and CmdChiude
    // follows with 44. A button moved or added here shifts the hints of those after it.
    for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i]->setHint(v.HintTexts[35 + i]);
    CmdChiude->setToolTip(v.HintTexts[44]);
    emptyEdits();
    EditUtensile->setFocus();
    // emptyEdits spares the name, so a text here was in the edit before this show. The cursor is
    // then not moved and no record is loaded over the name, and the input counts as unsaved from
    // the start, so that moving or closing asks.
    if (!EditUtensile->text().isEmpty()) {
        // Create mode: the picture shown and EditPictureFile stay.
        StoreFormDirty = true;
        return;
    }
    StoreFormDirty = false;
    // The move comes first because ShowStoreRecord reads whatever record the cursor is on.
    if (dataset::Table *t = table()) t->First();
    ShowStoreRecord();
}

// ---- Moving and searching ----

void TFormMagazzino::navigate(void (dataset::Table::*move)())
{
    TVariabili &v = Variabili;
    // Asked before the move, while StoreRecordId and the edits still belong to the record being
    // left. After No the input is dropped: ShowStoreRecord overwrites the edits with the new
    // record.
    if (StoreFormDirty && forms::dialogs().message(v.MessageTexts[24], v.MessageTexts[29], forms::MsgButtons::YesNo,
                                                   forms::MsgIcon::Question) == forms::MsgResult::Yes)
        ChangeClick();
    StoreFormDirty = false;
    // Here move is the parameter, a pointer to one of Table's four moving methods, and not
    // QWidget::move. The four click handlers differ only in the method they pass.
    if (dataset::Table *t = table()) (t->*move)();
    ShowStoreRecord();
}

void TFormMagazzino::FirstClick() { navigate(&dataset::Table::First); }
void TFormMagazzino::PriorClick() { navigate(&dataset::Table::Prior); }
void TFormMagazzino::nextClick() { navigate(&dataset::Table::Next); }
void TFormMagazzino::LastClick() { navigate(&dataset::Table::Last); }

void TFormMagazzino::CercaClick()
{
    // Asks nothing about unsaved input, unlike the move buttons: typing the name to look for sets
    // StoreFormDirty by itself, so the flag tells nothing here. The edits are refilled from the
    // current record whether or not the search finds one.
    dataset::Table *t = table();
    if (!t) return;
    // When nothing matches, the current record stays.
    StoreArchive(*t, forms::LocaleDecimalSeparator()).Search(EditUtensile->text());
    First->setEnabled(true);
    Next->setEnabled(true);
    ShowStoreRecord();
    StoreFormDirty = false;
}

void TFormMagazzino::NavigatoreClick() { EditUtensile->setFocus(); }

// ---- Writing ----

namespace {

StoreRecordTexts windowTexts(const TFormMagazzino &f)
{
    // Filled by position, so the order must follow the members of StoreRecordTexts. The first six
    // are all texts, and the compiler would not notice two of them swapped.
    return {f.EditUtensile->text(), f.EditCosto->text(),     f.EditScorta->text(), f.EditQuantita->text(),
            f.EditFornitore->text(), f.EditCommento->text(), f.BoxAllerta->isChecked()};
}

// Empty number edits read "0" before they are stored.
void zeroEmptyNumbers(const TFormMagazzino &f)
{
    // The zero is written into the edit itself, so the operator sees the value that goes to the
    // archive.
    for (QLineEdit *e : {f.EditCosto, f.EditScorta, f.EditQuantita})
        if (e->text().isEmpty()) e->setText(QStringLiteral("0"));
}

// The window's message for a refusal; true when the record was stored.
bool reportOutcome(StoreArchive::Outcome outcome, const StoreArchive &archive)
{
    const TVariabili &v = Variabili;
    switch (outcome) {
    // The one case that gives true; the callers then clear the dirty flag, while every other
    // outcome leaves the input in place to be corrected.
    case StoreArchive::Outcome::Stored: return true;
    case StoreArchive::Outcome::EmptyName: forms::dialogs().showMessage(v.MessageTexts[39]); break;
    case StoreArchive::Outcome::NameExists: forms::dialogs().showMessage(v.MessageTexts[40]); break;
    case StoreArchive::Outcome::NameMissing: forms::dialogs().showMessage(v.MessageTexts[50]); break;
    case StoreArchive::Outcome::BadNumber:
        forms::dialogs().message(archive.error(), v.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
        break;
    case StoreArchive::Outcome::PostFailed: break;   // the database's error box was shown
    }
    return false;
}

} // namespace

// The common path of InsertClick and ChangeClick, which pass in the one archive call that differs.
// False means a refusal or no table, and both callers then return without touching the edits or
// StoreFormDirty.
bool TFormMagazzino::writeRecord(const std::function<StoreArchive::Outcome(StoreArchive &, const StoreRecordTexts &)> &write)
{
    dataset::Table *t = table();
    if (!t) return false;
    // Must run before windowTexts reads the edits, or the empty texts would be passed on. With an
    // empty name the number edits stay blank.
    if (!EditUtensile->text().isEmpty()) zeroEmptyNumbers(*this);
    StoreArchive archive(*t, forms::LocaleDecimalSeparator());
    // The write runs while the arguments are evaluated, so reportOutcome sees the archive after it
    // and can fetch the error text of a BadNumber. That is why the archive is a named object and
    // not a temporary as elsewhere.
    return reportOutcome(write(archive, windowTexts(*this)), archive);
}

void TFormMagazzino::InsertClick()
{
    const QString picture = Variabili.EditPictureFile;
    // A refused insert returns here with everything typed still in the window; only a stored one
    // empties it for the next record.
    if (!writeRecord([&](StoreArchive &a, const StoreRecordTexts &r) { return a.Insert(r, picture); })) return;
    // EditPictureFile and StoreRecordId keep their values.
    EditUtensile->clear();
    emptyEdits();
    showPlaceholder();
    LblImmagine->setCaption(QString());
    StoreFormDirty = false;
}

void TFormMagazzino::ChangeClick()
{
    const TVariabili &v = Variabili;
    // The id is the one noted when the record was shown, so the archive gets the name as it now
    // stands in the edit together with the record it came from.
    if (!writeRecord([&](StoreArchive &a, const StoreRecordTexts &r) { return a.Change(r, v.EditPictureFile, v.StoreRecordId); }))
        return;
    // The window is not refreshed.
    StoreFormDirty = false;
}

void TFormMagazzino::DeleteClick()
{
    TVariabili &v = Variabili;
    dataset::Table *t = table();
    if (!t) return;
    if (forms::dialogs().message(v.MessageTexts[44], v.MessageTexts[29], forms::MsgButtons::YesNo,
                                 forms::MsgIcon::Question) != forms::MsgResult::Yes)
        return;
    // The name standing in the edit is what counts here, not StoreRecordId. When nothing is
    // deleted, the window and the dirty flag stay as they are.
    if (!StoreArchive(*t, forms::LocaleDecimalSeparator()).DeleteByName(EditUtensile->text())) return;
    StoreFormDirty = false;
    // The edits still hold the deleted record; this replaces it with the one the cursor is on
    // after the delete.
    ShowStoreRecord();
}

// ---- Picture ----

void TFormMagazzino::ImmagineCreaClick()
{
    TVariabili &v = Variabili;
    QPixmap picture;
    // When no picture is chosen, the shown picture, the caption and the dirty flag stay.
    if (!ChooseRecordPicture(PictureFilter, picture)) return;
    ImmagineCrea->setPicture(picture);
    LblImmagine->setCaption(v.MessageTexts[9] + QLatin1Char(' ') + v.EditPictureFile);
    // Choosing only changes the window; the file name goes to the archive with the next Insert or
    // Change, so it counts as unsaved until then.
    StoreFormDirty = true;
}

// ---- Keys, focus, closing ----

void TFormMagazzino::EditUtensileKeyPress(QLineEdit *edit, QChar &Key)
{
    StoreFormDirty = true;
    // Serves three edits but changes the case in the name only. Names that arrive without a key
    // press, such as those set by the program, are covered by the textChanged handler in the
    // constructor.
    if (edit == EditUtensile) Key = Key.toUpper();
}

void TFormMagazzino::EditCostoKeyPress(QChar &Key)
{
    StoreFormDirty = true;
    const bool digit = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
    // Looks at one character at a time, so a text like "1-.2" passes here; a text that is no
    // number comes back from storing as BadNumber. QChar(8) is backspace.
    if (!digit && Key != QLatin1Char('-') && Key != QLatin1Char('.') && Key != QChar(8)) Key = QChar();
}

void TFormMagazzino::EditScortaKeyPress(QChar &Key)
{
    StoreFormDirty = true;
    const bool digit = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
    if (!digit && Key != QChar(8)) Key = QChar();
}

void TFormMagazzino::EditUtensileEnter(QLineEdit *edit) { ShowEditFocus(edit, true); }

void TFormMagazzino::EditUtensileExit(QLineEdit *edit) { ShowEditFocus(edit, false); }

bool TFormMagazzino::FormCloseQuery()
{
    // Without unsaved input the || skips the question and the window may close at once; No gives
    // false and keeps it open.
    const TVariabili &v = Variabili;
    // Yes closes without storing; the flag stays for the next opening to set anew.
    return !StoreFormDirty || forms::dialogs().message(v.MessageTexts[41], v.MessageTexts[29], forms::MsgButtons::YesNo,
                                                       forms::MsgIcon::Question) == forms::MsgResult::Yes;
}

// ---- Printing ----

void TFormMagazzino::CmdStampaClick()
{
    dataset::Table *t = table();
    if (!t) return;
    // Each record is shown before it is printed.
    List.Print(*t, Variabili.MessageTexts[88], [this] {
        // PrintStoreRecord takes its values from the edits and not from the table, so without this
        // call every record would print the same texts. The window therefore follows the printing
        // and its edits are refilled for each record.
        ShowStoreRecord();
        PrintStoreRecord();
    });
}

// This and the wrappers below work on the same List that CmdStampaClick prints with.
bool TFormMagazzino::BeginRecordList() { return List.Begin(Variabili.MessageTexts[88]); }

void TFormMagazzino::PrintListHeader() { List.Header(Variabili.MessageTexts[88]); }

void TFormMagazzino::PrintFieldLine(const QString &label, const QString &value) { List.FieldLine(label, value); }

void TFormMagazzino::PrintStoreRecord()
{
    const TVariabili &v = Variabili;
    // The message numbers are those FormShow gives the window's labels, so a text changed in the
    // table changes on screen and on paper alike. The printed order differs from the order of the
    // edits.
    PrintFieldLine(v.MessageTexts[1], EditUtensile->text());
    PrintFieldLine(v.MessageTexts[8], EditCommento->text());
    // No edit holds the file name; it comes from Variabili, where ShowStoreRecord put it for this
    // record.
    PrintFieldLine(v.MessageTexts[9], v.EditPictureFile);
    PrintFieldLine(v.MessageTexts[11], EditCosto->text());
    PrintFieldLine(v.MessageTexts[13], EditFornitore->text());
    PrintFieldLine(v.MessageTexts[12], EditScorta->text());
    PrintFieldLine(v.MessageTexts[10], EditQuantita->text());
    // An unset flag still prints its line, with two blanks as the value.
    PrintFieldLine(v.MessageTexts[14], BoxAllerta->isChecked() ? QStringLiteral("OK") : QStringLiteral("  "));
}

void TFormMagazzino::EndPrinting() { List.End(); }
