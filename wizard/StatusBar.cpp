/*
 * Builds three sunken labels of fixed width as child widgets of the bar and reads or writes their
 * texts by index.
 */
#include "wizard/StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    constexpr std::array<int, PanelCount> widths{400, 50, 50};
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new QLabel(this);
        label->setFixedWidth(widths[static_cast<size_t>(i)]);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        if (i == 1)
            label->setAlignment(Qt::AlignCenter);
        addWidget(label);
        FPanels[static_cast<size_t>(i)] = label;
    }
}

QLabel* TStatusBar::Panel(int index) const {
    // An index outside 0 to 2 throws std::out_of_range; a negative one turns into a huge size_t
    // and is refused likewise.
    return FPanels.at(static_cast<size_t>(index));
}

QString TStatusBar::PanelText(int index) const {
    return Panel(index)->text();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
    Panel(index)->setText(text);
}
