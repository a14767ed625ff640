/*
 * Checks the recording canvas, the Qt canvas and the choice of the printer in use. The recording
 * tests make drawing calls and then look at the stored list, so they need neither fonts nor a
 * printer. The Qt tests print a job to a PDF in a temporary folder and read back its pages, text
 * and word boxes with the poppler tools, which works only after endDoc has finished the file.
 * Where those tools are missing, such a test is skipped. The last test prints through the shared
 * set-up printer and so has to put its file name back.
 */
#include "PdfText.h"
#include "printing/QtCanvas.h"
#include "printing/RecordingCanvas.h"
#include "forms/DialogService.h"

#include <QApplication>
#include <QFontInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printing;

namespace {
// Fonts and printers in Qt need a QApplication, and a process may have only one. The first test to
// come here creates it and later ones find qApp set; it is never deleted. argc is static because
// QApplication keeps a reference to it.
struct App {
    App() { static int argc = 0; if (!qApp) new QApplication(argc, nullptr); }
};
}

TEST(RecordingCanvas, FixedMetricsFollowTheFont)
{
    RecordingCanvas c;
    EXPECT_EQ(c.textWidth("Ag"), 20);
    EXPECT_EQ(c.textHeight("Ag"), 20);
    c.setFontSize(18);
    c.setBold(true);
    // The expected numbers are exact: at size 18 the height is 36, twice the size, and two bold
    // characters are 38 wide, 19 each.
    EXPECT_EQ(c.textWidth("Lg"), 38);
    EXPECT_EQ(c.textHeight("x"), 36);
    EXPECT_EQ(c.fontPixelsPerInch(), 254);
    EXPECT_EQ(c.pageWidth(), 2000);
    EXPECT_EQ(c.pageHeight(), 2800);
}

TEST(RecordingCanvas, RecordsCallsWithFontAndPage)
{
    RecordingCanvas c;
    c.setTitle("Job");
    ASSERT_TRUE(c.beginDoc());
    EXPECT_TRUE(c.printing());
    EXPECT_EQ(c.pageNumber(), 1);
    c.setFontSize(18);
    c.setBold(true);
    c.textOut(5, 7, "Head");
    c.newPage();
    EXPECT_EQ(c.pageNumber(), 2);
    // Bold goes off after "Head" was drawn. The record must hold the font as it was at the call,
    // so t.bold is still true below.
    c.setBold(false);
    c.moveTo(10, 20);
    c.lineTo(30, 20);
    c.endDoc();
    EXPECT_FALSE(c.printing());

    // ASSERT rather than EXPECT, because the next line indexes the list and would read past an
    // empty one.
    ASSERT_EQ(c.texts().size(), 1u);
    const CanvasCall t = c.texts()[0];
    EXPECT_EQ(t.text, "Head");
    EXPECT_EQ(t.x, 5);
    EXPECT_EQ(t.y, 7);
    EXPECT_EQ(t.size, 18);
    EXPECT_TRUE(t.bold);
    EXPECT_EQ(t.font, "MS Sans Serif");
    EXPECT_EQ(t.page, 1);
    ASSERT_EQ(c.lines().size(), 1u);
    // One record holds both ends of the line: fromX is the 10 of moveTo and x the 30 of lineTo. It
    // belongs to page 2 because newPage came first.
    EXPECT_EQ(c.lines()[0].fromX, 10);
    EXPECT_EQ(c.lines()[0].x, 30);
    EXPECT_EQ(c.lines()[0].page, 2);
    EXPECT_EQ(c.pages(), 2);
    EXPECT_EQ(c.count(CanvasCall::EndDoc), 1);
    EXPECT_EQ(c.calls.front().kind, CanvasCall::Title);
}

TEST(RecordingCanvas, BeginTwiceOrRefusedFailsWithAReason)
{
    RecordingCanvas c;
    ASSERT_TRUE(c.beginDoc());
    EXPECT_FALSE(c.beginDoc());
    EXPECT_FALSE(c.error().isEmpty());
    c.endDoc();
    c.endDoc();   // a second end does nothing
    EXPECT_EQ(c.count(CanvasCall::EndDoc), 1);

    RecordingCanvas refused;
    refused.failBegin = true;
    EXPECT_FALSE(refused.beginDoc());
    EXPECT_FALSE(refused.printing());
    // A refused job has no pages, so newPage must not start counting them.
    refused.newPage();
    EXPECT_EQ(refused.pages(), 0);
}

TEST(Printer, ScopedPrinterIsThePrinterInUse)
{
    App app;
    Canvas *standard = &printer();
    {
        ScopedPrinter scoped;
        // Addresses are compared, as the question is which object is in use, not what it is set
        // to. The inner braces end the ScopedPrinter, after which the former canvas must be back.
        EXPECT_EQ(&printer(), &scoped.canvas);
    }
    EXPECT_EQ(&printer(), standard);
}

TEST(QtCanvas, SansSerifOfTheStationIsDrawnWithDejaVu)
{
    App app;
    EXPECT_EQ(substituteFace("MS Sans Serif"), "DejaVu Sans");
    EXPECT_EQ(substituteFace("Arial"), "Arial");
    QFont f(substituteFace("MS Sans Serif"));
    // QFontInfo tells which font Qt really found, so this holds only where DejaVu Sans is
    // installed.
    EXPECT_EQ(QFontInfo(f).family(), "DejaVu Sans");
}

TEST(QtCanvas, PdfJobHasItsPagesTextAndPositions)
{
    App app;
    if (!pdftest::toolsPresent()) GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("job.pdf");
    QtCanvas c;
    c.setPdfOutput(pdf);
    c.setTitle("Tool list");
    c.setFontName("MS Sans Serif");
    c.setFontSize(10);
    // One dpi in printer pixels is one inch, or 72 points in the PDF. Positions below are given in
    // multiples of it, so the test holds at whatever resolution the printer has.
    const int dpi = c.fontPixelsPerInch();
    EXPECT_GT(dpi, 0);
    const int h10 = c.textHeight("Ag");
    c.setFontSize(18);
    EXPECT_GT(c.textHeight("Ag"), h10);
    c.setFontSize(10);
    EXPECT_GT(c.textWidth("WWWW"), c.textWidth("iiii"));

    ASSERT_TRUE(c.beginDoc()) << c.error().toStdString();
    EXPECT_EQ(c.pageNumber(), 1);
    EXPECT_GT(c.pageWidth(), 0);
    EXPECT_GT(c.pageHeight(), c.pageWidth());
    c.textOut(dpi, dpi, "FIRSTPAGE");
    c.textOut(2 * dpi, 3 * dpi, "LOWER");
    c.moveTo(0, 2 * dpi);
    c.lineTo(c.pageWidth(), 2 * dpi);
    c.newPage();
    EXPECT_EQ(c.pageNumber(), 2);
    c.setBold(true);
    c.textOut(0, 0, "SECONDPAGE");
    c.newPage();   // a page left empty is still a page
    c.endDoc();
    EXPECT_FALSE(c.printing());

    EXPECT_EQ(pdftest::pageCount(pdf), 3);
    EXPECT_TRUE(pdftest::pageText(pdf, 1).contains("FIRSTPAGE"));
    EXPECT_FALSE(pdftest::pageText(pdf, 1).contains("SECONDPAGE"));
    EXPECT_TRUE(pdftest::pageText(pdf, 2).contains("SECONDPAGE"));
    EXPECT_TRUE(pdftest::pageText(pdf, 3).trimmed().isEmpty());

    // Positions are printer pixels from the printable area's corner; (x, y) is the text's top-left.
    const QStringList boxes = pdftest::wordBoxes(pdf, 1);
    // Each drawn word has no spaces, so it gives one box, and the ruled line gives none. After the
    // split, index 0 is the word, 1 its left edge and 2 its top edge.
    ASSERT_EQ(boxes.size(), 2);
    const QStringList a = boxes[0].split(' '), b = boxes[1].split(' ');
    // FIRSTPAGE is at (1, 1) inch and LOWER at (2, 3), so they lie 72 points apart across and 144
    // down. Taking differences leaves the page margins out.
    EXPECT_NEAR(b[1].toDouble() - a[1].toDouble(), 72.0, 1.0);
    EXPECT_NEAR(b[2].toDouble() - a[2].toDouble(), 144.0, 1.0);
    const QStringList corner = pdftest::wordBoxes(pdf, 2).value(0).split(' ');
    // If page 2 had no word, value(0) would be an empty string that splits into a single part, and
    // this stops the test before corner[2] is read.
    ASSERT_EQ(corner.size(), 5);
    EXPECT_NEAR(corner[1].toDouble(), a[1].toDouble() - 72.0, 2.0);   // left margin
    EXPECT_NEAR(corner[2].toDouble(), a[2].toDouble() - 72.0, 2.0);   // top margin: the text hangs below y
    EXPECT_GE(corner[2].toDouble(), 0.0);
}

TEST(QtCanvas, UnwritablePdfRefusesTheJob)
{
    App app;
    QtCanvas c;
    c.setPdfOutput("/nonexistent-folder/x/job.pdf");
    EXPECT_FALSE(c.beginDoc());
    EXPECT_FALSE(c.printing());
    EXPECT_TRUE(c.error().contains("job.pdf"));
    c.textOut(0, 0, "ignored");
    c.newPage();
    c.endDoc();
    EXPECT_EQ(c.pageNumber(), 0);
}

// Without a PDF file of its own the canvas prints on the printer the set-up dialog set up.
TEST(QtCanvas, PrintsOnThePrinterOfTheSetUpDialog)
{
    App app;
    if (!pdftest::toolsPresent()) GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chosen.pdf");
    QPrinter &chosen = forms::setupPrinter();
    chosen.setOutputFormat(QPrinter::PdfFormat);
    chosen.setOutputFileName(pdf);
    QtCanvas c;
    EXPECT_EQ(c.fontPixelsPerInch(), chosen.logicalDpiY());
    c.setTitle("Chosen");
    ASSERT_TRUE(c.beginDoc()) << c.error().toStdString();
    EXPECT_EQ(c.pageWidth(), chosen.width());
    c.textOut(0, 0, "CHOSENPRINTER");
    c.endDoc();
    // The set-up printer outlives this test while the temporary folder does not, so the file name
    // is cleared for whoever prints on it next.
    chosen.setOutputFileName(QString());
    EXPECT_EQ(chosen.docName(), "Chosen");
    EXPECT_EQ(pdftest::pageCount(pdf), 1);
    EXPECT_TRUE(pdftest::pageText(pdf, 1).contains("CHOSENPRINTER"));
}
