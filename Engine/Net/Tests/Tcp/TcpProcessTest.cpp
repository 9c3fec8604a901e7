// A dedicated server process and this test process as its client, over TCP on 127.0.0.1. The server
// is this test program started again with VORNIC_NET_SERVE set, running only the serving case.
#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/PlayerController.h"
#include "IpNetDriver.h"
#include "Misc/OutputDeviceMemory.h"
#include "NetTestMaps.h"
#include "NetTestTypes.h"
#include "ServerChild.h"
#include "Tests/NetTestSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
	void RealSleep()
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}

	// Sees the driver accept a connection even when it is refused and closed within one tick, which
	// polling the connection list can miss.
	struct FConnectionWatch : public FOutputDevice
	{
		std::atomic<bool> bSaw{false};
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override
		{
			if (FString(Message).StartsWith(TEXT("New connection from")))
			{
				bSaw = true;
			}
		}
	};

	ANetTestActor* FindActor(UWorld* World)
	{
		for (TActorIterator<ANetTestActor> It(World); It; ++It)
		{
			if (IsValid(*It) && !It->IsNetStartupActor())
			{
				return *It;
			}
		}
		return nullptr;
	}
}

// Runs only in the child: a dedicated server that gives its first player an actor, answers one
// server call and exits when that player has left.
TEST(NetTcpServerProcess, Serve)
{
	if (std::getenv("VORNIC_NET_SERVE") == nullptr)
	{
		GTEST_SKIP() << "serves only as the child of NetTcpTest";
	}
	FNetTestSession Session(TcpServerOptions());
	const char* VersionText = std::getenv("VORNIC_NET_SERVE_VERSION");
	const uint32 Version = VersionText ? static_cast<uint32>(std::strtoul(VersionText, nullptr, 10)) : 0u;
	if (Version != 0)
	{
		FNetworkVersion::GetLocalNetworkVersionOverride.BindLambda([Version] { return Version; });
	}
	UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
	ASSERT_NE(Driver, nullptr);
	FConnectionWatch Watch;
	GLog->AddOutputDevice(&Watch);
	std::printf("NETPORT %d\n", Driver->GetListenPort());
	std::fflush(stdout);

	ANetTestActor* Actor = nullptr;
	bool bHadPlayer = false;
	bool bSawConnection = false;
	bool bTold = false;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (std::chrono::steady_clock::now() < Deadline)
	{
		Session.Tick();
		RealSleep();
		UWorld* World = Session.GetServerWorld();
		APlayerController* PC = World->GetFirstPlayerController();
		if (PC != nullptr && Actor == nullptr)
		{
			bHadPlayer = true;
			FActorSpawnParameters Params;
			Params.Owner = PC;
			Actor = World->SpawnActor<ANetTestActor>(Params);
			Actor->Counter = 77;
			Actor->Names = {TEXT("from the server")};
		}
		if (Actor != nullptr && !Actor->ServerAdds.IsEmpty() && !bTold && PC != nullptr)
		{
			bTold = true;
			Actor->Client_Tell(TEXT("got it"));
		}
		bSawConnection |= Driver->ClientConnections.Num() > 0 || Watch.bSaw;
		if (bSawConnection && Driver->ClientConnections.Num() == 0)
		{
			break;
		}
	}
	GLog->RemoveOutputDevice(&Watch);
	FNetworkVersion::GetLocalNetworkVersionOverride.Unbind();
	EXPECT_TRUE(bSawConnection);
	EXPECT_EQ(Driver->ClientConnections.Num(), 0);
	if (Version != 0)
	{
		// A client of another version never logs in.
		EXPECT_FALSE(bHadPlayer);
		EXPECT_TRUE(ANetTestGameMode::LoginOptions.IsEmpty());
		return;
	}
	EXPECT_TRUE(bTold);
	EXPECT_EQ(ANetTestGameMode::LoginOptions.Num(), 1);
	if (!ANetTestGameMode::LoginOptions.IsEmpty())
	{
		EXPECT_TRUE(ANetTestGameMode::LoginOptions[0].Contains(TEXT("?Name=Tcp")));
	}
}

TEST(NetTcpTest, DedicatedServerProcessAndClientProcess)
{
	FServerChild Child;
	ASSERT_TRUE(Child.Start());
	const int Port = Child.ReadPort();
	ASSERT_GT(Port, 0);
	{
		FNetTestSession::FOptions Options;
		Options.Map = DescribeNetTestMap();
		Options.NumClients = 1;
		Options.bStartServer = false;
		Options.DriverClass = UIpNetDriver::StaticClass();
		FNetTestSession Session(Options);
		Session.SetServerAddress(FString::Printf(TEXT("127.0.0.1:%d"), Port));
		Session.StartConnect(0, TEXT("?Name=Tcp"));
		auto WaitFor = [&Session](auto&& Condition) {
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			while (!Condition() && std::chrono::steady_clock::now() < Deadline)
			{
				Session.Tick();
				RealSleep();
			}
			return Condition();
		};
		ASSERT_TRUE(WaitFor([&] { return Session.GetClientController(0) != nullptr; }));
		EXPECT_EQ(Session.GetClientController(0)->GetLocalRole(), ROLE_AutonomousProxy);
		ASSERT_TRUE(WaitFor([&] { return FindActor(Session.GetClientWorld(0)) != nullptr; }));
		ANetTestActor* Copy = FindActor(Session.GetClientWorld(0));
		EXPECT_EQ(Copy->Counter, 77);
		EXPECT_EQ(Copy->Names, (TArray<FString>{TEXT("from the server")}));

		// The owning client's server call changes the server's state, which comes back, and the
		// server's answer reaches this client.
		Copy->Server_Add(5);
		EXPECT_TRUE(WaitFor([&] { return IsValid(Copy) && Copy->Counter == 82 && Copy->ClientTexts.Num() == 1; }));
		EXPECT_EQ(Copy->ClientTexts, (TArray<FString>{TEXT("got it")}));
	}
	// The client left: the server notices and ends cleanly with its own checks passed.
	EXPECT_EQ(Child.Wait(20), 0);
}

TEST(NetTcpTest, ServerOfAnotherNetworkVersionRefusesTheClient)
{
	FServerChild Child;
	Child.Version = FNetworkVersion::GetLocalNetworkVersion() + 1;
	ASSERT_TRUE(Child.Start());
	const int Port = Child.ReadPort();
	ASSERT_GT(Port, 0);
	{
		FNetTestSession::FOptions Options;
		Options.NumClients = 1;
		Options.bStartServer = false;
		Options.DriverClass = UIpNetDriver::StaticClass();
		FNetTestSession Session(Options);
		TArray<ENetworkFailure::Type> Failures;
		FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda(
			[&Failures](UWorld*, UNetDriver*, ENetworkFailure::Type Type, const FString&) { Failures.Add(Type); });
		Session.SetServerAddress(FString::Printf(TEXT("127.0.0.1:%d"), Port));
		Session.StartConnect(0);
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (Failures.IsEmpty() && std::chrono::steady_clock::now() < Deadline)
		{
			Session.Tick();
			RealSleep();
		}
		GEngine->OnNetworkFailure().Remove(Handle);
		ASSERT_EQ(Failures.Num(), 1);
		// The server is newer: this client is the outdated one.
		EXPECT_EQ(Failures[0], ENetworkFailure::OutdatedClient);
		EXPECT_EQ(Session.GetClientController(0), nullptr);
	}
	EXPECT_EQ(Child.Wait(20), 0);
}

TEST(NetTcpTest, TheListenLineNamesTheAddressTheSocketIsBoundTo)
{
	struct FCase
	{
		const TCHAR* ListenOptions;
		const TCHAR* Named;
	};
	// Without a bind address the socket takes every address of the machine, and the line says so.
	for (const FCase& Case : {FCase{TEXT(""), TEXT("listening on 0.0.0.0:")}, FCase{TEXT("bindaddr=127.0.0.1"), TEXT("listening on 127.0.0.1:")}})
	{
		FScopedLogCapture Log;
		FNetTestSession::FOptions Options = TcpServerOptions();
		Options.ListenOptions = Case.ListenOptions;
		FNetTestSession Session(Options);
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		ASSERT_NE(Driver, nullptr);
		const FString Expected = FString(Case.Named) + FString::FromInt(Driver->GetListenPort());
		EXPECT_EQ(Log.CountMatching(*Expected), 1) << TCHAR_TO_UTF8(*Log.GetText());
		EXPECT_EQ(Log.CountMatching(TEXT("every address")), *Case.ListenOptions == 0 ? 1 : 0);
	}
}
