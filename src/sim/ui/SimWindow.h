#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QGroupBox;

namespace korvel::sim {

class SimHost;

// The "Virtual CMM" window of the simulated workstation: the probe position, the running task
// with its Complete and Cancel buttons, the operator prompt with Continue, and the transcript
// of controller commands. It shows itself when the host asks (shell shown, AgentShowTop, a task
// or an operator wait that needs the operator). A thin view: every action goes to the host.
class SimWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SimWindow(SimHost &host, QWidget *parent = nullptr);

    // Most transcript lines kept in the list.
    static constexpr int kTranscriptLines = 500;

    // How far one press of a jog button moves the probe, mm.
    static constexpr double kJogStep = 10.0;

    // Jog buttons in the order X-, X+, Y-, Y+, Z-, Z+.
    QPushButton *JogButton(int index) const { return m_jog[index]; }
    QPushButton *CompleteButton() const { return m_complete; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *ContinueButton() const { return m_continue; }
    QListWidget *Transcript() const { return m_transcript; }
    QListWidget *TouchedPoints() const { return m_touches; }
    QString PositionText() const;
    QString TaskTitle() const;
    QString TaskPrompt() const;
    QString PromptText() const;
    // How the workstation reaches its machine ("" for the virtual machine in the program).
    QString LinkText() const;

private:
    void ShowPosition(double x, double y, double z, bool inches);
    void ShowTask(const QString &title, const QString &prompt, bool running);
    void ShowPrompt(const QString &text, bool wait);
    void ClearPrompt();
    void AddTranscript(const QString &command);
    void AddTouch(double x, double y, double z, bool inches);
    void BringUp();
    void UpdateStatus();

    SimHost &m_host;
    QLabel *m_axis[3] = {};
    QLabel *m_status = nullptr;
    QLabel *m_link = nullptr;
    QPushButton *m_jog[6] = {};
    QGroupBox *m_taskBox = nullptr;
    QLabel *m_taskTitle = nullptr;
    QLabel *m_taskPrompt = nullptr;
    QPushButton *m_complete = nullptr;
    QPushButton *m_cancel = nullptr;
    QGroupBox *m_promptBox = nullptr;
    QLabel *m_prompt = nullptr;
    QPushButton *m_continue = nullptr;
    QListWidget *m_transcript = nullptr;
    QListWidget *m_touches = nullptr;
};

} // namespace korvel::sim
