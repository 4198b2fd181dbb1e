/*
 * Watches mouse events on an item view's viewport and gives the viewport the full text of a cell
 * whose column cuts it off. Each move or enter event is turned into a viewport position, hintAt
 * measures the cell there, and the result is stored on the viewport only when it differs from the
 * hint already held.
 */
#include "platform/ui/item_hints.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStyle>

#include "platform/ui/application.h"

namespace korvanex {

ItemHints::ItemHints(QAbstractItemView* view) : QObject(view->viewport()), m_view(view) {}

ItemHints* ItemHints::install(QAbstractItemView* view) {
    auto* hints = new ItemHints(view);
    // Without tracking, Qt sends move events only while a mouse button is held down.
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(hints);
    return hints;
}

QString ItemHints::hintAt(const QPoint& pos) const {
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return {};
    const QRect cell = m_view->visualRect(index);
    int room = cell.width();
    // The item's picture and the margins the style leaves on either side of the text.
    if (!index.data(Qt::DecorationRole).isNull())
        room -= m_view->iconSize().width() + 4;
    // The margin is taken once per side. With a metric of 2, a 100-pixel cell with a 16-pixel icon
    // leaves 100 - 20 - 6 = 74 pixels for the text.
    room -= 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1);
    return m_view->fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

bool ItemHints::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        QWidget* viewport = m_view->viewport();
        // An enter event is not a QMouseEvent, so the cast is limited to moves and the cursor's
        // global position is used instead.
        const QPoint pos = event->type() == QEvent::MouseMove
                               ? static_cast<QMouseEvent*>(event)->position().toPoint()
                               : viewport->mapFromGlobal(QCursor::pos());
        const QString hint = hintAt(pos);
        if (hint != hintOf(viewport)) {
            setHint(viewport, hint);
            if (Application* app = Application::instance())
                app->updateHintFor(viewport);
        }
    }
    // The event is only observed; the view still has to receive it.
    return QObject::eventFilter(watched, event);
}

}  // namespace korvanex
