#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTimer;

namespace tess {

class MailList;
class MailSearchIndex;

// The mail view's search: a box whose words narrow the mail list to the messages the search
// index finds (Esc clears it), and beside it a line saying how far the index is built, how many
// messages were found, or that search is unavailable. The index is brought up to date in the
// background once the mail view is first shown, and kept current with the list's rows.
class MailSearchBar : public QWidget {
    Q_OBJECT
public:
    // databasePath: the index's file; empty means the user's cache folder.
    MailSearchBar(MailList& list, std::string mailFolder, std::string databasePath, QWidget* parent = nullptr);
    ~MailSearchBar() override;

    // Brings the index up to date with the list in the background, once.
    void Start();
    // Ctrl+F: the box takes the focus, its text selected.
    void FocusBox();
    // Esc: the box emptied, the whole list shown again.
    void Clear();

    QLineEdit* Box() const { return box_; }
    QLabel* Status() const { return status_; }
    MailSearchIndex* Index() const { return index_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs the words typed and narrows the list (the whole list when there is nothing to search).
    void Search();
    void ShowStatus();
    void FilesAdded(const std::vector<std::string>& files);
    void FilesRemoved(const std::vector<std::string>& files);

    MailList& list_;
    std::string mailFolder_;
    std::string databasePath_;
    std::unique_ptr<MailSearchIndex> index_;
    QLineEdit* box_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* typing_ = nullptr;  // a search starts when typing pauses
    int indexed_ = -1;          // how far the running sync is; -1 when none runs
    int total_ = 0;
    int found_ = -1;            // rows the last search found; -1 when the list is not narrowed
    QString unavailable_;
};

}  // namespace tess
