#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/settings_store.h"

class QSortFilterProxyModel;

namespace tess {

// The mail index (settings section "Mail") as rows: what the list shows of each stored message,
// and its date. A row's file is read once, when the row is first shown, and kept; rows are
// added and removed in place, so that what a refresh costs follows what changed.
class MailListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MailListModel(QObject* parent = nullptr);

    void SetMailFolder(std::string mailFolder) { mailFolder_ = std::move(mailFolder); }

    // Brings the rows in line with the index entries (key, file name) in their order: rows whose
    // entry is unchanged stay as they are, with what was read of their files.
    void Sync(const SettingsStore::Pairs& entries);
    // Entries first written after those the rows hold, added at the end.
    void Append(SettingsStore::Pairs entries);
    void RemoveRowAt(int row);

    const std::string& KeyAt(int row) const { return rows_[static_cast<std::size_t>(row)]->key; }
    const std::string& FileAt(int row) const { return rows_[static_cast<std::size_t>(row)]->file; }
    // The row's text (first column) and date (second), read from the file when first asked.
    QString TextAt(int row) const;
    QString DateAt(int row) const;
    int Count() const { return static_cast<int>(rows_.size()); }
    // How many rows have had their files read (the others were never shown).
    int DecodedCount() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        std::string key;
        std::string file;
        mutable bool decoded = false;
        mutable QString text;
        mutable QString date;
    };
    static std::unique_ptr<Row> NewRow(const std::string& key, const std::string& file);
    void Decode(const Row& row) const;

    std::string mailFolder_;
    // Each row apart, so that taking one out of a long list moves pointers only.
    std::vector<std::unique_ptr<Row>> rows_;
};

// The mail view's list: the index's rows in the index's order, with a date column, narrowed to
// the messages a search found when one is under way. Row numbers here are those of the rows
// shown.
class MailList : public QTableView {
    Q_OBJECT
public:
    explicit MailList(QWidget* parent = nullptr);
    ~MailList() override;

    // Where the rows come from. The whole section is read once, when the list is first shown or
    // asked about (or Load is called), so that start-up does not wait for a long index; Refresh
    // then reads only what was written since (or the whole section when entries went that this
    // list did not remove).
    void SetSource(SettingsStore* settings, std::string mailFolder);
    void Load();
    void Refresh();
    bool Loaded() const { return loaded_; }

    int count() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // True when the current row is also selected (a command has a message to act on).
    bool RowSelected() const;
    std::string FileAt(int row) const;
    std::string KeyAt(int row) const;
    QString TextAt(int row) const;
    QString DateAt(int row) const;
    // Takes the row out of the list (not out of the index or the mail folder).
    void RemoveRow(int row);

    // Shows only the rows whose file is among files; nullopt shows every row.
    void Narrow(std::optional<std::unordered_set<std::string>> files);
    bool Narrowed() const { return narrowedTo_.has_value(); }
    // Every file the list holds, in order (what the search index must know).
    std::vector<std::string> AllFiles() const;
    // Scrolls the last row into sight.
    void ShowNewest();

    MailListModel& Model()
    {
        EnsureLoaded();
        return *model_;
    }

protected:
    void showEvent(QShowEvent* event) override;

public:

Q_SIGNALS:
    // A row was double-clicked or Enter was pressed on it.
    void RowActivated(int row);
    // Rows came into the list (Load or Refresh) or went out of it: the files.
    void FilesAdded(const std::vector<std::string>& files);
    void FilesRemoved(const std::vector<std::string>& files);

private:
    int SourceRow(int row) const;
    void SetUpColumns();
    void Apply(SettingsStore::SectionTail tail);

    SettingsStore* settings_ = nullptr;
    MailListModel* model_ = nullptr;
    QSortFilterProxyModel* shown_ = nullptr;
    std::optional<std::unordered_set<std::string>> narrowedTo_;
    long long mark_ = 0;
    bool loaded_ = false;
    // Reads the section the first time the rows are wanted.
    void EnsureLoaded() const;
};

}  // namespace tess
