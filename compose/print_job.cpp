/*
 * Paints text lines page by page on the default printer, or into a PDF file when no printer can be
 * started. PaintLines serves both and needs a painter already begun on the device it is given. The
 * outcome stays Failed until a painter has ended without error.
 */
#include "compose/print_job.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QString>

namespace tess {
namespace {

void PaintLines(QPainter& painter, QPrinter& printer, const std::vector<std::string>& lines)
{
    QFont font(QStringLiteral("Times New Roman"), 12);
    painter.setFont(font);
    // Measured for the printer, so the font heights are in the same pixels as pageHeight.
    const QFontMetrics metrics(painter.font(), &printer);
    const int pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    int y = metrics.ascent();
    for (const std::string& line : lines) {
        // y is the baseline, so the descent below it must still fit.
        if (y + metrics.descent() > pageHeight) {
            printer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(0, y, QString::fromUtf8(line));
        y += metrics.lineSpacing();
    }
}

}  // namespace

PrintOutcome PrintOnDefaultPrinter(const std::vector<std::string>& lines, const std::string& pdfPath)
{
    PrintOutcome outcome;
    {
        QPrinter printer;
        if (!printer.printerName().isEmpty()) {
            QPainter painter;
            if (painter.begin(&printer)) {
                PaintLines(painter, printer, lines);
                // Once painting has begun, a failure here is reported and not followed by the PDF.
                outcome.kind = painter.end() ? PrintOutcome::Printed : PrintOutcome::Failed;
                return outcome;
            }
        }
    }
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(QString::fromUtf8(pdfPath));
    QPainter painter;
    if (!painter.begin(&pdf)) {
        return outcome;
    }
    PaintLines(painter, pdf, lines);
    if (painter.end()) {
        outcome.kind = PrintOutcome::SavedAsPdf;
        outcome.pdfPath = pdfPath;
    }
    return outcome;
}

}  // namespace tess
