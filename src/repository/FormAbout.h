#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace korvel {

// The About window: the program's name, its version, the Qt version and the licence line.
class FormAbout : public QDialog
{
public:
    explicit FormAbout(QWidget *parent = nullptr);

    QLabel *lblName() const { return m_name; }
    QLabel *lblVersion() const { return m_version; }
    QLabel *lblQt() const { return m_qt; }
    QLabel *lblLicence() const { return m_licence; }
    QPushButton *cmdOK() const { return m_ok; }

private:
    QLabel *m_name = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_qt = nullptr;
    QLabel *m_licence = nullptr;
    QPushButton *m_ok = nullptr;
};

// The version of this build ("0.1").
const char *ProgramVersion();

} // namespace korvel
