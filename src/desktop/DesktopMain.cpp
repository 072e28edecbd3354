#include "start/DesktopEntry.h"

#include "app/MurivoApp.h"

int MurivoRunDesktop(const murivo::DesktopStart* start) {
    CMurivoApp app(*start);
    return app.Run();
}
