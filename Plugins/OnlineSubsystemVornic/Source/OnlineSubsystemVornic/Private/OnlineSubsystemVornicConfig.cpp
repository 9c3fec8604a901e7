#include "OnlineSubsystemVornicConfig.h"
