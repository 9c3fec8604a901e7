// What one lobby member keeps of the chat of ten guests over thirty seconds. Each guest sends lines
// of 8 MB, nine lines each (what a burst of 16 MiB and thirty seconds of 2 MiB a second of
// characters pay; a sender's budget at the member pays them, FVornicRelayIntake's); the
// member's manager takes each line as its socket hands it over (read from the frame's text, as the
// intake reads it). Counters: the lines listed, the characters the chat keeps, and the growth of the
// member's resident memory over the run once the allocator has handed back what is free (goal: under
// the chat's lines times its line and name caps, a few MB). The "whole" run lifts the caps to a
// frame's length, which is how the chat kept lines before it had caps. It fails unless every line
// was listed.
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelayIntake.h"
#include "Collab/VornicRelaySocket.h"
#include "Engine/GameInstance.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/LoopbackPort.h"
#include "Tests/ScopedSetting.h"
#include "../Common/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

namespace
{
	constexpr int32 NumGuests = 10;
	constexpr double RunSeconds = 30.0;
	constexpr int32 LineBytes = 8000000;
	constexpr int32 FirstGuestId = 100;

	// The resident memory once the allocator has handed back what is free (the read buffers of the
	// frames), so that the growth is what the work keeps.
	double KeptMegabytes()
	{
		malloc_trim(0);
		return BenchMemory::ResidentMegabytes();
	}

	int32 LinesEachGuestAffords()
	{
		const double Budget = 16.0 * 1024 * 1024 + RunSeconds * 2.0 * 1024 * 1024;
		return int32(Budget / double(LineBytes + 100));
	}
}

static void BM_LobbyChatOfTenGuests(benchmark::State& State)
{
	const bool bWhole = State.range(0) != 0;
	const int32 EachSends = LinesEachGuestAffords();
	for (auto _ : State)
	{
		FTestWorld Engine;
		// What the lobby asks of the web service goes to a loopback port where nothing listens.
		FVornicRestAPI::Get().SetServerHostURL(FString::Printf(TEXT("http://127.0.0.1:%d"), VornicTests::FreeLoopbackPort()));
		std::unique_ptr<VornicTests::FScopedSetting> LineCap;
		std::unique_ptr<VornicTests::FScopedSetting> NameCap;
		if (bWhole)
		{
			const FString Frame = FString::FromInt(int32(FVornicRelaySocket::MaxTextFrameBytes));
			LineCap = std::make_unique<VornicTests::FScopedSetting>(VornicCollab::SettingsSection(), TEXT("MaxChatLineChars"), *Frame);
			NameCap = std::make_unique<VornicTests::FScopedSetting>(VornicCollab::SettingsSection(), TEXT("MaxDisplayNameChars"), *Frame);
		}
		UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
		Manager->LobbyGuid = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
		Manager->HandleLobbyMessage(VornicCollab::FromJson(TEXT(R"({"t":"welcome","id":3,"peers":[]})")).ToSharedRef());
		const FString Body = FString::ChrN(LineBytes, TEXT('x'));

		const double Before = KeptMegabytes();
		int32 Sent = 0;
		for (int32 Line = 0; Line < EachSends; ++Line)
		{
			for (int32 Guest = 0; Guest < NumGuests; ++Guest)
			{
				const FString Text = FString::Printf(TEXT(R"({"t":"chat","from":%d,"name":"Guest %d","body":"%d %s"})"), FirstGuestId + Guest, Guest, Sent++, *Body);
				if (const TSharedPtr<FJsonObject> Message = VornicCollab::FromRelayText(Text))
				{
					Manager->HandleLobbyMessage(Message.ToSharedRef());
				}
			}
		}
		const double Grown = KeptMegabytes() - Before;

		int64 Chars = 0;
		int32 Listed = 0;
		for (const FVornicCollabChatLine& Line : Manager->ChatLines)
		{
			Chars += Line.Body.Len() + Line.Name.Len();
			Listed += Line.From >= FirstGuestId ? 1 : 0;
		}
		State.counters["lines_sent"] = double(Sent);
		State.counters["lines_listed"] = double(Listed);
		State.counters["chat_mb"] = double(Chars) * sizeof(TCHAR) / 1e6;
		State.counters["resident_growth_mb"] = Grown;
		State.counters["goal_mb"] = double(UVornicCollabManager::MaxChatLines) * (UVornicCollabManager::MaxChatLineChars + UVornicCollabManager::MaxDisplayNameChars) * sizeof(TCHAR) / 1e6;
		Manager->ChatLines.Reset();
		Manager->LobbyGuid.Empty();
		FVornicRestAPI::Get().SetServerHostURL(FString());
		if (Listed != Sent)
		{
			State.SkipWithError("not every line was listed");
			return;
		}
	}
}
BENCHMARK(BM_LobbyChatOfTenGuests)->Arg(0)->Arg(1)->ArgName("whole")->Unit(benchmark::kMillisecond)->Iterations(1);
