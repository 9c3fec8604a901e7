// Replicated types for the network tests.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameModeBase.h"
#include "NetTestTypes.generated.h"

USTRUCT()
struct FNetTestPayload
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Count = 0;

	UPROPERTY()
	FString Label;

	UPROPERTY()
	TArray<FName> Tags;
};

UENUM()
enum class ENetTestMode : uint8
{
	Idle,
	Busy,
	Done,
};

UCLASS()
class UNetTestComponent : public UActorComponent
{
	GENERATED_BODY()
public:
	UNetTestComponent();

	UPROPERTY(Replicated)
	int32 Level = 0;

	UFUNCTION(Server, Reliable)
	void Server_SetLevel(int32 NewLevel);
};

// A plain object replicated as a sub-object of its actor.
UCLASS()
class UNetTestData : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(ReplicatedUsing = OnRep_Value)
	int32 Value = 0;

	int32 ValueNotifies = 0;

	UFUNCTION()
	void OnRep_Value() { ++ValueNotifies; }

	UFUNCTION(Server, Reliable)
	void Server_SetValue(int32 NewValue);

	bool IsSupportedForNetworking() const override { return true; }
	int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
	bool CallRemoteFunction(UFunction* Function, void* Parms, struct FOutParmRec* OutParms, FFrame* Stack) override;
};

UCLASS()
class ANetTestActor : public AActor
{
	GENERATED_BODY()
public:
	ANetTestActor();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker) override;
	void PostNetInit() override;

	UPROPERTY(ReplicatedUsing = OnRep_Counter)
	int32 Counter = 0;

	UPROPERTY(ReplicatedUsing = OnRep_Score)
	float Score = 0.f;

	UPROPERTY(Replicated)
	int32 InitialValue = 0;

	UPROPERTY(Replicated)
	int32 OwnerSecret = 0;

	UPROPERTY(Replicated)
	int32 ForOthers = 0;

	UPROPERTY(Replicated)
	int32 Gated = 0;

	UPROPERTY(Replicated)
	int32 ForAutonomous = 0;

	UPROPERTY(Replicated)
	int32 ForSimulated = 0;

	UPROPERTY(ReplicatedUsing = OnRep_Target)
	TObjectPtr<AActor> Target;

	UPROPERTY(Replicated)
	FNetTestPayload Payload;

	UPROPERTY(Replicated)
	TArray<FString> Names;

	UPROPERTY(Replicated)
	FName Tag;

	UPROPERTY(Replicated)
	ENetTestMode Mode = ENetTestMode::Idle;

	UPROPERTY(Replicated)
	FVector Where = FVector::ZeroVector;

	UPROPERTY(Replicated)
	double Precise = 0.0;

	// Written by ReplicateSubobjects when set.
	UPROPERTY(Replicated)
	TObjectPtr<UNetTestData> Data;

	bool ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags) override;

	// Custom condition switch (server side).
	bool bGateOpen = false;

	// What the client's copy saw.
	int32 CounterNotifies = 0;
	TArray<float> OldScores;
	int32 TargetNotifies = 0;
	AActor* TargetAtNotify = nullptr;
	int32 CounterAtPostNetInit = -1;
	// How often the server's flush looked at the actor (its PreReplication ran).
	int32 PreReplications = 0;
	int32 CounterAtBeginPlay = -1;
	bool bPostNetInitBeforeBeginPlay = false;
	bool bSawPostNetInit = false;

	// Remote calls received here.
	TArray<int32> ServerAdds;
	TArray<FString> ClientTexts;
	TArray<int32> Pings;
	TArray<int32> UnreliablePings;

	UFUNCTION()
	void OnRep_Counter();
	UFUNCTION()
	void OnRep_Score(float OldScore);
	UFUNCTION()
	void OnRep_Target();

	UFUNCTION(Server, Reliable, WithValidation)
	void Server_Add(int32 Amount);

	UFUNCTION(Client, Reliable)
	void Client_Tell(const FString& Text);

	UFUNCTION(NetMulticast, Reliable)
	void Multicast_Ping(int32 Value);

	UFUNCTION(NetMulticast, Unreliable)
	void Multicast_UnreliablePing(int32 Value);

	// Names and a reference a client sent, as the server's copy got them.
	UFUNCTION(Server, Reliable)
	void Server_Names(FName One, const TArray<FName>& Many, const TSet<FName>& Set, UObject* Thing);
	TArray<FName> ReceivedNames;
	TSet<FName> ReceivedNameSet;
	TArray<UObject*> ReceivedThings;

	// Calls that take Seconds of the engine clock each (they move the manual clock), as costly
	// handlers would; the seconds of each call handled, in order.
	UFUNCTION(Server, Reliable)
	void Server_Spend(double Seconds);
	UFUNCTION(Client, Reliable)
	void Client_Spend(double Seconds);
	TArray<double> Spent;
	void SpendOnTheClock(double Seconds);

protected:
	void BeginPlay() override;
};

// An actor whose replicated entries, in this order from the first, are a list of references and a
// list of texts, for tests that write its updates byte for byte; and a call with references.
UCLASS()
class ANetTestRefs : public AActor
{
	GENERATED_BODY()
public:
	ANetTestRefs();
	// Its own entries only, first.
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	static constexpr uint16 TargetsEntry = 0;
	static constexpr uint16 TextsEntry = 1;

	UPROPERTY(ReplicatedUsing = OnRep_Targets)
	TArray<TObjectPtr<AActor>> Targets;
	int32 TargetNotifies = 0;
	UFUNCTION()
	void OnRep_Targets() { ++TargetNotifies; }

	UPROPERTY(Replicated)
	TArray<FString> Texts;

	// The references each call named that the server knew.
	UFUNCTION(Server, Reliable)
	void Server_Targets(const TArray<AActor*>& InTargets);
	TArray<int32> KnownTargetsOfCalls;
};

// A class of the test actor's that declares nothing of its own: what it replicates is its base's.
UCLASS()
class ANetTestDerivedActor : public ANetTestActor
{
	GENERATED_BODY()
};

// A character that declares nothing it replicates, as a pawn of one machine alone: its base
// replicates it by default, and BeginPlay counts its runs.
UCLASS()
class ANetTestLocalCharacter : public ACharacter
{
	GENERATED_BODY()
public:
	static int32 BeganPlay;

protected:
	void BeginPlay() override;
};

// An actor that declares nothing it replicates and says that servers replicate it (it switches
// replication on at run time).
UCLASS(meta = (ServerReplicated))
class ANetTestSwitchedOnActor : public AActor
{
	GENERATED_BODY()
};

UCLASS()
class ANetTestGameMode : public AGameModeBase
{
	GENERATED_BODY()
public:
	void PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage) override;
	APlayerController* Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
		const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage) override;
	void Logout(AController* Exiting) override;

	static TArray<FString> PreLoginOptions;
	static TArray<FString> LoginOptions;
	static int32 Logouts;
};
