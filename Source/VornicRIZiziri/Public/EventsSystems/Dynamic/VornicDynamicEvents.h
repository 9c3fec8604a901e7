// The event nodes of the dynamic event graph: the base of every event node and one class per event
// kind. Two of them listen to the viewer framework: a user joining the running scene and the
// recognition of a voice command, each only while enabled.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsAssembly.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsGrab.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsHand.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsHover.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsLifecycle.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsMessage.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsNodeMenu.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsOverlap.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsQuery.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsQuiz.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsSnap.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsTriggered.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsUser.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsVoice.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsZone.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsValue.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEvents.generated.h"

class AVornicController;
class AVornicViewerGameMode;
class AVornicViewerGameState;
