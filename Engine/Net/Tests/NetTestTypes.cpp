/*
 * Supplies the network tests with actors, a component, a data object and a game mode that record
 * what replication does to them. Property updates come in through the OnRep functions and remote
 * calls through the _Implementation bodies, and a test reads the resulting counters, lists and
 * values afterwards. Which connection gets which property is decided in
 * GetLifetimeReplicatedProps, with one property gated again before each replication. The game
 * mode's records are static, so they carry over from one session to the next unless a test resets
 * them.
 */
#include "NetTestTypes.h"

#include "Components/SceneComponent.h"
#include "Engine/ActorChannel.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Net/UnrealNetwork.h"

#include <cmath>

UNetTestComponent::UNetTestComponent()
{
	SetIsReplicated(true);
}

void UNetTestComponent::Server_SetLevel_Implementation(int32 NewLevel)
{
	Level = NewLevel;
}

ANetTestActor::ANetTestActor()
{
	bReplicates = true;
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}

void ANetTestActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(ANetTestActor, Counter);
	// OnRep_Score runs only when the received value differs from the one already held here.
	DOREPLIFETIME_CONDITION_NOTIFY(ANetTestActor, Score, COND_None, REPNOTIFY_OnChanged);
	// Sent only with the actor's first replication to a connection, so a later change does not
	// reach a client that already has the actor.
	DOREPLIFETIME_CONDITION(ANetTestActor, InitialValue, COND_InitialOnly);
	DOREPLIFETIME_CONDITION(ANetTestActor, OwnerSecret, COND_OwnerOnly);
	DOREPLIFETIME_CONDITION(ANetTestActor, ForOthers, COND_SkipOwner);
	// COND_Custom leaves the choice to the override in PreReplication.
	DOREPLIFETIME_CONDITION(ANetTestActor, Gated, COND_Custom);
	DOREPLIFETIME_CONDITION(ANetTestActor, ForAutonomous, COND_AutonomousOnly);
	DOREPLIFETIME_CONDITION(ANetTestActor, ForSimulated, COND_SimulatedOnly);
	DOREPLIFETIME(ANetTestActor, Target);
}

void ANetTestActor::PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker)
{
	Super::PreReplication(ChangedPropertyTracker);
	// Read anew before each replication, so a change of bGateOpen takes effect the next time the
	// actor is considered.
	DOREPLIFETIME_ACTIVE_OVERRIDE(ANetTestActor, Gated, bGateOpen);
	++PreReplications;
}

void ANetTestActor::PostNetInit()
{
	// Recorded before the Super call, which can itself begin play. Afterwards HasActorBegunPlay
	// would no longer tell which came first.
	bSawPostNetInit = true;
	CounterAtPostNetInit = Counter;
	bPostNetInitBeforeBeginPlay = !HasActorBegunPlay();
	Super::PostNetInit();
}

void ANetTestActor::BeginPlay()
{
	CounterAtBeginPlay = Counter;
	Super::BeginPlay();
}

void ANetTestActor::OnRep_Counter()
{
	++CounterNotifies;
}

void ANetTestActor::OnRep_Score(float OldScore)
{
	// Score already holds the new value here: going from 3 to 7 appends 3.
	OldScores.Add(OldScore);
}

void ANetTestActor::OnRep_Target()
{
	++TargetNotifies;
	// Keeps what the reference was at the time of the notify, as Target itself may change later.
	TargetAtNotify = Target;
}

bool ANetTestActor::Server_Add_Validate(int32 Amount)
{
	// A negative amount fails the check, so Server_Add_Implementation does not run for it. Zero
	// passes and is recorded as an add.
	return Amount >= 0;
}

void ANetTestActor::Server_Add_Implementation(int32 Amount)
{
	ServerAdds.Add(Amount);
	Counter += Amount;
}

void ANetTestActor::Client_Tell_Implementation(const FString& Text)
{
	ClientTexts.Add(Text);
}

void ANetTestActor::Server_Names_Implementation(FName One, const TArray<FName>& Many, const TSet<FName>& Set, UObject* Thing)
{
	// Each call adds one entry plus those of Many: A with [B, C] appends A, B, C. The set merges
	// over calls, so repeats vanish there, and Thing is recorded even when null.
	ReceivedNames.Add(One);
	ReceivedNames.Append(Many);
	ReceivedNameSet.Append(Set);
	ReceivedThings.Add(Thing);
}

void ANetTestActor::SpendOnTheClock(double Seconds)
{
	// Only a short span moves the clock: the fuzz targets send any number.
	if (std::isfinite(Seconds) && Seconds > 0.0 && Seconds <= 0.1)
	{
		FPlatformTime::AdvanceManualClock(Seconds);
	}
	// Recorded whether or not the clock moved: 0.05 advances it and is listed, 5.0 is only listed.
	Spent.Add(Seconds);
}

void ANetTestActor::Server_Spend_Implementation(double Seconds)
{
	SpendOnTheClock(Seconds);
}

void ANetTestActor::Client_Spend_Implementation(double Seconds)
{
	SpendOnTheClock(Seconds);
}

void ANetTestActor::Multicast_Ping_Implementation(int32 Value)
{
	Pings.Add(Value);
}

void ANetTestActor::Multicast_UnreliablePing_Implementation(int32 Value)
{
	UnreliablePings.Add(Value);
}

TArray<FString> ANetTestGameMode::PreLoginOptions;
TArray<FString> ANetTestGameMode::LoginOptions;
int32 ANetTestGameMode::Logouts = 0;

ANetTestRefs::ANetTestRefs()
{
	bReplicates = true;
}

void ANetTestRefs::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	DOREPLIFETIME(ANetTestRefs, Targets);
	DOREPLIFETIME(ANetTestRefs, Texts);
}

void ANetTestRefs::Server_Targets_Implementation(const TArray<AActor*>& InTargets)
{
	int32 Known = 0;
	for (const AActor* Target : InTargets)
	{
		// Counts the references that arrived as objects: three targets with one null record 2.
		Known += Target != nullptr ? 1 : 0;
	}
	KnownTargetsOfCalls.Add(Known);
}

// One count for all characters of this class in the process, whichever world they begin play in.
int32 ANetTestLocalCharacter::BeganPlay = 0;

void ANetTestLocalCharacter::BeginPlay()
{
	Super::BeginPlay();
	++BeganPlay;
}

void ANetTestGameMode::PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage)
{
	// Recorded before any check, so refused joins are listed too, while LoginOptions lists only
	// those that get as far as Login.
	PreLoginOptions.Add(Options);
	Super::PreLogin(Options, Address, UniqueId, ErrorMessage);
	// A refusal from Super keeps its own text. The match ignores case and looks anywhere in the
	// options, so a name such as "banned1" is refused as well.
	if (ErrorMessage.IsEmpty() && Options.Contains(TEXT("Banned")))
	{
		ErrorMessage = TEXT("You are not welcome");
	}
}

APlayerController* ANetTestGameMode::Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
	const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage)
{
	LoginOptions.Add(Options);
	return Super::Login(NewPlayer, InRemoteRole, Portal, Options, UniqueId, ErrorMessage);
}

void ANetTestGameMode::Logout(AController* Exiting)
{
	++Logouts;
	Super::Logout(Exiting);
}

void UNetTestData::Server_SetValue_Implementation(int32 NewValue)
{
	Value = NewValue;
}

int32 UNetTestData::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
	(void)Stack;
	// A plain UObject answers that every function is local, so without this override
	// Server_SetValue would just run on the calling client. CallRemoteFunction below then does the
	// sending.
	return UE::Net::GetSubobjectFunctionCallspace(this, Function);
}

bool UNetTestData::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack)
{
	(void)OutParms;
	(void)Stack;
	return UE::Net::CallSubobjectRemoteFunction(this, Function, Parms);
}

bool ANetTestActor::ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags)
{
	bool bWrote = Super::ReplicateSubobjects(Channel, Bunch, RepFlags);
	if (Data != nullptr)
	{
		// The |= keeps what Super reported and still writes Data whatever that was. A null Data is
		// skipped.
		bWrote |= Channel->ReplicateSubobject(Data, *Bunch, *RepFlags);
	}
	return bWrote;
}
