/*
 * Builds a small fixed-size dialog with a title row, centred lines of text and a button that hides
 * it. All the work is done in the constructor; the widgets belong to the dialog and go with it.
 */
#include "shell/about_window.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace tess {

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QString());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    // Set on the dialog so that the labels inherit the white text and need no palette of their
    // own.
    setPalette(pal);

    auto* name = new QLabel(QStringLiteral("Tessarine"), this);
    QFont big(QStringLiteral("Times New Roman"), 28);
    big.setBold(true);
    name->setFont(big);
    auto* tm = new QLabel(QStringLiteral("TM"), this);
    QFont small(QStringLiteral("Times New Roman"), 7);
    tm->setFont(small);
    // Keeps the small mark at the top of the row, beside the upper part of the large name.
    tm->setAlignment(Qt::AlignTop);
    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch();
    titleRow->addWidget(name);
    titleRow->addWidget(tm);
    titleRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    const char* lines[] = {
        "Tessarine Software Works",
        "Mail and web for the desktop",
        "Questions and reports: help@tessarine.invalid",
        "Updates: the project's home page",
        "Written with Qt, libcurl, SQLite and libsodium",
        "Version 1.0",
        "Free software; see the licence that came with it.",
    };
    for (const char* line : lines) {
        auto* label = new QLabel(QString::fromUtf8(line), this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

    closeButton = new QPushButton(QStringLiteral("&Close"), this);
    layout->addWidget(closeButton, 0, Qt::AlignCenter);
    // Hiding does not delete the dialog, so the same object can be shown again.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);

    // The dialog takes its size from the layout, so a longer line widens it, and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace tess
