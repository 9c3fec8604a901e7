// A collaboration room of several machines in one test process: each machine has its own world
// (its own world time, frame rate, timers and scene clock objects) with a viewer game state, an
// event manager and a room clock; machine 0 hosts. Machines are joined by ordered links with a
// latency and a seeded jitter, so a run is the same every time for the same seed. Messages travel
// as JSON text, as they would on the relay. The platform clock is the test's manual clock, shared by
// all machines as the room's real time; each machine's frames come at its own interval.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicViewerGameState.h"
#include "Tests/EngineTestFixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace VornicRoomTests
{
	inline FString ToText(const TSharedRef<FJsonObject>& Object)
	{
		FString Text;
		const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
		FJsonSerializer::Serialize(Object, Writer);
		return Text;
	}

	inline TSharedPtr<FJsonObject> FromText(const FString& Text)
	{
		TSharedPtr<FJsonObject> Object;
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object);
		return Object;
	}

	// A variable GUID that is the same on every machine: four words made of the seed.
	inline FGuid StableGuid(uint32 Seed)
	{
		return FGuid(0x10000000u + Seed, 0x20000000u + Seed, 0x30000000u + Seed, 0x40000000u + Seed);
	}

	// One machine of the room: a world with its scene objects and its room clock.
	class FRoomMachine
	{
	public:
		FRoomMachine(int32 InPeerId, uint8 InMode, double InFrameInterval)
			: PeerId(InPeerId), FrameInterval(InFrameInterval)
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			GameState = World->SpawnActor<AVornicViewerGameState>();
			World->SetGameState(GameState);
			Events = World->SpawnActor<AVornicEventManager>();
			GameState->EventManagerActor = Events;
			Clock = NewObject<UVornicRoomClock>(Events, TEXT("RoomClock"));
			Events->RoomClock = Clock;
			Clock->Mode = InMode;
			Clock->Owner = Events;
		}

		~FRoomMachine()
		{
			if (World)
			{
				World->DestroyWorld(false);
			}
		}

		FRoomMachine(const FRoomMachine&) = delete;
		FRoomMachine& operator=(const FRoomMachine&) = delete;

		// Sets this machine's session up as Connect leaves it: running, in its role, and letting
		// guests interact as the scene's setting says.
		void StartAsConnected(UVornicCollabSceneSession* Session, bool bHost) const
		{
			Session->bActive = true;
			Session->bIsRoomHost = bHost;
			Session->bPermInteract = GameState->bGuestsMayInteract;
		}

		UEventsVariable* AddVariable(const FString& Name, EVariableType Type, uint32 Seed, const FString& Initial)
		{
			UEventsVariable* Variable = NewObject<UEventsVariable>(Events);
			Variable->Name = Name;
			Variable->VariableType = Type;
			Variable->VariableGUID = FVornicGUID(UVornicData::MainPackageID, StableGuid(Seed));
			Variable->ParseFromString(Initial);
			Events->AddVariable(Variable);
			return Variable;
		}

		TArray<UEventsVariable*> Variables() const
		{
			return Events->Variables;
		}

		// Runs one engine frame of the machine's world.
		void Frame(float DeltaSeconds) { World->Tick(LEVELTICK_All, DeltaSeconds); }

		int32 PeerId = -1;
		double FrameInterval = 1.0 / 60.0;
		double NextFrameAt = 0.0;
		UWorld* World = nullptr;
		AVornicViewerGameState* GameState = nullptr;
		AVornicEventManager* Events = nullptr;
		UVornicRoomClock* Clock = nullptr;
		// What the machine's scene logic did, in order; compared across machines.
		TArray<FString> Log;
		// Inputs that reached this machine from the host's clock (the session's input dispatch).
		std::function<void(const TSharedRef<FJsonObject>&)> ApplyInput;
	};

	struct FLinkOptions
	{
		double Latency = 0.03;
		// Extra delay drawn evenly from [0, Jitter) for each message.
		double Jitter = 0.02;
		uint32 Seed = 1;
	};

	// The room: machine 0 hosts, the others follow; frames go from the host to every follower and
	// inputs from a follower to the host, each link keeping the order in which messages were sent.
	class FRoom
	{
	public:
		explicit FRoom(const TArray<double>& FrameIntervals, const FLinkOptions& InLinks = FLinkOptions())
			: Links(InLinks), Random(InLinks.Seed)
		{
			Start = FPlatformTime::Seconds();
			for (int32 Index = 0; Index < FrameIntervals.Num(); ++Index)
			{
				Machines.push_back(std::make_unique<FRoomMachine>(Index + 1, Index == 0 ? UVornicRoomClock::Host : UVornicRoomClock::Follower, FrameIntervals[Index]));
				Machines.back()->NextFrameAt = Start;
			}
			LastArrival.assign(FrameIntervals.Num() * FrameIntervals.Num(), 0.0);
		}

		FRoomMachine& Host() { return *Machines[0]; }
		FRoomMachine& Machine(int32 Index) { return *Machines[Index]; }
		int32 Num() const { return static_cast<int32>(Machines.size()); }

		// Attaches every clock as the room session does once the relay welcomes the machine.
		void Welcome()
		{
			for (int32 Index = 0; Index < Num(); ++Index)
			{
				FRoomMachine& M = Machine(Index);
				M.Clock->MyPeerId = M.PeerId;
				M.Clock->OnInput = [this, Index](const TSharedRef<FJsonObject>& Input) {
					FRoomMachine& Target = Machine(Index);
					if (Target.ApplyInput)
					{
						Target.ApplyInput(Input);
					}
				};
				M.Clock->Attach(
					[this, Index](TSharedRef<FJsonObject> Frame) {
						if (Index != 0)
						{
							return;
						}
						const FString Text = ToText(Frame);
						HostFrames.Add(Text);
						for (int32 To = 1; To < Num(); ++To)
						{
							Post(0, To, Text);
						}
					},
					[](TFunctionRef<void()> Body) { Body(); });
			}
		}

		// A follower's own input: applied at once there, noted by its clock and sent to the host,
		// which orders it into the room's clock and applies it as coming from that peer.
		void SendInput(int32 From, const FString& Kind)
		{
			FRoomMachine& M = Machine(From);
			const TSharedRef<FJsonObject> Message = MakeShared<FJsonObject>();
			Message->SetNumberField(TEXT("f"), M.PeerId);
			Message->SetStringField(TEXT("k"), Kind);
			if (M.ApplyInput)
			{
				M.ApplyInput(Message);
			}
			M.Clock->OwnInput(Kind, M.Clock->TickGen);
			Post(From, 0, ToText(Message));
		}

		// Advances the room's real time in steps of Quantum seconds, delivering due messages and
		// running each machine's frames when they come due.
		void RunFor(double Seconds, double Quantum = 0.001)
		{
			const int64 Steps = static_cast<int64>(std::llround(Seconds / Quantum));
			for (int64 Step = 0; Step < Steps; ++Step)
			{
				FPlatformTime::AdvanceManualClock(Quantum);
				const double Now = FPlatformTime::Seconds();
				Deliver(Now);
				for (int32 Index = 0; Index < Num(); ++Index)
				{
					FRoomMachine& M = Machine(Index);
					if (Now + 1e-9 >= M.NextFrameAt)
					{
						M.NextFrameAt += M.FrameInterval;
						M.Frame(static_cast<float>(M.FrameInterval));
					}
				}
			}
		}

		// Whether any message is still travelling.
		bool InFlight() const { return !Queue.empty(); }

		TArray<FString> HostFrames;

	private:
		struct FMessage
		{
			double ArriveAt = 0.0;
			uint64 Order = 0;
			int32 From = 0;
			int32 To = 0;
			FString Text;
		};

		void Post(int32 From, int32 To, const FString& Text)
		{
			std::uniform_real_distribution<double> Spread(0.0, Links.Jitter > 0.0 ? Links.Jitter : 1e-12);
			double& Last = LastArrival[From * Num() + To];
			const double ArriveAt = FMath::Max(FPlatformTime::Seconds() + Links.Latency + Spread(Random), Last);
			Last = ArriveAt;
			Queue.push_back(FMessage{ArriveAt, NextOrder++, From, To, Text});
		}

		void Deliver(double Now)
		{
			for (;;)
			{
				int32 Best = -1;
				for (int32 Index = 0; Index < static_cast<int32>(Queue.size()); ++Index)
				{
					const FMessage& M = Queue[Index];
					if (M.ArriveAt <= Now && (Best < 0 || M.ArriveAt < Queue[Best].ArriveAt || (M.ArriveAt == Queue[Best].ArriveAt && M.Order < Queue[Best].Order)))
					{
						Best = Index;
					}
				}
				if (Best < 0)
				{
					return;
				}
				const FMessage Message = Queue[Best];
				Queue.erase(Queue.begin() + Best);
				const TSharedPtr<FJsonObject> Object = FromText(Message.Text);
				if (!Object.IsValid())
				{
					continue;
				}
				FRoomMachine& Target = Machine(Message.To);
				if (Message.To == 0)
				{
					// The host orders the peer's input and applies it as coming from that peer.
					Target.Clock->Input(Object.ToSharedRef());
					if (Target.ApplyInput)
					{
						Target.ApplyInput(Object.ToSharedRef());
					}
				}
				else
				{
					Target.Clock->Receive(Object.ToSharedRef());
				}
			}
		}

		FLinkOptions Links;
		std::mt19937 Random;
		double Start = 0.0;
		std::vector<std::unique_ptr<FRoomMachine>> Machines;
		std::vector<FMessage> Queue;
		std::vector<double> LastArrival;
		uint64 NextOrder = 0;
	};
}
