#pragma once

#include <QDialog>

// The about box, with the licence agreement behind its second button.
class TFrm_system_About : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_system_About(QWidget *parent = nullptr);
};
