/*
 * Turns fuzz input into network messages for a test session, and records real sessions as seeds in
 * the same format. Client connections pass through UNetFuzzDriver, where ClientLinkHook may swap
 * or wrap the loopback link. SplitFrames cuts an input into messages, which a feed link hands to
 * whoever polls it. RecordSeeds wraps the second client's link in a recorder, plays a scripted
 * session stage by stage, and writes one file per stage that SplitFrames can read back.
 */
#include "NetFrames.h"

#include "NetFuzzDriver.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "FastArrayTestTypes.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "NetTestMaps.h"
#include "NetTestTypes.h"
#include "PhysicsTestTypes.h"
#include "Tests/NetTestSession.h"
#include "UObject/UObjectGlobals.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// The loopback's port of every session: the server's listener goes with its session.
static constexpr int32 SessionPort = 7777;

// Opens the normal loopback link first, then gives it to the hook, which owns it from there and
// may keep, wrap or drop it. What the hook returns becomes the connection's link; a null return
// means the connect failed.
TUniquePtr<FNetLink> UNetFuzzDriver::LowLevelConnect(const FURL& ConnectURL, FString& Error)
{
	TUniquePtr<FNetLink> Loopback = Super::LowLevelConnect(ConnectURL, Error);
	TFunction<TUniquePtr<FNetLink>(TUniquePtr<FNetLink>)>& Hook = VornicNetFuzz::ClientLinkHook();
	if (!Hook)
	{
		return Loopback;
	}
	TUniquePtr<FNetLink> Link = Hook(MoveTemp(Loopback));
	if (Link)
	{
		// The loopback may have failed while the hook still supplied a link, so its error must not
		// outlive that success.
		Error.Empty();
	}
	return Link;
}

namespace VornicNetFuzz
{
	// One hook for the whole process, empty until set. Whoever sets it must clear it before
	// anything its lambda captured by reference goes away.
	TFunction<TUniquePtr<FNetLink>(TUniquePtr<FNetLink>)>& ClientLinkHook()
	{
		static TFunction<TUniquePtr<FNetLink>(TUniquePtr<FNetLink>)> Hook;
		return Hook;
	}

	// Each message is a four-byte little-endian length followed by that many bytes: 02 00 00 00 AA
	// BB is one message, AA BB. A length of zero gives an empty message. Reading stops at
	// MaxMessages, or at the first length that reaches past the input, keeping the messages before
	// it.
	TArray<TArray<uint8>> SplitFrames(const uint8_t* Data, size_t Size)
	{
		TArray<TArray<uint8>> Messages;
		size_t Pos = 0;
		while (Size - Pos >= 4 && Messages.Num() < MaxMessages)
		{
			const uint32 Len = uint32(Data[Pos]) | (uint32(Data[Pos + 1]) << 8) | (uint32(Data[Pos + 2]) << 16) | (uint32(Data[Pos + 3]) << 24);
			// Pos never passes Size, so the subtraction cannot wrap. Comparing this way round also
			// avoids the overflow that Pos + 4 + Len could meet.
			if (Len > Size - Pos - 4)
			{
				break;
			}
			Messages.Emplace(Data + Pos + 4, int32(Len));
			Pos += 4 + Len;
		}
		return Messages;
	}

	namespace
	{
			// A link with no peer: what is sent is only counted, and what is received comes from
			// the shared feed's Ready list.
			class FFeedLink final : public FNetLink
			{
			public:
				FFeedLink(const TSharedRef<FFeed>& InFeed, const FString& InRemote) : Feed(InFeed), Remote(InRemote) {}

				void Send(const TArray<uint8>& Message, bool bReliable) override
				{
					(void)Message;
					(void)bReliable;
					++Feed->MessagesSent;
				}
				bool Receive(FNetInbox& Out) override
				{
					for (const TArray<uint8>& Message : Feed->Ready)
					{
						Out.Add(Message.GetData(), Message.Num());
					}
					// Emptied so that each message is delivered once. The open state is answered
					// after delivery, so messages queued before a close still arrive with the call
					// that reports it.
					Feed->Ready.Reset();
					return !Feed->bClosed;
				}
				void Close() override { Feed->bClosed = true; }
				bool IsOpen() const override { return !Feed->bClosed; }
				FString GetRemoteAddress() const override { return Remote; }

			private:
				TSharedRef<FFeed> Feed;
				FString Remote;
			};

			// What crossed one connection each way, and where each stage of the session began.
			struct FRecord
			{
				TArray<TArray<uint8>> ToServer;
				TArray<TArray<uint8>> ToClient;
				TArray<FString> Stages;
				// Running totals, one per stage: with ends 10 and 14, the second stage is messages
				// 10 to 13.
				TArray<int32> ToServerEnds;
				TArray<int32> ToClientEnds;

				void EndStage(const TCHAR* Name)
				{
					Stages.Add(Name);
					ToServerEnds.Add(ToServer.Num());
					ToClientEnds.Add(ToClient.Num());
				}
			};

			// A client's link that writes down what it sends and receives.
			class FRecordingLink final : public FNetLink
			{
			public:
				FRecordingLink(TUniquePtr<FNetLink> InInner, const TSharedRef<FRecord>& InRecord) : Inner(MoveTemp(InInner)), Record(InRecord) {}

				void Send(const TArray<uint8>& Message, bool bReliable) override
				{
					Record->ToServer.Add(Message);
					Inner->Send(Message, bReliable);
				}
				bool Receive(FNetInbox& Out) override
				{
					// An inbox of its own lets each message be copied into the record before it is
					// passed on to Out in the same order.
					FNetInbox Received;
					const bool bOpen = Inner->Receive(Received);
					const uint8* Data = nullptr;
					int32 Num = 0;
					while (Received.Take(Data, Num))
					{
						Record->ToClient.Add(TArray<uint8>(Data, Num));
						Out.Add(Data, Num);
					}
					return bOpen;
				}
				void Flush() override { Inner->Flush(); }
				void Close() override { Inner->Close(); }
				bool IsOpen() const override { return Inner->IsOpen(); }
				FString GetRemoteAddress() const override { return Inner->GetRemoteAddress(); }

			private:
				TUniquePtr<FNetLink> Inner;
				TSharedRef<FRecord> Record;
			};

			// Writes messages 0 to JoinEnd, then Begin to End, so that a later stage's seed starts
			// with the join it builds on.
			bool WriteSeed(const std::string& Path, const TArray<TArray<uint8>>& Messages, int32 Begin, int32 End, int32 JoinEnd)
			{
				std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
				int32 Count = 0;
				const auto Write = [&](int32 From, int32 To) {
					// Count runs on across both calls, so the file holds at most MaxMessages, the
					// number SplitFrames reads.
					for (int32 I = From; I < To && Count < MaxMessages; ++I, ++Count)
					{
						const uint32 Len = uint32(Messages[I].Num());
						// Lowest byte first, as SplitFrames expects: 300 becomes 2C 01 00 00.
						const char Head[4] = {char(Len & 0xFF), char((Len >> 8) & 0xFF), char((Len >> 16) & 0xFF), char((Len >> 24) & 0xFF)};
						Out.write(Head, 4);
						Out.write(reinterpret_cast<const char*>(Messages[I].GetData()), std::streamsize(Len));
					}
				};
				Write(0, JoinEnd);
				Write(Begin, End);
				return bool(Out);
			}
		}

	// The caller keeps its own reference to Feed, through which it fills Ready and reads
	// MessagesSent after the link has been given away.
	TUniquePtr<FNetLink> MakeFeedLink(const TSharedRef<FFeed>& Feed, const FString& Remote)
	{
		return MakeUnique<FFeedLink>(Feed, Remote);
	}

	TUniquePtr<FNetTestSession> MakeSession(int32 NumClients, bool bStartServer)
	{
		// The test game mode notes every login's options; one input's notes are of no use to the next.
		ANetTestGameMode::PreLoginOptions.Reset();
		ANetTestGameMode::LoginOptions.Reset();
		FNetTestSession::FOptions Options;
		Options.Map = DescribeNetTestMap();
		Options.NumClients = NumClients;
		Options.bStartServer = bStartServer;
		// This driver class is what makes the clients' connects go through ClientLinkHook.
		Options.DriverClass = UNetFuzzDriver::StaticClass();
		Options.Port = SessionPort;
		TUniquePtr<FNetTestSession> Session = MakeUnique<FNetTestSession>(Options);
		if (!bStartServer)
		{
			// With no server started here, the clients have to be told where to connect.
			Session->SetServerAddress(FString::Printf(TEXT("127.0.0.1:%d"), SessionPort));
		}
		return Session;
	}

	// The two segments matter to RecordSeeds, which later adds a third, edits the first and
	// removes the second.
	FScene SpawnScene(UWorld* Server)
	{
		FScene Scene;
		Server->SpawnActor<ANetPhysicsFloor>(FVector(0, 0, -10), FRotator::ZeroRotator);
		Scene.Stroke = Server->SpawnActor<ANetTestStroke>();
		Scene.Stroke->AddSegment(FVector(0, 0, 0), FVector(1, 0, 0));
		Scene.Stroke->AddSegment(FVector(1, 0, 0), FVector(2, 0, 0));
		ANetTestActor* Shared = Server->SpawnActor<ANetTestActor>(FVector(50, 0, 0), FRotator::ZeroRotator);
		Shared->Data = NewObject<UNetTestData>(Shared, FName(TEXT("Data")));
		Shared->Data->Value = 3;
		Shared->Counter = 2;
		Shared->Names = {TEXT("x"), TEXT("ä y")};
		Shared->Payload.Count = 1;
		Shared->Payload.Label = TEXT("crate");
		Shared->Payload.Tags = {FName(TEXT("a"))};
		Shared->Tag = FName(TEXT("shared"));
		for (ANetTestActor* Placed : TActorRange<ANetTestActor>(Server))
		{
			if (Placed != Shared)
			{
				// The last other actor found wins; with none in the world, Target is left as it
				// was.
				Shared->Target = Placed;
			}
		}
		Scene.Shared = Shared;
		return Scene;
	}

	// Makes things that belong to one client. The actor needs the controller as its owner, since a
	// client's server calls are accepted only on actors its connection owns; the character gets
	// there by being possessed.
	FOwnedThings GiveOwnedThings(APlayerController* Controller)
	{
		UWorld* World = Controller->GetWorld();
		FOwnedThings Things;
		FActorSpawnParameters Params;
		Params.Owner = Controller;
		Things.Actor = World->SpawnActor<ANetTestActor>(Params);
		Things.Actor->Data = NewObject<UNetTestData>(Things.Actor, FName(TEXT("Data")));
		Things.Actor->OwnerSecret = 5;
		Things.Component = NewObject<UNetTestComponent>(Things.Actor, FName(TEXT("Gadget")));
		Things.Actor->AddInstanceComponent(Things.Component);
		Things.Component->RegisterComponent();
		Things.Character = World->SpawnActor<ACharacter>(FVector(0, 500, 150), FRotator::ZeroRotator);
		Controller->Possess(Things.Character);
		return Things;
	}

	// Answers the process's exit code: 0 when the stage files were written, 1 when the session did
	// not get going or a file failed.
	static int RecordSeeds(const char* Folder, ESide Side)
	{
		const TSharedRef<FRecord> Record = MakeShared<FRecord>();
		int32 Connects = 0;
		// The second client's connection is written down: the first is the bystander that the
		// server's target keeps connected too, so that identities are handed out alike.
		ClientLinkHook() = [Record, &Connects](TUniquePtr<FNetLink> Loopback) -> TUniquePtr<FNetLink> {
			return ++Connects == 2 && Loopback ? MakeUnique<FRecordingLink>(MoveTemp(Loopback), Record) : MoveTemp(Loopback);
		};
		bool bPlayed = false;
		{
			// The inner block ends the session before the hook is cleared. Whatever crosses after
			// the last EndStage, such as during this teardown, lands in no file.
			TUniquePtr<FNetTestSession> Session = MakeSession(2, true);
			const FScene Scene = SpawnScene(Session->GetServerWorld());
			if (Session->ConnectClient(0) && Session->ConnectClient(1))
			{
				const FOwnedThings Things = GiveOwnedThings(Session->GetServerControllerOf(1));
				ANetTestActor* Own = nullptr;
				UNetTestComponent* OwnComponent = nullptr;
				ACharacter* Walker = nullptr;
				// Waits until the second client has its copies of all three things and its
				// controller holds the character; the stages below call through these pointers.
				bPlayed = Session->TickUntil([&] {
					Own = Session->FindClientCopy(1, Things.Actor);
					OwnComponent = Session->FindClientCopy(1, Things.Component);
					Walker = Session->FindClientCopy(1, Things.Character);
					return Own != nullptr && Own->Data != nullptr && OwnComponent != nullptr && Walker != nullptr &&
						Session->GetClientController(1)->GetPawn() == Walker;
				});
				Record->EndStage(TEXT("join"));
				if (bPlayed)
				{
					Own->Server_Add(5);
					Own->Server_Add(7);
					Own->Data->Server_SetValue(8);
					OwnComponent->Server_SetLevel(3);
					// Frames run before EndStage so that the messages these calls cause are
					// counted to this stage and not the next.
					Session->TickFrames(3);
					Record->EndStage(TEXT("calls"));

					for (int32 Frame = 0; Frame < 20; ++Frame)
					{
						Walker->AddMovementInput(FVector(1, 0, 0), 1.0f);
						Session->Tick();
					}
					Session->TickFrames(3);
					Record->EndStage(TEXT("walk"));

					ANetTestActor* Shared = Scene.Shared;
					Shared->Counter = 9;
					Shared->Score = 2.5f;
					Shared->Names.Add(TEXT("z"));
					Shared->Payload.Tags.Add(FName(TEXT("b")));
					Shared->Tag = FName(TEXT("moved"));
					Shared->Mode = ENetTestMode::Busy;
					Shared->Where = FVector(1, 2, 3);
					Shared->Precise = 0.1;
					Shared->Target = Things.Actor;
					Shared->Data->Value = 4;
					Shared->bGateOpen = true;
					Shared->Gated = 6;
					Shared->ForOthers = 7;
					Things.Actor->OwnerSecret = 42;
					Things.Actor->ForAutonomous = 1;
					Things.Component->Level = 2;
					Scene.Stroke->AddSegment(FVector(2, 0, 0), FVector(3, 0, 0));
					Scene.Stroke->Segments.Items[0].End = FVector(1, 1, 0);
					// A fast array sends only items marked as changed, so without this the new End
					// would stay on the server.
					Scene.Stroke->Segments.MarkItemDirty(Scene.Stroke->Segments.Items[0]);
					Shared->SetActorLocation(FVector(60, 10, 0));
					Session->TickFrames(3);
					Record->EndStage(TEXT("values"));

					Things.Actor->Client_Tell(TEXT("for you"));
					Shared->Multicast_Ping(7);
					Shared->Multicast_UnreliablePing(8);
					// Server code moves the character its client drives: the client is told where it is.
					Things.Character->SetActorLocation(FVector(300, 500, 150));
					Session->TickFrames(3);
					Record->EndStage(TEXT("server-calls"));

					Scene.Stroke->Segments.Items.RemoveAt(1);
					// A removal has no item left to mark, so the array itself is marked.
					Scene.Stroke->Segments.MarkArrayDirty();
					Things.Component->DestroyComponent();
					// Shared and the component are gone from here on; the last stage uses only the
					// client's own actor.
					Shared->Destroy();
					Session->TickFrames(3);
					Record->EndStage(TEXT("close"));

					// Names as values, a set in its text form, a class by its full path, a costly call.
					Own->Server_Names(FName(TEXT("shared")), {FName(TEXT("a")), FName(TEXT("b_2"))}, {FName(TEXT("moved"))}, ANetTestActor::StaticClass());
					Own->Server_Spend(0.001);
					Session->TickFrames(3);
					Record->EndStage(TEXT("names"));
				}
			}
		}
		ClientLinkHook() = nullptr;
		if (!bPlayed)
		{
			std::fprintf(stderr, "the recorded session did not reach its client's things\n");
			return 1;
		}
		const TArray<TArray<uint8>>& Messages = Side == ESide::ToServer ? Record->ToServer : Record->ToClient;
		const TArray<int32>& Ends = Side == ESide::ToServer ? Record->ToServerEnds : Record->ToClientEnds;
		for (int32 Stage = 0; Stage < Record->Stages.Num(); ++Stage)
		{
			const int32 Begin = Stage == 0 ? 0 : Ends[Stage - 1];
			// A stage that sent nothing in this direction would only repeat the join. With ends
			// 10, 14, 14 the second file holds messages 0 to 13 and the third is skipped.
			if (Stage > 0 && Begin == Ends[Stage])
			{
				continue;
			}
			const std::string Path = std::string(Folder) + "/" + TCHAR_TO_UTF8(*Record->Stages[Stage]) + ".bin";
			if (!WriteSeed(Path, Messages, Begin, Ends[Stage], Stage == 0 ? 0 : Ends[0]))
			{
				std::fprintf(stderr, "could not write %s\n", Path.c_str());
				return 1;
			}
			std::printf("%s: %d messages\n", Path.c_str(), FMath::Min(MaxMessages, Ends[Stage] - Begin + (Stage == 0 ? 0 : Ends[0])));
		}
		return 0;
	}

	// Does not return when the variable is set: the process records its seeds and exits. Otherwise
	// it does nothing.
	void RecordSeedsIfAsked(ESide Side)
	{
		if (const char* Folder = std::getenv("VORNIC_NET_RECORD"))
		{
			std::exit(RecordSeeds(Folder, Side));
		}
	}
}
