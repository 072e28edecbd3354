#pragma once

// Resource ids of the Windows build (res/murivo.rc).
#define IDS_OLE_INIT_FAILED 100
#define IDR_MURIVO 103
#define IDR_MAINFRAME 128
#define IDI_TRAY 134
#define IDS_APP_TITLE 57344
