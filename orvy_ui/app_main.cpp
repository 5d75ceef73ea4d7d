#include "app_entry.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// Entry of the interface library. The shell replaces this placeholder content.
extern "C" Q_DECL_EXPORT int orvyAppStart(const OrvyHostContext *context)
{
    if (!context || !context->window)
        return 1;
    auto *layout = new QVBoxLayout(context->window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("Brisvel ORVY"), context->window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return 0;
}
