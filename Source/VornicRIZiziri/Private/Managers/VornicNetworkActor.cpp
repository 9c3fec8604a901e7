#include "Managers/VornicNetworkActor.h"

#include "Networking/VornicNetwork.h"
#include "Networking/VornicNetworkCommands.h"

AVornicNetworkActor::AVornicNetworkActor()
{
	PrimaryActorTick.bCanEverTick = true;
}

AVornicNetworkActor::~AVornicNetworkActor() = default;

void AVornicNetworkActor::SetupNetwork(FString InHost, int32 InPort)
{
	bServer = false;
	Host = MoveTemp(InHost);
	Port = InPort;
	Network = MakeShared<FVornicNetwork, ESPMode::ThreadSafe>();
	Network->StartAsTCPClient(TEXT("VornicClinetSocket"), Host, Port);
}

void AVornicNetworkActor::SetupNetworkServer(FString Address, int32 InPort)
{
	bServer = true;
	Host = MoveTemp(Address);
	Port = InPort;
	Network = MakeShared<FVornicNetwork, ESPMode::ThreadSafe>();
	Network->StartAsTCPServer(TEXT("VornicServerSocket"), Host, Port);
}

void AVornicNetworkActor::EndPlay(const EEndPlayReason::Type Reason)
{
	Network.Reset();
	Super::EndPlay(Reason);
}

void AVornicNetworkActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!Network)
	{
		return;
	}
	TArray<FVornicNetworkCommandPtr> Received;
	Network->GetPendingCommands(Received);
	if (Received.Num() == 0)
	{
		return;
	}
	// One slot per kind of change, in the order of first arrival; later arrivals of the same kind add
	// to the slot (moves, turns) or replace it (a node's transform or visibility).
	TArray<FVornicNetworkCommandPtr> Slots;
	TMap<FString, int32> SlotOf;
	const auto SlotFor = [&](const FString& Name) -> FVornicNetworkCommandPtr* {
		if (const int32* Found = SlotOf.Find(Name))
		{
			return &Slots[*Found];
		}
		SlotOf.Add(Name, Slots.Add(nullptr));
		return &Slots.Last();
	};
	for (const FVornicNetworkCommandPtr& Command : Received)
	{
		switch (Command->CommandID())
		{
		case 1:
		{
			FVornicNetworkCommandPtr* Slot = SlotFor(TEXT("move"));
			const FVector Offset = static_cast<const FVornicMoveCharacterNetworkCommand&>(*Command).Offset;
			*Slot = *Slot ? FVornicNetworkCommandPtr(new FVornicMoveCharacterNetworkCommand(static_cast<FVornicMoveCharacterNetworkCommand&>(**Slot).Offset + Offset)) : Command;
			break;
		}
		case 2:
		{
			FVornicNetworkCommandPtr* Slot = SlotFor(TEXT("turn"));
			const FVector Input = static_cast<const FVornicRotateCharacterNetworkCommand&>(*Command).Input;
			*Slot = *Slot ? FVornicNetworkCommandPtr(new FVornicRotateCharacterNetworkCommand(static_cast<FVornicRotateCharacterNetworkCommand&>(**Slot).Input + Input)) : Command;
			break;
		}
		case 101:
			for (const TPair<FVornicGUID, FMatrix>& Entry : static_cast<const FVornicTransformNetworkCommand&>(*Command).Transforms)
			{
				auto* One = new FVornicTransformNetworkCommand();
				One->Transforms.Add(Entry);
				*SlotFor(TEXT("place ") + Entry.Key.Guid.ToString()) = FVornicNetworkCommandPtr(One);
			}
			break;
		case 102:
			*SlotFor(TEXT("show ") + static_cast<const FVornicHideShowNetworkCommand&>(*Command).Key.Guid.ToString()) = Command;
			break;
		default:
			Slots.Add(Command);
			break;
		}
	}
	for (const FVornicNetworkCommandPtr& Command : Slots)
	{
		if (Command)
		{
			Command->Execute(this);
		}
	}
}
