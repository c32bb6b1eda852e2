// The stand-in opener has its meta-object made from its header.
#include "OpenRecorder.h"
