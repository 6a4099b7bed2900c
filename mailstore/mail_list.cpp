/*
 * Shows the stored messages as a two-column table whose rows mirror the mail index and whose files
 * are read only when a row's text or date is wanted. MailList asks the settings store for the
 * section or for what was written after mark_, and Apply turns the answer into an Append or a full
 * Sync of MailListModel, then signals which files came or went. During a search the view is
 * switched to a filtering proxy, so row numbers from outside pass through SourceRow before they
 * reach the model. The public questions call EnsureLoaded first, which makes the first reading
 * happen on demand.
 */
#include "mailstore/mail_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>

#include <unordered_map>
#include <utility>

#include "mailstore/message_store.h"
#include "mailstore/mime_message.h"
#include "platform/paths.h"

namespace tess {

namespace {

// Passes the rows whose file a search found; all of them when no search is under way.
class NarrowedRows : public QSortFilterProxyModel {
public:
    // Keeps references to the model and to the caller's optional set, not copies, so both must
    // live as long as the filter is in use. Changing the set changes the filter at once, but the
    // view learns of it only through Update.
    NarrowedRows(const MailListModel& rows, const std::optional<std::unordered_set<std::string>>& files,
                 QObject* parent)
        : QSortFilterProxyModel(parent)
        , rows_(rows)
        , files_(files)
    {
    }
    void Update() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        // No set passes every row; an empty set passes none, as when a search found nothing. The
        // test needs the file name only, so filtering reads no message.
        return !files_ || files_->count(rows_.FileAt(row)) > 0;
    }

private:
    const MailListModel& rows_;
    const std::optional<std::unordered_set<std::string>>& files_;
};

}  // namespace

MailListModel::MailListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

std::unique_ptr<MailListModel::Row> MailListModel::NewRow(const std::string& key, const std::string& file)
{
    auto row = std::make_unique<Row>();
    row->key = key;
    row->file = file;
    return row;
}

void MailListModel::Decode(const Row& row) const
{
    // Reading happens at most once for each Row. The fields it fills are mutable because it is
    // reached from const methods such as data().
    if (row.decoded)
        return;
    const MailListEntry entry = MailListEntryOf(AppendName(mailFolder_, row.file), row.key);
    row.text = QString::fromUtf8(entry.row);
    row.date = QString::fromUtf8(entry.date);
    row.decoded = true;
}

QString MailListModel::TextAt(int row) const
{
    // The row number is not checked here: callers pass 0 to Count() - 1.
    const Row& r = *rows_[static_cast<std::size_t>(row)];
    Decode(r);
    return r.text;
}

QString MailListModel::DateAt(int row) const
{
    const Row& r = *rows_[static_cast<std::size_t>(row)];
    Decode(r);
    return r.date;
}

int MailListModel::DecodedCount() const
{
    int n = 0;
    for (const auto& r : rows_)
        n += r->decoded ? 1 : 0;
    return n;
}

int MailListModel::rowCount(const QModelIndex& parent) const
{
    // In a table the cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : Count();
}

int MailListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant MailListModel::data(const QModelIndex& index, int role) const
{
    // Views also ask for fonts, colours and alignment. Those roles leave here with an empty value,
    // before anything would read the file.
    if (!index.isValid() || index.row() >= Count() || role != Qt::DisplayRole)
        return {};
    return index.column() == 0 ? TextAt(index.row()) : DateAt(index.row());
}

QVariant MailListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Message") : QStringLiteral("Date");
}

void MailListModel::Append(SettingsStore::Pairs entries)
{
    if (entries.empty())
        return;
    // Qt wants the first and the last new row, both included: 2 entries added to 3 rows are
    // announced as 3 to 4. With no entries the last would lie before the first, hence the early
    // return above.
    beginInsertRows(QModelIndex(), Count(), Count() + static_cast<int>(entries.size()) - 1);
    rows_.reserve(rows_.size() + entries.size());
    for (auto& [key, file] : entries) {
        auto row = std::make_unique<Row>();
        row->key = std::move(key);
        row->file = std::move(file);
        rows_.push_back(std::move(row));
    }
    endInsertRows();
}

void MailListModel::RemoveRowAt(int row)
{
    if (row < 0 || row >= Count())
        return;
    // The announcement has to come before the change and endRemoveRows after it, so that views and
    // the filter keep their indexes right.
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void MailListModel::Sync(const SettingsStore::Pairs& entries)
{
    const auto same = [](const Row& row, const std::pair<std::string, std::string>& entry) {
        return row.key == entry.first && row.file == entry.second;
    };
    // The common case: the rows are the first entries, and entries were only added.
    std::size_t common = 0;
    // With rows A, B and entries A, B, C this stops at 2, every row is matched, and only C is
    // appended. An empty list takes this way too.
    while (common < rows_.size() && common < entries.size() && same(*rows_[common], entries[common]))
        ++common;
    if (common == rows_.size()) {
        Append(SettingsStore::Pairs(entries.begin() + static_cast<std::ptrdiff_t>(common), entries.end()));
        return;
    }

    // Rows whose entry went (or now names another file) leave, in runs from the end.
    std::unordered_map<std::string, std::size_t> position;  // key -> place among entries
    position.reserve(entries.size());
    // emplace keeps the first place if a key should occur twice.
    for (std::size_t i = 0; i < entries.size(); ++i)
        position.emplace(entries[i].first, i);
    // A row stays only when both key and file still match. A key that now names another file loses
    // its row here and gets a fresh one below, so text read from the old file is not shown for the
    // new one.
    const auto kept = [&](const Row& row) {
        const auto found = position.find(row.key);
        return found != position.end() && entries[found->second].second == row.file;
    };
    // Going backwards leaves the numbers of the rows still to be looked at unchanged. With rows A,
    // x, y, B and both x and y gone, B is kept, then rows 1 to 2 leave in one step and the walk
    // goes on at A.
    for (int end = Count(); end > 0;) {
        if (kept(*rows_[static_cast<std::size_t>(end - 1)])) {
            --end;
            continue;
        }
        int begin = end - 1;
        while (begin > 0 && !kept(*rows_[static_cast<std::size_t>(begin - 1)]))
            --begin;
        beginRemoveRows(QModelIndex(), begin, end - 1);
        rows_.erase(rows_.begin() + begin, rows_.begin() + end);
        endRemoveRows();
        end = begin;
    }

    // What is left keeps its order in the index; the new entries go in between, in runs.
    std::size_t last = 0;
    // The places of the remaining rows must rise strictly. The first row is exempt from the
    // comparison because last starts at 0, which is also a valid place.
    bool ordered = true;
    for (const auto& row : rows_) {
        const std::size_t at = position[row->key];
        if (row != rows_.front() && at <= last) {
            ordered = false;
            break;
        }
        last = at;
    }
    if (!ordered) {
        // Not an order this list ever had: rows made afresh, keeping what was read of each file.
        std::unordered_map<std::string, std::unique_ptr<Row>> read;
        for (auto& row : rows_)
            read.emplace(row->file, std::move(row));
        // A reset makes the view drop its current row and selection, which the removals and
        // insertions in place do not.
        beginResetModel();
        rows_.clear();
        for (const auto& [key, file] : entries) {
            // A row is carried over with its text only when its key matches too, because what is
            // read depends on both the file and the key.
            const auto found = read.find(file);
            rows_.push_back(found != read.end() && found->second->key == key ? std::move(found->second)
                                                                             : NewRow(key, file));
        }
        endResetModel();
        return;
    }
    // Two cursors walk together, row over the rows and i over the entries. With rows A, C and
    // entries A, B, C, A matches, B is inserted as row 1, and both cursors then stand at 2, where
    // C matches.
    std::size_t row = 0;
    for (std::size_t i = 0; i < entries.size();) {
        if (row < rows_.size() && same(*rows_[row], entries[i])) {
            ++row;
            ++i;
            continue;
        }
        std::size_t end = i;
        // The run ends at the entry the next old row stands for, or at the end of the entries when
        // no old row is left.
        while (end < entries.size() && !(row < rows_.size() && same(*rows_[row], entries[end])))
            ++end;
        beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row + end - i) - 1);
        std::vector<std::unique_ptr<Row>> added;
        for (std::size_t k = i; k < end; ++k)
            added.push_back(NewRow(entries[k].first, entries[k].second));
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
        endInsertRows();
        // Steps over the rows just inserted, back to the old row the next entry is compared with.
        row += end - i;
        i = end;
    }
}

MailList::MailList(QWidget* parent)
    : QTableView(parent)
    , model_(new MailListModel(this))
{
    // The filter is bound to narrowedTo_ itself, so Narrow only has to assign that member and call
    // Update.
    auto* shown = new NarrowedRows(*model_, narrowedTo_, this);
    shown->setSourceModel(model_);
    shown_ = shown;
    // The rows go through the filter only while a search narrows them: a long list's changes
    // then cost the view no more than the row that changed.
    setModel(model_);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the list for the next control instead of stepping from cell to cell.
    setTabKeyNavigation(false);
    // Every row the same height: the view asks only the rows in sight for their text, so a list
    // of years opens without reading every file.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    SetUpColumns();
    // The number sent is that of the row shown, which is what FileAt and the other methods here
    // take.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        Q_EMIT RowActivated(index.row());
    });
}

MailList::~MailList() = default;

void MailList::SetUpColumns()
{
    // Sections exist only once a model with columns is set, so this runs after setModel, and again
    // after each change of model.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The column is made as wide as a date of zeros in the list's own font, plus a margin.
    horizontalHeader()->resizeSection(1, fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 24);
}

void MailList::SetSource(SettingsStore* settings, std::string mailFolder)
{
    settings_ = settings;
    model_->SetMailFolder(std::move(mailFolder));
}

// Brings the rows up to date by the cheapest way the answer allows: fill an empty list, append, or
// compare the whole section.
void MailList::Apply(SettingsStore::SectionTail tail)
{
    if (!tail.ok)
        return;  // a store that cannot be read now leaves the list as it is
    if (tail.whole && model_->Count() == 0) {
        // The first reading: every entry is a new row, nothing to compare.
        std::vector<std::string> files;
        // The names are copied first because the entries are moved into the model below.
        files.reserve(tail.added.size());
        for (const auto& entry : tail.added)
            files.push_back(entry.second);
        model_->Append(std::move(tail.added));
        mark_ = tail.mark;
        if (!files.empty())
            Q_EMIT FilesAdded(files);
        return;
    }
    std::vector<std::string> before;
    // The sum shows whether entries went. With 10 rows and 2 added, a section of 12 only grew; a
    // section of 11 lost one this list still holds, so it must be compared. Without a size there
    // is no such test.
    if (tail.whole || (tail.sized && static_cast<std::size_t>(model_->Count()) + tail.added.size() != tail.size)) {
        // Entries went that this list did not take out (another program, or a key written again):
        // the whole section, compared row by row.
        SettingsStore::Pairs entries = tail.whole ? tail.added : settings_->ReadSection(kMailIndexSection);
        // Leaving before mark_ moves on means the next refresh asks again from the same place.
        if (!tail.whole && !settings_->ErrorText().empty())
            return;
        // Must be taken before Sync, which changes the rows it is compared with.
        before = AllFiles();
        model_->Sync(entries);
        std::unordered_set<std::string> now;
        for (const auto& entry : entries)
            now.insert(entry.second);
        // The differences are taken by file, not by key: a file written again under a new key is
        // reported neither as added nor as removed.
        std::unordered_set<std::string> had(before.begin(), before.end());
        std::vector<std::string> added;
        std::vector<std::string> removed;
        for (const auto& entry : entries)
            if (!had.count(entry.second))
                added.push_back(entry.second);
        for (const std::string& file : before)
            if (!now.count(file))
                removed.push_back(file);
        if (!removed.empty())
            Q_EMIT FilesRemoved(removed);
        if (!added.empty())
            Q_EMIT FilesAdded(added);
    } else if (!tail.added.empty()) {
        model_->Append(tail.added);
        std::vector<std::string> added;
        for (const auto& entry : tail.added)
            added.push_back(entry.second);
        Q_EMIT FilesAdded(added);
    }
    mark_ = tail.mark;
}

void MailList::Load()
{
    if (!settings_)
        return;
    // Position 0 asks for the section from its start.
    SettingsStore::SectionTail whole = settings_->ReadSectionAfter(kMailIndexSection, 0);
    // Set before Apply runs, because Apply and the receivers of its signals may ask for rows, and
    // EnsureLoaded would then start this reading again. A failed first reading leaves it false, so
    // the next question tries once more.
    loaded_ = loaded_ || whole.ok;
    Apply(std::move(whole));
}

void MailList::EnsureLoaded() const
{
    // The rows are what the index holds whoever asks first: reading them is not a change a
    // caller sees.
    if (!loaded_)
        const_cast<MailList*>(this)->Load();
}

void MailList::showEvent(QShowEvent* event)
{
    EnsureLoaded();
    QTableView::showEvent(event);
}

void MailList::Refresh()
{
    // Not read yet: the first reading takes in whatever was written meanwhile.
    if (!loaded_)
        return;
    if (settings_)
        Apply(settings_->ReadSectionAfter(kMailIndexSection, mark_));
}

int MailList::count() const
{
    EnsureLoaded();
    // model() is the filter while a search narrows the list, so this counts the rows shown;
    // Model().Count() counts them all.
    return model()->rowCount();
}

int MailList::SourceRow(int row) const
{
    EnsureLoaded();
    if (row < 0 || row >= count())
        return -1;
    // With the list narrowed to model rows 4 and 9, shown row 1 gives 9. A row outside the list
    // gives -1, which the callers turn into an empty answer.
    return narrowedTo_ ? shown_->mapToSource(shown_->index(row, 0)).row() : row;
}

int MailList::currentRow() const
{
    EnsureLoaded();
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void MailList::setCurrentRow(int row)
{
    EnsureLoaded();
    // Any number out of range clears the current row.
    if (row < 0 || row >= count()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(model()->index(row, 0));
}

bool MailList::RowSelected() const
{
    EnsureLoaded();
    const QModelIndex index = currentIndex();
    // A row can be current, for the keyboard, without being selected, so both are asked.
    return index.isValid() && selectionModel()->isSelected(index);
}

std::string MailList::FileAt(int row) const
{
    const int source = SourceRow(row);
    return source < 0 ? std::string() : model_->FileAt(source);
}

std::string MailList::KeyAt(int row) const
{
    const int source = SourceRow(row);
    return source < 0 ? std::string() : model_->KeyAt(source);
}

QString MailList::TextAt(int row) const
{
    const int source = SourceRow(row);
    return source < 0 ? QString() : model_->TextAt(source);
}

QString MailList::DateAt(int row) const
{
    const int source = SourceRow(row);
    return source < 0 ? QString() : model_->DateAt(source);
}

void MailList::RemoveRow(int row)
{
    const int source = SourceRow(row);
    if (source < 0)
        return;
    // A copy, because FileAt returns a reference into the row that the next line destroys. The
    // caller deletes the index entry as well; an entry left behind would make the count differ and
    // bring the row back.
    const std::string file = model_->FileAt(source);
    model_->RemoveRowAt(source);
    // The section lost one entry the list knows of: the next refresh still adds up.
    Q_EMIT FilesRemoved({file});
}

void MailList::Narrow(std::optional<std::unordered_set<std::string>> files)
{
    EnsureLoaded();
    // Remembered by file before the filter changes, since row numbers mean something else
    // afterwards.
    const std::string current = RowSelected() ? FileAt(currentRow()) : std::string();
    const bool was = narrowedTo_.has_value();
    narrowedTo_ = std::move(files);
    static_cast<NarrowedRows*>(shown_)->Update();
    // The model is exchanged only when a search begins or ends. From one search to the next, the
    // refiltering above is enough.
    if (was != narrowedTo_.has_value()) {
        setModel(narrowedTo_ ? static_cast<QAbstractItemModel*>(shown_) : model_);
        SetUpColumns();
    }
    // The message that was selected stays selected while it is shown.
    for (int row = 0; !current.empty() && row < count(); ++row) {
        if (FileAt(row) == current) {
            setCurrentRow(row);
            break;
        }
    }
}

std::vector<std::string> MailList::AllFiles() const
{
    EnsureLoaded();
    // Taken from the model itself, so a running search leaves nothing out.
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(model_->Count()));
    for (int row = 0; row < model_->Count(); ++row)
        files.push_back(model_->FileAt(row));
    return files;
}

void MailList::ShowNewest()
{
    EnsureLoaded();
    if (count() > 0)
        scrollTo(model()->index(count() - 1, 0));
}

}  // namespace tess
