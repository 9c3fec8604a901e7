// The replicating net driver: its connections, its life (listening, connecting, shutting down), and
// its tick: the messages of its connections read in turns and handed to their handlers. The handlers
// live beside their concerns: the server's door (GameNetDriverDoor.cpp), the client's side
// (GameNetDriverClient.cpp), remote calls (GameNetDriverCalls.cpp); what the flush sends is
// GameNetDriverFlush.cpp.
#include "NetDriverAccess.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "GameFramework/GameModeBase.h"
#include "IpNetDriver.h"
#include "Misc/LimitSetting.h"
#include "UObject/Package.h"

using namespace UE::Net::Private;

DEFINE_LOG_CATEGORY(LogNetTraffic);

// ------------------------------------------------------------------------------------------------
// Connection

UGameNetConnection::UGameNetConnection()
{
	NetState = new FNetConnectionState();
}

UGameNetConnection::~UGameNetConnection()
{
	delete NetState;
	NetState = nullptr;
}

void FNetInbox::Add(const uint8* Data, int32 Num)
{
	const uint32 Len = static_cast<uint32>(Num);
	const uint8 Length[4] = {static_cast<uint8>(Len), static_cast<uint8>(Len >> 8), static_cast<uint8>(Len >> 16), static_cast<uint8>(Len >> 24)};
	Bytes.Append(Length, 4);
	Bytes.Append(Data, Num);
}

void FNetInbox::AddFramed(const uint8* Data, int32 Num)
{
	Bytes.Append(Data, Num);
}

bool FNetInbox::Take(const uint8*& OutData, int32& OutNum)
{
	if (Bytes.Num() - Head < 4)
	{
		return false;
	}
	const uint8* At = Bytes.GetData() + Head;
	const uint32 Len = static_cast<uint32>(At[0]) | (static_cast<uint32>(At[1]) << 8) | (static_cast<uint32>(At[2]) << 16) | (static_cast<uint32>(At[3]) << 24);
	if (Len > static_cast<uint32>(Bytes.Num() - Head - 4))
	{
		// Never the case for what Add and AddFramed were given: nothing more is taken.
		Head = Bytes.Num();
		return false;
	}
	OutData = At + 4;
	OutNum = static_cast<int32>(Len);
	Head += 4 + OutNum;
	return true;
}

void FNetInbox::Empty()
{
	// A small block's room stays for the next read; a large one's goes.
	if (Bytes.Max() > 64 * 1024)
	{
		Bytes.Empty();
	}
	else
	{
		Bytes.Reset();
	}
	Head = 0;
}

void UGameNetConnection::Close()
{
	if (Link)
	{
		Link->Flush();
		Link->Close();
	}
	if (NetState != nullptr)
	{
		NetState->bClosing = true;
		// What it held at the door goes the moment it closes; its socket may still send its last bytes.
		NetState->Visit.Leave();
	}
	State = USOCK_Closed;
}

FString UGameNetConnection::LowLevelGetRemoteAddress(bool bAppendPort)
{
	(void)bAppendPort;
	return Link ? Link->GetRemoteAddress() : FString();
}

// ------------------------------------------------------------------------------------------------
// Driver

namespace
{
	UClass* GDefaultDriverClass = nullptr;
}

namespace UE::Net::Private
{
	FNetWriter FailureMessage(ENetworkFailure::Type Type, const FString& Message)
	{
		FNetWriter Writer;
		Writer.WriteU8(static_cast<uint8>(EMsg::Failure));
		Writer.WriteU8(static_cast<uint8>(Type));
		Writer.WriteString(Message);
		return Writer;
	}

	// A connection whose peer has not taken what was queued for it stops getting more: what has
	// not started to go is dropped, the failure goes in its place and the connection closes.
	static bool FitsSendQueue(UGameNetConnection* Connection, int32 Bytes)
	{
		const UGameNetDriver* Driver = Cast<UGameNetDriver>(Connection->Driver);
		const int64 Queued = Connection->Link->GetQueuedSendBytes();
		if (Driver == nullptr || Driver->GetLimits().MaxSendQueueBytes <= 0 || Queued + Bytes <= Driver->GetLimits().MaxSendQueueBytes)
		{
			return true;
		}
		Connection->NetState->CloseReason = FString::Printf(TEXT("it has not taken %lld bytes sent to it (the cap is %lld); dropped"), static_cast<long long>(Queued),
			static_cast<long long>(Driver->GetLimits().MaxSendQueueBytes));
		Connection->Link->DropUnsent();
		if (Driver->IsServer())
		{
			Connection->Link->Send(FailureMessage(ENetworkFailure::ConnectionLost, TEXT("The server dropped this connection: it fell too far behind")).GetBytes(), true);
		}
		Connection->Close();
		return false;
	}

	void SendMessage(UGameNetConnection* Connection, const FNetWriter& Writer, bool bReliable)
	{
		if (Connection != nullptr && Connection->Link && Connection->Link->IsOpen() && !Connection->NetState->bClosing && FitsSendQueue(Connection, Writer.Num()))
		{
			Connection->Link->Send(Writer.GetBytes(), bReliable);
			Connection->NetState->SentBytes += Writer.Num();
		}
	}

	void SendFailure(UGameNetConnection* Connection, ENetworkFailure::Type Type, const FString& Message)
	{
		SendMessage(Connection, FailureMessage(Type, Message));
	}

	void WriteVector(FNetWriter& Writer, const FVector& V)
	{
		Writer.WriteDouble(V.X);
		Writer.WriteDouble(V.Y);
		Writer.WriteDouble(V.Z);
	}

	FVector ReadVector(FNetReader& Reader)
	{
		FVector V;
		V.X = Reader.ReadDouble();
		V.Y = Reader.ReadDouble();
		V.Z = Reader.ReadDouble();
		return V;
	}

	void WriteRotator(FNetWriter& Writer, const FRotator& R)
	{
		Writer.WriteDouble(R.Pitch);
		Writer.WriteDouble(R.Yaw);
		Writer.WriteDouble(R.Roll);
	}

	FRotator ReadRotator(FNetReader& Reader)
	{
		FRotator R;
		R.Pitch = Reader.ReadDouble();
		R.Yaw = Reader.ReadDouble();
		R.Roll = Reader.ReadDouble();
		return R;
	}

	bool IsFinite(const FVector& V)
	{
		return FMath::IsFinite(V.X) && FMath::IsFinite(V.Y) && FMath::IsFinite(V.Z);
	}

	void WriteJoiningAccount(FNetWriter& Join, const UGameInstance* GameInstance, const FURL& ServerURL, bool bServerAsks)
	{
		FJoiningAccount Account;
		if (GameInstance == nullptr || !GameInstance->GetJoiningAccount(ServerURL, bServerAsks, Account.Id, Account.Token) || Account.Id.IsEmpty())
		{
			Account = FJoiningAccount();
		}
		Join.WriteString(Account.Id);
		Join.WriteString(Account.Token);
	}

	bool ReadJoiningAccount(FNetReader& Reader, FJoiningAccount& Out)
	{
		Out.Id = Reader.ReadString();
		Out.Token = Reader.ReadString();
		return !Reader.IsError() && Reader.AtEnd();
	}

	FString JoinOptions(const TArray<FString>& Options)
	{
		FString Out;
		for (const FString& Option : Options)
		{
			Out += TEXT("?");
			Out += Option;
		}
		return Out;
	}
}

namespace GameNetDriverLimits
{
	const TCHAR* const Section = TEXT("/Script/Net.GameNetDriver");
	const FGameNetDriverLimits Defaults;
	// Time-outs up to an hour (a map load takes seconds), counts and lengths far above what a viewer
	// sends, a send queue within what one link's buffer holds.
	const TLimitSetting<double> HandshakeTimeoutSeconds(Section, TEXT("HandshakeTimeoutSeconds"), Defaults.HandshakeTimeoutSeconds, 0.0, 3600.0);
	const TLimitSetting<double> HelloTimeoutSeconds(Section, TEXT("HelloTimeoutSeconds"), Defaults.HelloTimeoutSeconds, 0.0, 3600.0);
	const TLimitSetting<int32> MaxPlayersPerAddress(Section, TEXT("MaxPlayersPerAddress"), Defaults.MaxPlayersPerAddress, 0, 65535);
	const TLimitSetting<int32> MaxAccountChecks(Section, TEXT("MaxAccountChecks"), Defaults.MaxAccountChecks, 0, 65536);
	const TLimitSetting<int32> MaxHelloAccountChecks(Section, TEXT("MaxHelloAccountChecks"), Defaults.MaxHelloAccountChecks, 0, 65536);
	const TLimitSetting<int32> MaxAccountOnlyChecks(Section, TEXT("MaxAccountOnlyChecks"), Defaults.MaxAccountOnlyChecks, 0, 65536);
	const TLimitSetting<int32> MaxAccountChecksPerAddress(Section, TEXT("MaxAccountChecksPerAddress"), Defaults.MaxAccountChecksPerAddress, 0, 65536);
	// The waiting checks are looked over when a newcomer would take one's place: a few thousand at most.
	const TLimitSetting<int32> MaxWaitingAccountChecks(Section, TEXT("MaxWaitingAccountChecks"), Defaults.MaxWaitingAccountChecks, 0, 4096);
	const TLimitSetting<int32> BusyRetries(Section, TEXT("BusyRetries"), Defaults.BusyRetries, 0, 16);
	const TLimitSetting<double> BusyRetrySeconds(Section, TEXT("BusyRetrySeconds"), Defaults.BusyRetrySeconds, 0.0, 600.0);
	const TLimitSetting<int32> MaxLoginOptions(Section, TEXT("MaxLoginOptions"), Defaults.MaxLoginOptions, 0, 65536);
	const TLimitSetting<int32> MaxLoginOptionChars(Section, TEXT("MaxLoginOptionChars"), Defaults.MaxLoginOptionChars, 0, 1 << 24);
	const TLimitSetting<int64> MaxSendQueueBytes(Section, TEXT("MaxSendQueueBytes"), Defaults.MaxSendQueueBytes, 0, MAX_int32);
	const TLimitSetting<int64> MaxCatchUpBytesPerTick(Section, TEXT("MaxCatchUpBytesPerTick"), Defaults.MaxCatchUpBytesPerTick, 0, MAX_int32);
	const TLimitSetting<double> MaxMessageSecondsPerTick(Section, TEXT("MaxMessageSecondsPerTick"), Defaults.MaxMessageSecondsPerTick, 0.0, 1.0);
	const TLimitSetting<double> RefusalLogIntervalSeconds(Section, TEXT("RefusalLogIntervalSeconds"), Defaults.RefusalLogIntervalSeconds, 0.0, 3600.0);
	const TLimitSetting<int32> MaxLoggedNameChars(Section, TEXT("MaxLoggedNameChars"), Defaults.MaxLoggedNameChars, 0, 1 << 20);
	const TLimitSetting<int64> MaxServerActorBytes(Section, TEXT("MaxServerActorBytes"), Defaults.MaxServerActorBytes, 0, int64(1) << 40);
}

UGameNetDriver::UGameNetDriver()
{
	DriverState = new FNetDriverState(this);
	ReadDriverLimits();
}

void UGameNetDriver::ReadDriverLimits()
{
	using namespace GameNetDriverLimits;
	Limits.HandshakeTimeoutSeconds = HandshakeTimeoutSeconds.Get();
	Limits.HelloTimeoutSeconds = HelloTimeoutSeconds.Get();
	Limits.MaxPlayersPerAddress = MaxPlayersPerAddress.Get();
	Limits.MaxAccountChecks = MaxAccountChecks.Get();
	Limits.MaxHelloAccountChecks = MaxHelloAccountChecks.Get();
	Limits.MaxAccountOnlyChecks = MaxAccountOnlyChecks.Get();
	Limits.MaxAccountChecksPerAddress = MaxAccountChecksPerAddress.Get();
	Limits.MaxWaitingAccountChecks = MaxWaitingAccountChecks.Get();
	Limits.BusyRetries = BusyRetries.Get();
	Limits.BusyRetrySeconds = BusyRetrySeconds.Get();
	Limits.MaxLoginOptions = MaxLoginOptions.Get();
	Limits.MaxLoginOptionChars = MaxLoginOptionChars.Get();
	Limits.MaxSendQueueBytes = MaxSendQueueBytes.Get();
	Limits.MaxCatchUpBytesPerTick = MaxCatchUpBytesPerTick.Get();
	Limits.MaxMessageSecondsPerTick = MaxMessageSecondsPerTick.Get();
	Limits.RefusalLogIntervalSeconds = RefusalLogIntervalSeconds.Get();
	Limits.MaxLoggedNameChars = MaxLoggedNameChars.Get();
	Limits.MaxServerActorBytes = MaxServerActorBytes.Get();
	FAdmissionLimits& Door = DriverState->Door.Limits;
	Door.MaxChecks = Limits.MaxAccountChecks;
	Door.MaxHelloChecks = Limits.MaxHelloAccountChecks;
	Door.MaxAccountOnlyChecks = Limits.MaxAccountOnlyChecks;
	Door.MaxChecksPerGroup = Limits.MaxAccountChecksPerAddress;
	Door.MaxWaitingChecks = Limits.MaxWaitingAccountChecks;
	Door.LogIntervalSeconds = Limits.RefusalLogIntervalSeconds;
}

UGameNetDriver::~UGameNetDriver()
{
	Shutdown();
	delete DriverState;
	DriverState = nullptr;
}

void UGameNetDriver::BeginDestroy()
{
	Shutdown();
	Super::BeginDestroy();
}

void UGameNetDriver::SetDefaultDriverClass(UClass* DriverClass)
{
	GDefaultDriverClass = DriverClass;
}

UClass* UGameNetDriver::GetDefaultDriverClass()
{
	return GDefaultDriverClass != nullptr ? GDefaultDriverClass : UIpNetDriver::StaticClass();
}

FAdmissionDoor& UGameNetDriver::GetAdmissionDoor() const
{
	return DriverState->Door;
}

int64 UGameNetDriver::GetRefusedMessages() const
{
	return DriverState != nullptr ? DriverState->RefusedMessages : 0;
}

UGameNetDriver::FDormancyFigures UGameNetDriver::GetDormancyFigures() const
{
	FDormancyFigures Figures;
	if (DriverState != nullptr)
	{
		Figures.LookedAtPlaces = DriverState->NetworkActors.Num();
		for (const auto& Entry : DriverState->DormantChannels)
		{
			Figures.SleepingHolders += Entry.Value ? Entry.Value->Holders.Num() : 0;
		}
	}
	return Figures;
}

uint32 UGameNetDriver::GetNetGUID(const UObject* Object) const
{
	return DriverState ? DriverState->FindGuid(Object) : 0;
}

UObject* UGameNetDriver::GetObjectFromNetGUID(uint32 NetGUID) const
{
	return DriverState ? DriverState->FindByGuid(NetGUID) : nullptr;
}

void UGameNetDriver::SetWorld(UWorld* InWorld)
{
	FNetDriverState& S = *DriverState;
	if (S.BoundWorld != nullptr)
	{
		FWorldDelegates::OnWorldPreActorTick.Remove(S.PreTickHandle);
		FWorldDelegates::OnWorldPostActorTick.Remove(S.PostTickHandle);
		FWorldDelegates::OnWorldCleanup.Remove(S.CleanupHandle);
		S.BoundWorld->OnActorDestroyed.Remove(S.DestroyedHandle);
		S.BoundWorld->OnActorSpawned.Remove(S.SpawnedHandle);
		S.BoundWorld = nullptr;
	}
	Super::SetWorld(InWorld);
	if (InWorld == nullptr)
	{
		return;
	}
	S.BoundWorld = InWorld;
	S.NetworkActors.MarkStale();
	InWorld->SetNetDriver(this);
	TWeakObjectPtr<UGameNetDriver> WeakThis(this);
	S.PreTickHandle = FWorldDelegates::OnWorldPreActorTick.AddLambda([WeakThis](UWorld* W, ELevelTick, float Dt) {
		if (UGameNetDriver* D = WeakThis.Get(); D != nullptr && D->GetWorld() == W)
		{
			D->TickDispatch(Dt);
		}
	});
	S.PostTickHandle = FWorldDelegates::OnWorldPostActorTick.AddLambda([WeakThis](UWorld* W, ELevelTick, float Dt) {
		if (UGameNetDriver* D = WeakThis.Get(); D != nullptr && D->GetWorld() == W)
		{
			D->TickFlush(Dt);
		}
	});
	S.CleanupHandle = FWorldDelegates::OnWorldCleanup.AddLambda([WeakThis](UWorld* W, bool, bool) {
		if (UGameNetDriver* D = WeakThis.Get(); D != nullptr && D->GetWorld() == W)
		{
			D->Shutdown();
			if (W->GetNetDriver() == D)
			{
				W->SetNetDriver(nullptr);
			}
			D->RemoveFromRoot();
			D->MarkAsGarbage();
		}
	});
	S.SpawnedHandle = InWorld->OnActorSpawned.AddLambda([WeakThis](AActor* Actor) {
		if (UGameNetDriver* D = WeakThis.Get(); D != nullptr && D->DriverState != nullptr && D->DriverState->bListening)
		{
			D->DriverState->NetworkActors.Add(Actor);
		}
	});
	S.DestroyedHandle = InWorld->OnActorDestroyed.AddLambda([WeakThis](AActor* Actor) {
		UGameNetDriver* D = WeakThis.Get();
		if (D == nullptr || D->DriverState == nullptr)
		{
			return;
		}
		if (!D->IsServer())
		{
			// What an actor of the server held here goes with it.
			D->DriverState->ForgetServerActor(Actor);
			return;
		}
		D->DriverState->NetworkActors.Remove(Actor);
		const uint32 Guid = D->DriverState->FindGuid(Actor);
		if (Guid == 0)
		{
			return;
		}
		for (UNetConnection* Base : D->ClientConnections)
		{
			UGameNetConnection* Connection = Cast<UGameNetConnection>(Base);
			if (Connection != nullptr && (Connection->NetState->Channels.Remove(Guid) > 0 || D->DriverState->HoldsDormant(Connection, Guid)))
			{
				FNetWriter Writer;
				Writer.WriteU8(static_cast<uint8>(EMsg::ActorClose));
				Writer.WriteU32(Guid);
				SendMessage(Connection, Writer);
			}
		}
		D->DriverState->UnregisterGuid(Guid);
	});
}

bool UGameNetDriver::InitListen(UWorld* InWorld, const FURL& ListenURL, FString& Error)
{
	if (InWorld == nullptr)
	{
		Error = TEXT("No world to listen for");
		return false;
	}
	if (!LowLevelListen(ListenURL, Error))
	{
		return false;
	}
	DriverState->bListening = true;
	SetWorld(InWorld);
	if (InWorld->GetNetMode() != NM_DedicatedServer)
	{
		InWorld->SetNetMode(NM_ListenServer);
	}
	UE_LOG(LogNetTraffic, Log, TEXT("%s listening on %s"), *GetClass()->GetName(), *LowLevelGetBoundAddress());
	return true;
}

bool UGameNetDriver::InitConnect(const FURL& ConnectURL, FString& Error)
{
	TUniquePtr<FNetLink> Link = LowLevelConnect(ConnectURL, Error);
	if (!Link)
	{
		return false;
	}
	UGameNetConnection* Connection = NewObject<UGameNetConnection>(this);
	Connection->Driver = this;
	Connection->Link = MoveTemp(Link);
	Connection->RequestURL = ConnectURL;
	ServerConnection = Connection;

	FNetWriter Hello;
	Hello.WriteU8(static_cast<uint8>(EMsg::Hello));
	Hello.WriteU32(FNetworkVersion::GetLocalNetworkVersion());
	Hello.WriteU32(static_cast<uint32>(ConnectURL.Op.Num()));
	for (const FString& Option : ConnectURL.Op)
	{
		Hello.WriteString(Option);
	}
	Hello.WriteString(ConnectURL.Portal);
	// What a busy server can tell this connection by once it turned it away: the proof of its answer,
	// and the account the Join names (given as to the Join: the server asked for one, or this user
	// hosts). A first Hello names none.
	Hello.WriteString(ReturnProof);
	WriteJoiningAccount(Hello, bTryingAgain ? JoiningGameInstance.Get() : nullptr, ConnectURL, bServerAsksForAccount);
	SendMessage(Connection, Hello);
	Connection->Link->Flush();
	return true;
}

bool UGameNetDriver::ConnectAgain(const FURL& ConnectURL, FString& Error)
{
	if (UGameNetConnection* Old = Cast<UGameNetConnection>(ServerConnection))
	{
		Old->Close();
		Old->Link.Reset();
		Old->MarkAsGarbage();
	}
	ServerConnection = nullptr;
	ConnectionError.Empty();
	ConnectionFailureType = ENetworkFailure::ConnectionLost;
	bServerBusy = false;
	bWelcomed = false;
	bTryingAgain = true;
	DriverState->bReportedLoss = false;
	return InitConnect(ConnectURL, Error);
}

void UGameNetDriver::AcceptLink(TUniquePtr<FNetLink> Link)
{
	if (!Link)
	{
		return;
	}
	UGameNetConnection* Connection = NewObject<UGameNetConnection>(this);
	Connection->Driver = this;
	Connection->Link = MoveTemp(Link);
	Connection->State = USOCK_Pending;
	const double Now = FPlatformTime::Seconds();
	Connection->NetState->HelloDeadline = Limits.HelloTimeoutSeconds > 0.0 ? Now + Limits.HelloTimeoutSeconds : 0.0;
	Connection->NetState->JoinDeadline = Limits.HandshakeTimeoutSeconds > 0.0 ? Now + Limits.HandshakeTimeoutSeconds : 0.0;
	ClientConnections.Add(Connection);
	DriverState->Door.Arrive(Connection->NetState->Visit, Connection, Connection->Link->GetAddressGroup());
	DriverState->Door.SayArrival(Connection->LowLevelGetRemoteAddress(true));
}

bool UGameNetDriver::HasJoined(const UGameNetConnection* Connection) const
{
	return Connection != nullptr && Connection->NetState != nullptr && Connection->NetState->bJoined;
}

bool UGameNetDriver::HasSaidHello(const UGameNetConnection* Connection) const
{
	return Connection != nullptr && Connection->NetState != nullptr && Connection->NetState->bHelloReceived;
}

void UGameNetDriver::CloseConnection(UGameNetConnection* Connection, const FString& Reason)
{
	if (Connection != nullptr && Connection->NetState != nullptr && !Connection->NetState->bClosing)
	{
		Connection->NetState->CloseReason = Reason;
		Connection->Close();
	}
}

void UGameNetDriver::Shutdown()
{
	if (DriverState == nullptr)
	{
		return;
	}
	// Links go with the driver: a transport's sockets must not outlive it.
	for (UNetConnection* Connection : ClientConnections)
	{
		if (UGameNetConnection* Game = Cast<UGameNetConnection>(Connection))
		{
			Game->Close();
			Game->Link.Reset();
		}
	}
	ClientConnections.Reset();
	if (UGameNetConnection* Server = Cast<UGameNetConnection>(ServerConnection))
	{
		Server->Close();
		Server->Link.Reset();
	}
	ServerConnection = nullptr;
	LowLevelShutdown();
	DriverState->bListening = false;
	if (DriverState->BoundWorld != nullptr)
	{
		FWorldDelegates::OnWorldPreActorTick.Remove(DriverState->PreTickHandle);
		FWorldDelegates::OnWorldPostActorTick.Remove(DriverState->PostTickHandle);
		FWorldDelegates::OnWorldCleanup.Remove(DriverState->CleanupHandle);
		if (IsValid(DriverState->BoundWorld))
		{
			DriverState->BoundWorld->OnActorDestroyed.Remove(DriverState->DestroyedHandle);
		}
		DriverState->BoundWorld = nullptr;
	}
}

// Incoming --------------------------------------------------------------------------------------

void UGameNetDriver::TickDispatch(float DeltaTime)
{
	(void)DeltaTime;
	if (DriverState == nullptr)
	{
		return;
	}
	// This tick's limits, the transport's own work (new links, what arrived), and the time the
	// messages of the tick may take.
	ReadDriverLimits();
	LowLevelTick();
	FNetDriverState& S = *DriverState;
	S.ReadLimits = FNetReadLimits::FromSettings();
	FDriverAccess::LogHeldRefusedCalls(this, S);
	S.RetryDeadline = Limits.MaxMessageSecondsPerTick > 0.0 ? FPlatformTime::Seconds() + Limits.MaxMessageSecondsPerTick : 0.0;
	// Then what the peers sent, each message handed to its row of the message table.
	if (UGameNetConnection* Server = Cast<UGameNetConnection>(ServerConnection))
	{
		FDriverAccess::ReceiveFromServer(this, S, Server);
		return;
	}
	FDriverAccess::ReceiveFromClients(this, S);
}

void FDriverAccess::ReceiveFromClients(UGameNetDriver* Driver, FNetDriverState& S)
{
	TArray<UGameNetConnection*> Connections;
	for (UNetConnection* Base : Driver->ClientConnections)
	{
		if (UGameNetConnection* Connection = Cast<UGameNetConnection>(Base))
		{
			Connections.Add(Connection);
		}
	}
	HandleMessagesInTurns(Driver, S, Connections);
	S.Door.Tick();
	// Then what ended: a connection whose link closed, that was closed, or whose login time is up.
	for (UGameNetConnection* Connection : Connections)
	{
		const bool bOpen = IsLinkOpen(Connection);
		LogHeldRefusals(Driver, Connection, false);
		CheckJoinDeadline(Driver, Connection);
		if (!bOpen || Connection->NetState->bClosing)
		{
			const FString& Reason = Connection->NetState->CloseReason;
			CloseClient(Driver, Connection, !Reason.IsEmpty() ? Reason : bOpen ? FString(TEXT("closed by the server")) : FString(TEXT("the client went away")));
		}
	}
}

void FDriverAccess::HandleMessagesInTurns(UGameNetDriver* Driver, FNetDriverState& S, const TArray<UGameNetConnection*>& Connections)
{
	const int32 Num = Connections.Num();
	if (Num == 0)
	{
		return;
	}
	// A turn earns this much (microseconds); a message that takes longer costs its connection the
	// turns it took.
	constexpr int64 Quantum = 1000;
	const auto Microseconds = [](double Seconds) { return int64(FMath::RoundToDouble(Seconds * 1e6)); };
	const double Budget = Driver->GetLimits().MaxMessageSecondsPerTick;
	const double Start = FPlatformTime::Seconds();
	const int32 Last = Connections.Find(S.LastTurn.Get());
	const int32 First = Last != INDEX_NONE ? (Last + 1) % Num : 0;
	// Per connection: whether its link may still be read this tick, and whether it is done.
	TArray<bool> MayRead;
	MayRead.Init(true, Num);
	TArray<bool> Done;
	Done.Init(false, Num);
	TArray<uint8> Message;
	for (bool bAny = true; bAny;)
	{
		bAny = false;
		bool bHandled = false;
		int64 MostCredit = MIN_int64;
		for (int32 Step = 0; Step < Num; ++Step)
		{
			const int32 Index = (First + Step) % Num;
			UGameNetConnection* Connection = Connections[Index];
			FNetConnectionState& CS = *Connection->NetState;
			if (Done[Index])
			{
				continue;
			}
			// Reading the link is part of the connection's turn.
			const double TurnStart = FPlatformTime::Seconds();
			if (!HasMessage(Connection, MayRead[Index]))
			{
				CS.TurnCredit -= Microseconds(FPlatformTime::Seconds() - TurnStart);
				Done[Index] = true;
				continue;
			}
			bAny = true;
			CS.TurnCredit = FMath::Min(CS.TurnCredit + Quantum, Quantum);
			if (CS.TurnCredit <= 0)
			{
				// It still pays for what its last messages took.
				MostCredit = FMath::Max(MostCredit, CS.TurnCredit);
				continue;
			}
			TakeTurn(Driver, S, Connection, Message);
			CS.TurnCredit -= Microseconds(FPlatformTime::Seconds() - TurnStart);
			bHandled = true;
			if (!Driver->IsServer() && Driver->ServerConnection != Connection)
			{
				// The client's driver let go of its connection (a failure ended the game).
				return;
			}
			S.LastTurn = Connection;
			if (Budget > 0.0 && FPlatformTime::Seconds() - Start >= Budget)
			{
				return;
			}
		}
		if (bAny && !bHandled)
		{
			// Every connection with a message still pays: the rounds until the first of them has
			// paid go at once.
			const int64 Rounds = -MostCredit / Quantum;
			for (int32 Index = 0; Index < Num; ++Index)
			{
				if (!Done[Index])
				{
					Connections[Index]->NetState->TurnCredit += Rounds * Quantum;
				}
			}
		}
	}
}

bool FDriverAccess::HasMessage(UGameNetConnection* Connection, bool& bMayRead)
{
	FNetConnectionState& CS = *Connection->NetState;
	if (CS.bClosing)
	{
		return false;
	}
	if (CS.Inbox.IsEmpty())
	{
		if (!bMayRead)
		{
			return false;
		}
		bMayRead = false;
		CS.Inbox.Empty();
		CS.bLinkOpen = Connection->Link && Connection->Link->Receive(CS.Inbox);
	}
	return !CS.Inbox.IsEmpty();
}

void FDriverAccess::TakeTurn(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, TArray<uint8>& Message)
{
	FNetConnectionState& CS = *Connection->NetState;
	const uint8* Data = nullptr;
	int32 Num = 0;
	if (!CS.Inbox.Take(Data, Num))
	{
		return;
	}
	// A copy: handling a message may close the connection and empty its inbox.
	Message.Reset();
	Message.Append(Data, Num);
	if (CS.Inbox.IsEmpty())
	{
		CS.Inbox.Empty();
	}
	HandleMessage(Driver, S, Connection, Message);
}

bool FDriverAccess::IsLinkOpen(const UGameNetConnection* Connection)
{
	const FNetConnectionState& CS = *Connection->NetState;
	return CS.bLinkOpen || (!CS.Inbox.IsEmpty() && !CS.bClosing);
}

FString FDriverAccess::LoggedName(const UGameNetDriver* Driver, const FString& Name)
{
	const int32 Max = Driver->GetLimits().MaxLoggedNameChars;
	return Max > 0 && Name.Len() > Max ? FString::Printf(TEXT("%s... (%d characters)"), *Name.Left(Max), Name.Len()) : Name;
}

void FDriverAccess::LogRefusal(UGameNetDriver* Driver, UNetConnection* Connection, ELogVerbosity::Type Verbosity, const FString& What)
{
	++Driver->DriverState->RefusedMessages;
	UGameNetConnection* Game = Cast<UGameNetConnection>(Connection);
	FNetConnectionState* CS = Game != nullptr ? Game->NetState : nullptr;
	const double Now = FPlatformTime::Seconds();
	if (CS != nullptr && Driver->GetLimits().RefusalLogIntervalSeconds > 0.0 && CS->RefusalLoggedAt >= 0.0 && Now - CS->RefusalLoggedAt < Driver->GetLimits().RefusalLogIntervalSeconds)
	{
		++CS->UnloggedRefusals;
		return;
	}
	const FString Peer = Game != nullptr ? Game->LowLevelGetRemoteAddress(true) : FString();
	const FString Earlier = CS != nullptr && CS->UnloggedRefusals > 0 ? FString::Printf(TEXT(" (%d more refused before it)"), CS->UnloggedRefusals) : FString();
	if (Verbosity == ELogVerbosity::Log)
	{
		UE_LOG(LogNetTraffic, Log, TEXT("From %s: %s%s"), *Peer, *What, *Earlier);
	}
	else
	{
		UE_LOG(LogNetTraffic, Warning, TEXT("From %s: %s%s"), *Peer, *What, *Earlier);
	}
	if (CS != nullptr)
	{
		CS->RefusalLoggedAt = Now;
		CS->UnloggedRefusals = 0;
	}
}

void FDriverAccess::LogHeldRefusals(UGameNetDriver* Driver, UGameNetConnection* Connection, bool bNow)
{
	FNetConnectionState& CS = *Connection->NetState;
	const double Now = FPlatformTime::Seconds();
	if (CS.UnloggedRefusals == 0 || (!bNow && Now - CS.RefusalLoggedAt < Driver->GetLimits().RefusalLogIntervalSeconds))
	{
		return;
	}
	UE_LOG(LogNetTraffic, Warning, TEXT("From %s: %d more messages were refused in the last %.1f seconds"), *Connection->LowLevelGetRemoteAddress(true),
		CS.UnloggedRefusals, Now - CS.RefusalLoggedAt);
	CS.RefusalLoggedAt = Now;
	CS.UnloggedRefusals = 0;
}

namespace
{
	// When a message of a kind may come: for a client's, what it has said so far.
	enum class EClientStage : uint8
	{
		// At any time (a server's messages to its client).
		Any,
		// Nothing yet.
		BeforeHello,
		// Its Hello, whose account's check has answered, and no Join yet.
		BeforeJoin,
		// Its player logged in.
		Joined,
	};

	bool IsAtStage(EClientStage Stage, const FNetConnectionState& CS, const FAdmissionDoor& Door)
	{
		switch (Stage)
		{
		case EClientStage::Any:
			return true;
		case EClientStage::BeforeHello:
			return !CS.bHelloReceived;
		case EClientStage::BeforeJoin:
			// While the Hello's account is checked the connection holds no place: a Join then is none.
			return CS.bHelloReceived && !CS.bJoinRequested && !Door.IsChecking(CS.Visit);
		case EClientStage::Joined:
			return CS.bJoined;
		}
		return false;
	}

	// One row a kind of message and the side that reads it: when it may come and the handler that
	// reads the rest of it. A server takes a client's message only at its row's stage and closes the
	// connection of one that sends another (a peer that sends what no viewer sends then is none); a
	// client gives its server's message of a kind it has no row for a refusal's line.
	struct FMessageRow
	{
		EMsg Kind;
		// Read by the server (a client's message), else by a client (its server's).
		bool bServerReads;
		// Server: the client's stage it is taken at, and the reason its connection closes for at
		// another (null: the door's line of an unexpected message).
		EClientStage Stage;
		const TCHAR* OutOfStage;
		// Client: handled only while the driver has a world (it is let go unread before).
		bool bNeedsWorld;
		FMessageHandler Handle;
	};

	const FMessageRow MessageRows[] = {
		// A client's login, at the door (GameNetDriverDoor.cpp), and once it joined its calls
		// (GameNetDriverCalls.cpp): a peer that calls before it joins is no viewer, and its calls
		// would only hold the server's time and memory.
		{EMsg::Hello, true, EClientStage::BeforeHello, nullptr, false, &FDriverAccess::HandleHello},
		{EMsg::Join, true, EClientStage::BeforeJoin, nullptr, false, &FDriverAccess::HandleJoin},
		{EMsg::Rpc, true, EClientStage::Joined, TEXT("it made a call before it joined"), false, &FDriverAccess::HandleRpc},
		// A server's answer to the login and the actors it replicates (GameNetDriverClient.cpp), and
		// its calls.
		{EMsg::Welcome, false, EClientStage::Any, nullptr, false, &FDriverAccess::HandleWelcome},
		{EMsg::Failure, false, EClientStage::Any, nullptr, false, &FDriverAccess::HandleFailure},
		{EMsg::ActorOpen, false, EClientStage::Any, nullptr, true, &FDriverAccess::HandleActorOpen},
		{EMsg::ActorUpdate, false, EClientStage::Any, nullptr, true, &FDriverAccess::HandleActorUpdate},
		{EMsg::ActorClose, false, EClientStage::Any, nullptr, false, &FDriverAccess::HandleActorClose},
		{EMsg::Rpc, false, EClientStage::Any, nullptr, true, &FDriverAccess::HandleRpc},
	};

	const FMessageRow* FindMessageRow(EMsg Kind, bool bServerReads)
	{
		for (const FMessageRow& Row : MessageRows)
		{
			if (Row.Kind == Kind && Row.bServerReads == bServerReads)
			{
				return &Row;
			}
		}
		return nullptr;
	}
}

void FDriverAccess::HandleMessage(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, const TArray<uint8>& Message)
{
	FNetReader Reader(Message, S.ReadLimits);
	S.ReadMissing.Reset();
	const EMsg Type = static_cast<EMsg>(Reader.ReadU8());
	if (Reader.IsError())
	{
		return;
	}
	const FMessageRow* Row = FindMessageRow(Type, Driver->IsServer());
	if (Driver->IsServer())
	{
		FNetConnectionState& CS = *Connection->NetState;
		if (Row != nullptr && IsAtStage(Row->Stage, CS, S.Door))
		{
			Row->Handle(Driver, S, Connection, Reader);
			return;
		}
		if (Row != nullptr && Row->OutOfStage != nullptr)
		{
			CS.CloseReason = Row->OutOfStage;
		}
		else
		{
			S.Door.SayRefusal(ELogVerbosity::Warning, FString::Printf(TEXT("Unexpected message %d from a client; closing its connection"), static_cast<int32>(Type)));
		}
		Connection->Close();
		return;
	}
	if (Row == nullptr)
	{
		LogRefusal(Driver, Connection, ELogVerbosity::Warning, FString::Printf(TEXT("unknown message %d"), static_cast<int32>(Type)));
	}
	else if (!Row->bNeedsWorld || Driver->GetWorld() != nullptr)
	{
		Row->Handle(Driver, S, Connection, Reader);
	}
	// What arrived may be what values waited for, and its OnReps run now.
	S.RetryPendingReferences();
	S.RunClientNotifies();
}

// ------------------------------------------------------------------------------------------------
// Hooks into the game framework

namespace
{
	struct FInstallNetHooks
	{
		FInstallNetHooks()
		{
			UE::Net::FNetHooks::CreatePendingNetGame() = [](FWorldContext& Context, const FURL& URL, FString& Error) -> UPendingNetGame* {
				UGamePendingNetGame* Pending = NewPendingNetGame(Context, URL, UGameNetDriver::GetDefaultDriverClass(), Error);
				if (Pending == nullptr)
				{
					return nullptr;
				}
				if (!CastChecked<UGameNetDriver>(Pending->NetDriver)->InitConnect(URL, Error))
				{
					Pending->Shutdown();
					Pending->MarkAsGarbage();
					return nullptr;
				}
				return Pending;
			};
			UE::Net::FNetHooks::Listen() = [](UWorld* World, const FURL& URL, FString& Error) -> bool {
				if (World == nullptr)
				{
					Error = TEXT("No world");
					return false;
				}
				if (World->GetNetDriver() != nullptr)
				{
					Error = TEXT("The world has a net driver already");
					return false;
				}
				UGameNetDriver* Driver = Cast<UGameNetDriver>(NewObject<UObject>(GetTransientPackage(), UGameNetDriver::GetDefaultDriverClass()));
				if (Driver == nullptr)
				{
					Error = TEXT("Could not create the net driver");
					return false;
				}
				Driver->AddToRoot();
				Driver->NetDriverName = FName(TEXT("GameNetDriver"));
				if (!Driver->InitListen(World, URL, Error))
				{
					Driver->Shutdown();
					Driver->RemoveFromRoot();
					Driver->MarkAsGarbage();
					return false;
				}
				return true;
			};
		}
	};
	FInstallNetHooks GInstallNetHooks;
}
