// The server's door in the replicating driver: a client's Hello and Join, the checks of the accounts
// they name (taken in turns at the admission door, AdmissionDoor.h), the login, its deadlines, busy
// answers, and closing a client's connection.
#include "NetDriverAccess.h"

#include "Engine/GameInstance.h"
#include "GameFramework/GameModeBase.h"

using namespace UE::Net::Private;

TArray<uint8> UGameNetDriver::BusyAnswer(const FString& Proof) const
{
	const UWorld* World = GetWorld();
	const AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	FNetWriter Writer = FailureMessage(ENetworkFailure::FailureReceived, ServerBusyReason);
	Writer.WriteString(Proof);
	Writer.WriteBool(GameMode != nullptr && GameMode->AdmitsOnlyConfirmedAccounts());
	return Writer.GetBytes();
}

void FDriverAccess::CloseClient(UGameNetDriver* Driver, UGameNetConnection* Connection, const FString& Reason)
{
	if (!Driver->ClientConnections.Contains(Connection))
	{
		return;
	}
	Driver->DriverState->Door.SayDeparture(Connection->LowLevelGetRemoteAddress(true), Reason, Connection->NetState->bJoined);
	Driver->ClientConnections.Remove(Connection);
	Connection->Close();
	APlayerController* PC = Connection->PlayerController;
	UWorld* World = Driver->GetWorld();
	(void)World;
	if (PC != nullptr && IsValid(PC))
	{
		// Destroying the controller logs the player out of the game mode.
		PC->Player = nullptr;
		PC->NetConnection = nullptr;
		PC->Destroy();
	}
	Connection->PlayerController = nullptr;
	Connection->OwningActor = nullptr;
	LogHeldRefusals(Driver, Connection, true);
	Connection->NetState->Channels.Reset();
	Connection->NetState->Inbox.Empty();
	Connection->Link.Reset();
	Connection->MarkAsGarbage();
}

void FDriverAccess::CheckJoinDeadline(UGameNetDriver* Driver, UGameNetConnection* Connection)
{
	FNetConnectionState& CS = *Connection->NetState;
	const double Now = FPlatformTime::Seconds();
	if (CS.bJoined || CS.bClosing)
	{
		return;
	}
	if (!CS.bHelloReceived && CS.HelloDeadline > 0.0 && Now > CS.HelloDeadline)
	{
		CS.CloseReason = FString::Printf(TEXT("it sent no Hello within %.0f seconds"), Driver->GetLimits().HelloTimeoutSeconds);
	}
	else if (CS.JoinDeadline <= 0.0 || Now <= CS.JoinDeadline)
	{
		return;
	}
	else if (CS.bJoinRequested && Driver->DriverState->Door.IsChecking(CS.Visit))
	{
		// The client joined in time; the server's own check of its account ends here, unconfirmed. A
		// check still waiting for its turn is never started; one running was given the same time: its
		// request ends now on its own, and says why.
		UE_LOG(LogNetTraffic, Log, TEXT("The account check of %s did not end by its login deadline; it logs in without a confirmed account"),
			*Connection->LowLevelGetRemoteAddress(true));
		if (Driver->DriverState->Door.IsWaiting(CS.Visit))
		{
			Driver->DriverState->Door.EndCheck(CS.Visit);
		}
		FinishJoin(Driver, Connection, FUniqueNetIdRepl());
		return;
	}
	else
	{
		CS.CloseReason = FString::Printf(TEXT("it did not join within %.0f seconds"), Driver->GetLimits().HandshakeTimeoutSeconds);
	}
	SendFailure(Connection, ENetworkFailure::ConnectionTimeout, TEXT("The server closed the connection: the login took too long"));
	Connection->Close();
}

namespace
{
	// The options and portal of a Hello; false (with nothing more read) at the first that goes past
	// the driver's caps.
	bool ReadLoginOptions(const UGameNetDriver& Driver, FNetReader& Reader, TArray<FString>& Options, FString& Portal)
	{
		const auto Within = [](int32 Value, int32 Max) { return Max <= 0 || Value <= Max; };
		const int32 NumOptions = Reader.ReadCount(4);
		if (!Within(NumOptions, Driver.GetLimits().MaxLoginOptions))
		{
			return false;
		}
		for (int32 I = 0; I < NumOptions && !Reader.IsError(); ++I)
		{
			Options.Add(Reader.ReadString());
			if (!Within(Options.Last().Len(), Driver.GetLimits().MaxLoginOptionChars))
			{
				return false;
			}
		}
		Portal = Reader.ReadString();
		return Within(Portal.Len(), Driver.GetLimits().MaxLoginOptionChars);
	}

	const TCHAR* const AddressFullError = TEXT("Server full for this address.");
	const TCHAR* const AccountRequiredError = TEXT("This server admits only players whose account it can confirm.");
	const TCHAR* const AccountElsewhereError = TEXT("Your account joined this server from another connection.");

	// Whether the players joined from the connection's address (its group) already fill the
	// driver's cap for one address.
	bool IsAddressFull(const UGameNetDriver& Driver, const UGameNetConnection& Connection)
	{
		const FString Group = Connection.Link ? Connection.Link->GetAddressGroup() : FString();
		if (Driver.GetLimits().MaxPlayersPerAddress <= 0 || Group.IsEmpty())
		{
			return false;
		}
		int32 Joined = 0;
		for (UNetConnection* Base : Driver.ClientConnections)
		{
			const UGameNetConnection* Other = Cast<UGameNetConnection>(Base);
			if (Other != nullptr && Other != &Connection && Other->NetState->bJoined && Other->Link && Other->Link->GetAddressGroup() == Group)
			{
				++Joined;
			}
		}
		return Joined >= Driver.GetLimits().MaxPlayersPerAddress;
	}

	// What starts the game mode's check of the account a Hello or Join of Connection names, when its
	// turn at the door comes, with the time its login has left then.
	FAdmissionDoor::FStartCheck StartCheckOf(UGameNetDriver* Driver, UGameNetConnection* Connection, const FJoiningAccount& Account)
	{
		return [Driver, Connection, Id = Account.Id, Token = Account.Token](FAdmissionDoor::FOnChecked OnChecked) -> TFunction<void()> {
			UWorld* World = Driver->GetWorld();
			AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
			if (GameMode == nullptr)
			{
				OnChecked(FUniqueNetIdRepl());
				return TFunction<void()>();
			}
			const double Deadline = Connection->NetState->JoinDeadline;
			const double TimeLimit = Deadline > 0.0 ? FMath::Max(Deadline - FPlatformTime::Seconds(), 0.001) : 0.0;
			return GameMode->CheckJoiningAccount(Id, Token, TimeLimit, MoveTemp(OnChecked));
		};
	}
}

void FDriverAccess::HandleHello(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader)
{
	UWorld* World = Driver->GetWorld();
	FNetConnectionState& CS = *Connection->NetState;
	// The door's lines of refused Hellos: one an interval, with the count since the last.
	FAdmissionDoor& Door = S.Door;
	CS.bHelloReceived = true;
	const uint32 RemoteVersion = Reader.ReadU32();
	TArray<FString> Options;
	FString Portal;
	const bool bWithinCaps = ReadLoginOptions(*Driver, Reader, Options, Portal);
	if (Reader.IsError())
	{
		CS.bClosing = true;
		return;
	}
	const uint32 LocalVersion = FNetworkVersion::GetLocalNetworkVersion();
	if (!FNetworkVersion::IsNetworkCompatible(LocalVersion, RemoteVersion))
	{
		Door.SayRefusal(ELogVerbosity::Warning, FString::Printf(TEXT("Refused a client of network version %u (this server: %u)"), RemoteVersion, LocalVersion));
		SendFailure(Connection, RemoteVersion < LocalVersion ? ENetworkFailure::OutdatedClient : ENetworkFailure::OutdatedServer,
			FString::Printf(TEXT("Incompatible network version: client %u, server %u"), RemoteVersion, LocalVersion));
		Connection->Close();
		return;
	}
	if (!bWithinCaps)
	{
		Door.SayRefusal(ELogVerbosity::Warning, FString::Printf(TEXT("Refused a client whose login has more than %d options or one of more than %d characters"),
			Driver->GetLimits().MaxLoginOptions, Driver->GetLimits().MaxLoginOptionChars));
		SendFailure(Connection, ENetworkFailure::FailureReceived, TEXT("The login has too many options or too long a one"));
		Connection->Close();
		return;
	}
	FURL URL;
	URL.Op = Options;
	URL.Portal = Portal;
	URL.Host = Connection->LowLevelGetRemoteAddress(false);
	Connection->RequestURL = URL;
	FString Error;
	AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	if (GameMode != nullptr)
	{
		FUniqueNetIdRepl UniqueId;
		GameMode->PreLogin(JoinOptions(Options), URL.Host, UniqueId, Error);
	}
	if (Error.IsEmpty() && IsAddressFull(*Driver, *Connection))
	{
		Error = AddressFullError;
	}
	if (!Error.IsEmpty())
	{
		Door.SayRefusal(ELogVerbosity::Log, TEXT("PreLogin refused a client: ") + Error);
		SendFailure(Connection, ENetworkFailure::FailureReceived, Error);
		Connection->Close();
		return;
	}
	// What the newcomer shows beside its Hello (a client of an earlier build shows nothing): the
	// proof of an earlier busy answer, and an account, checked now as a Join's would be.
	FJoiningAccount Account;
	if (!Reader.AtEnd())
	{
		// A proof longer than any this side hands out is none, and is not kept.
		CS.HelloProof = Reader.ReadString();
		CS.HelloProof = CS.HelloProof.Len() <= MaxReturnProofChars ? CS.HelloProof : FString();
		if (!ReadJoiningAccount(Reader, Account))
		{
			Door.SayRefusal(ELogVerbosity::Warning, TEXT("A client's Hello could not be read; closing its connection"));
			Connection->Close();
			return;
		}
	}
	if (!CS.bLinkOpen)
	{
		// Its peer went with its Hello: nothing is started for it, and it closes this tick, its
		// messages after the Hello unread (a Join there would log in without a place).
		CS.bClosing = true;
		return;
	}
	// A good proof is spent here, once: it counts for the connection's place and its checks' turns.
	Door.ShowProof(CS.Visit, CS.HelloProof);
	CS.HelloNamedId = Account.Id;
	// The door answers the check while the connection is there (it leaves the door when it closes,
	// its check cancelled).
	const bool bNamesAccount = GameMode != nullptr && !Account.Id.IsEmpty();
	if (!bNamesAccount || !Door.CheckAtHello(CS.Visit, StartCheckOf(Driver, Connection, Account), [Driver, Connection](const FUniqueNetIdRepl& UniqueId) {
			Connection->NetState->bHelloAccountChecked = true;
			Connection->NetState->HelloAccountId = UniqueId.IsValid() ? UniqueId.ToString() : FString();
			AdmitHello(Driver, Connection, UniqueId.IsValid());
		}))
	{
		AdmitHello(Driver, Connection, false);
	}
}

void FDriverAccess::AdmitHello(UGameNetDriver* Driver, UGameNetConnection* Connection, bool bVouched)
{
	FNetConnectionState& CS = *Connection->NetState;
	if (CS.bClosing || !Connection->Link)
	{
		return;
	}
	if (bVouched)
	{
		// One place for one account: a newer Hello of it takes the place of the one before.
		const TArray<UNetConnection*> Connections = Driver->ClientConnections;
		for (UNetConnection* Base : Connections)
		{
			UGameNetConnection* Other = Cast<UGameNetConnection>(Base);
			if (Other != nullptr && Other != Connection && !Other->NetState->bJoined && Other->NetState->bHelloAccountChecked &&
				Other->NetState->HelloAccountId == CS.HelloAccountId)
			{
				SendFailure(Other, ENetworkFailure::FailureReceived, AccountElsewhereError);
				Driver->CloseConnection(Other, TEXT("its account said its Hello again from another connection"));
			}
		}
	}
	FAdmissionDoor& Door = Driver->DriverState->Door;
	FAdmissionVisit* GivesWay = nullptr;
	FString GiveWayProof;
	FString Proof;
	if (!Door.TakePlace(CS.Visit, bVouched, GivesWay, GiveWayProof, Proof))
	{
		Door.SayTurnedAway(Connection->LowLevelGetRemoteAddress(true), TEXT("and none gives way"));
		TurnAwayBusy(Driver, Connection, Proof, TEXT("the server had no place for it (told the server is busy)"));
		return;
	}
	if (UGameNetConnection* Guest = GivesWay != nullptr ? GivesWay->GetConnection() : nullptr)
	{
		const FString Why = GivesWay->GetStanding() < CS.Visit.GetStanding()
			? FString(TEXT("a newcomer that showed more took its place (told the server is busy)"))
			: FString::Printf(TEXT("it had not joined %.0f s after it took its place, and a newcomer took it (told the server is busy)"), Door.Limits.FairJoinSeconds);
		TurnAwayBusy(Driver, Guest, GiveWayProof, Why);
	}
	const UWorld* World = Driver->GetWorld();
	const AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	FNetWriter Welcome;
	Welcome.WriteU8(static_cast<uint8>(EMsg::Welcome));
	Welcome.WriteString(World ? World->GetMapPath() : FString());
	Welcome.WriteBool(GameMode != nullptr && GameMode->AdmitsOnlyConfirmedAccounts());
	SendMessage(Connection, Welcome);
}

void FDriverAccess::HandleJoin(UGameNetDriver* Driver, FNetDriverState& S, UGameNetConnection* Connection, FNetReader& Reader)
{
	Connection->NetState->bJoinRequested = true;
	FJoiningAccount Account;
	if (!ReadJoiningAccount(Reader, Account))
	{
		S.Door.SayRefusal(ELogVerbosity::Warning, TEXT("A client's Join could not be read; closing its connection"));
		Connection->Close();
		return;
	}
	UWorld* World = Driver->GetWorld();
	AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	FNetConnectionState& CS = *Connection->NetState;
	const double Now = FPlatformTime::Seconds();
	if (CS.JoinDeadline > 0.0 && Now > CS.JoinDeadline)
	{
		// Too late: the deadline refuses it.
		return;
	}
	if (CS.bHelloAccountChecked)
	{
		// The Hello's account was checked already: the player logs in with what that check gave.
		FinishJoin(Driver, Connection, CS.HelloAccountId.IsEmpty() ? FUniqueNetIdRepl() : FUniqueNetIdRepl(CS.HelloAccountId));
		return;
	}
	if (GameMode == nullptr || Account.Id.IsEmpty())
	{
		FinishJoin(Driver, Connection, FUniqueNetIdRepl());
		return;
	}
	// The check may answer frames later (or wait for its turn at the door first, by what the
	// connection showed: a proof, the account its Hello named); it has until the login deadline
	// (which ends it unconfirmed when it has not answered), and ends with the connection when that
	// goes first. One that may not wait is told the server is busy, with a proof its next Hello
	// shows, rather than held; so is a waiting one whose place it takes.
	const bool bHellosAccount = CS.HelloNamedId == Account.Id;
	FAdmissionVisit* GivesWay = nullptr;
	FString GiveWayProof;
	FString Proof;
	const ECheckTurn Turn = S.Door.CheckAtJoin(CS.Visit, bHellosAccount, StartCheckOf(Driver, Connection, Account),
		[Driver, Connection](const FUniqueNetIdRepl& UniqueId) { FinishJoin(Driver, Connection, UniqueId); }, GivesWay, GiveWayProof, Proof);
	if (UGameNetConnection* Waiter = GivesWay != nullptr ? GivesWay->GetConnection() : nullptr)
	{
		S.Door.SayCheckTurnedAway(Waiter->LowLevelGetRemoteAddress(true), TEXT("and a newcomer that showed more took its place among the waiting"));
		TurnAwayBusy(Driver, Waiter, GiveWayProof, TEXT("its account's check waited for a turn, and one that showed more took its place (told the server is busy)"));
	}
	if (Turn == ECheckTurn::Busy)
	{
		S.Door.SayCheckTurnedAway(Connection->LowLevelGetRemoteAddress(true), TEXT("and its account's check may not wait for one"));
		TurnAwayBusy(Driver, Connection, Proof, TEXT("its account's check found no turn and may not wait for one (told the server is busy)"));
	}
}

void FDriverAccess::TurnAwayBusy(UGameNetDriver* Driver, UGameNetConnection* Connection, const FString& Proof, const FString& Reason)
{
	if (Connection->Link && Connection->Link->IsOpen())
	{
		Connection->Link->Send(Driver->BusyAnswer(Proof), true);
	}
	Driver->CloseConnection(Connection, Reason);
}

void FDriverAccess::FinishJoin(UGameNetDriver* Driver, UGameNetConnection* Connection, const FUniqueNetIdRepl& UniqueId)
{
	FNetConnectionState& CS = *Connection->NetState;
	UWorld* World = Driver->GetWorld();
	if (CS.bJoined || CS.bClosing || !Connection->Link)
	{
		return;
	}
	FString Error;
	const AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	if (IsAddressFull(*Driver, *Connection))
	{
		Error = AddressFullError;
	}
	else if (GameMode != nullptr && GameMode->AdmitsOnlyConfirmedAccounts() && !UniqueId.IsValid())
	{
		Error = AccountRequiredError;
	}
	if (Error.IsEmpty() && UniqueId.IsValid())
	{
		// One player per account: a second login takes the first one's place (a viewer whose
		// connection broke comes back before the server sees the old one go), and one account's
		// logins from many connections hold one place, not many.
		const TArray<UNetConnection*> Connections = Driver->ClientConnections;
		for (UNetConnection* Base : Connections)
		{
			UGameNetConnection* Other = Cast<UGameNetConnection>(Base);
			if (Other != nullptr && Other != Connection && Other->NetState->bJoined && Other->NetState->AccountId == UniqueId.ToString())
			{
				UE_LOG(LogNetTraffic, Log, TEXT("The account %s logged in again from %s; its player from %s gives way"), *LoggedName(Driver, UniqueId.ToString()),
					*Connection->LowLevelGetRemoteAddress(true), *Other->LowLevelGetRemoteAddress(true));
				SendFailure(Other, ENetworkFailure::FailureReceived, AccountElsewhereError);
				CloseClient(Driver, Other, TEXT("its account logged in again from another connection"));
			}
		}
	}
	APlayerController* PC =
		World && Error.IsEmpty() ? World->SpawnPlayActor(Connection, ROLE_AutonomousProxy, Connection->RequestURL, UniqueId.ToString(), Error) : nullptr;
	if (PC == nullptr)
	{
		if (Error.IsEmpty())
		{
			Error = TEXT("Login failed");
		}
		// Said as the door says a refused Hello: a line an interval, counting the others.
		Driver->DriverState->Door.SayRefusal(ELogVerbosity::Log, TEXT("Login refused a client: ") + Error);
		SendFailure(Connection, ENetworkFailure::FailureReceived, Error);
		Connection->Close();
		return;
	}
	PC->NetConnection = Connection;
	Connection->OwningActor = PC;
	Connection->State = USOCK_Open;
	CS.bJoined = true;
	Driver->DriverState->Door.Joined(CS.Visit);
	CS.AccountId = UniqueId.ToString();
	UE_LOG(LogNetTraffic, Log, TEXT("Join succeeded: %s"), *PC->GetName());
}
