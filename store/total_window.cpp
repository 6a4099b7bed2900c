/*
 * Presents a finished total in its own small window. StoreWindow::PurchaseClicked writes the
 * amount into totalBox and then shows the window, so the constructor only builds the controls and
 * connects the two buttons. PurchaseClicked answers with a message and leaves the amount standing,
 * while CancelClicked clears it and hides the window without destroying it.
 */
#include "store/total_window.h"

#include "platform/dialogs.h"
#include "platform/twips.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace tess {
namespace {

void Place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace

// The parent does not embed this widget, because Qt::Window keeps it a window of its own. dialogs_
// is only a reference, so the Dialogs object has to live longer than the window.
TotalWindow::TotalWindow(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(TwipsToPixels(3615), TwipsToPixels(990));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    setPalette(pal);

    totalCaption = new QLabel(QStringLiteral("Your Total Comes To:"), this);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    totalCaption->setFont(font);
    Place(totalCaption, 60, 60, 2700, 375);
    totalBox = new QLineEdit(this);
    Place(totalBox, 2775, 60, 780, 375);
    purchaseButton = new QPushButton(QStringLiteral("&Purchase"), this);
    Place(purchaseButton, 360, 525, 1335, 375);
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    Place(cancelButton, 1920, 525, 1335, 375);

    connect(purchaseButton, &QPushButton::clicked, this, &TotalWindow::PurchaseClicked);
    connect(cancelButton, &QPushButton::clicked, this, &TotalWindow::CancelClicked);
}

void TotalWindow::PurchaseClicked()
{
    dialogs_.Message(kNoAccountService);
}

void TotalWindow::CancelClicked()
{
    totalBox->clear();
    hide();
}

}  // namespace tess
