#pragma once
// Everything of the core platform layer in one include.
#include "AfxTypes.h"
#include "Archive.h"
#include "CObject.h"
#include "CString.h"
#include "Collections.h"
#include "FileSystem.h"
#include "Geometry.h"
#include "Module.h"
#include "ProcessLifetime.h"
#include "Registry.h"
#include "WinApp.h"
