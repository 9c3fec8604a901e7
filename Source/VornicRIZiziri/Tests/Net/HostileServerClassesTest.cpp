// A hostile server opens one actor of every actor class the viewer registers on a joined viewer:
// none ends the viewer, keeps it from reading on or writes a file; the classes no server
// replicates are refused, each with one line.
#include "../Play/ViewerRoomFixture.h"

#include "GameFramework/Actor.h"
#include "HAL/PlatformMisc.h"
#include "Misc/OutputDeviceMemory.h"
#include "NetWireMessages.h"
#include "Tests/ScopedSetting.h"
#include "UObject/UObjectIterator.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

using namespace VornicPlayTests;

namespace
{
	// Every file under the test's private folders (home, saved, temporary) with its size and time.
	std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> PrivateFiles()
	{
		std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> Files;
		for (const char* Variable : {"HOME", "VORNIC_SAVED_DIR", "TMPDIR"})
		{
			const char* Root = std::getenv(Variable);
			std::error_code Error;
			for (auto It = std::filesystem::recursive_directory_iterator(Root != nullptr ? Root : "", Error); !Error && It != std::filesystem::recursive_directory_iterator();
				 It.increment(Error))
			{
				// A web panel's browser keeps its caches in a profile folder of its own in the temporary
				// folder, removed with the browser: that is no file of the user's.
				if (It->is_directory(Error) && It->path().filename().string().rfind("browser-profile-", 0) == 0)
				{
					It.disable_recursion_pending();
					continue;
				}
				if (It->is_regular_file(Error))
				{
					Files[It->path().string()] = {It->file_size(Error), It->last_write_time(Error)};
				}
			}
		}
		return Files;
	}

	class HostileServerClassesTest : public FViewerRoomTest
	{
	protected:
		static constexpr int32 Guest = 1;
		void SetUp() override { OpenRoom(2); }
		// What the host sends its guest byte for byte, as no viewer would.
		void SendToGuest(const UE::Net::Private::FNetWriter& Message)
		{
			UGameNetConnection* Connection = Cast<UGameNetConnection>(HostDriver()->ClientConnections[0]);
			Connection->Link->Send(Message.GetBytes(), true);
		}
	};
}

TEST_F(HostileServerClassesTest, EveryActorClassOpenedByAHostileServerLeavesTheViewerRunningAndWritingNothing)
{
	const VornicTests::FScopedSetting EveryLine(TEXT("/Script/Net.GameNetDriver"), TEXT("RefusalLogIntervalSeconds"), TEXT("0"));
	ASSERT_TRUE(Session->ConnectClient(Guest, TEXT("?Name=Guest")));
	ASSERT_EQ(HostDriver()->ClientConnections.Num(), 1);
	UGameNetDriver* GuestDriver = Session->GetClientNetDriver(Guest);
	UWorld* GuestWorld = Session->GetClientWorld(Guest);
	ProcessNewlyLoadedUObjects();
	TArray<UClass*> Classes;
	for (TObjectIterator<UClass> It; It; ++It)
	{
		if (It->IsChildOf(AActor::StaticClass()) && !It->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated))
		{
			Classes.Add(*It);
		}
	}
	ASSERT_GT(Classes.Num(), 100);
	const auto FilesBefore = PrivateFiles();
	constexpr uint32 FirstGuid = 900000;
	uint32 Guid = FirstGuid;
	int32 Refused = 0;
	for (UClass* Class : Classes)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Class->GetPathName()));
		FScopedLogCapture Log;
		const uint32 ClassGuid = Guid++;
		// Each open is followed by a plain actor's, which the guest reads on unless it stalled.
		const uint32 NextGuid = Guid++;
		SendToGuest(NetWireMessages::OpenActor(ClassGuid, Class->GetPathName()));
		SendToGuest(NetWireMessages::OpenActor(NextGuid, AActor::StaticClass()->GetPathName()));
		ASSERT_TRUE(Session->TickUntil([&] { return GuestDriver->GetObjectFromNetGUID(NextGuid) != nullptr; }, 10));
		// Two seconds of frames: what an actor starts on a timer (a warm-up, a first capture) runs.
		Session->TickFrames(8, 0.25f);
		const UObject* Opened = GuestDriver->GetObjectFromNetGUID(ClassGuid);
		EXPECT_FALSE(IsEngineExitRequested());
		EXPECT_EQ(Session->GetClientWorld(Guest), GuestWorld);
		EXPECT_TRUE(GuestDriver->ConnectionError.IsEmpty()) << TCHAR_TO_UTF8(*GuestDriver->ConnectionError);
		const FString RefusalLine = FString::Printf(TEXT("an actor of class %s was refused"), *Class->GetPathName());
		EXPECT_EQ(Log.CountMatching(*RefusalLine, TEXT("LogNetTraffic")), Opened != nullptr ? 0 : 1);
		Refused += Opened != nullptr ? 0 : 1;
		for (const uint32 Closed : {ClassGuid, NextGuid})
		{
			UE::Net::Private::FNetWriter Close;
			Close.WriteU8(static_cast<uint8>(UE::Net::Private::EMsg::ActorClose));
			Close.WriteU32(Closed);
			SendToGuest(Close);
		}
		Session->Tick();
		ResetEngineExitRequest();
	}
	EXPECT_GT(Refused, 0);
	const auto FilesAfter = PrivateFiles();
	for (const auto& [Path, Stamp] : FilesAfter)
	{
		const auto Before = FilesBefore.find(Path);
		EXPECT_TRUE(Before != FilesBefore.end() && Before->second == Stamp) << "written: " << Path;
	}
	EXPECT_EQ(FilesAfter.size(), FilesBefore.size());
}
