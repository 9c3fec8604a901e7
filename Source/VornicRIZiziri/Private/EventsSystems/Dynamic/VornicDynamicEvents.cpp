#include "EventsSystems/Dynamic/VornicDynamicEvents.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"
