/*
 * Stacks a dialog's filter layout, its list and a button box in one column, giving the list all
 * spare height.
 */
#include "ListWindowLayout.h"

#include "gui/controls/Controls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

void layOutListWindow(QDialog *dialog, QLayout *filters, QWidget *list,
                      const QList<ListWindowButton> &buttons)
{
    auto *box = new QDialogButtonBox(dialog);
    for (const ListWindowButton &button : buttons) {
        auto *pushButton = numbered(new QPushButton(button.text, dialog), button.id);
        // Not auto-default, so Enter goes to the dialog's own default button rather than to
        // whichever of these has focus.
        pushButton->setAutoDefault(false);
        box->addButton(pushButton, QDialogButtonBox::ActionRole);
        // With the dialog as context, the connection ends when the dialog is destroyed.
        QObject::connect(pushButton, &QPushButton::clicked, dialog, button.run);
    }
    QPushButton *close = box->addButton(QStringLiteral("关闭(&C)"), QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(filters);
    layout->addWidget(list, 1);
    layout->addWidget(box);
}
