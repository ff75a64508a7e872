#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class QTableView;
class RZController;

namespace rz {

// The play-list table's model: a thin layer that asks the controller, which is the table's data
// source and keeps the entries. The columns are those the table's interface file names in its
// "columnIdentifiers", "columnTitles" and "columnWidths" ("*" stretches) properties.
class PlayListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    PlayListModel(RZController& controller, QTableView* table);

    // Every change of the entries ends here. The selected row stays selected by its index, as
    // the table keeps its selection across a reload.
    void reloadData();
    // An entry was inserted (`by` 1) or removed (`by` -1) at `row`: a selection below it moves
    // with its entry, so that what the user chose stays chosen. Call it once the entries have
    // changed and before reloadData.
    void moveSelectionWithEntries(int row, int by);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RZController& controller_;
    QTableView* table_;
    QStringList identifiers_;
    QStringList titles_;
};

}  // namespace rz
