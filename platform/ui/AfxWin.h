#pragma once
// The whole window library in one include: windows and message maps, dialogs and data
// exchange, the controls, image lists and icons, tooltips, the file dialog.
#include "Controls.h"
#include "DataExchange.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "FileDialog.h"
#include "ImageList.h"
#include "MessageMap.h"
#include "ToolTip.h"
#include "TreeCtrl.h"
#include "Wnd.h"
#include "WinUser.h"
