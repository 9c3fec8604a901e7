// A dedicated server's check of a joining player's account with the web service (its stand-in):
// only the service's record of the named account confirms it; every other outcome is a guest and
// one log line (a line an interval, counting the others), a claim that could not be a plain id and
// token is sent nowhere, the check ends within the time the login has left, and a cancelled one lets
// go of its request at once without a word.
#include "../Play/PlayTestWorld.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDeviceMemory.h"
#include "Rest/VornicRestAPI.h"
#include "SilentPort.h"
#include "Tests/ScopedSetting.h"
#include "WebServiceStandIn.h"
#include "WireListener.h"

#include <chrono>
#include <string>
#include <thread>

namespace
{
	using namespace VornicPlayTests;

	class JoiningAccountCheck : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Web.AddAccount("tok-ann", "u-1", "Ann", "ann@example.com", 7);
			Web.AddAccount("tok-bob", "u-2", "Bob", "bob@example.com", 8);
			Web.SetAnswerWhenHeaderHas("GET", "/user/display", "Authorization", "tok-nameless", 200, R"({"status":true,"data":{"name":"Ann"}})");
			Web.SetAnswerWhenHeaderHas("GET", "/user/display", "Authorization", "tok-huge", 200,
				R"({"status":true,"data":{"guid":"u-1","about":")" + std::string(100 * 1024, 'x') + R"("}})");
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Web.Origin().c_str()));
		}
		void TearDown() override { FVornicRestAPI::Get().SetServerHostURL(FString()); }

		// The id the check gave (with TimeLimit left of the login's time; 0: no limit), "<none>" when
		// it did not answer in time.
		static FString Check(FPlayWorld& World, const FString& Id, const FString& Token, double TimeLimit = 0.0)
		{
			TOptional<FString> Result;
			World.GameMode->CheckJoiningAccount(Id, Token, TimeLimit, [&Result](const FUniqueNetIdRepl& Confirmed) { Result = Confirmed.ToString(); });
			TickUntil(World, [&] { return Result.IsSet(); });
			return Result.IsSet() ? Result.GetValue() : FString(TEXT("<none>"));
		}

		// Ticks the world until Done holds (fifteen seconds at most).
		static bool TickUntil(FPlayWorld& World, TFunctionRef<bool()> Done)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
			while (!Done() && std::chrono::steady_clock::now() < Deadline)
			{
				World.Tick(0.0f);
				std::this_thread::sleep_for(std::chrono::milliseconds(3));
			}
			return Done();
		}

		VornicTest::FWebServiceStandIn Web;
	};
}

TEST_F(JoiningAccountCheck, OnlyTheServicesRecordOfTheNamedAccountConfirmsIt)
{
	FPlayOptions Options;
	Options.NetMode = NM_DedicatedServer;
	FPlayWorld World(Options);
	struct FCase
	{
		const char* What;
		FString Id;
		FString Token;
		FString Confirmed;
		bool bAsked;
	};
	const FCase Cases[] = {
		{"the account's own token", TEXT("u-1"), TEXT("tok-ann"), TEXT("u-1"), true},
		{"another account's token", TEXT("u-1"), TEXT("tok-bob"), TEXT(""), true},
		{"a token the service refuses", TEXT("u-1"), TEXT("tok-nobody"), TEXT(""), true},
		{"an answer without an id", TEXT("u-1"), TEXT("tok-nameless"), TEXT(""), true},
		{"an answer over the cap", TEXT("u-1"), TEXT("tok-huge"), TEXT(""), true},
		{"a token that would end its header", TEXT("u-1"), TEXT("tok-ann\r\nX-Account: u-1"), TEXT(""), false},
		{"a token with a space", TEXT("u-1"), TEXT("tok ann"), TEXT(""), false},
		{"a token over the cap", TEXT("u-1"), FString::ChrN(5000, TCHAR('a')), TEXT(""), false},
		{"an id that would add a log line", TEXT("u-1\nforged"), TEXT("tok-ann"), TEXT(""), false},
		{"no token", TEXT("u-1"), TEXT(""), TEXT(""), false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// Each case in a log interval of its own.
		FPlatformTime::AdvanceManualClock(1.0);
		FScopedLogCapture Log;
		const size_t Before = Web.Requests().size();
		EXPECT_EQ(Check(World, Case.Id, Case.Token), Case.Confirmed);
		const std::vector<VornicTest::FWebServiceRequest> Requests = Web.Requests();
		ASSERT_EQ(Requests.size() - Before, Case.bAsked ? 1u : 0u);
		if (Case.bAsked)
		{
			EXPECT_EQ(Requests.back().Target, "/user/display");
			EXPECT_EQ(Requests.back().Header("Authorization"), "Bearer " + std::string(TCHAR_TO_UTF8(*Case.Token)));
		}
		EXPECT_EQ(Log.CountMatching(TEXT("did not confirm the account")), Case.Confirmed.IsEmpty() ? 1 : 0) << TCHAR_TO_UTF8(*Log.GetText());
		EXPECT_EQ(Log.CountMatching(TEXT("tok")), 0) << "a token was logged: " << TCHAR_TO_UTF8(*Log.GetText());
	}
}

TEST_F(JoiningAccountCheck, TheCapsOfAClaimAndOfTheAnswerFollowTheirSettings)
{
	FPlayOptions Options;
	Options.NetMode = NM_DedicatedServer;
	FPlayWorld World(Options);
	const TCHAR* const Section = TEXT("/Script/VornicRIZiziri.VornicViewerGameMode");
	struct FCase
	{
		const char* What;
		const TCHAR* Key;
		const TCHAR* Value;
		FString Id;
		FString Confirmed;
		bool bAsked;
	};
	const FCase Cases[] = {
		{"an id as long as allowed", TEXT("MaxJoiningAccountIdChars"), TEXT("3"), TEXT("u-1"), TEXT("u-1"), true},
		{"an id one character longer", TEXT("MaxJoiningAccountIdChars"), TEXT("2"), TEXT("u-1"), TEXT(""), false},
		{"a token as long as allowed", TEXT("MaxJoiningAccountTokenChars"), TEXT("7"), TEXT("u-1"), TEXT("u-1"), true},
		{"a token one character longer", TEXT("MaxJoiningAccountTokenChars"), TEXT("6"), TEXT("u-1"), TEXT(""), false},
		{"an answer longer than allowed", TEXT("MaxJoiningAccountAnswerBytes"), TEXT("16"), TEXT("u-1"), TEXT(""), true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		GConfig->SetString(Section, Case.Key, Case.Value, GGameIni);
		const size_t Before = Web.Requests().size();
		EXPECT_EQ(Check(World, Case.Id, TEXT("tok-ann")), Case.Confirmed);
		EXPECT_EQ(Web.Requests().size() - Before, Case.bAsked ? 1u : 0u);
		GConfig->RemoveKey(Section, Case.Key, GGameIni);
	}
}

TEST_F(JoiningAccountCheck, OffADedicatedServerEveryJoiningPlayerIsAGuestAndNoTokenGoesOut)
{
	for (const ENetMode Mode : {NM_ListenServer, NM_Standalone})
	{
		FPlayOptions Options;
		Options.NetMode = Mode;
		FPlayWorld World(Options);
		EXPECT_EQ(Check(World, TEXT("u-1"), TEXT("tok-ann")), TEXT(""));
	}
	EXPECT_TRUE(Web.Requests().empty());
}

TEST_F(JoiningAccountCheck, ACheckEndsWithinTheTimeTheLoginHasLeftAndSaysOnlyWhatItKnows)
{
	const VornicTest::FSilentPort Silent;
	ASSERT_NE(Silent.Port, 0);
	FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Silent.Origin().c_str()));
	FPlayOptions Options;
	Options.NetMode = NM_DedicatedServer;
	FPlayWorld World(Options);
	AVornicViewerGameMode* GameMode = World.GameMode;
	ASSERT_NE(GameMode, nullptr);
	GameMode->JoiningAccountCheckSeconds = 60.0f;
	// A service that never answers: the check gives up when the login's time is up, not after its own 60 s.
	FScopedLogCapture Log;
	EXPECT_EQ(Check(World, TEXT("u-1"), TEXT("tok-ann"), 1.0), TEXT(""));
	// What became of the player its login says: the check's line is no warning and does not say it.
	EXPECT_EQ(Log.CountMatching(TEXT("did not confirm the account")), 1) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_EQ(Log.CountMatching(TEXT(""), FName(TEXT("LogVornicJoiningAccount")), ELogVerbosity::Warning), 0) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_EQ(Log.CountMatching(TEXT("guest")), 0) << TCHAR_TO_UTF8(*Log.GetText());
}

TEST_F(JoiningAccountCheck, OnlyADedicatedServerWithTheSettingAdmitsOnlyConfirmedAccounts)
{
	for (const ENetMode Mode : {NM_DedicatedServer, NM_ListenServer, NM_Standalone})
	{
		FPlayOptions Options;
		Options.NetMode = Mode;
		FPlayWorld World(Options);
		AVornicViewerGameMode* GameMode = World.GameMode;
		ASSERT_NE(GameMode, nullptr);
		EXPECT_FALSE(GameMode->AdmitsOnlyConfirmedAccounts());
		GameMode->bAdmitOnlyConfirmedAccounts = true;
		EXPECT_EQ(GameMode->AdmitsOnlyConfirmedAccounts(), Mode == NM_DedicatedServer);
	}
}

TEST_F(JoiningAccountCheck, ClaimsRefusedWithinAnIntervalMakeOneLineAndTheNextLineCountsThem)
{
	FPlayOptions Options;
	Options.NetMode = NM_DedicatedServer;
	FPlayWorld World(Options);
	FScopedLogCapture Log;
	for (int32 Index = 0; Index < 5; ++Index)
	{
		EXPECT_EQ(Check(World, TEXT("u-1"), TEXT("tok-nobody")), TEXT(""));
	}
	EXPECT_EQ(Log.CountMatching(TEXT("did not confirm the account")), 1) << TCHAR_TO_UTF8(*Log.GetText());
	FPlatformTime::AdvanceManualClock(1.0);
	EXPECT_EQ(Check(World, TEXT("u-1"), TEXT("tok-bob")), TEXT(""));
	EXPECT_EQ(Log.CountMatching(TEXT("did not confirm the account")), 2) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_EQ(Log.CountMatching(TEXT("(4 more were not confirmed since the last line)")), 1) << TCHAR_TO_UTF8(*Log.GetText());
}

TEST_F(JoiningAccountCheck, ACancelledCheckLetsGoOfItsWebConnectionAtOnceAndSaysNothing)
{
	// The service holds every answer for seconds: sixteen checks fill the HTTP layer's connections
	// to it, and are cancelled (their players went).
	Web.SetAnswerDelayMilliseconds(2000);
	FPlayOptions Options;
	Options.NetMode = NM_DedicatedServer;
	FPlayWorld World(Options);
	FScopedLogCapture Log;
	constexpr int32 Abandoned = 16;
	TArray<FString> Results;
	TArray<TFunction<void()>> Cancels;
	for (int32 Index = 0; Index < Abandoned; ++Index)
	{
		Cancels.Add(World.GameMode->CheckJoiningAccount(TEXT("u-1"), TEXT("tok-ann"), 0.0, [&Results](const FUniqueNetIdRepl& Confirmed) { Results.Add(Confirmed.ToString()); }));
		ASSERT_TRUE(Cancels.Last());
	}
	ASSERT_TRUE(TickUntil(World, [&] { return Web.Requests().size() == size_t(Abandoned); }));
	for (const TFunction<void()>& Cancel : Cancels)
	{
		Cancel();
	}
	// Each answers once, as a guest, once it has let go.
	ASSERT_TRUE(TickUntil(World, [&] { return Results.Num() == Abandoned; }));
	for (const FString& Result : Results)
	{
		EXPECT_EQ(Result, TEXT(""));
	}
	// The next check reaches the service before any held answer went: it waits behind none of them.
	TOptional<FString> Honest;
	World.GameMode->CheckJoiningAccount(TEXT("u-1"), TEXT("tok-ann"), 0.0, [&Honest](const FUniqueNetIdRepl& Confirmed) { Honest = Confirmed.ToString(); });
	ASSERT_TRUE(TickUntil(World, [&] { return Web.Requests().size() == size_t(Abandoned + 1); }));
	EXPECT_EQ(Web.AnswersSent(), 0);
	ASSERT_TRUE(TickUntil(World, [&] { return Honest.IsSet(); }));
	EXPECT_EQ(Honest.GetValue(), TEXT("u-1"));
	EXPECT_EQ(Results.Num(), Abandoned);
	EXPECT_EQ(Log.CountMatching(TEXT("did not confirm the account")), 0) << TCHAR_TO_UTF8(*Log.GetText());
}

// The door's checks have connections of their own to the web service: while the requests a guest can
// make the server send there (its scene's scripts) and the server's own other requests hold every
// connection their pools allow to that host, a joiner's check goes out and is answered at once.
TEST_F(JoiningAccountCheck, AChecksConnectionIsNeverOneThatOtherRequestsHold)
{
	const VornicTests::FScopedSetting Two(TEXT("HTTP"), TEXT("MaxConnectionsPerHost"), TEXT("2"));
	VornicTest::FWireListener Service(R"({"status":true,"data":{"guid":"u-1","user_id":7}})");
	FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
	FPlayOptions Options;
	Options.NetMode = NM_DedicatedServer;
	FPlayWorld World(Options);
	const FString Held = UTF8_TO_TCHAR(Service.Url("/hold").c_str());
	for (int32 Index = 0; Index < 2; ++Index)
	{
		UVornicLuaHttpRequest* Script = NewObject<UVornicLuaHttpRequest>(World.GameState);
		Script->SetEndpoint(Held);
		Script->ProcessRequest(-1);
	}
	TArray<FHttpRequestRef> Own;
	for (int32 Index = 0; Index < 2; ++Index)
	{
		Own.Add(FHttpModule::Get().CreateRequest());
		Own.Last()->SetURL(Held);
		Own.Last()->ProcessRequest();
	}
	ASSERT_TRUE(TickUntil(World, [&] { return Service.RequestsRead() == 4; }));
	EXPECT_EQ(Check(World, TEXT("u-1"), TEXT("tok-ann")), TEXT("u-1"));
	for (const FHttpRequestRef& Request : Own)
	{
		Request->CancelRequest();
	}
}
