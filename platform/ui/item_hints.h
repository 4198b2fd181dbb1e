#pragma once

#include <QObject>

class QAbstractItemView;

namespace korvanex {

// Makes the cell under the pointer in an item view tell its whole text as the hint (shown in
// the window's status line) when the column is too narrow to show it, so a long name can be
// read without widening anything. Over a cell shown whole, the view's own hint, or that of its
// containers, applies as before. Lives as long as the view (it is the viewport's child).
class ItemHints : public QObject {
    Q_OBJECT
public:
    // Installs itself on `view`'s viewport and switches mouse tracking on there.
    static ItemHints* install(QAbstractItemView* view);

    // The hint for the cell at `pos` (viewport coordinates): its text when cut, else empty.
    QString hintAt(const QPoint& pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ItemHints(QAbstractItemView* view);
    QAbstractItemView* m_view;
};

}  // namespace korvanex
