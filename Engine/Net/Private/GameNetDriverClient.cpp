// The client's side of the replicating driver: the actors its server opens, updates and closes, and
// the pending game that connects to a server and tries a busy one again.
#include "NetDriverAccess.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "UObject/Package.h"

using namespace UE::Net::Private;

void FDriverAccess::ReceiveFromServer(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Server)
{
	// Values that waited for objects that came last tick are read before new messages.
	S.SweepHeld();
	S.RetryPendingReferences();
	S.RunClientNotifies();
	HandleMessagesInTurns(Driver, S, {Server});
	if (Driver->ServerConnection != Server)
	{
		return;
	}
	const bool bOpen = IsLinkOpen(Server);
	LogHeldRefusals(Driver, Server, false);
	if (!bOpen && !S.bReportedLoss)
	{
		S.bReportedLoss = true;
		Server->State = USOCK_Closed;
		if (Driver->ConnectionError.IsEmpty())
		{
			Driver->ConnectionError = Driver->bWelcomed ? TEXT("The connection to the server was lost") : TEXT("Could not connect to the server");
			Driver->ConnectionFailureType = Driver->bWelcomed ? ENetworkFailure::ConnectionLost : ENetworkFailure::PendingConnectionFailure;
		}
		UWorld* W = Driver->GetWorld();
		if (W != nullptr && GEngine != nullptr)
		{
			GEngine->BroadcastNetworkFailure(W, Driver, Driver->ConnectionFailureType, Driver->ConnectionError);
		}
	}
}

// What the server says of the login ----------------------------------------------------------

void FDriverAccess::HandleWelcome(UGameNetDriver* Driver, FNetDriverState&, UGameNetConnection*, FNetReader& Reader)
{
	const FString MapPath = Reader.ReadString();
	// A server of an earlier build says nothing of accounts.
	const bool bAsksForAccount = !Reader.AtEnd() && Reader.ReadBool();
	if (!Reader.IsError())
	{
		Driver->ServerMapPath = MapPath;
		Driver->bServerAsksForAccount = bAsksForAccount;
		Driver->bWelcomed = true;
	}
}

void FDriverAccess::HandleFailure(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader)
{
	const uint8 FailureType = Reader.ReadU8();
	const FString Text = Reader.ReadString();
	if (Reader.IsError())
	{
		LogRefusal(Driver, Connection, ELogVerbosity::Warning, TEXT("a malformed failure message was ignored"));
		return;
	}
	Driver->ConnectionFailureType = FailureType <= ENetworkFailure::NetChecksumMismatch ? static_cast<ENetworkFailure::Type>(FailureType) : ENetworkFailure::FailureReceived;
	Driver->ConnectionError = Text.IsEmpty() ? FString(TEXT("The server refused the connection")) : Text;
	if (Text == ServerBusyReason)
	{
		// Turned away for want of room, before or after a Welcome: what the next Hello shows (an
		// earlier build's answer has none).
		Driver->bServerBusy = true;
		Driver->ReturnProof = Reader.AtEnd() ? FString() : Reader.ReadString();
		Driver->bServerAsksForAccount = !Reader.AtEnd() && Reader.ReadBool();
		if (Reader.IsError() || Driver->ReturnProof.Len() > MaxReturnProofChars)
		{
			Driver->ReturnProof.Empty();
			Driver->bServerAsksForAccount = Driver->bServerAsksForAccount && !Reader.IsError();
		}
	}
	UE_LOG(LogNetTraffic, Warning, TEXT("The server refused the connection: %s"), *LoggedName(Driver, Driver->ConnectionError));
	if (Driver->GetWorld() != nullptr && GEngine != nullptr && !S.bReportedLoss)
	{
		// A world's connection closed as busy is tried again; the failure is told once its tries are spent.
		S.bReportedLoss = true;
		if (!Driver->bServerBusy || !Driver->TryAgainAfterBusyClose())
		{
			GEngine->BroadcastNetworkFailure(Driver->GetWorld(), Driver, Driver->ConnectionFailureType, Driver->ConnectionError);
		}
	}
}

// The server's actors -------------------------------------------------------------------------

void FDriverAccess::HandleActorOpen(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection*, FNetReader& Reader)
{
	HandleActor(Driver, S, Reader, true);
}

void FDriverAccess::HandleActorUpdate(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection*, FNetReader& Reader)
{
	HandleActor(Driver, S, Reader, false);
}

void FDriverAccess::HandleActorClose(UGameNetDriver*, FNetDriverState& S, UGameNetConnection*, FNetReader& Reader)
{
	const uint32 Guid = Reader.ReadU32();
	if (AActor* Actor = Cast<AActor>(S.FindByGuid(Guid)))
	{
		Actor->Destroy(true);
	}
	S.UnregisterGuid(Guid);
}

namespace
{
	// A class the server may have this side build: an actor, a component or an object that says it
	// replicates (as sub-objects of an actor), and one that can have objects at all. Worlds, game
	// instances, classes and the like are never built for a peer.
	bool IsReplicatedClass(UClass* Class)
	{
		// Reflection types are never made for a peer, nor is their default object asked.
		if (Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated) || Class->IsChildOf(UField::StaticClass()))
		{
			return false;
		}
		if (Class->IsChildOf(AActor::StaticClass()) || Class->IsChildOf(UActorComponent::StaticClass()))
		{
			return true;
		}
		const UObject* Default = Class->GetDefaultObject();
		return Default != nullptr && Default->IsSupportedForNetworking();
	}

	// Whether a class's own declarations name something it replicates: a replicated property or a
	// remote call.
	bool DeclaresReplication(const UClass* Class)
	{
		for (const FProperty* Property : Class->GetOwnProperties())
		{
			if (Property->HasAnyPropertyFlags(CPF_Net))
			{
				return true;
			}
		}
		for (const TPair<FName, UFunction*>& Function : Class->GetOwnFunctions())
		{
			if (Function.Value != nullptr && Function.Value->HasAnyFunctionFlags(FUNC_Net))
			{
				return true;
			}
		}
		return false;
	}

	// An actor class meant to come from a server: the class, or a class of the game it derives
	// from, declares what it replicates or says that servers replicate it (meta ServerReplicated,
	// for a class that only switches replication on). The engine's framework classes count for
	// themselves only: what they declare (an actor's owner and movement, a pawn's controller, a
	// character's moves) every actor, pawn or character has, so it says nothing of a game class
	// below them. A class of this machine alone (a game mode, a HUD, a camera manager, a pawn that
	// renders this machine's frames to files and quits) declares none, whether or not it may switch
	// replication on. Decided from the reflection alone: no default object is made for a refused one.
	bool IsServerReplicatedActorClass(const UClass* Class)
	{
		const UObject* EnginePackage = AActor::StaticClass()->GetOutermost();
		for (const UClass* Current = Class; Current != nullptr; Current = Current->GetSuperClass())
		{
			if (Current != Class && Current->GetOutermost() == EnginePackage)
			{
				return false;
			}
			if (DeclaresReplication(Current) || Current->HasMetaData(TEXT("ServerReplicated")))
			{
				return true;
			}
		}
		return false;
	}

	// A class a sub-object of an actor may have: a component or an object that replicates, never an
	// actor (an actor lives in a level and is opened on its own).
	bool IsSubobjectClass(UClass* Class)
	{
		return !Class->IsChildOf(AActor::StaticClass()) && IsReplicatedClass(Class);
	}
}

void FDriverAccess::HandleActor(UGameNetDriver* Driver, FNetDriverState& S, FNetReader& Reader, bool bOpen)
{
	UWorld* World = Driver->GetWorld();
	const uint32 Guid = Reader.ReadU32();
	AActor* Actor = nullptr;
	bool bSpawned = false;
	if (bOpen)
	{
		const FString ClassPath = Reader.ReadString();
		const FString StablePath = Reader.ReadString();
		const uint8 Role = Reader.ReadU8();
		const FVector Location = ReadVector(Reader);
		const FRotator Rotation = ReadRotator(Reader);
		const FVector Scale = ReadVector(Reader);
		if (Reader.IsError())
		{
			return;
		}
		UClass* Class = Cast<UClass>(FindByFullPath(ClassPath, UClass::StaticClass()));
		if (Class == nullptr || !Class->IsChildOf(AActor::StaticClass()) || !IsReplicatedClass(Class))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, TEXT("an actor of unknown class ") + LoggedName(Driver, ClassPath));
			return;
		}
		if (!IsServerReplicatedActorClass(Class))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
				FString::Printf(TEXT("an actor of class %s was refused: it declares nothing a server replicates"), *LoggedName(Driver, ClassPath)));
			return;
		}
		if (AActor* Existing = Cast<AActor>(S.FindByGuid(Guid)))
		{
			Actor = Existing;
		}
		else if (!StablePath.IsEmpty())
		{
			Actor = Cast<AActor>(FNetDriverState::FindRelative(World, StablePath));
		}
		if (Actor == nullptr && !S.FitsServerActors(S.ExpectedServerActorBytes(Class)))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
				FString::Printf(TEXT("an actor of class %s was refused: the server's actors hold %lld bytes here, and MaxServerActorBytes is %lld"),
					*LoggedName(Driver, ClassPath), static_cast<long long>(S.ServerActorBytes), static_cast<long long>(Driver->GetLimits().MaxServerActorBytes)));
			return;
		}
		if (Actor == nullptr)
		{
			FActorSpawnParameters Params;
			Params.bDeferConstruction = true;
			Params.bNoFail = true;
			Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
			const FTransform Transform(Rotation, IsFinite(Location) ? Location : FVector::ZeroVector, IsFinite(Scale) ? Scale : FVector::OneVector);
			Actor = World->SpawnActor(Class, &Transform, Params);
			if (Actor == nullptr)
			{
				LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, TEXT("could not spawn the replicated actor of class ") + LoggedName(Driver, ClassPath));
				return;
			}
			bSpawned = true;
			Actor->bAwaitingNetInit = true;
			S.ApplyServerRole(Actor, Guid, Role);
			Actor->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
			Actor->FinishSpawning(Transform);
			if (IsValid(Actor))
			{
				S.ChargeServerActor(Actor);
			}
		}
		else
		{
			S.ApplyServerRole(Actor, Guid, Role);
			Actor->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
		}
		if (!IsValid(Actor))
		{
			return;
		}
		S.RegisterGuid(Guid, Actor);
	}
	else
	{
		Actor = Cast<AActor>(S.FindByGuid(Guid));
		if (Actor == nullptr)
		{
			return;
		}
	}

	Actor->PreNetReceive();
	const uint8 Flags = Reader.ReadU8();
	if (Flags & BodyHasRole)
	{
		const uint8 Role = Reader.ReadU8();
		if (!Reader.IsError())
		{
			S.ApplyServerRole(Actor, Guid, Role);
		}
	}
	if (Flags & BodyHasMovement)
	{
		const FVector Location = ReadVector(Reader);
		const FRotator Rotation = ReadRotator(Reader);
		if (!Reader.IsError() && IsFinite(Location))
		{
			Actor->SetActorLocationAndRotation(Location, Rotation);
			Actor->PostNetReceiveLocationAndRotation();
			Actor->OnRep_ReplicatedMovement();
		}
	}
	if (Flags & BodyHasAttachment)
	{
		bool bUnresolved = false;
		AActor* Parent = Cast<AActor>(S.ReadObject(Reader, bUnresolved));
		USceneComponent* ParentComponent = Cast<USceneComponent>(S.ReadObject(Reader, bUnresolved));
		const FString Socket = Reader.ReadString();
		const FVector Location = ReadVector(Reader);
		const FRotator Rotation = ReadRotator(Reader);
		const FVector Scale = ReadVector(Reader);
		if (!Reader.IsError())
		{
			Actor->AttachmentReplication.AttachParent = Parent;
			Actor->AttachmentReplication.AttachComponent = ParentComponent;
			// A socket name this side does not know is no socket of anything here.
			Actor->AttachmentReplication.AttachSocket = FName(*Socket, FNAME_Find);
			Actor->AttachmentReplication.LocationOffset = IsFinite(Location) ? Location : FVector::ZeroVector;
			Actor->AttachmentReplication.RotationOffset = Rotation;
			Actor->AttachmentReplication.RelativeScale3D = IsFinite(Scale) ? Scale : FVector::OneVector;
			Actor->OnRep_AttachmentReplication();
		}
	}
	const int32 NumSubobjects = Reader.ReadCount(6);
	if (NumSubobjects > Reader.GetLimits().MaxSubobjectsPerActor)
	{
		// The rest of the update follows the sub-objects: none of it is read.
		LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
			FString::Printf(TEXT("an update of %s names %d sub-objects, more than MaxSubobjectsPerActor (%d)"), *Actor->GetName(), NumSubobjects,
				Reader.GetLimits().MaxSubobjectsPerActor));
		return;
	}
	for (int32 I = 0; I < NumSubobjects && !Reader.IsError(); ++I)
	{
		const uint32 SubGuid = Reader.ReadU32();
		const bool bNew = Reader.ReadBool();
		UObject* Sub = S.FindByGuid(SubGuid);
		if (bNew)
		{
			const FString ClassPath = Reader.ReadString();
			const FString Name = Reader.ReadString();
			bool bUnresolved = false;
			UObject* Outer = S.ReadObject(Reader, bUnresolved);
			if (Reader.IsError())
			{
				return;
			}
			UClass* Class = Cast<UClass>(FindByFullPath(ClassPath, UClass::StaticClass()));
			if (Outer == nullptr || !(Outer == Actor || Outer->IsIn(Actor)) || Class == nullptr || Name.IsEmpty())
			{
				LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
					FString::Printf(TEXT("a sub-object %s of %s cannot be made here"), *LoggedName(Driver, Name), *Actor->GetName()));
				return;
			}
			// The name is looked up, never added: a name this side does not know names no object of
			// its own, and the sub-object made for it takes a name of its class.
			const FName KnownName(*Name, FNAME_Find);
			if (Sub == nullptr)
			{
				Sub = KnownName == NAME_None ? nullptr : StaticFindObjectFast(nullptr, Outer, KnownName);
				if (Sub != nullptr && !Sub->IsA(Class))
				{
					Sub = nullptr;
				}
			}
			if (Sub == nullptr && !IsSubobjectClass(Class))
			{
				LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
					FString::Printf(TEXT("a sub-object %s of %s of class %s was asked for, which is neither a component nor an object that replicates"),
						*LoggedName(Driver, Name), *Actor->GetName(), *LoggedName(Driver, ClassPath)));
				return;
			}
			const int64 SubBytes = int64(Class->GetPropertiesSize()) + 128;
			if (Sub == nullptr && S.ServerActorCosts.Contains(Actor) && !S.FitsServerActors(SubBytes))
			{
				LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
					FString::Printf(TEXT("a sub-object %s of %s was refused: the server's actors hold %lld bytes here, and MaxServerActorBytes is %lld"),
						*LoggedName(Driver, Name), *Actor->GetName(), static_cast<long long>(S.ServerActorBytes),
						static_cast<long long>(Driver->GetLimits().MaxServerActorBytes)));
				return;
			}
			if (Sub == nullptr)
			{
				S.ChargeServerSubobject(Actor, SubBytes);
				Sub = NewObject<UObject>(Outer, Class, KnownName);
				if (UActorComponent* Component = Cast<UActorComponent>(Sub))
				{
					Actor->AddInstanceComponent(Component);
					Component->RegisterComponent();
				}
			}
			if (Sub != nullptr && S.FindGuid(Sub) != SubGuid)
			{
				S.RegisterGuid(SubGuid, Sub);
			}
		}
		if (Sub == nullptr)
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, TEXT("an update names an unknown sub-object of ") + Actor->GetName());
			return;
		}
		if (!S.ReadProperties(Reader, Sub))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, S.TakeReadRefusal(Sub));
			return;
		}
	}
	if (!S.ReadProperties(Reader, Actor))
	{
		LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning, S.TakeReadRefusal(Actor));
		return;
	}
	const int32 NumGone = Reader.ReadCount(4);
	for (int32 I = 0; I < NumGone && !Reader.IsError(); ++I)
	{
		const uint32 SubGuid = Reader.ReadU32();
		UObject* Sub = S.FindByGuid(SubGuid);
		// Only the actor's own sub-objects go with its list: a server that names another actor or
		// another actor's component there changes nothing (an actor marked as garbage here would stay
		// in its level after it was freed).
		if (Sub != nullptr && (Sub->IsA<AActor>() || !Sub->IsIn(Actor)))
		{
			LogRefusal(Driver, Driver->ServerConnection, ELogVerbosity::Warning,
				FString::Printf(TEXT("an update of %s names %s as its sub-object that has gone; it is not one"), *Actor->GetName(), *LoggedName(Driver, Sub->GetName())));
			continue;
		}
		S.UnregisterGuid(SubGuid);
		if (UActorComponent* Component = Cast<UActorComponent>(Sub))
		{
			Component->DestroyComponent();
		}
		else if (Sub != nullptr)
		{
			Sub->MarkAsGarbage();
		}
	}
	Actor->PostNetReceive();
	if (bSpawned || bOpen)
	{
		// OnReps of the initial state run before the actor begins play.
		S.RetryPendingReferences();
		S.RunClientNotifies();
		if (APlayerController* PC = Cast<APlayerController>(Actor); PC != nullptr && PC->GetLocalRole() == ROLE_AutonomousProxy)
		{
			PC->NetConnection = Driver->ServerConnection;
			UGameInstance* GameInstance = World->GetGameInstance();
			if (ULocalPlayer* Player = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr)
			{
				PC->SetPlayer(Player);
			}
		}
		if (bSpawned)
		{
			Actor->PostNetInit();
		}
	}
}

// ------------------------------------------------------------------------------------------------
// Pending net game

namespace UE::Net::Private
{
	UGamePendingNetGame* NewPendingNetGame(FWorldContext& Context, const FURL& URL, UClass* DriverClass, FString& Error)
	{
		UGameNetDriver* Driver = Cast<UGameNetDriver>(NewObject<UObject>(GetTransientPackage(), DriverClass));
		if (Driver == nullptr)
		{
			Error = TEXT("Could not create the net driver");
			return nullptr;
		}
		Driver->AddToRoot();
		Driver->NetDriverName = FName(TEXT("PendingNetDriver"));
		Driver->JoiningGameInstance = Context.OwningGameInstance;
		UGamePendingNetGame* Pending = NewObject<UGamePendingNetGame>(GetTransientPackage());
		Pending->URL = URL;
		Pending->NetDriver = Driver;
		return Pending;
	}
}

bool UGameNetDriver::TryAgainAfterBusyClose()
{
	UWorld* World = GetWorld();
	FWorldContext* Context = World != nullptr && GEngine != nullptr ? GEngine->GetWorldContextFromWorld(World) : nullptr;
	if (Context == nullptr || Context->PendingNetGame != nullptr || !Context->TravelURL.IsEmpty())
	{
		return false;
	}
	// The world stays until the server's map is loaded again; the new driver starts from what this
	// one knows: the tries so far, the answer's proof, and whether the server asks for accounts.
	FString Error;
	UGamePendingNetGame* Pending = NewPendingNetGame(*Context, World->URL, GetClass(), Error);
	if (Pending == nullptr)
	{
		return false;
	}
	UGameNetDriver* Next = CastChecked<UGameNetDriver>(Pending->NetDriver);
	Next->Limits = Limits;
	Next->BusyTries = BusyTries;
	Next->ReturnProof = ReturnProof;
	Next->bServerAsksForAccount = bServerAsksForAccount;
	if (!Pending->WaitToTryAgain(*Next))
	{
		Pending->Shutdown();
		Pending->MarkAsGarbage();
		return false;
	}
	Pending->AddToRoot();
	Context->PendingNetGame = Pending;
	return true;
}

void UGamePendingNetGame::Tick(float DeltaTime)
{
	UGameNetDriver* Driver = Cast<UGameNetDriver>(NetDriver);
	if (Driver == nullptr)
	{
		if (ConnectionError.IsEmpty())
		{
			ConnectionError = TEXT("No net driver");
		}
		return;
	}
	if (RetryAt >= 0.0)
	{
		if (FPlatformTime::Seconds() < RetryAt)
		{
			return;
		}
		RetryAt = -1.0;
		FString Error;
		if (!Driver->ConnectAgain(URL, Error))
		{
			ConnectionError = Error;
			return;
		}
	}
	Driver->TickDispatch(DeltaTime);
	Driver->TickFlush(DeltaTime);
	if (!Driver->ConnectionError.IsEmpty())
	{
		if (Driver->bServerBusy && WaitToTryAgain(*Driver))
		{
			return;
		}
		ConnectionError = Driver->ConnectionError;
		ConnectionFailureType = Driver->ConnectionFailureType;
		return;
	}
	if (Driver->bWelcomed && !bSuccessfullyConnected)
	{
		URL.Map = Driver->ServerMapPath;
		bSuccessfullyConnected = true;
	}
}

bool UGamePendingNetGame::WaitToTryAgain(UGameNetDriver& Driver)
{
	const FGameNetDriverLimits& Limits = Driver.GetLimits();
	const int32 Tries = Driver.BusyTries;
	if (Tries >= Limits.BusyRetries)
	{
		UE_LOG(LogNetTraffic, Warning, TEXT("The server %s is busy; it was tried %d times"), *URL.GetHostPortString(), Tries + 1);
		return false;
	}
	const double Delay = Limits.BusyRetrySeconds * static_cast<double>(int64(1) << Tries);
	Driver.BusyTries = Tries + 1;
	RetryAt = FPlatformTime::Seconds() + Delay;
	UE_LOG(LogNetTraffic, Warning, TEXT("The server %s is busy; trying again in %.0f s (try %d of %d)"), *URL.GetHostPortString(), Delay, Tries + 2,
		Limits.BusyRetries + 1);
	if (UGameInstance* GameInstance = Driver.JoiningGameInstance.Get())
	{
		GameInstance->OnServerBusyRetry(URL, Tries + 2, Limits.BusyRetries + 1, Delay);
	}
	return true;
}

void UGamePendingNetGame::LoadMapCompleted(UEngine* Engine, FWorldContext& Context, bool bLoadedMapSuccess, const FString& LoadMapError)
{
	Super::LoadMapCompleted(Engine, Context, bLoadedMapSuccess, LoadMapError);
	UGameNetDriver* Driver = Cast<UGameNetDriver>(NetDriver);
	UWorld* World = Context.World();
	if (!bLoadedMapSuccess || Driver == nullptr || World == nullptr)
	{
		return;
	}
	Driver->SetWorld(World);
	World->SetNetMode(NM_Client);
	FNetWriter Join;
	Join.WriteU8(static_cast<uint8>(EMsg::Join));
	WriteJoiningAccount(Join, Context.OwningGameInstance, URL, Driver->bServerAsksForAccount);
	SendMessage(Cast<UGameNetConnection>(Driver->ServerConnection), Join);
	if (UGameNetConnection* Server = Cast<UGameNetConnection>(Driver->ServerConnection); Server != nullptr && Server->Link)
	{
		Server->Link->Flush();
	}
	bSentJoinRequest = true;
	// The driver now belongs to the world.
	NetDriver = nullptr;
}

void UGamePendingNetGame::Shutdown()
{
	if (UGameNetDriver* Driver = Cast<UGameNetDriver>(NetDriver))
	{
		Driver->Shutdown();
		Driver->RemoveFromRoot();
		Driver->MarkAsGarbage();
	}
	NetDriver = nullptr;
}
