#pragma once

#include <QWidget>

#include <array>
#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tess {

class Suite;
struct SortRuleFields;

// The sorting window: edits the two sorting rules. Its six rule fields are the rules in force;
// "&Add" stores the selected rule in the settings store, which the next start loads.
class SortingRulesWindow : public QWidget {
    Q_OBJECT
public:
    explicit SortingRulesWindow(Suite& suite, QWidget* parent = nullptr);
    ~SortingRulesWindow() override;

    // Puts the stored rules into the six fields; a missing value becomes a single blank.
    void LoadRules();
    std::array<SortRuleFields, 2> Rules() const;

    // Handlers.
    void ActionComboClick(const QString& item);
    void Search1OptionClick();
    void Search2OptionClick();
    void AddClick();
    void RemoveClick();
    void SaveClick();
    void SortLocationDblClick();
    void SortLocation2Change();

    QLineEdit* search_txt = nullptr;
    QComboBox* actionCombo = nullptr;
    QLineEdit* actionWordBox = nullptr;       // the chosen action word (hidden)
    QPlainTextEdit* locationBox = nullptr;  // the location entry
    QRadioButton* search1_option = nullptr;
    QRadioButton* search2_option = nullptr;
    QLineEdit* sortsearch_txt = nullptr;
    QLineEdit* sorttype_txt = nullptr;
    QLineEdit* sortlocation_txt = nullptr;
    QLineEdit* sortsearch2_txt = nullptr;
    QLineEdit* sorttype2_txt = nullptr;
    QLineEdit* sortlocation2_txt = nullptr;
    QPushButton* add_btn = nullptr;
    QPushButton* remove_btn = nullptr;
    QPushButton* save_btn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QLineEdit* search;
        QLineEdit* type;
        QLineEdit* location;
        const char* section;
    };
    // The row of the selected rule; null when neither option button is on.
    const Row* Selected() const;

    Suite& suite_;
    Row rows_[2];
};

}  // namespace tess
