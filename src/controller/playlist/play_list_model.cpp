/*
 * Feeds the play-list table from the controller's lists and keeps the user's selection across
 * changes. Questions about rows and cells go on to the controller, so no entry is held here, only
 * the column identifiers and titles, read once from the table's properties. When an entry goes in
 * or out, the selection is shifted first and the model reset second, which makes the view ask for
 * everything again. A row whose path is recorded as missing gets its own tooltip, colour, icon and
 * description.
 */
#include "controller/playlist/play_list_model.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>

#include "controller/controller.h"
#include "controller/playlist/missing_files.h"

namespace rz {

PlayListModel::PlayListModel(RZController& controller, QTableView* table)
    : QAbstractTableModel(table), controller_(controller), table_(table) {
    // Read before setModel, because the view asks for the column count as soon as it has the
    // model. The widths are applied after it, since the header has no sections to size until then.
    identifiers_ = table->property("columnIdentifiers").toStringList();
    titles_ = table->property("columnTitles").toStringList();
    table->setModel(this);
    const QStringList widths = table->property("columnWidths").toStringList();
    QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < widths.size() && column < identifiers_.size(); ++column) {
        bool isNumber = false;
        const int width = widths[column].toInt(&isNumber);
        if (isNumber) {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, width);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }
}

void PlayListModel::reloadData() {
    // Taken before the reset, which clears the selection. A row that no longer exists afterwards
    // is not selected again.
    const int selected = controller_.selectedRow();
    beginResetModel();
    endResetModel();
    if (selected >= 0 && selected < rowCount()) {
        table_->selectionModel()->select(
            index(selected, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void PlayListModel::moveSelectionWithEntries(int row, int by) {
    const int selected = controller_.selectedRow();
    // With row 4 selected, an insertion at 2 gives 5 and a removal at 2 gives 3. Removing the
    // selected row itself changes nothing here: the same index then holds the entry that followed.
    if (selected < 0 || selected < row || (by < 0 && selected == row)) {
        return;
    }
    const int moved = selected + by;
    if (moved >= 0 && moved < rowCount()) {
        table_->selectionModel()->select(
            index(moved, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

int PlayListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children, as the table is flat. Each count asked for here also
    // refreshes the track total below the list.
    return parent.isValid() ? 0 : controller_.numberOfRowsInTableView(table_);
}

int PlayListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(identifiers_.size());
}

QVariant PlayListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= identifiers_.size()) {
        return {};
    }
    const QString& identifier = identifiers_[index.column()];
    if (role == Qt::TextAlignmentRole) {
        const bool isTime = identifier == QLatin1String("IBduration") ||
                            identifier == QLatin1String("IBmarkA") ||
                            identifier == QLatin1String("IBmarkB");
        return isTime ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    const int row = index.row();
    const bool missing = row < controller_.trackArray.size() &&
                         controller_.missingFiles != nullptr &&
                         controller_.missingFiles->contains(controller_.trackArray[row]);
    if (missing) {
        // A row whose file was not found says so, in every column, until it is located.
        if (role == Qt::ToolTipRole) {
            return tr("Not found: %1").arg(controller_.trackArray[row]);
        }
        if (role == Qt::ForegroundRole) {
            return table_->palette().brush(QPalette::Disabled, QPalette::Text);
        }
        if (role == Qt::DecorationRole && identifier == QLatin1String("IBicon")) {
            return table_->style()->standardIcon(QStyle::SP_MessageBoxWarning);
        }
        if (role == Qt::AccessibleDescriptionRole) {
            return tr("File not found");
        }
    }
    if (role != Qt::DisplayRole && role != Qt::DecorationRole) {
        return {};
    }
    const QVariant value = controller_.objectValueForTableColumn(table_, identifier, index.row());
    // An icon is given out only as decoration and anything else only as display text, so one cell
    // never answers both roles.
    const bool isImage = value.canConvert<QIcon>() && value.typeId() == QMetaType::QIcon;
    return (role == Qt::DecorationRole) == isImage ? value : QVariant();
}

QVariant PlayListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= titles_.size()) {
        return {};
    }
    return titles_[section];
}

}  // namespace rz
