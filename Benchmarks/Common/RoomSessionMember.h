// A viewer's room session as the member of a room on a test relay, as the relay benchmarks' members
// are: the guest's launch ticket for the room, its frames on the real clock (the budgets and shares
// are of that clock), one engine frame every 1/60 s.
#pragma once

#include "../../Source/VornicRIZiziri/Tests/RoomClock/RoomMachines.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicRelaySocket.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "System/VornicViewerGameState.h"
#include "Tests/GameThreadPump.h"

#include <string>

namespace BenchRelay
{
	class FRoomSessionMember
	{
	public:
		static constexpr double Interval = 1.0 / 60.0;

		// The manual clock is switched off before the member is made, so that everything it makes
		// reads the real one.
		FRoomSessionMember(UGameEngine* Engine, const std::string& Url, const TCHAR* Room, const TCHAR* Lobby, int64 HostUserId)
			: Clock(), Setting(UTF8_TO_TCHAR(Url.c_str())), Member(Engine, 0, Ticket(Room, Lobby, HostUserId)), Session(Member.Session)
		{
			Session->OnWorldBeginPlay(*Member.Machine.World);
			Member.Machine.GameState->SceneStartDelegate.Broadcast();
		}

		// Runs frames until Welcomed() holds, for a minute at the most; the member's relay socket, or
		// null when it was not welcomed.
		template <typename FWelcomed>
		TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Join(FWelcomed&& Welcomed)
		{
			const bool bWelcomed = VornicTests::RunFramesUntil(Welcomed,
				[this] {
					RunFrame();
					FGameThreadQueue::WaitForWork(Interval);
				}, 60.0);
			const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = Session->GetRelaySocket();
			return bWelcomed ? Socket : nullptr;
		}

		// One engine frame of the member.
		void RunFrame()
		{
			GFrameCounter.fetch_add(1);
			FGameThreadQueue::RunFrame();
			FTSTicker::GetCoreTicker().Tick(float(Interval));
			Member.Frame();
		}

		// Waits until the frame after NextFrame is due (a frame that ran late is not made up for).
		static void PaceFrom(double& NextFrame)
		{
			NextFrame = FMath::Max(NextFrame + Interval, FPlatformTime::Seconds());
			const double Rest = NextFrame - FPlatformTime::Seconds();
			if (Rest > 0.0)
			{
				FPlatformProcess::Sleep(float(Rest));
			}
		}

	private:
		struct FRealClock
		{
			FRealClock() { FPlatformTime::DisableManualClock(); }
		};

		static FVornicCollabSceneTicket Ticket(const TCHAR* Room, const TCHAR* Lobby, int64 HostUserId)
		{
			FVornicCollabSceneTicket Made = VornicRoomTests::LaunchTicket(false, Room);
			Made.LobbyGuid = Lobby;
			Made.UserId = 7;
			Made.HostUserId = HostUserId;
			return Made;
		}

		FRealClock Clock;
		VornicRoomTests::FRelaySetting Setting;
		VornicRoomTests::FViewerMachine Member;

	public:
		UVornicCollabSceneSession* const Session;
	};
}
