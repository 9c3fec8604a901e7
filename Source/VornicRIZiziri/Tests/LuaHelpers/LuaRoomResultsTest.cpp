// Scripts in a room: the host alone sends a script's HTTP request and resolves a named key, a user's
// own machine makes that user's dashboard reports; the other machines await the outcome under the
// key that the same call makes everywhere.
#include "LuaRoomMachine.h"

#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "Characters/VornicController.h"
#include "LuaHelpers/VornicLuaDashboard.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>
#include <memory>

using VornicLuaTests::FScriptMachine;
using VornicTests::PumpUntil;

namespace
{
	// Two machines of a room: the user's own (peer 1, which hosts), where User is that user, and
	// another (peer 2), where Proxy stands in for them.
	struct FUserAndStandIn
	{
		FUserAndStandIn()
		{
			Owner.Session->MyPeerId = 1;
			Other.Session->MyPeerId = 2;
			User = Owner.Machine.World->SpawnActor<AVornicController>();
			Proxy = Other.Machine.World->SpawnActor<AVornicController>();
			Proxy->SetIsCollabProxy(true);
			Other.Session->SetPeerUser(1, Proxy);
		}

		FScriptMachine Owner{1, true};
		FScriptMachine Other{2, false};
		AVornicController* User = nullptr;
		AVornicController* Proxy = nullptr;
	};

	// The host's results as the relay would carry them to another machine, in the order given.
	void Relay(FScriptMachine& From, FScriptMachine& To, bool bReversed = false)
	{
		TArray<TSharedRef<FJsonObject>> Results = From.Session->TakeUnsentResults();
		for (int32 Index = 0; Index < Results.Num(); ++Index)
		{
			To.Session->ApplyResult(Results[bReversed ? Results.Num() - 1 - Index : Index]);
		}
	}
}

TEST(LuaRoomResults, OnlyTheHostSendsARequestAndEveryMachineGetsItsOutcome)
{
	FTestWorld Engine;
	VornicTest::FHttpTestServer Server;
	FScriptMachine Host(1, true);
	FScriptMachine Follower(2, false);
	const std::string Ok = Server.Url("/echo");
	const std::string Missing = Server.Url("/status/404");

	// The same logic on both machines: two requests, then one whose context nobody waits for.
	for (FScriptMachine* Machine : {&Host, &Follower})
	{
		Machine->Request(Ok)->ProcessRequest(1);
		Machine->Request(Missing)->ProcessRequest(2);
	}
	UVornicLuaHttpRequest* Unwatched = Host.Request(Ok);
	Unwatched->ProcessRequest(-1);
	ASSERT_TRUE(PumpUntil([&] { return Host.Finished.Num() == 2 && Host.Session->GetUnsentResults().Num() == 3; }));
	EXPECT_EQ(Server.Requests().size(), 3u);
	EXPECT_TRUE(Follower.Finished.IsEmpty());

	// Keys name the verb (a REQUEST as GET), the address and the call's number; the answers are sent
	// in the order they came, which need not be the order of the calls.
	const TArray<TSharedRef<FJsonObject>> Sent = Host.Session->GetUnsentResults();
	auto SentUnder = [&Sent](const FString& Key) -> TSharedPtr<FJsonObject> {
		for (const TSharedRef<FJsonObject>& Result : Sent)
		{
			if (Result->GetStringField(TEXT("key")) == Key)
			{
				return Result;
			}
		}
		return nullptr;
	};
	EXPECT_TRUE(SentUnder(FString::Printf(TEXT("http|GET|%s#1"), UTF8_TO_TCHAR(Ok.c_str()))).IsValid());
	EXPECT_TRUE(SentUnder(FString::Printf(TEXT("http|GET|%s#1"), UTF8_TO_TCHAR(Missing.c_str()))).IsValid());
	const TSharedPtr<FJsonObject> Unwaited = SentUnder(FString::Printf(TEXT("http|GET|%s#2"), UTF8_TO_TCHAR(Ok.c_str())));
	ASSERT_TRUE(Unwaited.IsValid());
	// A success is shared even when no script waits for it on the host.
	EXPECT_TRUE(Unwaited->GetBoolField(TEXT("ok")));

	// Arriving in any order, each result reaches the call that made its key.
	Relay(Host, Follower, true);
	ASSERT_NE(Follower.Find(1), nullptr);
	ASSERT_NE(Follower.Find(2), nullptr);
	EXPECT_TRUE(Follower.Find(1)->bSuccess);
	EXPECT_FALSE(Follower.Find(2)->bSuccess);
	const UVornicLuaHttpRequest* Answered = Cast<UVornicLuaHttpRequest>(static_cast<const FGenericUObjectPointerData&>(*Follower.Find(1)->Outputs[1]).Object.Get());
	const UVornicLuaHttpRequest* HostAnswered = Cast<UVornicLuaHttpRequest>(static_cast<const FGenericUObjectPointerData&>(*Host.Find(1)->Outputs[1]).Object.Get());
	ASSERT_NE(Answered, nullptr);
	ASSERT_NE(HostAnswered, nullptr);
	EXPECT_EQ(Answered->GetResponseCode(), 200);
	EXPECT_EQ(Answered->GetResponseContentAsString(), HostAnswered->GetResponseContentAsString());
	const UVornicLuaHttpRequest* Refused = Cast<UVornicLuaHttpRequest>(static_cast<const FGenericUObjectPointerData&>(*Follower.Find(2)->Outputs[1]).Object.Get());
	EXPECT_EQ(Refused->GetResponseCode(), 404);

	// A result that arrives before the follower's logic reaches the call is taken at once; a second
	// copy of a delivered key changes nothing.
	Follower.Request(Ok)->ProcessRequest(3);
	EXPECT_NE(Follower.Find(3), nullptr);
	const int32 Count = Follower.Finished.Num();
	Follower.Session->ApplyResult(Sent.Num() > 0 ? Sent[0] : MakeShared<FJsonObject>());
	EXPECT_EQ(Follower.Finished.Num(), Count);
	EXPECT_EQ(Server.Requests().size(), 3u);
}

TEST(LuaRoomResults, AFollowerTakesTheHostsBodyTextAsUtf8Bytes)
{
	FScriptMachine Follower(2, false);
	UVornicLuaHttpRequest* Request = Follower.Request("https://service.example/words");
	Request->ProcessRequest(1);
	EXPECT_EQ(Follower.Find(1), nullptr);
	const FString Body = UTF8_TO_TCHAR("gr\xC3\xBC\xC3\x9F \xE2\x9C\x93");
	const TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
	Result->SetStringField(TEXT("key"), TEXT("http|GET|https://service.example/words#1"));
	Result->SetBoolField(TEXT("ok"), true);
	Result->SetNumberField(TEXT("code"), 201);
	Result->SetStringField(TEXT("body"), Body);
	Follower.Session->ApplyResult(Result);
	ASSERT_NE(Follower.Find(1), nullptr);
	EXPECT_TRUE(Follower.Find(1)->bSuccess);
	EXPECT_EQ(Request->GetResponseCode(), 201);
	EXPECT_EQ(Request->GetResponseContentAsString(), Body);
	const char Expected[] = "gr\xC3\xBC\xC3\x9F \xE2\x9C\x93";
	EXPECT_EQ(Request->RequestData.ResponseContent, TArray<uint8>(reinterpret_cast<const uint8*>(Expected), sizeof(Expected) - 1));
}

TEST(LuaRoomResults, TheHostResolvesAKeyForTheRoomAndKeepsTheSecret)
{
	FTestWorld Engine;
	int32 Fetches = 0;
	UVornicData::KeyFetcher = [&Fetches](const FString& Name, FVornicKeyAnswer Answer) {
		++Fetches;
		Answer(Name == TEXT("maps"), Name == TEXT("maps") ? TEXT("s3cret") : TEXT(""), TEXT("https://maps.example"));
	};
	FScriptMachine Host(1, true);
	FScriptMachine Follower(2, false);
	for (FScriptMachine* Machine : {&Host, &Follower})
	{
		Machine->Utils->ResolveKey(TEXT("maps"), 4);
		Machine->Utils->ResolveKey(TEXT("unknown"), 5);
	}
	Host.Tick();
	UVornicData::KeyFetcher = nullptr;
	EXPECT_EQ(Fetches, 2);
	ASSERT_EQ(Host.Finished.Num(), 2);
	const TArray<TSharedRef<FJsonObject>> Sent = Host.Session->GetUnsentResults();
	ASSERT_EQ(Sent.Num(), 2);
	EXPECT_EQ(Sent[0]->GetStringField(TEXT("key")), TEXT("key#1"));
	EXPECT_EQ(Sent[1]->GetStringField(TEXT("key")), TEXT("key#2"));
	// Only the flag travels.
	EXPECT_EQ(Sent[0]->Values.Num(), 2);

	Relay(Host, Follower);
	// Reported on the tick after the answer, like the host's own.
	EXPECT_TRUE(Follower.Finished.IsEmpty());
	Follower.Tick();
	ASSERT_NE(Follower.Find(4), nullptr);
	ASSERT_NE(Follower.Find(5), nullptr);
	EXPECT_TRUE(Follower.Find(4)->bSuccess);
	EXPECT_FALSE(Follower.Find(5)->bSuccess);
	EXPECT_EQ(static_cast<const FStringData&>(*Follower.Find(4)->Outputs[1]).Value, TEXT(""));
	EXPECT_EQ(static_cast<const FStringData&>(*Host.Find(4)->Outputs[1]).Value, TEXT("s3cret"));
}

TEST(LuaRoomResults, KeysCountPerNameAndOnlyTheFirstFourAreKeptForJoiners)
{
	FTestWorld Engine;
	FScriptMachine Host(1, true);
	UVornicCollabSceneSession* Session = Host.Session;
	EXPECT_EQ(Session->NextResultKey(TEXT("shot|5")), TEXT("shot|5#1"));
	EXPECT_EQ(Session->NextResultKey(TEXT("SHOT|5")), TEXT("SHOT|5#2"));
	EXPECT_EQ(Session->NextResultKey(TEXT("shot|6")), TEXT("shot|6#1"));
	for (int32 N = 1; N <= 5; ++N)
	{
		Session->SendResult(FString::Printf(TEXT("dash|1#%d"), N), [](FJsonObject& Result) { Result.SetBoolField(TEXT("ok"), true); });
	}
	EXPECT_EQ(Session->GetUnsentResults().Num(), 5);
	EXPECT_EQ(Session->GetKeptResults().Num(), 4);
	EXPECT_FALSE(Session->GetKeptResults().Contains(TEXT("dash|1#5")));
	// Owed results go out under their key when settled; a token owes at most once.
	Session->OweResult(9, TEXT("upload|1#1"));
	Session->SettleOwedResult(9, [](FJsonObject& Result) { Result.SetBoolField(TEXT("ok"), false); });
	Session->SettleOwedResult(9, [](FJsonObject& Result) { Result.SetBoolField(TEXT("ok"), true); });
	ASSERT_EQ(Session->GetUnsentResults().Num(), 6);
	EXPECT_EQ(Session->GetUnsentResults().Last()->GetStringField(TEXT("key")), TEXT("upload|1#1"));
	EXPECT_FALSE(Session->GetUnsentResults().Last()->GetBoolField(TEXT("ok")));
}

TEST(LuaRoomResults, APeersUserIsReportedByThatPeerAndTheOthersTakeItsAnswer)
{
	FTestWorld Engine;
	FUserAndStandIn Room;
	auto& [Owner, Other, User, Proxy] = Room;
	EXPECT_EQ(Other.Session->PeerIdOf(Proxy), 1);
	EXPECT_EQ(Owner.Session->PeerIdOf(User), 1);
	UVornicLuaDashboard* OwnerBoard = NewObject<UVornicLuaDashboard>(Owner.Events);
	OwnerBoard->Initialize(Owner.Events);
	UVornicLuaDashboard* OtherBoard = NewObject<UVornicLuaDashboard>(Other.Events);
	OtherBoard->Initialize(Other.Events);

	// The owner's machine makes the report (refused here: this run has no dashboard session) and
	// tells the room; the other machine waits for that answer.
	OwnerBoard->ReportValue(User, TEXT("score"), TEXT("7"), 5);
	OtherBoard->ReportValue(Proxy, TEXT("score"), TEXT("7"), 5);
	Owner.Tick();
	Other.Tick();
	ASSERT_NE(Owner.Find(5), nullptr);
	EXPECT_FALSE(Owner.Find(5)->bSuccess);
	EXPECT_EQ(Other.Find(5), nullptr);
	ASSERT_EQ(Owner.Session->GetUnsentResults().Num(), 1);
	EXPECT_EQ(Owner.Session->GetUnsentResults()[0]->GetStringField(TEXT("key")), TEXT("dash|1#1"));
	Relay(Owner, Other);
	Other.Tick();
	ASSERT_NE(Other.Find(5), nullptr);
	EXPECT_FALSE(Other.Find(5)->bSuccess);

	// The next report of that user pairs with the owner's next answer, here a success.
	OtherBoard->ReportFile(Proxy, TEXT("essay"), TEXT("essay.pdf"), 6);
	const TSharedRef<FJsonObject> Answer = MakeShared<FJsonObject>();
	Answer->SetStringField(TEXT("key"), TEXT("dash|1#2"));
	Answer->SetBoolField(TEXT("ok"), true);
	Other.Session->ApplyResult(Answer);
	Other.Tick();
	ASSERT_NE(Other.Find(6), nullptr);
	EXPECT_TRUE(Other.Find(6)->bSuccess);
}

// A user's screenshot in a room: the user's own machine takes it and owes the room its result under
// the user's key; where the user is a stand-in nothing is taken, and the waiting logic goes on with
// the owner's answer when it arrives.
TEST(LuaRoomResults, AUsersScreenshotIsTakenOnItsMachineAndTheOthersTakeTheOwnersResult)
{
	FTestWorld Engine;
	FUserAndStandIn Room;
	auto& [Owner, Other, User, Proxy] = Room;
	UVornicLuaExecutionManager::Get(Owner.Events)->ExpectClientResult(7, User);
	UVornicLuaExecutionManager::Get(Other.Events)->ExpectClientResult(7, Proxy);

	// This owner's machine has no resources utility: its step fails, and the room learns that.
	User->Client_TakeScreenshotToFile_Implementation(TEXT("shot.png"), 7);
	Proxy->Client_TakeScreenshotToFile_Implementation(TEXT("shot.png"), 7);
	Owner.Tick();
	Other.Tick();
	ASSERT_NE(Owner.Find(7), nullptr);
	EXPECT_FALSE(Owner.Find(7)->bSuccess);
	EXPECT_EQ(Other.Find(7), nullptr) << "a stand-in waits for its owner";
	ASSERT_EQ(Owner.Session->GetUnsentResults().Num(), 1);
	EXPECT_EQ(Owner.Session->GetUnsentResults()[0]->GetStringField(TEXT("key")), TEXT("shot|1#1"));
	Relay(Owner, Other);
	Other.Tick();
	ASSERT_NE(Other.Find(7), nullptr);
	EXPECT_FALSE(Other.Find(7)->bSuccess);

	// The user's next screenshot pairs with the owner's next answer, here a picture taken.
	UVornicLuaExecutionManager::Get(Other.Events)->ExpectClientResult(8, Proxy);
	Proxy->Client_TakeScreenshotToFile_Implementation(TEXT("again.png"), 8);
	EXPECT_EQ(Other.Find(8), nullptr);
	const TSharedRef<FJsonObject> Answer = MakeShared<FJsonObject>();
	Answer->SetStringField(TEXT("key"), TEXT("shot|1#2"));
	Answer->SetBoolField(TEXT("ok"), true);
	Answer->SetStringField(TEXT("file"), TEXT("again.png"));
	Other.Session->ApplyResult(Answer);
	Other.Tick();
	const FVornicFinishedExecution* Taken = Other.Find(8);
	ASSERT_NE(Taken, nullptr);
	EXPECT_TRUE(Taken->bSuccess);
	ASSERT_EQ(Taken->Outputs.Num(), 3);
	ASSERT_TRUE(Taken->Outputs[1] && Taken->Outputs[1]->GetType() == EDynamicPortDataType::eString);
	EXPECT_EQ(static_cast<const FStringData&>(*Taken->Outputs[1]).Value, TEXT("again.png"));
}
