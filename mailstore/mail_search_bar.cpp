/*
 * Narrows the mail list to the messages matching the typed words, using a search index created on
 * first need. Each text change restarts a one-shot timer, and when it runs out Search asks the
 * index for file names and hands them to the list as a set. The index's progress and update
 * signals start the same timer, so results catch up while indexing goes on. Rows added to or
 * removed from the list are passed to the index, and the status line is built from the last
 * search's count, the sync's progress and any failure text.
 */
#include "mailstore/mail_search_bar.h"

#include "mailstore/mail_list.h"
#include "mailstore/search_index.h"
#include "mailstore/search_query.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include <optional>
#include <unordered_set>
#include <utility>

namespace tess {

namespace {

constexpr int kTypingPauseMs = 150;

}  // namespace

MailSearchBar::MailSearchBar(MailList& list, std::string mailFolder, std::string databasePath, QWidget* parent)
    : QWidget(parent)
    , list_(list)
    , mailFolder_(std::move(mailFolder))
    , databasePath_(std::move(databasePath))
{
    box_ = new QLineEdit(this);
    box_->setPlaceholderText(QStringLiteral("Search mail (Ctrl+F)"));
    box_->setClearButtonEnabled(true);
    box_->setAccessibleName(QStringLiteral("Search mail"));
    box_->installEventFilter(this);
    status_ = new QLabel(this);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = status_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    status_->setPalette(pal);

    typing_ = new QTimer(this);
    typing_->setSingleShot(true);
    typing_->setInterval(kTypingPauseMs);
    connect(typing_, &QTimer::timeout, this, &MailSearchBar::Search);
    // Start comes at the first change, so the sync is already under way when the pause ends.
    // Starting a running timer begins its 150 ms anew, so quick typing leads to one search.
    connect(box_, &QLineEdit::textChanged, this, [this] {
        Start();
        typing_->start();
    });
    connect(&list_, &MailList::FilesAdded, this, &MailSearchBar::FilesAdded);
    connect(&list_, &MailList::FilesRemoved, this, &MailSearchBar::FilesRemoved);
}

// Defined here because the header only declares MailSearchIndex, and unique_ptr needs the full
// type to delete it.
MailSearchBar::~MailSearchBar() = default;

void MailSearchBar::Start()
{
    if (index_)
        return;
    // The list's rows first: reading them tells of every file, which the sync below covers.
    std::vector<std::string> files = list_.AllFiles();
    const std::string path = databasePath_.empty() ? MailSearchDatabasePath(mailFolder_) : databasePath_;
    index_ = std::make_unique<MailSearchIndex>(path, mailFolder_);
    connect(index_.get(), &MailSearchIndex::Progress, this, [this](int done, int total) {
        unavailable_.clear();
        // At 40 of 100 the line shows 40; at 100 of 100 the value turns to -1 and the progress
        // text goes away.
        indexed_ = done < total ? done : -1;
        total_ = total;
        // What is found grows with the index: a search under way is run again now and then.
        if (!box_->text().isEmpty() && (!typing_->isActive()))
            typing_->start();
        ShowStatus();
    });
    connect(index_.get(), &MailSearchIndex::Unavailable, this, [this](const QString& reason) {
        unavailable_ = reason;
        indexed_ = -1;
        ShowStatus();
    });
    // A running timer is left alone: restarting it at each signal would put the search off for as
    // long as signals came less than 150 ms apart.
    connect(index_.get(), &MailSearchIndex::Updated, this, [this] {
        if (!box_->text().isEmpty() && !typing_->isActive())
            typing_->start();
    });
    // Called after the connections are made, so no signal of the sync is missed.
    index_->Sync(std::move(files));
}

void MailSearchBar::FocusBox()
{
    Start();
    box_->setFocus(Qt::ShortcutFocusReason);
    box_->selectAll();
}

void MailSearchBar::Clear()
{
    box_->clear();
    // Clearing a filled box emits textChanged, which starts the timer, so the stop must follow it.
    // The direct Search then restores the list without the pause.
    typing_->stop();
    Search();
}

void MailSearchBar::Search()
{
    const std::string typed = box_->text().toUtf8().toStdString();
    // Tests the expression, not the raw text, since typed characters may leave nothing to search
    // for.
    if (SearchExpression(typed).empty()) {
        found_ = -1;
        list_.Narrow(std::nullopt);
        ShowStatus();
        return;
    }
    Start();
    const std::optional<std::vector<std::string>> files = index_->Search(typed);
    if (!files) {
        // The list stays whole and every command works; only search waits for the index.
        unavailable_ = QStringLiteral("Search is unavailable: the search index cannot be read now.");
        found_ = -1;
        list_.Narrow(std::nullopt);
        ShowStatus();
        return;
    }
    list_.Narrow(std::unordered_set<std::string>(files->begin(), files->end()));
    // Taken from the list after narrowing, not from the index's result, so the number agrees with
    // the list.
    found_ = list_.count();
    ShowStatus();
}

// With 3 found and 40 of 100 indexed it reads "3 messages found; indexing mail for search: 40 of
// 100".
void MailSearchBar::ShowStatus()
{
    QStringList parts;
    const QLocale locale;
    if (found_ >= 0)
        parts << (found_ == 1 ? QStringLiteral("1 message found") : QStringLiteral("%1 messages found").arg(locale.toString(found_)));
    if (indexed_ >= 0)
        parts << QStringLiteral("indexing mail for search: %1 of %2").arg(locale.toString(indexed_), locale.toString(total_));
    if (!unavailable_.isEmpty())
        parts << unavailable_;
    status_->setText(parts.join(QStringLiteral("; ")));
}

void MailSearchBar::FilesAdded(const std::vector<std::string>& files)
{
    if (!index_)
        return;  // the first sync will find them
    for (const std::string& file : files)
        index_->Add(file);
}

void MailSearchBar::FilesRemoved(const std::vector<std::string>& files)
{
    if (index_) {
        for (const std::string& file : files)
            index_->Remove(file);
    }
    // A count of -1 must stay, or an unsearched list would be reported as found messages.
    if (found_ >= 0) {
        found_ = list_.count();
        ShowStatus();
    }
}

bool MailSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_) {
        // Esc belongs to the box while it has the focus (the main window's Esc stops a page load).
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Accepting the override makes Qt send the key to the box as an ordinary KeyPress,
            // handled below, instead of firing a shortcut.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            Clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MailSearchBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Two fifths of the width, but at least 240 where there is room: 1000 gives 400, 500 gives
    // 240, and 200 gives the box all 200 and the status none.
    const int boxWidth = std::max(width() * 2 / 5, std::min(width(), 240));
    box_->setGeometry(0, 0, boxWidth, height());
    status_->setGeometry(boxWidth + 12, 0, std::max(width() - boxWidth - 12, 0), height());
}

}  // namespace tess
