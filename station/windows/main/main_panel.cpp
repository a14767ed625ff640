// The tool edit panel of the main window: new, changed, renamed and deleted records of the
// tool list, the archive buttons, direct values and the stock decrement.
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "records/RecordPictures.h"
#include "records/TableFields.h"
#include "records/TableWrites.h"
#include "records/ToolListWrites.h"
#include "video/Instruments.h"
#include "windows/GeCostiQv.h"
#include "windows/GeMacchinaQv.h"
#include "windows/main/main.h"
#include "windows/MainCncQv.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Lime marks the edit that has the focus, red marks an edit holding a tool name rather than an
// assembly name. Each is a whole style sheet, so setting an empty string is enough to return the
// edit to its normal look.
const QString LimeSheet = QStringLiteral("background-color: lime;");
const QString RedSheet = QStringLiteral("background-color: red;");
const QString BitmapFilter = QStringLiteral("File Bit Map (*.bmp)");
// Typing limits of the panel's edits.
constexpr int MachineNameLength = 20;
// The lengths go to SetKeyPressHandler in buildEditPanel and limit typing, not setText. D, L and
// quantity have no length of their own there.
constexpr int NameLength = 30;
constexpr int HolderLength = 20;
constexpr int TextLength = 50;

// Only an explicit Yes counts; whatever else the dialog returns is taken as a no, so callers can
// treat false as "change nothing".
bool ask(const QString &text, const QString &caption)
{
    return forms::dialogs().message(text, caption, forms::MsgButtons::YesNo, forms::MsgIcon::Question) ==
           forms::MsgResult::Yes;
}

void errorBox(const QString &text)
{
    forms::dialogs().message(text, Variabili.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
}

// Compares with ASCII digits on purpose of the later parsing: QChar::isDigit would also accept the
// digits of other scripts.
bool isDigit(QChar k) { return k >= QLatin1Char('0') && k <= QLatin1Char('9'); }
// The key handlers receive backspace as character 8, so a filter that forgot it would make typed
// text impossible to correct.
bool isBackspace(QChar k) { return k == QChar(8); }
// Digits, "-", "." and backspace.
void numberKeysOnly(QChar &Key)
{
    // A null character put in Key rejects the key. The filter sees one key at a time, so a text
    // such as "1-2." still gets through; readPanelNumbers judges the whole text when the record is
    // saved.
    if (!isDigit(Key) && Key != QLatin1Char('-') && Key != QLatin1Char('.') && !isBackspace(Key)) Key = QChar();
}

// Writes with the same decimal separator that readPanelNumbers parses with, so a value put in an
// edit by the program can be read back unchanged in form.
QString fixedText(double value) { return forms::FormatFixed(value, 8, 3, forms::LocaleDecimalSeparator()); }

// D, L and quantity as they will be stored; an empty edit is first set to "0". False: a text
// that is no number, reported.
struct PanelNumbers {
    double d = 0, l = 0;
    int quantity = 0;
};
bool readPanelNumbers(QLineEdit *d, QLineEdit *l, QLineEdit *quantity, PanelNumbers &out)
{
    // The zero is written into the edit itself, not just into the result, so it stays visible even
    // if a later edit is then refused.
    for (QLineEdit *e : {d, l, quantity})
        if (e->text().isEmpty()) e->setText(QStringLiteral("0"));
    const QChar sep = forms::LocaleDecimalSeparator();
    // D is checked first, then L, then quantity, and the first bad text ends the check, so the
    // user gets one error at a time. After a false result, out may be partly filled and must not
    // be used.
    for (auto [edit, value] : {std::pair{d, &out.d}, std::pair{l, &out.l}}) {
        if (!forms::TryParseTypedNumber(edit->text(), sep, *value)) {
            errorBox(forms::NotAFloatText(edit->text()));
            return false;
        }
    }
    if (!forms::TryStrictInteger(quantity->text(), out.quantity)) {
        errorBox(forms::NotAnIntegerText(quantity->text()));
        return false;
    }
    return true;
}

void setShown(std::initializer_list<QWidget *> controls, bool on)
{
    for (QWidget *c : controls) c->setVisible(on);
}
void setEnabledAll(std::initializer_list<QWidget *> controls, bool on)
{
    for (QWidget *c : controls) c->setEnabled(on);
}

} // namespace

// Needs InserisceCambia and the command buttons to exist already: it creates the labels and edits
// as children of the panel, moves three buttons onto it and connects the handlers. The panel ends
// hidden; CmdInserisceClick and CmdModificaClick decide which parts are shown.
void TFormMain::buildEditPanel()
{
    TVariabili &v = Variabili;
    QWidget *p = InserisceCambia;
    p->setObjectName(QStringLiteral("InserisceCambia"));
    p->setGeometry(980, 444, 296, 246);   // under the list and its commands
    // Labels are 14 pixels high and each edit starts 14 below its label, as with the machine at 0
    // and 14. The panel is the parent of both, so Qt deletes them with it.
    auto label = [&](const char *name, int x, int y, int w) {
        auto *l = new forms::Panel(p);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameStyle(QFrame::NoFrame);
        l->setGeometry(x, y, w, 14);
        return l;
    };
    auto edit = [&](const char *name, int x, int y, int w) {
        auto *e = new QLineEdit(p);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, 20);
        return e;
    };
    LblMacchina = label("LblMacchina", 2, 0, 140);
    EditMacchina = edit("EditMacchina", 2, 14, 140);
    LblUtensile = label("LblUtensile", 146, 0, 146);
    EditUtensile = edit("EditUtensile", 146, 14, 146);
    // The holder has a row of its own: in the tool layout it grows to 237 pixels.
    LblAttacco = label("LblAttacco", 2, 36, 131);
    EditAttacco = edit("EditAttacco", 2, 50, 131);
    LblQuotaX = label("LblQuotaX", 2, 72, 90);
    EditQuotaX = edit("EditQuotaX", 2, 86, 90);
    LblQuotaY = label("LblQuotaY", 98, 72, 90);
    EditQuotay = edit("EditQuotay", 98, 86, 90);
    LblQuantita = label("LblQuantita", 194, 72, 98);
    EditQuantita = edit("EditQuantita", 194, 86, 60);
    LblModello = label("LblModello", 2, 108, 290);
    EditModello = edit("EditModello", 2, 122, 290);
    LblCommento = label("LblCommento", 2, 144, 290);
    EditCommento = edit("EditCommento", 2, 158, 290);
    LblImmagine = label("LblImmagine", 2, 180, 290);
    PannelloImmagine = new QWidget(p);
    PannelloImmagine->setObjectName(QStringLiteral("PannelloImmagine"));
    PannelloImmagine->setGeometry(2, 196, 64, 48);
    // The picture sits in a container of its own, so showing or hiding PannelloImmagine is enough
    // to switch it.
    ImmagineCrea = new TImage(PannelloImmagine);
    ImmagineCrea->setObjectName(QStringLiteral("ImmagineCrea"));
    ImmagineCrea->setGeometry(0, 0, 64, 48);
    // Never shown here: it only holds the placeholder that is copied into ImmagineCrea when a
    // record has no picture or its file does not load.
    ImmagineSup = new TImage(p);
    ImmagineSup->setObjectName(QStringLiteral("ImmagineSup"));
    ImmagineSup->setPicture(PlaceholderPicture(120, 90));
    ImmagineSup->hide();
    // The machine list shares the holder's row, starting at x 146. EditAttacco ends at 133 with
    // its width of 131, but at 239 when widened to 237, so the two fit side by side only in the
    // narrow layout.
    SceltaMacchina = new QComboBox(p);
    SceltaMacchina->setObjectName(QStringLiteral("SceltaMacchina"));
    SceltaMacchina->setGeometry(146, 50, 146, 20);
    SceltaMacchina->setMaxVisibleItems(5);
    SceltaMacchina->hide();
    // The panel's buttons live on it.
    for (forms::SpeedButton *b : {CmdScaricaMaga, CmdOk, CmdAnnulla}) b->setParent(p);
    CmdScaricaMaga->setGeometry(70, 212, 60, 28);
    CmdOk->setGeometry(160, 212, 60, 28);
    CmdAnnulla->setGeometry(226, 212, 66, 28);
    CmdAnnulla->setText(QStringLiteral("&Ignora"));
    // QWidget::setParent leaves a widget hidden, so the buttons need an explicit show after the
    // move.
    for (forms::SpeedButton *b : {CmdScaricaMaga, CmdOk, CmdAnnulla}) b->show();

    // Upper-case edits: typed letters become capitals.
    for (QLineEdit *e : {EditMacchina, EditUtensile, EditModello}) {
        // textEdited fires for the user's changes only, so the setText below does not call this
        // handler again, and names the program fills in keep their case.
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
            const QString upper = text.toUpper();
            if (upper == text) return;
            // setText moves the cursor to the end. Without restoring it, a letter typed in the
            // middle of a name would send the next one to the end.
            const int cursor = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(cursor);
        });
    }
    // Typing stops at each edit's length; texts the program puts in (names read from the file,
    // the assembly caption of the tool layout) stay whole.
    forms::SetKeyPressHandler(EditMacchina, [this](QChar &k) { EditMacchinaKeyPress(k); }, MachineNameLength);
    forms::SetKeyPressHandler(EditAttacco, [this](QChar &k) { EditAttaccoKeyPress(k); }, HolderLength);
    forms::SetKeyPressHandler(EditCommento, [this](QChar &k) { EditCommentoKeyPress(k); }, TextLength);
    // The model shares the comment's handler, since both only have to mark the panel as changed.
    forms::SetKeyPressHandler(EditModello, [this](QChar &k) { EditCommentoKeyPress(k); }, TextLength);
    forms::SetKeyPressHandler(EditUtensile, [this](QChar &k) { EditUtensileKeyPress(k); }, NameLength);
    forms::SetKeyPressHandler(EditQuantita, [this](QChar &k) { EditQuantitaKeyPress(k); });
    forms::SetKeyPressHandler(EditQuotaX, [this](QChar &k) { EditQuotaXKeyPress(k); });
    forms::SetKeyPressHandler(EditQuotay, [this](QChar &k) { EditQuotaYKeyPress(k); });
    // EditUtensile is left out of the watch: EditMacchinaExit clears the style sheet, which would
    // wipe the red that marks a tool name.
    panelFocusWatch_.watch({EditMacchina, EditAttacco, EditQuantita, EditCommento},
                           [this](QLineEdit *e) { EditMacchinaEnter(e); }, [this](QLineEdit *e) { EditMacchinaExit(e); });
    panelFocusWatch_.watch({EditModello}, [this](QLineEdit *e) { EditMacchinaEnter(e); },
                           [this](QLineEdit *) { EditModelloExit(); });
    // Only the double click is handled for D and L; it takes over the value of the matching
    // instrument.
    panelFocusWatch_.watch({EditQuotaX}, {}, {}, [this](QLineEdit *) { EditQuotaXDblClick(); });
    panelFocusWatch_.watch({EditQuotay}, {}, {}, [this](QLineEdit *) { EditQuotaYDblClick(); });
    ImmagineCrea->onClick = [this] { ImmagineCreaClick(); };

    CmdInserisce->onClick = [this] { CmdInserisceClick(); };
    CmdModifica->onClick = [this] { CmdModificaClick(); };
    CmdCancella->onClick = [this] { CmdCancellaClick(); };
    CmdClear->onClick = [this] { CmdClearClick(); };
    CmdOk->onClick = [this] { CmdOkClick(); };
    CmdAnnulla->onClick = [this] { CmdAnnullaClick(); };
    CmdDIretta->onClick = [this] { CmdDIrettaClick(); };
    CmdInvioCnc->onClick = [this] { CmdInvioCncClick(); };
    CmdScaricaMaga->onClick = [this] { CmdScaricaMagaClick(); };
    CMdMacchina->onClick = [this] { CMdMacchinaClick(); };
    CmdMagazzino->onClick = [this] { CmdMagazzinoClick(); };
    CmdPrint->onClick = [this] { CmdPrintClick(); };

    // The single label prints the panel's tool, D and L.
    ReadLabelEdits = [this](QString &Tool, QString &DText, QString &LText) {
        // The edits are read at the moment of the call, so the label carries what the panel shows,
        // including changes not yet saved.
        Tool = EditUtensile->text();
        DText = EditQuotaX->text();
        LText = EditQuotay->text();
    };
    // These captions stay the same in both layouts. Those for machine, name, holder and picture
    // are set again by CmdInserisceClick and CmdModificaClick, because they depend on what is
    // being edited.
    LblQuotaX->setCaption(v.MessageTexts[5]);
    LblQuotaY->setCaption(v.MessageTexts[6]);
    LblQuantita->setCaption(v.MessageTexts[10]);
    LblCommento->setCaption(v.MessageTexts[8]);
    LblModello->setCaption(v.MessageTexts[49]);
    p->hide();
}

// ---- Shared steps ----

bool TFormMain::AskDiscardEditPanel()
{
    // True means the caller may go on: the panel was closed, had no changes, or the user agreed to
    // lose them. The panel is then hidden, so a caller that wants to edit must show it again. On
    // false, both the panel and its changes stay as they are.
    TVariabili &v = Variabili;
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while a
    // parent window is not shown, and unsaved changes would then be dropped without the question.
    if (!InserisceCambia->isHidden() && v.EditPanelDirty) {
        if (!ask(v.MessageTexts[30], v.MessageTexts[4])) {
            ListaTabella->viewport()->update();
            return false;
        }
        v.EditPanelDirty = false;
    }
    InserisceCambia->hide();
    return true;
}

// Handed to ToolListWrites as the source of the values, so the writes can ask for them when they
// need them. On a bad number it returns false and leaves the record untouched.
bool TFormMain::CopyEditPanelToRecord(ToolRecordValues &record)
{
    PanelNumbers n;
    if (!readPanelNumbers(EditQuotaX, EditQuotay, EditQuantita, n)) return false;
    // The values are assigned by position, so this order must follow the members of
    // ToolRecordValues. Several neighbours are strings, and a swap among them would compile
    // without a word.
    record = {EditMacchina->text(), EditUtensile->text(), EditAttacco->text(), EditCommento->text(),
              EditModello->text(), n.d, n.l, n.quantity};
    ImmagineDB->setPicture(ImmagineCrea->picture());
    return true;
}

// Rebuilds the list around the current selection and puts the buttons back to the state without a
// chosen record. It neither asks about EditPanelDirty nor clears it: callers settle the flag
// first.
void TFormMain::CloseEditPanel()
{
    const TVariabili &v = Variabili;
    BuildToolTree(v.SelectedMachine, v.SelectedAssembly);
    setEnabledAll({CmdCancella, CmdModifica, CmdPrint}, false);
    PannelloDB->hide();
    InserisceCambia->hide();
}

namespace {

// More than a test: after true, the table stands on the machine's row, and callers read SpostaX
// and SpostaY from it straight away. A closed table counts as "not found".
bool machineInArchive(dataset::Table &machines, const QString &name)
{
    return machines.Active() && machines.Locate(MachineFields::Macchina, name);
}

} // namespace

// ---- New and changed records ----

void TFormMain::CmdInserisceClick()
{
    // First lays the panel out for a new assembly. If a highlighted item has a record, step 5
    // turns that layout into the one for a new tool of the assembly and returns; otherwise step 6
    // deals with the machine.
    TVariabili &v = Variabili;
    // Taken before BuildToolTree can rebuild the list, and used again in steps 4 and 5, so that
    // all steps agree on the same starting point.
    const bool highlighted = ListaTabellaBox->Highlighted() >= 0;
    // 1
    if (!highlighted) {
        // With no highlighted item, an old selection would otherwise still lend its machine and
        // assembly to the new record.
        v.ClearSelection();
        BuildToolTree(QString(), QString());
    }
    // 2
    SceltaMacchina->hide();
    if (!AskDiscardEditPanel()) return;
    // CmdOkClick reads this flag: when it is false, the rename branches are skipped and the name
    // is looked up in the file.
    EditModifyMode = false;
    // 3
    setEnabledAll({CmdCancella, CmdModifica}, false);
    InserisceCambia->show();
    setShown({LblMacchina, EditMacchina, LblUtensile, EditUtensile, LblAttacco, EditAttacco, LblCommento,
              EditCommento, LblImmagine, PannelloImmagine},
             true);
    LblMacchina->setCaption(v.MessageTexts[7]);
    LblUtensile->setCaption(v.MessageTexts[0]);
    LblAttacco->setCaption(v.MessageTexts[2]);
    LblImmagine->setCaption(v.MessageTexts[9]);
    EditMacchina->setEnabled(true);
    EditMacchina->clear();
    EditMacchina->setFocus();
    EditUtensile->setText(v.MessageTexts[4]);
    // Removes the red that an earlier tool layout may have left behind.
    EditUtensile->setStyleSheet(QString());
    EditAttacco->clear();
    EditAttacco->setEnabled(true);
    EditAttacco->resize(131, EditAttacco->height());
    for (QLineEdit *e : {EditQuotaX, EditQuotay, EditCommento, EditModello}) e->clear();
    EditQuantita->setText(QStringLiteral("1"));
    ImmagineCrea->setPicture(ImmagineSup->picture());
    v.EditPictureFile.clear();   // a new record has no picture until one is chosen
    setShown({LblQuotaX, EditQuotaX, LblQuotaY, EditQuotay, LblQuantita, EditQuantita, LblModello, EditModello,
              CmdScaricaMaga},
             false);
    // 4
    const bool found = LocateToolRecord(v.SelectedMachine, v.SelectedAssembly, v.SelectedTool);
    // The machine name is filled in even when step 5 does not apply, because step 6 looks up
    // whatever this edit holds.
    if (highlighted) EditMacchina->setText(v.SelectedMachine);
    // 5: a new tool of the selected assembly.
    if (highlighted && found) {
        // The new tool belongs to the selected assembly, so its machine and holder cannot be
        // changed here. The holder edit merely displays a caption with the assembly's name, hence
        // the wider size.
        setEnabledAll({EditMacchina, EditAttacco}, false);
        EditAttacco->setText(v.MessageTexts[3] + v.SelectedAssembly);
        EditAttacco->resize(237, EditAttacco->height());
        EditUtensile->setStyleSheet(RedSheet);
        EditUtensile->clear();
        EditUtensile->setFocus();
        // This caption is also a switch: EditUtensileKeyPress compares it with text 0 and, when it
        // differs, admits only number keys for the name.
        LblUtensile->setCaption(v.MessageTexts[1]);
        setShown({CmdScaricaMaga, LblQuantita, EditQuantita, LblModello, EditModello, LblQuotaX, EditQuotaX,
                  LblQuotaY, EditQuotay},
                 true);
        v.EditPictureFile.clear();
        dataset::Table &t = TabellaUtensili;
        // The new tool starts from the D, L, comment and model of the record just located. Its
        // name is left empty, and the quantity stays at the 1 set above.
        EditQuotaX->setText(fixedText(t.FieldByName(ToolListFields::QuotaX).AsFloat()));
        EditQuotay->setText(fixedText(t.FieldByName(ToolListFields::QuotaY).AsFloat()));
        EditCommento->setText(t.FieldByName(ToolListFields::Commento).AsString());
        EditModello->setText(t.FieldByName(ToolListFields::Modello).AsString());
        if (!machineInArchive(TabellaMacchina, EditMacchina->text())) {
            forms::dialogs().showMessage(v.MessageTexts[67]);
            CloseEditPanel();
        }
        return;
    }
    // 6
    if (machineInArchive(TabellaMacchina, EditMacchina->text())) {
        // The machine is known, so only the name is still to be typed. The lookup has left the
        // table on the machine's row, from which the two offsets are taken.
        EditUtensile->clear();
        v.OffsetD = float(TabellaMacchina.FieldByName(MachineFields::SpostaX).AsFloat());
        v.OffsetL = float(TabellaMacchina.FieldByName(MachineFields::SpostaY).AsFloat());
        // D and L are offered only when both axes are referenced. Otherwise they stay hidden and
        // empty, and readPanelNumbers turns them into 0 on saving.
        if (v.AxisDReferenced && v.AxisLReferenced)
            setShown({LblQuotaX, EditQuotaX, LblQuotaY, EditQuotay}, true);
    } else {
        SceltaMacchina->clear();
        QStringList machines;
        if (TabellaMacchina.Active()) {
            // The walk leaves the machine table past its last row, so a later reader has to locate
            // its machine again.
            for (TabellaMacchina.First(); !TabellaMacchina.Eof(); TabellaMacchina.Next())
                machines << TabellaMacchina.FieldByName(MachineFields::Macchina).AsString();
        }
        machines.sort();
        SceltaMacchina->addItems(machines);
        // No entry is preselected because CmdOkClick takes an index of 0 or more as the user's
        // choice, which would replace the typed machine name.
        SceltaMacchina->setCurrentIndex(-1);
        SceltaMacchina->show();
        SceltaMacchina->raise();
    }
}

void TFormMain::CmdModificaClick()
{
    TVariabili &v = Variabili;
    // 1
    if (!AskDiscardEditPanel()) return;
    EditModifyMode = true;
    SceltaMacchina->hide();   // a choice of an earlier new record is no rename
    // 2
    LocateToolRecord(v.SelectedMachine, v.SelectedAssembly, v.SelectedAssembly);
    // The lookup before this uses the assembly name as the tool name too, since that is how an
    // assembly's own record is stored. Its picture goes to ImmagineDB, also when a tool of the
    // assembly is being edited.
    QPixmap picture;
    if (!LoadRecordPicture(TabellaUtensili.FieldByName(ToolListFields::FileImmagine).AsString(), picture))
        picture = QPixmap();
    ImmagineDB->setPicture(picture);
    // This second lookup moves the table from the assembly's record to the selected one. Step 6
    // reads its fields from the current row, so the order of the two lookups matters.
    const bool found = LocateToolRecord(v.SelectedMachine, v.SelectedAssembly, v.SelectedTool);
    // 3
    setEnabledAll({CmdCancella, CmdModifica}, false);
    InserisceCambia->show();
    // 4: the machine alone.
    if (!v.SelectedMachine.isEmpty() && v.SelectedAssembly.isEmpty() && v.SelectedTool.isEmpty()) {
        setShown({LblUtensile, EditUtensile, LblAttacco, EditAttacco, LblQuotaX, EditQuotaX, LblQuotaY, EditQuotay,
                  LblQuantita, EditQuantita, LblCommento, EditCommento, LblModello, EditModello, LblImmagine,
                  PannelloImmagine, CmdScaricaMaga},
                 false);
        LblMacchina->setCaption(v.MessageTexts[7]);
        setShown({LblMacchina, EditMacchina}, true);
        EditMacchina->setText(v.SelectedMachine);
        EditMacchina->setEnabled(true);
        EditMacchina->setFocus();
        // With the name empty, CmdOkClick cannot take its assembly or tool rename branches; only a
        // changed machine name leads to a write.
        EditUtensile->clear();
        return;
    }
    // 5
    setShown({LblMacchina, EditMacchina, LblUtensile, EditUtensile, LblAttacco, EditAttacco, LblQuantita,
              EditQuantita, LblCommento, EditCommento, LblImmagine, PannelloImmagine},
             true);
    EditAttacco->resize(113, EditAttacco->height());
    setEnabledAll({EditAttacco, EditMacchina}, true);
    LblAttacco->setStyleSheet(QString());
    LblMacchina->setCaption(v.MessageTexts[7]);
    LblUtensile->setCaption(v.MessageTexts[0]);
    LblAttacco->setCaption(v.MessageTexts[2]);
    LblImmagine->setCaption(v.MessageTexts[9]);
    EditUtensile->setStyleSheet(QString());
    // Hiding is only visual. Step 6 still fills these edits from the record, and
    // CopyEditPanelToRecord reads them whether shown or not, so the assembly's values are carried
    // along on saving.
    setShown({LblQuotaX, EditQuotaX, LblQuotaY, EditQuotay, LblModello, EditModello, CmdScaricaMaga}, false);
    // 6
    if (ListaTabellaBox->Highlighted() >= 0 && found) {
        dataset::Table &t = TabellaUtensili;
        EditMacchina->setText(t.FieldByName(ToolListFields::Macchina).AsString());
        EditUtensile->setText(t.FieldByName(ToolListFields::Assieme).AsString());
        EditAttacco->setText(t.FieldByName(ToolListFields::Attacco).AsString());
        EditQuotaX->setText(fixedText(t.FieldByName(ToolListFields::QuotaX).AsFloat()));
        EditQuotay->setText(fixedText(t.FieldByName(ToolListFields::QuotaY).AsFloat()));
        EditQuantita->setText(t.FieldByName(ToolListFields::Quantita).AsString());
        EditCommento->setText(t.FieldByName(ToolListFields::Commento).AsString());
        EditModello->setText(t.FieldByName(ToolListFields::Modello).AsString());
        // The record keeps its own picture file, also one that does not load now.
        v.EditPictureFile = t.FieldByName(ToolListFields::FileImmagine).AsString();
        // The file name is added to the caption only when the picture loads; otherwise the
        // placeholder is shown while EditPictureFile keeps the stored name.
        if (LoadRecordPicture(v.EditPictureFile, picture)) {
            ImmagineCrea->setPicture(picture);
            LblImmagine->setCaption(v.MessageTexts[9] + QLatin1Char(' ') + v.EditPictureFile);
        } else {
            ImmagineCrea->setPicture(ImmagineSup->picture());
        }
        // A tool name equal to the assembly name means the assembly's own record. For example,
        // "A10" under "A10" is edited as an assembly, while "5" under "A10" gets the tool layout
        // with machine and holder locked.
        if (!v.SelectedTool.isEmpty() && v.SelectedTool != v.SelectedAssembly) {
            EditUtensile->setStyleSheet(RedSheet);
            EditUtensile->setText(v.SelectedTool);
            LblAttacco->hide();
            EditAttacco->setText(v.MessageTexts[3] + v.SelectedAssembly);
            EditAttacco->resize(217, EditAttacco->height());
            setEnabledAll({EditAttacco, EditMacchina}, false);
            LblUtensile->setCaption(v.MessageTexts[1]);
            setShown({CmdScaricaMaga, LblModello, EditModello, LblQuotaX, EditQuotaX, LblQuotaY, EditQuotay}, true);
            CmdPrint->setEnabled(true);
        } else {
            EditUtensile->setText(v.SelectedAssembly);
            setShown({LblQuantita, EditQuantita}, false);
        }
        EditUtensile->setFocus();
    }
    // 7
    if (machineInArchive(TabellaMacchina, EditMacchina->text())) {
        v.OffsetD = float(TabellaMacchina.FieldByName(MachineFields::SpostaX).AsFloat());
        v.OffsetL = float(TabellaMacchina.FieldByName(MachineFields::SpostaY).AsFloat());
    }
}

// ---- Save ----

void TFormMain::CmdOkClick()
{
    // The cases are tried in a fixed order and each one that applies returns: machine, then
    // assembly, then tool rename, and last the plain store. A refusal returns without closing the
    // panel, so the user's input is still there to correct.
    TVariabili &v = Variabili;
    ToolListWrites writes(TabellaUtensili);
    using Outcome = ToolListWrites::Outcome;
    // These are references, not copies: whatever changes the selection in Variabili changes them
    // as well.
    const QString &selM = v.SelectedMachine, &selA = v.SelectedAssembly, &selT = v.SelectedTool;
    auto notice = [](const QString &text) { forms::dialogs().showMessage(text); };
    auto numbersValid = [&] {
        PanelNumbers n;
        return readPanelNumbers(EditQuotaX, EditQuotay, EditQuantita, n);
    };
    const ToolListWrites::RecordSource panel = [this](ToolRecordValues &record) { return CopyEditPanelToRecord(record); };
    // Stored: the panel closes without its changes.
    auto saved = [&] {
        v.EditPanelDirty = false;
        CloseEditPanel();
    };
    // A name the file holds already is refused; false also when the file could not be read.
    auto assemblyNameFree = [&](const QString &machine, const QString &assembly) {
        const Outcome checked = writes.CheckAssemblyName(machine, assembly);
        if (checked == Outcome::NameTaken) notice(v.MessageTexts[38]);
        return checked == Outcome::Done;
    };
    auto modelOffer = [&] {
        // Offers to add a model that the store does not hold yet. A closed store table counts as
        // not holding it, so the question comes then too.
        const QString model = EditModello->text();
        if (model.isEmpty() || (TabellaCosti.Active() && TabellaCosti.Locate(StoreFields::Utensile, model))) return;
        if (!ask(model + QLatin1Char(' ') + v.MessageTexts[47], v.MessageTexts[28]) || !FormMagazzino) return;
        FormMagazzino->EditUtensile->setText(model);
        // Setting the text from here is not typing, so the form's flag is set by hand before it
        // opens. exec blocks until the form is closed.
        StoreFormDirty = true;
        FormMagazzino->exec();
    };
    // 1
    if (!SceltaMacchina->isHidden() && SceltaMacchina->currentIndex() >= 0) {
        // A choice in the list wins over the typed name and counts as a change. It must come
        // before editM is read below. CmdModificaClick hides the list, so this concerns new
        // records only.
        EditMacchina->setText(SceltaMacchina->currentText());
        v.EditPanelDirty = true;
    }
    // 2
    if (!v.EditPanelDirty) {
        CloseEditPanel();
        return;
    }
    const QString editM = EditMacchina->text();
    // 3; a new record needs its name as well, or it would be stored over its assembly's record.
    if (EditModifyMode ? editM.isEmpty() || (EditUtensile->text().isEmpty() && selA != selT)
                       : EditUtensile->text().isEmpty()) {
        // In modify mode an empty name passes only where selected assembly and tool are equal.
        // That covers a machine shown alone, where both are empty and the name edit was cleared on
        // opening.
        notice(v.MessageTexts[32]);
        return;
    }
    // 4
    if (!machineInArchive(TabellaMacchina, editM)) {
        // An unknown machine does not stop the save: whether the user answers yes or no, the steps
        // below go on with the same name.
        if (ask(editM + QLatin1Char(' ') + v.MessageTexts[46], v.MessageTexts[28]) && FormMacchina) {
            FormMacchina->EditMAcchina->setText(editM);
            MachineFormDirty = true;
            FormMacchina->exec();
        }
    }
    const QString editU = EditUtensile->text();
    // 5: the machine renamed (or the selected assembly moved to another machine).
    if (EditModifyMode && !editM.isEmpty() && editM != selM) {
        if (!ask(v.MessageTexts[33], v.MessageTexts[4])) return;
        if (!assemblyNameFree(editM, editU)) return;
        // An extra result of RenameMachine. It only adds a notice; the rename counts as done
        // either way.
        bool parked = false;
        // A refusal was shown by the provider's error; the panel stays open.
        if (writes.RenameMachine(selM, selA, editM, parked) != Outcome::Done) return;
        if (parked) notice(v.MessageTexts[37]);
        saved();
        return;
    }
    // 6: the selected assembly renamed.
    if (EditModifyMode && selT.isEmpty() && !editU.isEmpty() && editU != selA) {
        if (!assemblyNameFree(selM, editU)) return;
        // Checked before the write starts, so a bad number is reported while nothing has been
        // touched. The panel source reads the numbers again when the write asks for them.
        if (!numbersValid()) return;
        if (writes.RenameAssembly(selM, selA, editU, panel) != Outcome::Done) return;
        saved();
        return;
    }
    // 7: the selected tool renamed; when its row is gone, it is stored as in 8.
    if (EditModifyMode && !selT.isEmpty() && !editU.isEmpty() && editU != selT) {
        if (!assemblyNameFree(editM, editU)) return;
        const Outcome renamed = writes.RenameTool(selM, selA, selT, editU, panel);
        // Three outcomes are told apart: a refusal keeps the panel open, success closes it, and
        // anything else falls through to the plain store below.
        if (renamed == Outcome::Refused) return;
        if (renamed == Outcome::Done) {
            saved();
            return;
        }
    }
    // A machine shown alone and not renamed: there is no record to store.
    if (EditModifyMode && selA.isEmpty() && selT.isEmpty()) {
        saved();
        return;
    }
    // 8: store the record. A new one is looked for in the file; a changed one is the record the
    // panel shows, written against what was read.
    const Outcome found = writes.FindTool(editM, selA, editU, !EditModifyMode);
    // A refusal ends here. A found record is replaced after a question, and any other outcome
    // means there is none yet, so the code goes on to append one.
    if (found == Outcome::Refused) return;
    if (found == Outcome::Done) {
        if (!ask(v.MessageTexts[31], v.MessageTexts[4])) return;
        if (!numbersValid()) return;
        if (writes.Replace(editM, selA, editU, panel, v.EditPictureFile) != Outcome::Done) return;
        saved();
        modelOffer();
        return;
    }
    if (!numbersValid()) return;
    // Cleared early, before the model question and the write, and set again below if the append
    // fails. The numbers are checked first, so a bad one returns with the flag still set.
    v.EditPanelDirty = false;
    modelOffer();
    // Without a selected assembly the new record is an assembly's own and bears its name twice:
    // typing "A10" gives assembly "A10", tool "A10". With "A10" selected, typing "5" gives tool
    // "5" of assembly "A10".
    const QString assembly = selA.isEmpty() ? editU : selA;
    const Outcome stored = writes.Append(selM, assembly, editU, panel, v.EditPictureFile);
    if (stored == Outcome::NameTaken) notice(v.MessageTexts[38]);
    if (stored != Outcome::Done) {
        v.EditPanelDirty = true;   // refused: the panel keeps its unsaved contents
        return;
    }
    CloseEditPanel();
}

void TFormMain::CmdAnnullaClick()
{
    // Asks the same question as AskDiscardEditPanel, but goes on through CloseEditPanel, so the
    // list is rebuilt around the selection and the buttons are reset as well.
    TVariabili &v = Variabili;
    if (v.EditPanelDirty) {
        if (!ask(v.MessageTexts[30], v.MessageTexts[4])) {
            ListaTabella->viewport()->update();
            return;
        }
        v.EditPanelDirty = false;
    }
    InserisceCambia->hide();
    CloseEditPanel();
}

// ---- Delete and clear ----

void TFormMain::CmdCancellaClick()
{
    TVariabili &v = Variabili;
    if (ListaTabellaBox->Highlighted() < 0) return;
    if (!AskDiscardEditPanel()) return;
    dataset::Table &t = TabellaUtensili;
    // The rows the highlighted item stands for; a tool under a single assembly is one of that
    // assembly's rows, not the record of an assembly that bears the tool's name.
    const int highlighted = ListaTabellaBox->Highlighted();
    const ToolRows rows = RowsOfListItem(ListaTabellaBox->Items(), highlighted);
    // The kind picks the question, and the question number then picks the way of deleting: 34 for
    // a machine and 35 for an assembly with tools run through WriteAllOrNone, 36 for everything
    // else deletes directly.
    const ToolItemKind kind = ListaTabellaBox->ItemKind(highlighted);
    const int question = kind == ToolItemKind::Machine ? 34 : kind == ToolItemKind::AssemblyWithTools ? 35 : 36;
    if (!ask(v.MessageTexts[std::size_t(question)], v.MessageTexts[4])) return;
    const auto deleteRows = [&] {
        // Each pass deletes one match and searches again: with three matching rows, the fourth
        // search fails and ends the loop. A failed Delete must leave at once, since the next
        // search would find the same row forever.
        while (t.Active() && t.Locate(rows.fields, rows.values))
            if (!t.Delete()) return false;
        return true;
    };
    // A machine or an assembly goes whole or not at all.
    if (question == 36) deleteRows();
    else WriteAllOrNone(t, deleteRows);
    InserisceCambia->hide();
    v.EditPanelDirty = false;
    // The selection may name rows that have just been deleted, so it is emptied before the list is
    // rebuilt without one.
    v.ClearSelection();
    BuildToolTree(QString(), QString());
    setEnabledAll({CmdCancella, CmdModifica}, false);
    PannelloDB->hide();
}

void TFormMain::CmdClearClick()
{
    if (!AskDiscardEditPanel()) return;
    Variabili.ClearSelection();
    BuildToolTree(QString(), QString());
    setEnabledAll({CmdCancella, CmdModifica, CmdInvioCnc}, false);
    setEnabledAll({CmdInserisce, CMdMacchina, CmdDIretta, CmdHome}, true);
    PannelloDB->hide();
    // With no record selected, the offsets of the last machine no longer apply, so clearing also
    // switches to direct values.
    CmdDIrettaClick();
}

void TFormMain::CmdDIrettaClick()
{
    // Undoes what choosing a machine has set: both offsets return to 0, and both machine captions
    // show the same fixed text.
    TVariabili &v = Variabili;
    v.OffsetD = v.OffsetL = 0;
    VisMacchina->setCaption(v.MessageTexts[45]);
    VisMacchinaT->setCaption(v.MessageTexts[45]);
}

void TFormMain::CmdInvioCncClick()
{
    // While the window is sending it is only brought to the front; rebuilding it then would change
    // its contents in the middle of the transfer.
    if (!FrmCnc) return;
    // Pressed again while the window is open and idle, it is built anew for the assembly
    // selected now, so SEND never carries the offsets of one shown before.
    if (FrmCnc->isVisible() && !FrmCnc->Sending()) FrmCnc->FormShow();
    FrmCnc->show();
    FrmCnc->raise();
    FrmCnc->activateWindow();
}

// ---- Stock ----

void TFormMain::CmdScaricaMagaClick()
{
    TVariabili &v = Variabili;
    dataset::Table &store = TabellaCosti;
    const QString model = EditModello->text();
    // Besides testing the model, this leaves the store table on its row; the quantities read and
    // written below belong to that row.
    if (model.isEmpty() || !store.Active() || !store.Locate(StoreFields::Utensile, model)) return;
    if (forms::dialogs().message(v.MessageTexts[85], v.MessageTexts[54], forms::MsgButtons::YesNo,
                                 forms::MsgIcon::Question) != forms::MsgResult::Yes)
        return;
    int quantity = 0;
    if (!forms::TryStrictInteger(EditQuantita->text(), quantity)) {
        errorBox(forms::NotAnIntegerText(EditQuantita->text()));
        return;
    }
    // With 5 in stock, 2 taken and a Scorta of 4, 3 are left. As 3 is below 4 the notice appears,
    // but it does not stop the booking: 3 is stored all the same.
    const qint64 left = store.FieldByName(StoreFields::Quantita_attuale).AsInteger() - quantity;
    if (left < store.FieldByName(StoreFields::Scorta).AsInteger())
        forms::dialogs().showMessage(v.MessageTexts[84] + QLatin1Char(' ') + v.MessageTexts[80]);
    store.Edit();
    store.FieldByName(StoreFields::Quantita_attuale).SetAsInteger(left);
    store.Post();
}

// ---- Picture ----

void TFormMain::ImmagineCreaClick()
{
    TVariabili &v = Variabili;
    QPixmap picture;
    // When no picture is chosen, the old one, its caption and the changed flag all stay as they
    // were.
    if (!ChooseRecordPicture(BitmapFilter, picture)) return;
    ImmagineCrea->setPicture(picture);
    // The caption names EditPictureFile, the same value CmdOkClick passes on when it replaces or
    // appends a record.
    LblImmagine->setCaption(v.MessageTexts[9] + QLatin1Char(' ') + v.EditPictureFile);
    v.EditPanelDirty = true;
}

// ---- Field handlers ----

void TFormMain::EditMacchinaEnter(QLineEdit *edit) { edit->setStyleSheet(LimeSheet); }

// Clears the whole style sheet, so it suits only edits that carry no other colour.
void TFormMain::EditMacchinaExit(QLineEdit *edit) { edit->setStyleSheet(QString()); }

void TFormMain::EditModelloExit()
{
    // Runs each time the model loses the focus. A model found in the store brings its own picture
    // file, which takes the place of one chosen before; an empty or unknown model leaves the
    // picture alone.
    TVariabili &v = Variabili;
    EditModello->setStyleSheet(QString());
    const QString model = EditModello->text();
    if (model.isEmpty() || !TabellaCosti.Active() || !TabellaCosti.Locate(StoreFields::Utensile, model)) return;
    v.EditPictureFile = TabellaCosti.FieldByName(StoreFields::FileImmagine).AsString();
    LblImmagine->setCaption(v.MessageTexts[9] + QLatin1Char(' ') + v.EditPictureFile);
    QPixmap picture;
    // If the file does not load, the placeholder is shown but the store's file name is kept.
    ImmagineCrea->setPicture(LoadRecordPicture(v.EditPictureFile, picture) ? picture : ImmagineSup->picture());
}

// The flag follows key presses, so filling the edits from a record does not make the panel count
// as changed.
void TFormMain::EditMacchinaKeyPress(QChar &) { Variabili.EditPanelDirty = true; }

void TFormMain::EditAttaccoKeyPress(QChar &) { Variabili.EditPanelDirty = true; }

void TFormMain::EditCommentoKeyPress(QChar &) { Variabili.EditPanelDirty = true; }

void TFormMain::EditUtensileKeyPress(QChar &Key)
{
    const TVariabili &v = Variabili;
    Variabili.EditPanelDirty = true;
    // An assembly name may contain any character. Once the caption has been switched to the tool's
    // and something is selected, the name is limited to digits, "-", "." and backspace.
    if (LblUtensile->caption() != v.MessageTexts[0] && (!v.SelectedTool.isEmpty() || !v.SelectedAssembly.isEmpty()))
        numberKeysOnly(Key);
}

void TFormMain::EditQuantitaKeyPress(QChar &Key)
{
    Variabili.EditPanelDirty = true;
    // Stricter than D and L: neither sign nor decimal point can be typed, matching the whole
    // number that readPanelNumbers expects.
    if (!isDigit(Key) && !isBackspace(Key)) Key = QChar();
}

void TFormMain::EditQuotaXKeyPress(QChar &Key)
{
    Variabili.EditPanelDirty = true;
    numberKeysOnly(Key);
}

void TFormMain::EditQuotaYKeyPress(QChar &Key)
{
    Variabili.EditPanelDirty = true;
    numberKeysOnly(Key);
}

void TFormMain::EditQuotaXDblClick()
{
    // Takes over the instrument's current value; without an instrument the text stays. setText is
    // no key press, so the changed flag has to be set by hand.
    if (QuotaX) EditQuotaX->setText(fixedText(QuotaX->value()));
    Variabili.EditPanelDirty = true;
}

void TFormMain::EditQuotaYDblClick()
{
    // The same for L, read from the other instrument.
    if (QuotaY) EditQuotay->setText(fixedText(QuotaY->value()));
    Variabili.EditPanelDirty = true;
}
