// One machine of a test room for the script objects: its world and room clock (the room harness),
// its active room session, its script utility and dashboard objects, and the script runs finished on
// it.
#pragma once

#include "../RoomClock/RoomHarness.h"

#include "Async/TaskGraphInterfaces.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaDashboard.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Managers/VornicCollabSceneSession.h"

#include <string>

namespace VornicLuaTests
{
	struct FScriptMachine
	{
		FScriptMachine(int32 PeerId, bool bHost) : Machine(PeerId, bHost ? UVornicRoomClock::Host : UVornicRoomClock::Follower, 1.0 / 60.0)
		{
			Events = Machine.Events;
			Utils = NewObject<UVornicLuaManager>(Events);
			Utils->EventManager = Events;
			Utils->GameState = Machine.GameState;
			Board = NewObject<UVornicLuaDashboard>(Events);
			Board->Initialize(Events);
			Session = NewObject<UVornicCollabSceneSession>(Machine.GameState);
			Machine.StartAsConnected(Session, bHost);
			UVornicLuaExecutionManager::Get(Events)->OnExecutionFinished.AddLambda([this](const FVornicFinishedExecution& F) { Finished.Add(F); });
		}

		// Work posted to the game thread, then two frames: next-tick work set during a frame runs in
		// the one after.
		void Tick()
		{
			FGameThreadQueue::Drain();
			Machine.Frame(1.0f / 60.0f);
			Machine.Frame(1.0f / 60.0f);
		}

		UVornicLuaHttpRequest* Request(const std::string& Url, const TCHAR* Verb = TEXT("Request"))
		{
			UVornicLuaHttpRequest* Made = Utils->NewHttpRequest();
			Made->SetEndpoint(UTF8_TO_TCHAR(Url.c_str()));
			Made->SetVerb(Verb);
			return Made;
		}

		const FVornicFinishedExecution* Find(int64 Context) const
		{
			return Finished.FindByPredicate([Context](const FVornicFinishedExecution& F) { return F.ContextID == Context; });
		}

		VornicRoomTests::FRoomMachine Machine;
		AVornicEventManager* Events = nullptr;
		UVornicLuaManager* Utils = nullptr;
		UVornicLuaDashboard* Board = nullptr;
		UVornicCollabSceneSession* Session = nullptr;
		TArray<FVornicFinishedExecution> Finished;
	};
}
