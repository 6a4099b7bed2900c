/*
 * Shows a total in a small window of its own and offers two buttons. The constructor leaves Text1
 * empty; bank1::PurchaseClicked fills it before each showing. Command1Clicked only reports that
 * there is no account service, and Command2Clicked empties the box and hides the window, which
 * stays alive for the next purchase.
 */
#include "store/bank2.h"

#include "platform/dialogs.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace tess {
namespace {

void Place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

}  // namespace

// Qt::Window makes this a separate window although it has a parent. The Dialogs reference is kept,
// not owned, so it must outlive the window.
bank2::bank2(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(3615 / 15, 990 / 15);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    setPalette(pal);

    Label1 = new QLabel(QStringLiteral("Your Total Comes To:"), this);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    Label1->setFont(font);
    Place(Label1, 60, 60, 2700, 375);
    Text1 = new QLineEdit(this);
    Place(Text1, 2775, 60, 780, 375);
    Command1 = new QPushButton(QStringLiteral("&Purchase"), this);
    Place(Command1, 360, 525, 1335, 375);
    Command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Place(Command2, 1920, 525, 1335, 375);

    connect(Command1, &QPushButton::clicked, this, &bank2::Command1Clicked);
    connect(Command2, &QPushButton::clicked, this, &bank2::Command2Clicked);
}

void bank2::Command1Clicked()
{
    dialogs_.Message(kNoAccountService);
}

void bank2::Command2Clicked()
{
    Text1->clear();
    hide();
}

}  // namespace tess
