#pragma once

namespace korvel {

class FormController;
class MainWindow;

// The loop dialog (wraps editor lines in a counted loop), shown without waiting. The teach
// window creates it; the controller initialises, shows and ends it.
class LoopDialog
{
public:
    virtual ~LoopDialog() = default;
    virtual void Initialize(MainWindow &window, FormController &controller) = 0;
    // Shows the dialog and returns at once.
    virtual void Show() = 0;
    // Closes the dialog; the controller releases it afterwards.
    virtual void Terminate() = 0;
};

} // namespace korvel
