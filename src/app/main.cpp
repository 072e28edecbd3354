#include "app/MurivoApp.h"

int main(int argc, char** argv) {
    CMurivoApp app(argc, argv);
    return app.Run();
}
