// The "Results" window.
#include "app/results_window.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/user_messages.h"
#include "widgets/common_dialogs.h"
#include "widgets/help_viewer.h"

namespace korvelin {

namespace {

// Counted from 0, so this is the second column; it has to follow the recording's place if the
// log's columns are reordered.
constexpr int FileColumn = 1;

} // namespace

// The log's rows and columns as a Qt table. The file column shows the recording's name; its
// path is the tooltip and what Copy and Save as write.
class ResultsLogModel final : public QAbstractTableModel {
public:
    // Keeps a reference, so the log must outlive the model. It is const here; Add and Clear take
    // the writable log as an argument, which must be this same one.
    ResultsLogModel(QObject* parent, const ResultsLog& log)
        : QAbstractTableModel(parent), log_(log) {}

    int rowCount(const QModelIndex& parent) const override {
        // The table is flat: a valid parent is a cell, and cells have no rows or columns beneath
        // them.
        return parent.isValid() ? 0 : static_cast<int>(log_.Rows().size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(ResultsLogColumns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Other roles get an empty value, which leaves fonts, colours and alignment to the view's
        // defaults.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
            return {};
        }
        const std::string cell = ResultsLogCell(log_.Rows()[static_cast<std::size_t>(index.row())],
                                                static_cast<std::size_t>(index.column()));
        const QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        // Only the displayed text is shortened: /data/day2/cell7.abf shows as cell7.abf, while the
        // tooltip role falls through to the full path.
        if (role == Qt::DisplayRole && index.column() == FileColumn) {
            return QFileInfo(text).fileName();
        }
        return text;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        if (orientation == Qt::Vertical) {
            // Row sections count from 0, so the first result is labelled 1.
            return section + 1;
        }
        const std::string_view name = ResultsLogColumns[static_cast<std::size_t>(section)];
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }

    void Add(ResultsLog& log, ResultsLogRow row) {
        // The new row's index is the count before adding: with 3 rows, 3 is both the first and
        // last inserted index. Qt needs the begin call before the log changes and the end call
        // after it, or the view's rows no longer match the log.
        const int at = rowCount({});
        beginInsertRows({}, at, at);
        log.Add(std::move(row));
        endInsertRows();
    }
    void Clear(ResultsLog& log) {
        // A reset makes the view drop its selection and every index it holds, which would
        // otherwise point at rows that are gone.
        beginResetModel();
        log.Clear();
        endResetModel();
    }

private:
    const ResultsLog& log_;
};

// Qt::Window makes this a top-level window of its own although it has an owner. The log and the
// directory come from the owner and must outlive it.
ResultsWindow::ResultsWindow(QWidget* owner, ResultsLog& log, const std::string& dialogDirectory)
    : QWidget(owner, Qt::Window), log_(log), dialogDirectory_(dialogDirectory) {
    setWindowTitle(QStringLiteral("Results"));
    model_ = new ResultsLogModel(this, log_);
    table_ = new QTableView(this);
    table_->setModel(model_);
    // selectedRows() reports a row only when all its columns are selected, so SelectedRows relies
    // on whole rows being picked.
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* saveAs = new QPushButton(QStringLiteral("Save &as\u2026"), this);
    saveSpectrum_ = new QPushButton(QStringLiteral("Save &spectrum\u2026"), this);
    auto* clear = new QPushButton(QStringLiteral("&Clear"), this);
    for (QPushButton* button : {saveAs, saveSpectrum_, clear}) {
        button->setAutoDefault(false);
    }
    connect(saveAs, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(saveSpectrum_, &QPushButton::clicked, this, [this] { SaveSpectrum(); });
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    // Copy works whichever widget of this window has the focus, not just the table.
    copy->setContext(Qt::WindowShortcut);
    connect(copy, &QShortcut::activated, this, [this] { CopySelection(); });
    CloseWithEscAndCtrlW(this);
    // setModel creates the selection model, so this must come after it; setting another model
    // later would replace the selection model and leave this connection on the old one.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    // A selection model emits no selectionChanged when its model is reset, so Clear needs this
    // second route to grey the spectrum button.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveAs);
    buttons->addWidget(saveSpectrum_);
    buttons->addStretch();
    buttons->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    resize(760, 300);
    UpdateButtons();
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::Add(ResultsLogRow row) {
    // Added through the model rather than to log_ directly, so that the table is told of the new
    // row.
    model_->Add(log_, std::move(row));
    // Measuring every cell again is the costly part of a row; a hidden window does it once,
    // when it opens.
    if (isVisible()) {
        table_->resizeColumnsToContents();
    }
    table_->scrollToBottom();
}

void ResultsWindow::Open() {
    if (!isVisible()) {
        // Catches up on the rows added while the window was hidden; while it is visible, Add keeps
        // the widths current.
        table_->resizeColumnsToContents();
    }
    show();
    raise();
    activateWindow();
}

std::vector<int> ResultsWindow::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    // The selection model lists rows in no promised order; sorting makes rows picked as 4, 1, 3
    // come out as 1, 3, 4, the order of the log.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ResultsWindow::UpdateButtons() {
    const std::vector<int> rows = SelectedRows();
    // The size test comes first, so front() is not reached with an empty selection. Only a single
    // Fourier result enables the button.
    saveSpectrum_->setEnabled(rows.size() == 1 &&
                              log_.Rows()[static_cast<std::size_t>(rows.front())].Kind ==
                                  ResultKind::Fourier);
}

void ResultsWindow::CopySelection() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        // With nothing selected, the clipboard keeps what it held.
        return;
    }
    const std::string tsv = log_.Table(TableFormat::Tsv, rows);
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(tsv.data(), static_cast<qsizetype>(tsv.size())));
}

// Shared by SaveAs and SaveSpectrum: asks for a path, writes the bytes with any settings records,
// and reports a failure to the user. Cancelling the dialog writes nothing.
void ResultsWindow::SaveTable(const std::string& initialName, const std::string& bytes,
                              const SettingsRecords& records) {
    FileDialogRequest request;
    request.FilterDescription = "CSV table (*.csv)";
    request.FilterPattern = "*.csv";
    request.FilterIndex = 1;
    request.DefaultExtension = "csv";
    request.InitialName = initialName;
    request.InitialDirectory = dialogDirectory_;
    request.OverwritePrompt = true;
    const FileDialogResult chosen = Dialogs().SaveFile(this, request);
    if (!chosen.Confirmed) {
        return;
    }
    std::string error;
    if (!WriteTableWithSettings(chosen.Path, bytes, records, error)) {
        // The message names the file that failed: the table, or a settings record beside it.
        const std::string table = "Cannot write " + chosen.Path + ": ";
        if (error.starts_with(table)) {
            // The path goes in separately, so the prefix is cut off: "Cannot write a.csv: disk
            // full" passes on "disk full". Any other error is passed whole, with the settings
            // folder.
            ShowCannotWrite(this, chosen.Path, error.substr(table.size()));
        } else {
            ShowCannotWrite(this, SettingsFolderOf(chosen.Path), error);
        }
    }
}

// The log's CSV goes out with the settings records its rows start from, so that
// korvelin-batch --recompute can check it.
void ResultsWindow::SaveAs() {
    SettingsRecords records;
    for (const ResultsLogRow& row : log_.Rows()) {
        if (row.StartRecord) {
            // Keyed by the settings' SHA-256, so rows that start from the same settings refer to
            // the same record. Rows without a start record are still in the table.
            records.emplace(row.SettingsSha256, *row.StartRecord);
        }
    }
    // Writes the whole log whatever is selected, unlike CopySelection.
    SaveTable("results.csv", log_.Table(TableFormat::Csv), records);
}

void ResultsWindow::SaveSpectrum() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1) {
        return;
    }
    const std::string table = log_.SpectrumCsv(rows.front());
    // An empty text means the row has no spectrum to save, so no file dialog opens.
    if (!table.empty()) {
        SaveTable("spectrum.csv", table, {});
    }
}

void ResultsWindow::Clear() {
    model_->Clear(log_);
}

} // namespace korvelin
