#include "teachwin/TeachImages.h"

#include "teachwin/FormMain.h"

namespace korvel {

void LoadTeachImages(FormMain &window)
{
    (void)window;
}

} // namespace korvel
