// ResultsWindow: the "Results" window, a table of the results log with Copy (Ctrl+C), Save
// as, Save spectrum and Clear. It only shows and hands on: the rows, their cells and their
// tables come from the log in the core.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "results/results_log.h"
#include "run/table_settings.h"

class QPushButton;
class QTableView;

namespace korvelin {

class ResultsLogModel;

class ResultsWindow final : public QWidget {
public:
    // A window of its own over `owner`, showing `log`, which outlives it. `dialogDirectory`
    // is where its file dialogs start.
    ResultsWindow(QWidget* owner, ResultsLog& log, const std::string& dialogDirectory);
    ~ResultsWindow() override;

    // Adds `row` to the log and shows it as the last row.
    void Add(ResultsLogRow row);
    // Shows the window, raised and active.
    void Open();

    // The commands of the window's buttons and of Ctrl+C.
    void CopySelection();
    void SaveAs();
    void SaveSpectrum();
    void Clear();

    QTableView* Table() const { return table_; }
    // The selected rows, in their order in the log.
    std::vector<int> SelectedRows() const;

private:
    void UpdateButtons();
    // Asks for a file name and writes `bytes` there whole, or says why it could not.
    // Writes the table with `records` beside it (see table_settings.h), all or none.
    void SaveTable(const std::string& initialName, const std::string& bytes,
                   const SettingsRecords& records);

    ResultsLog& log_;
    const std::string& dialogDirectory_;
    ResultsLogModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* saveSpectrum_ = nullptr;
};

} // namespace korvelin
