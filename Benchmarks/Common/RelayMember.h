// A member joining a room of the test relay through the viewer's relay socket, as the relay
// benchmarks' members do: hello on opening, then the game thread's queue run until the welcome; and
// a loud frame with a quiet one after it through such a member.
#pragma once

#include "TestServers.h"
#include "ResidentMemory.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySocket.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Tests/EngineTestFixture.h"

#include <string>

namespace BenchRelay
{
	// The member's peer id when Message is its welcome; false for any other message.
	inline bool WelcomeId(const TSharedRef<FJsonObject>& Message, int32& OutId)
	{
		if (VornicCollab::JsonString(Message, TEXT("t"), FString()) != TEXT("welcome"))
		{
			return false;
		}
		OutId = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
		return true;
	}

	// One frame of a member's loop of 60 frames a second (the game thread's queue and the core
	// ticker), then the wait until the next is due (a frame that ran late is not made up for): the
	// seconds the frame took.
	inline double RunPacedFrame(double& NextFrame)
	{
		const double Start = FPlatformTime::Seconds();
		GFrameCounter.fetch_add(1);
		FGameThreadQueue::RunFrame();
		FTSTicker::GetCoreTicker().Tick(1.0f / 60.0f);
		const double Took = FPlatformTime::Seconds() - Start;
		NextFrame = FMath::Max(NextFrame + 1.0 / 60.0, FPlatformTime::Seconds());
		const double Rest = NextFrame - FPlatformTime::Seconds();
		if (Rest > 0.0)
		{
			FPlatformProcess::Sleep(float(Rest));
		}
		return Took;
	}

	// Says hello to Room once the member's socket opens, opens it to the relay at Url and runs the
	// game thread's queue until Welcomed() (the member's handler saw its welcome), for 20 s at the
	// most; false when no welcome came.
	template <typename FWelcomed>
	bool JoinRoom(const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe>& Member, const std::string& Url, const char* Room, FWelcomed&& Welcomed)
	{
		FVornicRelaySocket* const Socket = &Member.Get();
		Member->OnOpened.BindLambda([Socket, Room] {
			const TSharedRef<FJsonObject> Hello = MakeShared<FJsonObject>();
			Hello->SetStringField(TEXT("t"), TEXT("hello"));
			Hello->SetStringField(TEXT("room"), UTF8_TO_TCHAR(Room));
			Socket->Send(Hello);
		});
		Member->Open(UTF8_TO_TCHAR(Url.c_str()), -1, 5.0f);
		const double JoinBy = FPlatformTime::Seconds() + 20.0;
		while (!Welcomed() && FPlatformTime::Seconds() < JoinBy)
		{
			FGameThreadQueue::WaitForWork(0.02);
			FGameThreadQueue::Drain();
		}
		return Welcomed();
	}

	// What a member saw of a loud frame and of a quiet frame sent 0.1 s after it (LoudThenQuiet).
	struct FLoudThenQuiet
	{
		// From each frame's sending to its handler; the loud one's -1 when it did not come.
		double QuietSeconds = -1.0;
		double LoudSeconds = -1.0;
		// The member's longest frame, and the most this process held in RAM above what it held
		// before the loud frame was sent.
		double LongestFrame = 0.0;
		double ExtraMb = 0.0;
	};

	inline bool KindIs(const TSharedRef<FJsonObject>& Message, const TCHAR* Kind) { return VornicCollab::JsonString(Message, TEXT("k"), FString()) == Kind; }

	// A member (the viewer's relay socket on a loop of 60 frames a second) joins Room on a test relay
	// of its own and lists Listed (when given) as its senders; the relay hands it Loud, then Quiet
	// (an event of the kind QuietKind) 0.1 s after it. IsLoud tells the loud frame's message as the
	// member's handler gets it (and may read it as a handler does); LoudGone(Intake) says that the
	// loud frame was dropped. False when the member was not welcomed, or either frame neither came
	// nor was dropped.
	template <typename FIsLoud, typename FLoudGone>
	bool LoudThenQuiet(const char* Room, const std::string& Loud, const std::string& Quiet, const TCHAR* QuietKind, const FVornicRelaySenders* Listed, FIsLoud&& IsLoud,
		FLoudGone&& LoudGone, FLoudThenQuiet& Out)
	{
		Out = FLoudThenQuiet();
		FTestWorld Engine;
		FPlatformTime::DisableManualClock();
		VornicTest::FWebSocketRelayServer Relay;
		const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Member = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("member"));
		int32 MemberId = -1;
		double LoudAt = -1.0;
		double QuietAt = -1.0;
		Member->OnMessage.BindLambda([&](const TSharedRef<FJsonObject>& Message) {
			if (KindIs(Message, QuietKind))
			{
				QuietAt = FPlatformTime::Seconds();
			}
			else if (IsLoud(Message))
			{
				LoudAt = FPlatformTime::Seconds();
			}
			else
			{
				WelcomeId(Message, MemberId);
			}
		});
		if (!JoinRoom(Member, Relay.Url(), Room, [&MemberId] { return MemberId >= 0; }))
		{
			return false;
		}
		if (Listed)
		{
			Member->Intake->SetSenders(*Listed);
		}
		BenchMemory::ResetPeak();
		const double StartMb = BenchMemory::ResidentMegabytes();
		const double LoudSent = FPlatformTime::Seconds();
		Relay.SendAsIs(Room, MemberId, Loud);
		double QuietSent = -1.0;
		double NextFrame = LoudSent;
		while ((QuietAt < 0.0 || (LoudAt < 0.0 && !LoudGone(*Member->Intake))) && FPlatformTime::Seconds() - LoudSent < 60.0)
		{
			if (QuietSent < 0.0 && FPlatformTime::Seconds() - LoudSent >= 0.1)
			{
				QuietSent = FPlatformTime::Seconds();
				Relay.SendAsIs(Room, MemberId, Quiet);
			}
			Out.LongestFrame = FMath::Max(Out.LongestFrame, RunPacedFrame(NextFrame));
		}
		Out.ExtraMb = BenchMemory::PeakResidentMegabytes() - StartMb;
		const bool bLoudDone = LoudAt >= 0.0 || LoudGone(*Member->Intake);
		Member->Close();
		Out.QuietSeconds = QuietAt >= 0.0 && QuietSent >= 0.0 ? QuietAt - QuietSent : -1.0;
		Out.LoudSeconds = LoudAt >= 0.0 ? LoudAt - LoudSent : -1.0;
		return Out.QuietSeconds >= 0.0 && bLoudDone;
	}
}
