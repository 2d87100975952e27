#include "ui/escape_key.h"

#include <QShortcut>
#include <QWidget>

namespace ui {

void HideOnEscape(QWidget& window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, &window, &QWidget::hide);
}

}  // namespace ui
