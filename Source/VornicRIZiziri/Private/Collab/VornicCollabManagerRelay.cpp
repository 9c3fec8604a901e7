// The lobby's relay protocol: the hello, presence, chat, host recognition, the lobby state for
// newcomers and the host's commands.
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicHeldEvents.h"
#include "Collab/VornicLongWelcome.h"
#include "Collab/VornicRelayKinds.h"
#include "Collab/VornicRelaySocket.h"
#include "Collab/VornicSenderShares.h"
#include "Managers/VornicLoginManager.h"
#include "Misc/LimitSetting.h"
#include "Managers/VornicUIManager.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicLobbyRelay, Log, All);

namespace
{
	// Local wall-clock hour and minute, "%d:%02d".
	FString NowClock()
	{
		const int64 Ticks = FDateTime::Now().GetTicks();
		return FString::Printf(TEXT("%d:%02d"), int32((Ticks / 36000000000ll) % 24), int32((Ticks / 600000000ll) % 60));
	}

	TSharedPtr<FJsonObject> ObjectField(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key)
	{
		const TSharedPtr<FJsonValue> Value = Object.IsValid() ? Object->TryGetField(Key) : nullptr;
		return Value.IsValid() && Value->Type == EJson::Object ? Value->AsObject() : nullptr;
	}

	// Keeps at most the chat's setting of lines. Past it, the oldest line of the sender that holds the
	// most lines goes, senders told apart by their share keys (a guest that reconnects under its
	// account is one sender; this machine's own and system lines count as one): a loud sender pushes
	// out its own lines before anybody else's, and with lines of many senders the oldest goes. The
	// host's lines go last, once nobody else's is left.
	void TrimChat(TArray<FVornicCollabChatLine>& Lines)
	{
		static const TLimitSetting<int32> MaxLines(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxChatLines"), UVornicCollabManager::MaxChatLines, 1, 1 << 20);
		const int32 Max = MaxLines.Get();
		while (Lines.Num() > Max)
		{
			TMap<int64, int32> Held;
			int64 Loudest = 0;
			int32 Most = 0;
			for (const FVornicCollabChatLine& Line : Lines)
			{
				const int32 Num = Line.bFromHost ? 0 : ++Held.FindOrAdd(Line.SenderKey);
				if (Num > Most)
				{
					Most = Num;
					Loudest = Line.SenderKey;
				}
			}
			const int32 Gone = Most > 0 ? Lines.IndexOfByPredicate([Loudest](const FVornicCollabChatLine& Line) { return !Line.bFromHost && Line.SenderKey == Loudest; }) : 0;
			Lines.RemoveAt(Gone);
		}
	}

	int32 MaxNameChars() { return UVornicCollabManager::DisplayNameCap(); }
	int32 MaxLineChars()
	{
		static const TLimitSetting<int32> Max(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxChatLineChars"), UVornicCollabManager::MaxChatLineChars, 1, 1 << 20);
		return Max.Get();
	}
}

int32 UVornicCollabManager::PeerCap()
{
	static const TLimitSetting<int32> Max(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxPeers"), MaxPeers, 1, 1 << 20);
	return Max.Get();
}

int32 UVornicCollabManager::HostPeerCap()
{
	static const TLimitSetting<int32> Max(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxHostPeers"), MaxHostPeers, 0, 1024);
	return Max.Get();
}

int32 UVornicCollabManager::DisplayNameCap()
{
	static const TLimitSetting<int32> Max(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxDisplayNameChars"), MaxDisplayNameChars, 1, 1 << 20);
	return Max.Get();
}

int32 UVornicCollabManager::MemberCap()
{
	static const TLimitSetting<int32> Max(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxMembers"), MaxMembers, 1, 1 << 20);
	return Max.Get();
}

int32 UVornicCollabManager::WhoRememberedCap()
{
	static const TLimitSetting<int32> Max(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxWhoRemembered"), MaxWhoRemembered, 1, 1 << 24);
	return Max.Get();
}

void UVornicCollabManager::OpenLobbySocket()
{
	if (LobbySocket.IsValid())
	{
		LobbySocket->Close();
	}
	bHelloWaitsForProfile = false;
	LobbySocket = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("lobby"));
	LobbySocket->OnOpened.BindWeakLambda(this, [this] { HandleLobbyOpened(); });
	LobbySocket->OnMessage.BindWeakLambda(this, [this](const TSharedRef<FJsonObject>& Message) { HandleLobbyMessage(Message); });
	LobbySocket->OnClosed.BindWeakLambda(this, [this](bool bWillRetry, const FString& Reason) { HandleLobbyClosed(bWillRetry, Reason); });
	// Frames of kinds the lobby does not handle are never made whole.
	LobbySocket->Intake->ReadsFields = &UVornicCollabManager::ReadsLobbyFields;
	// A welcome keeps the peers this member lists, chosen as ListPeer chooses them.
	LobbySocket->WelcomeListing = [Weak = TWeakObjectPtr<UVornicCollabManager>(this)] {
		FVornicPeerListing Listing{PeerCap(), HostPeerCap()};
		if (const UVornicCollabManager* Self = Weak.Get())
		{
			Listing.MayBeHost = [HostId = Self->HostPeerId, Account = Self->HostAccountId()](const FVornicRelayPeer& Peer, bool bVouches) {
				return NeededForHostOf(Peer, HostId, Account, bVouches);
			};
		}
		return Listing;
	};
	LobbySocket->Open(VornicCollab::GetRelayUrl(), -1, 15.0f);
}

TSharedRef<FJsonObject> UVornicCollabManager::MakeLobbyHello() const
{
	const TSharedRef<FJsonObject> Hello = MakeShared<FJsonObject>();
	Hello->SetStringField(TEXT("t"), TEXT("hello"));
	Hello->SetStringField(TEXT("room"), LobbyGuid);
	Hello->SetStringField(TEXT("name"), GetMyName());
	Hello->SetStringField(TEXT("lobby"), LobbyGuid);
	const UVornicLoginManager* Login = GetLoginManager();
	const TSharedPtr<FUserInfo> User = Login ? Login->GetUserInfo() : nullptr;
	if (User.IsValid() && User->UserId > 0)
	{
		Hello->SetNumberField(TEXT("uid"), User->UserId);
	}
	if (bIsHost)
	{
		// The host proves itself to the relay with its token, which never travels in the clear.
		if (VornicCollab::MayCarryToken(VornicCollab::GetRelayUrl()))
		{
			Hello->SetStringField(TEXT("token"), FVornicRestAPI::Get().GetAccessToken());
		}
		else
		{
			UE_LOG(LogVornicLobbyRelay, Warning, TEXT("The relay is not reached over a secure connection: the host's hello carries no token"));
		}
		Hello->SetStringField(TEXT("api"), FVornicRestAPI::Get().GetHostURL());
	}
	return Hello;
}

bool UVornicCollabManager::IsProfileKnownForHello() const
{
	const UVornicLoginManager* Login = GetLoginManager();
	return Login == nullptr || Login->HasSessionRecord();
}

void UVornicCollabManager::HandleLobbyOpened()
{
	if (!LobbySocket.IsValid() || !LobbySocket->IsOpen())
	{
		return;
	}
	// The relay takes one hello per connection and tells the others what it said, so a hello said
	// before the profile is known would list this user as "Guest" without its id for the whole
	// connection: it waits for the profile instead.
	if (!IsProfileKnownForHello())
	{
		if (!bHelloWaitsForProfile)
		{
			UE_LOG(LogVornicLobbyRelay, Log, TEXT("The lobby relay's hello waits for the signed-in user's profile"));
		}
		bHelloWaitsForProfile = true;
		return;
	}
	bHelloWaitsForProfile = false;
	LobbySocket->Send(MakeLobbyHello());
}

void UVornicCollabManager::HandleProfileArrived()
{
	if (bHelloWaitsForProfile && IsProfileKnownForHello())
	{
		HandleLobbyOpened();
	}
}

void UVornicCollabManager::HandleLobbyClosed(bool bWillRetry, const FString& Reason)
{
	(void)bWillRetry;
	(void)Reason;
	const bool bWasWelcomed = MyPeerId != -1;
	bHelloWaitsForProfile = false;
	Peers.Reset();
	WhoAnswered.Reset();
	MyPeerId = -1;
	OnLobbyChanged.Broadcast();
	// A welcome longer than the socket takes even with its peers' fields cut comes again at every
	// reconnection: this member says why it cannot join and leaves, instead of retrying for ever.
	if (!bWasWelcomed && LobbySocket.IsValid() && LobbySocket->ClosedForLongFrame())
	{
		UE_LOG(LogVornicLobbyRelay, Warning, TEXT("The lobby relay's welcome is longer than %llu bytes even with its peers' fields cut: this member cannot join the lobby and leaves it"),
			static_cast<unsigned long long>(FVornicRelaySocket::MaxTextFrameBytes));
		LobbySocket->Close();
		ShowCollabMessage(TEXT("Failed"), TEXT("CollabLobbyTooLargeError"));
		LeaveLobby();
	}
}

const UVornicCollabManager::FLobbyKind* UVornicCollabManager::FindLobbyKind(const FString& Name, bool bMessage)
{
	using namespace VornicRelayKinds;
	using ESender = EVornicRelaySender;
	using FManager = UVornicCollabManager;
	using FMessage = TSharedRef<FJsonObject>;
	// The relay's message types, then the kinds of the lobby's events ("kind"; the room's end, "k",
	// when an event names no kind).
	static const FLobbyKind Rows[] = {
		{TEXT("welcome"), ESender::Relay, Message, [](FManager& M, const FMessage& Msg, int32) { M.HandleLobbyWelcome(Msg); }},
		{TEXT("denied"), ESender::Relay, Message, [](FManager& M, const FMessage& Msg, int32) { M.HandleLobbyDenied(Msg); }},
		{TEXT("join"), ESender::Relay, Message, [](FManager& M, const FMessage& Msg, int32) { M.HandleLobbyJoin(Msg); }},
		{TEXT("leave"), ESender::Relay, Message, [](FManager& M, const FMessage& Msg, int32) { M.HandleLobbyLeave(Msg); }},
		{TEXT("syncreq"), ESender::Relay, Message, [](FManager& M, const FMessage& Msg, int32) { M.ProvideLobbyState(VornicCollab::JsonWhole(Msg, TEXT("for"), -1)); }},
		{TEXT("sync"), ESender::AnyPeer, Message, [](FManager& M, const FMessage& Msg, int32 From) { M.HandleLobbySync(Msg, From); }},
		{TEXT("chat"), ESender::AnyPeer, Message, [](FManager& M, const FMessage& Msg, int32 From) { M.HandleLobbyChat(Msg, From); }},
		{TEXT("ev"), ESender::AnyPeer, Message, [](FManager& M, const FMessage& Msg, int32) { M.HandleLobbyEv(Msg); }},

		{TEXT("collab:who"), ESender::AnyPeer, None, [](FManager& M, const FMessage& Msg, int32 From) { M.ApplyLobbyWho(Msg, From); }},
		{TEXT("collab:audio"), ESender::AnyPeer, None, [](FManager& M, const FMessage& Msg, int32 From) { M.ApplyLobbyAudio(Msg, From); }},
		{TEXT("end"), ESender::Host, None, [](FManager& M, const FMessage&, int32) {
			 if (!M.bIsHost)
			 {
				 M.HandleSceneEnded(EVornicCollabEndReason::HostEnded);
			 }
		 }},
		{TEXT("collab:invited"), ESender::Host, None, [](FManager& M, const FMessage& Msg, int32) {
			 const TArray<TSharedPtr<FJsonValue>>* List = nullptr;
			 if (!M.bIsHost && Msg->TryGetArrayField(TEXT("list"), List) && List)
			 {
				 M.ApplyInvited(*List);
				 M.RefreshSeats();
				 M.OnLobbyChanged.Broadcast();
			 }
		 }},
		{TEXT("collab:model"), ESender::Host, None, [](FManager& M, const FMessage& Msg, int32) {
			 if (!M.bIsHost)
			 {
				 const TSharedPtr<FJsonObject> Info = ObjectField(Msg, TEXT("modelInfo"));
				 M.Model = Info.IsValid() ? FVornicCollabModel::FromInfoJson(Info) : FVornicCollabModel();
				 M.Model.Guid = VornicCollab::JsonString(Msg, TEXT("modelGuid"), FString());
				 M.OnLobbyChanged.Broadcast();
			 }
		 }},
		{TEXT("collab:lang"), ESender::Host, None, [](FManager& M, const FMessage& Msg, int32) {
			 if (!M.bIsHost)
			 {
				 M.ApplyLanguageState(Msg);
				 M.OnLobbyChanged.Broadcast();
				 M.OpenPendingLateJoin();
			 }
		 }},
		{TEXT("collab:start"), ESender::Host, None, [](FManager& M, const FMessage& Msg, int32) {
			 const FString Session = VornicCollab::JsonString(Msg, TEXT("game_session_guid"), FString());
			 if (!Session.IsEmpty())
			 {
				 M.GameSessionGuid = Session;
			 }
			 M.OpenSession(VornicCollab::JsonString(Msg, TEXT("guid"), FString()), VornicCollab::JsonString(Msg, TEXT("version"), FString()),
				 VornicCollab::JsonString(Msg, TEXT("lang"), FString()), VornicCollab::JsonString(Msg, TEXT("voicelang"), FString()), false);
		 }},
		{TEXT("collab:end"), ESender::Host, None, [](FManager& M, const FMessage&, int32) {
			 M.CurrentLaunchKey.Empty();
			 M.PendingStart.Reset();
			 M.HandleHostEndedLaunch();
			 M.OnLobbyChanged.Broadcast();
		 }},
		{TEXT("collab:closed"), ESender::Host, None, [](FManager& M, const FMessage&, int32) { M.HandleSceneEnded(EVornicCollabEndReason::HostEnded); }},
		{TEXT("collab:kick"), ESender::Host, None, [](FManager& M, const FMessage& Msg, int32) { M.ApplyLobbyKick(Msg); }},
		{TEXT("collab:host"), ESender::Host, None, [](FManager& M, const FMessage& Msg, int32) {
			 if (Msg->HasField(TEXT("hostId")))
			 {
				 M.HostPeerId = VornicCollab::JsonWhole(Msg, TEXT("hostId"), M.HostPeerId);
				 M.OnLobbyChanged.Broadcast();
			 }
		 }},
	};
	return VornicRelayKinds::Find(Rows, Name, bMessage);
}

bool UVornicCollabManager::ReadsLobbyFields(const FJsonObject& Message)
{
	FString Type;
	if (!Message.TryGetStringField(TEXT("t"), Type) || !FindLobbyKind(Type, true))
	{
		return false;
	}
	if (!Type.Equals(TEXT("ev"), ESearchCase::IgnoreCase))
	{
		return true;
	}
	// An event of a lobby kind, or the room's end in its short form.
	FString Kind;
	if (Message.TryGetStringField(TEXT("kind"), Kind) && !Kind.IsEmpty())
	{
		return !Kind.Equals(TEXT("end"), ESearchCase::IgnoreCase) && FindLobbyKind(Kind, false);
	}
	return Message.TryGetStringField(TEXT("k"), Kind) && Kind.Equals(TEXT("end"), ESearchCase::IgnoreCase);
}

bool UVornicCollabManager::AcceptsLobbySender(const FLobbyKind& Row, const FJsonObject& Message, int32 From) const
{
	switch (Row.Sender)
	{
	case EVornicRelaySender::Relay:
		return !Message.HasField(TEXT("from"));
	case EVornicRelaySender::Host:
	case EVornicRelaySender::HostClaim:
		return From != -1 && From == HostPeerId && From != MyPeerId;
	case EVornicRelaySender::KeyOwner:
	case EVornicRelaySender::AnyPeer:
	default:
		return From != -1;
	}
}

bool UVornicCollabManager::DispatchLobbyKind(const FString& Name, bool bMessage, const TSharedRef<FJsonObject>& Message)
{
	const FLobbyKind* Row = FindLobbyKind(Name, bMessage);
	if (!Row)
	{
		return false;
	}
	const int32 From = VornicRelayKinds::SenderOf(*Message);
	if (!AcceptsLobbySender(*Row, *Message, From))
	{
		RefusedLobbySenders.Note(TEXT("Lobby"), Name, From);
		return false;
	}
	Row->Handle(*this, Message, From);
	return true;
}

void UVornicCollabManager::HandleLobbyMessage(const TSharedRef<FJsonObject>& Message)
{
	if (AwaySince.GetTicks() != 0)
	{
		if (GFrameCounter.load() - AwayFrame >= 601)
		{
			AwaySince = FDateTime(0);
		}
		else if (SecondsAway() > 30.0 && ReturnFromAway())
		{
			return;
		}
	}
	DispatchLobbyKind(VornicCollab::JsonString(Message, TEXT("t"), FString()), true, Message);
	// The lobby socket's intake learns who sends: the host's frames go ahead of the guests', and
	// each peer is charged under the account the relay lists it under.
	if (LobbySocket.IsValid())
	{
		LobbySocket->Intake->SetSenders(
			RelayAccounts.SendersOf(Peers, [](const FVornicRelayPeer& Peer) -> const FVornicRelayPeer& { return Peer; }, bIsHost ? -1 : HostPeerId));
	}
}

void UVornicCollabManager::HandleLobbyWelcome(const TSharedRef<FJsonObject>& Message)
{
	MyPeerId = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
	Peers.Reset();
	// The connection may have reached another relay (one restarted, another instance): what it
	// vouches is learnt again, and what the last connection's peer ids named means nothing here.
	RelayAccounts.Reset();
	ForgetPeerIds();
	const TArray<TSharedPtr<FJsonValue>>* List = nullptr;
	if (Message->TryGetArrayField(TEXT("peers"), List) && List)
	{
		for (const TSharedPtr<FJsonValue>& Value : *List)
		{
			if (Value.IsValid() && Value->Type == EJson::Object)
			{
				ListPeer(ReadLobbyPeer(Value->AsObject()));
			}
		}
	}
	if (bIsHost)
	{
		HostPeerId = MyPeerId;
		HostKey = GetMyClientKey();
		bHostAway = false;
	}
	else
	{
		// The host is recognised afresh, by its key in the "collab:who" exchange that follows.
		HostPeerId = -1;
		CheckHostDoubt();
		if (!bHostInDoubt && CurrentLaunchKey.IsEmpty() && PendingLateJoin.IsEmpty())
		{
			BeginHostAway(20.0f);
		}
	}
	SendWho(false);
	SendAudioState();
	SendMucMicState();
	ShareLanguages();
	ShareInvited();
	RefreshSeats();
	OnLobbyChanged.Broadcast();
}

FVornicRelayPeer UVornicCollabManager::ReadLobbyPeer(const TSharedPtr<FJsonObject>& Object)
{
	FVornicRelayPeer Peer = RelayAccounts.ReadPeer(Object);
	Peer.Name = LobbyTextCuts.Cut(TEXT("Lobby"), TEXT("display name"), Peer.Name, MaxNameChars(), Peer.Id);
	return Peer;
}

void UVornicCollabManager::HandleLobbyDenied(const TSharedRef<FJsonObject>& Message)
{
	if (LobbySocket.IsValid())
	{
		LobbySocket->Close();
	}
	const bool bVersion = VornicCollab::JsonString(Message, TEXT("reason"), FString()).Equals(TEXT("version"), ESearchCase::IgnoreCase);
	ShowCollabMessage(TEXT("Failed"), bVersion ? TEXT("CollabInvalidVersionError") : TEXT("CollabLobbyFullError"));
	LeaveLobby();
}

void UVornicCollabManager::HandleLobbyJoin(const TSharedRef<FJsonObject>& Message)
{
	const TSharedPtr<FJsonObject> Object = ObjectField(Message, TEXT("peer"));
	if (Object.IsValid())
	{
		const FVornicRelayPeer Peer = ReadLobbyPeer(Object);
		if (ListPeer(Peer))
		{
			if (CurrentLaunchKey.IsEmpty())
			{
				AddSystemChat(VornicNewPortalLoc(TEXT("CollabChatJoined"), TEXT("{0} joined the room")).Replace(TEXT("{0}"), *Peer.Name));
			}
			CheckHostDoubt();
		}
		SendAudioState();
		SendMucMicState();
		ShareInvited();
		ShareLanguages();
	}
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::HandleLobbyLeave(const TSharedRef<FJsonObject>& Message)
{
	const int32 Id = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
	const FVornicRelayPeer* Peer = Peers.FindByPredicate([Id](const FVornicRelayPeer& Listed) { return Listed.Id == Id; });
	const bool bWasListed = Peer != nullptr;
	if (Peer && CurrentLaunchKey.IsEmpty())
	{
		AddSystemChat(VornicNewPortalLoc(TEXT("CollabChatLeft"), TEXT("{0} left the room")).Replace(TEXT("{0}"), *Peer->Name));
	}
	Peers.RemoveAll([Id](const FVornicRelayPeer& Listed) { return Listed.Id == Id; });
	PeerAudio.Remove(Id);
	PeerAudioTime.Remove(Id);
	PeerVersionOk.Remove(Id);
	WhoAnswered.Remove(Id);
	PeerClientKeys.Remove(Id);
	if (Id == HostPeerId && !bIsHost)
	{
		// The host's account may still be here on another connection that announced the host's key.
		const FVornicRelayPeer* Other = Peers.FindByPredicate([this](const FVornicRelayPeer& Peer) {
			const FString* Key = PeerClientKeys.Find(Peer.Id);
			return Key && !HostKey.IsEmpty() && Key->Equals(HostKey, ESearchCase::IgnoreCase) && IsHostAccount(Peer.Id);
		});
		if (Other)
		{
			RecognisedHost(Other->Id);
		}
		else if (CurrentLaunchKey.IsEmpty())
		{
			BeginHostAway(-1.0f);
		}
	}
	CheckHostDoubt();
	// A place may have freed on a member whose welcome left the host out: the host tells what a
	// newcomer hears of it.
	if (bIsHost && MayHaveBeenLeftOut(bWasListed))
	{
		SendWho(false);
		SendAudioState();
		SendMucMicState();
		ShareInvited();
		ShareLanguages();
	}
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::ListHostFromOwnRecord(const TSharedRef<FJsonObject>& Message, int32 From)
{
	if (bIsHost || From == -1 || From == MyPeerId || IsListedPeer(From) || !VornicCollab::JsonBool(Message, TEXT("isHost"), false))
	{
		return;
	}
	const TSharedPtr<FJsonObject> Record = ObjectField(Message, TEXT("peer"));
	FVornicRelayPeer Peer;
	if (!RelayAccounts.ReadOwnRecord(Record, From, Peer) || !RelayAccounts.ListsUnder(Peer, HostAccountId()))
	{
		return;
	}
	Peer.Name = LobbyTextCuts.Cut(TEXT("Lobby"), TEXT("display name"), Peer.Name, MaxNameChars(), Peer.Id);
	if (ListPeer(Peer))
	{
		CheckHostDoubt();
	}
}

bool UVornicCollabManager::MayHaveBeenLeftOut(bool bLeaverWasListed) const
{
	// A relay that vouches lists the host under its checked account in a place kept for it.
	return !RelayAccounts.Vouches() && (!bLeaverWasListed || Peers.Num() + 1 >= PeerCap());
}

void UVornicCollabManager::ProvideLobbyState(int32 ForPeer)
{
	const TSharedRef<FJsonObject> State = MakeShared<FJsonObject>();
	State->SetStringField(TEXT("modelGuid"), Model.Guid);
	if (!Model.Guid.IsEmpty())
	{
		State->SetObjectField(TEXT("modelInfo"), Model.InfoToJson());
	}
	else
	{
		State->SetField(TEXT("modelInfo"), MakeShared<FJsonValueNull>());
	}
	if (HostPeerId != -1)
	{
		State->SetNumberField(TEXT("hostId"), HostPeerId);
	}
	State->SetStringField(TEXT("hostKey"), HostKey);
	State->SetArrayField(TEXT("invited"), InvitedList());
	State->SetObjectField(TEXT("lang"), LanguageStateJson());
	const TSharedRef<FJsonObject> Sync = MakeShared<FJsonObject>();
	Sync->SetStringField(TEXT("t"), TEXT("sync"));
	Sync->SetNumberField(TEXT("for"), ForPeer);
	Sync->SetObjectField(TEXT("state"), State);
	if (LobbySocket.IsValid())
	{
		LobbySocket->Send(Sync);
	}
}

void UVornicCollabManager::HandleLobbySync(const TSharedRef<FJsonObject>& Message, int32 From)
{
	const TSharedPtr<FJsonObject> State = ObjectField(Message, TEXT("state"));
	if (State.IsValid() && !bIsHost)
	{
		// The lobby state is the host's alone: a state from a peer not yet recognised waits
		// until that peer proves to be the host.
		if (From != HostPeerId)
		{
			LetGoLobbyState(MoveTemp(HeldSync));
			HeldSync = State;
			HeldSyncFrom = From;
			return;
		}
		ApplySyncState(State);
	}
	OnLobbyChanged.Broadcast();
	OpenPendingLateJoin();
}

void UVornicCollabManager::HandleLobbyChat(const TSharedRef<FJsonObject>& Message, int32 From)
{
	if (From == MyPeerId)
	{
		return;
	}
	FVornicCollabChatLine Line;
	Line.Body = LobbyTextCuts.Cut(TEXT("Lobby"), TEXT("chat line"), VornicCollab::JsonString(Message, TEXT("body"), FString()), MaxLineChars(), From);
	Line.Name = LobbyTextCuts.Cut(TEXT("Lobby"), TEXT("display name"), VornicCollab::JsonString(Message, TEXT("name"), TEXT("Guest")), MaxNameChars(), From);
	Line.Time = NowClock();
	Line.bFromHost = From == HostPeerId;
	Line.From = From;
	const FVornicRelayPeer* Peer = Peers.FindByPredicate([From](const FVornicRelayPeer& Listed) { return Listed.Id == From; });
	Line.SenderKey = FVornicSenderShares::KeyOf(
		From, Peer ? RelayAccounts.ShareAccountOf(Peers, [](const FVornicRelayPeer& Listed) -> const FVornicRelayPeer& { return Listed; }, *Peer) : -1);
	ChatLines.Add(MoveTemp(Line));
	TrimChat(ChatLines);
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::ApplySyncState(const TSharedPtr<FJsonObject>& State)
{
	const FString ModelGuid = VornicCollab::JsonString(State, TEXT("modelGuid"), FString());
	if (!ModelGuid.IsEmpty())
	{
		const TSharedPtr<FJsonObject> Info = ObjectField(State, TEXT("modelInfo"));
		Model = Info.IsValid() ? FVornicCollabModel::FromInfoJson(Info) : FVornicCollabModel();
		Model.Guid = ModelGuid;
	}
	const FString Key = VornicCollab::JsonString(State, TEXT("hostKey"), FString());
	if (!Key.IsEmpty() && HostKey.IsEmpty())
	{
		HostKey = Key;
	}
	if (State->HasField(TEXT("hostId")))
	{
		const int32 Id = VornicCollab::JsonWhole(State, TEXT("hostId"), HostPeerId);
		if (CouldBeHostAccount(Id))
		{
			HostPeerId = Id;
		}
	}
	const TArray<TSharedPtr<FJsonValue>>* Invited = nullptr;
	if (State->TryGetArrayField(TEXT("invited"), Invited) && Invited)
	{
		ApplyInvited(*Invited);
	}
	if (const TSharedPtr<FJsonObject> Lang = ObjectField(State, TEXT("lang")))
	{
		ApplyLanguageState(Lang);
	}
}

void UVornicCollabManager::RecognisedHost(int32 PeerId)
{
	HostPeerId = PeerId;
	// Kept for the scene ticket and the host's next connection, should the host's member record
	// lose its id.
	if (const FVornicRelayPeer* Peer = Peers.FindByPredicate([PeerId](const FVornicRelayPeer& Listed) { return Listed.Id == PeerId; }))
	{
		HostAccount = RelayAccounts.AccountOf(*Peer);
	}
	bHostAway = false;
	RemoveTicker(HostGraceTicker);
	ApplyHeldSync();
}

void UVornicCollabManager::CheckHostDoubt()
{
	if (bIsHost)
	{
		return;
	}
	const bool bDoubt = !RelayAccounts.TellsApart(Peers, [](const FVornicRelayPeer& Peer) -> const FVornicRelayPeer& { return Peer; }, HostAccountId());
	for (auto It = DoubtedHostKeys.CreateIterator(); It; ++It)
	{
		if (!IsListedPeer(It->Key))
		{
			It.RemoveCurrent();
		}
	}
	if (bDoubt && !bHostInDoubt)
	{
		UE_LOG(LogVornicLobbyRelay, Warning, TEXT("Two peers of the lobby name the host's account: neither is taken for the host until one of them has left"));
		bHostInDoubt = true;
		HostPeerId = -1;
		// Nobody's absence ends the lobby meanwhile: the host may well be one of the two.
		bHostAway = false;
		RemoveTicker(HostGraceTicker);
		AddSystemChat(VornicCollab::HostUnreachableNotice());
	}
	else if (!bDoubt && bHostInDoubt)
	{
		bHostInDoubt = false;
		const TMap<int32, FString> Claimed = MoveTemp(DoubtedHostKeys);
		DoubtedHostKeys.Reset();
		const FVornicRelayPeer* Left = Peers.FindByPredicate([this](const FVornicRelayPeer& Peer) { return IsHostAccount(Peer.Id); });
		const int32 Remaining = Left ? Left->Id : -1;
		// The claim the remaining peer made while it could not be told apart decides, over a key
		// taken before the doubt (which may have been the other one's, who claimed first).
		if (const FString* Claim = Claimed.Find(Remaining))
		{
			HostKey = *Claim;
		}
		const FString* Key = PeerClientKeys.Find(Remaining);
		if (Key && !HostKey.IsEmpty() && Key->Equals(HostKey, ESearchCase::IgnoreCase))
		{
			RecognisedHost(Remaining);
		}
		else if (CurrentLaunchKey.IsEmpty())
		{
			BeginHostAway(-1.0f);
		}
	}
}

void UVornicCollabManager::ApplyHeldSync()
{
	if (!HeldSync.IsValid() || HeldSyncFrom == -1 || HeldSyncFrom != HostPeerId)
	{
		return;
	}
	TSharedPtr<FJsonObject> State = MoveTemp(HeldSync);
	HeldSync.Reset();
	HeldSyncFrom = -1;
	ApplySyncState(State);
	LetGoLobbyState(MoveTemp(State));
	OnLobbyChanged.Broadcast();
	OpenPendingLateJoin();
}

void UVornicCollabManager::LetGoLobbyState(TSharedPtr<FJsonObject>&& State)
{
	if (State.IsValid())
	{
		TArray<TSharedRef<FJsonObject>> Gone;
		Gone.Add(State.ToSharedRef());
		State.Reset();
		FVornicHeldEvents::LetGo(MoveTemp(Gone));
	}
}

void UVornicCollabManager::HandleLobbyEv(const TSharedRef<FJsonObject>& Message)
{
	if (VornicRelayKinds::SenderOf(*Message) == MyPeerId)
	{
		return;
	}
	// An event without a lobby kind is the room's, of which the lobby hears only the end.
	FString Kind = VornicCollab::JsonString(Message, TEXT("kind"), FString());
	if (Kind.IsEmpty())
	{
		Kind = VornicCollab::JsonString(Message, TEXT("k"), FString());
		if (!Kind.Equals(TEXT("end"), ESearchCase::IgnoreCase))
		{
			return;
		}
	}
	else if (Kind.Equals(TEXT("end"), ESearchCase::IgnoreCase))
	{
		return;
	}
	DispatchLobbyKind(Kind, false, Message);
}

void UVornicCollabManager::ApplyLobbyWho(const TSharedRef<FJsonObject>& Message, int32 From)
{
	const FString ClientKey = VornicCollab::JsonString(Message, TEXT("clientKey"), FString());
	if (ClientKey.IsEmpty())
	{
		return;
	}
	ListHostFromOwnRecord(Message, From);
	PeerClientKeys.Add(From, ClientKey.Left(64));
	if (Message->HasField(TEXT("versionOk")))
	{
		PeerVersionOk.Add(From, VornicCollab::JsonBool(Message, TEXT("versionOk"), true));
	}
	if (!bIsHost)
	{
		// A host claim by key counts only from the host's own account, and not while two peers hold
		// that account: then it is kept until one of them has left.
		const FString Claimed = VornicCollab::JsonString(Message, TEXT("hostKey"), FString());
		const bool bClaims = VornicCollab::JsonBool(Message, TEXT("isHost"), false) && !Claimed.IsEmpty() && IsHostAccount(From);
		if (bClaims && bHostInDoubt)
		{
			DoubtedHostKeys.Add(From, Claimed.Left(64));
		}
		else if (bClaims && HostKey.IsEmpty())
		{
			HostKey = Claimed;
		}
		// While the recognised host is still listed, a second peer of the host's account is not
		// taken for it (the host's other connection is found when the first one leaves).
		const bool bHostListed = From != HostPeerId && Peers.ContainsByPredicate([this](const FVornicRelayPeer& Peer) { return Peer.Id == HostPeerId; });
		if (!bHostInDoubt && !HostKey.IsEmpty() && HostKey.Equals(ClientKey, ESearchCase::IgnoreCase) && IsHostAccount(From) && !bHostListed)
		{
			RecognisedHost(From);
		}
	}
	// Each peer's announcement is answered once for every change of what the answer says: a peer
	// that repeats its "collab:who" learns nothing new from a second answer, and every member would
	// pay for each one. The peers remembered are the live ones that asked since the last change.
	if (!VornicCollab::JsonBool(Message, TEXT("reply"), false))
	{
		const FString Answer = VornicCollab::ToJson(MakeWho());
		if (Answer != WhoAnswer)
		{
			WhoAnswer = Answer;
			WhoAnswered.Reset();
		}
		else if (const int32 MaxWho = WhoRememberedCap(); WhoAnswered.Num() >= MaxWho && !WhoAnswered.Contains(From))
		{
			// More live peers than any lobby holds: they are forgotten together, and each is answered
			// once more at most.
			UE_LOG(LogVornicLobbyRelay, Warning, TEXT("More than %d peers announced themselves: whom this member answered is forgotten"), MaxWho);
			WhoAnswered.Reset();
		}
		bool bAnswered = false;
		WhoAnswered.Add(From, &bAnswered);
		if (!bAnswered)
		{
			SendWho(true);
		}
	}
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::ApplyLobbyAudio(const TSharedRef<FJsonObject>& Message, int32 From)
{
	// Kept for listed peers only, so it is bounded as the list is.
	if (IsListedPeer(From))
	{
		TPair<bool, bool> Audio = PeerAudio.Contains(From) ? PeerAudio[From] : TPair<bool, bool>(true, true);
		if (Message->HasField(TEXT("micOn")))
		{
			Audio.Key = VornicCollab::JsonBool(Message, TEXT("micOn"), Audio.Key);
			PeerAudioTime.Add(From, FPlatformTime::Seconds());
		}
		if (Message->HasField(TEXT("speakerOn")))
		{
			Audio.Value = VornicCollab::JsonBool(Message, TEXT("speakerOn"), Audio.Value);
		}
		PeerAudio.Add(From, Audio);
	}
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::ApplyLobbyKick(const TSharedRef<FJsonObject>& Message)
{
	const int32 Target = VornicCollab::JsonWhole(Message, TEXT("target"), -1);
	if (Target == MyPeerId)
	{
		LeaveForRemoval(TEXT("CollabKickedInfo"), true);
		return;
	}
	FString Guid = VornicCollab::JsonString(Message, TEXT("guid"), FString());
	if (Guid.IsEmpty() && Target != -1)
	{
		for (const FVornicCollabMember& Participant : GetParticipants())
		{
			if (Participant.PeerId == Target)
			{
				Guid = Participant.UserGuid;
				break;
			}
		}
	}
	const FString Norm = VornicCollab::NormGuid(Guid);
	if (!Norm.IsEmpty() && !Norm.Equals(VornicCollab::NormGuid(GetMyUserGuid()), ESearchCase::IgnoreCase))
	{
		for (auto It = Members.CreateIterator(); It; ++It)
		{
			if (VornicCollab::NormGuid(It->Key).Equals(Norm, ESearchCase::IgnoreCase))
			{
				It.RemoveCurrent();
			}
		}
	}
	Peers.RemoveAll([Target](const FVornicRelayPeer& Peer) { return Peer.Id == Target; });
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::SendLobbyEv(const FString& Kind, TSharedRef<FJsonObject> Payload)
{
	Payload->SetStringField(TEXT("t"), TEXT("ev"));
	Payload->SetStringField(TEXT("kind"), Kind);
	if (LobbySocket.IsValid() && LobbySocket->IsOpen())
	{
		LobbySocket->Send(Payload);
	}
}

TSharedRef<FJsonObject> UVornicCollabManager::MakeWho() const
{
	const TSharedRef<FJsonObject> Who = MakeShared<FJsonObject>();
	Who->SetStringField(TEXT("clientKey"), GetMyClientKey());
	Who->SetBoolField(TEXT("isHost"), bIsHost);
	Who->SetStringField(TEXT("hostKey"), bIsHost ? HostKey : FString());
	Who->SetNumberField(TEXT("netver"), VornicNetworkVersion);
	Who->SetBoolField(TEXT("versionOk"), bVersionsOk);
	// The host's own record, for a member whose welcome left the host out.
	if (bIsHost)
	{
		Who->SetObjectField(TEXT("peer"), FVornicRelayAccounts::OwnRecord(*MakeLobbyHello(), -1));
	}
	return Who;
}

void UVornicCollabManager::SendWho(bool bReply)
{
	const TSharedRef<FJsonObject> Who = MakeWho();
	if (bReply)
	{
		Who->SetBoolField(TEXT("reply"), true);
	}
	SendLobbyEv(TEXT("collab:who"), Who);
}

void UVornicCollabManager::ShareInvited()
{
	if (!bIsHost)
	{
		return;
	}
	const TSharedRef<FJsonObject> Payload = MakeShared<FJsonObject>();
	Payload->SetArrayField(TEXT("list"), InvitedList());
	SendLobbyEv(TEXT("collab:invited"), Payload);
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabManager::InvitedList() const
{
	TArray<TSharedPtr<FJsonValue>> List;
	const FString Own = GetMyUserGuid();
	for (const TPair<FString, FVornicCollabMember>& Entry : Members)
	{
		const FVornicCollabMember& Member = Entry.Value;
		if (!Member.Status.Equals(TEXT("Invited"), ESearchCase::IgnoreCase) || Member.UserGuid.Equals(Own, ESearchCase::IgnoreCase))
		{
			continue;
		}
		const TSharedRef<FJsonObject> Item = MakeShared<FJsonObject>();
		Item->SetStringField(TEXT("guid"), Member.UserGuid);
		Item->SetStringField(TEXT("name"), Member.Name.IsEmpty() ? Member.Email : Member.Name);
		if (Member.UserId != -1)
		{
			Item->SetNumberField(TEXT("uid"), double(Member.UserId));
		}
		List.Add(MakeShared<FJsonValueObject>(Item));
	}
	return List;
}

void UVornicCollabManager::ApplyInvited(const TArray<TSharedPtr<FJsonValue>>& List)
{
	for (auto It = Members.CreateIterator(); It; ++It)
	{
		if (It->Value.Status.Equals(TEXT("Invited"), ESearchCase::IgnoreCase))
		{
			It.RemoveCurrent();
		}
	}
	const FString Own = GetMyUserGuid();
	const int32 MaxListed = MemberCap();
	for (const TSharedPtr<FJsonValue>& Value : List)
	{
		if (!Value.IsValid() || Value->Type != EJson::Object || Members.Num() >= MaxListed)
		{
			continue;
		}
		const TSharedPtr<FJsonObject> Item = Value->AsObject();
		const FString Guid = VornicCollab::JsonString(Item, TEXT("guid"), FString());
		if (Guid.IsEmpty() || Guid.Equals(Own, ESearchCase::IgnoreCase) || FindMember(Guid))
		{
			continue;
		}
		FVornicCollabMember Member;
		Member.UserGuid = Guid;
		Member.Name = LobbyTextCuts.Cut(TEXT("Lobby"), TEXT("display name"), VornicCollab::JsonString(Item, TEXT("name"), FString()), MaxNameChars(), HostPeerId);
		Member.UserId = VornicCollabUserId(VornicCollab::JsonString(Item, TEXT("uid"), FString()));
		Member.Status = TEXT("Invited");
		Member.JoinSource = TEXT("contact");
		Members.Add(Guid, MoveTemp(Member));
	}
}

bool UVornicCollabManager::IsFromHost(const TSharedRef<FJsonObject>& Message) const
{
	const int32 From = VornicRelayKinds::SenderOf(*Message);
	return From != -1 && From == HostPeerId;
}

void UVornicCollabManager::SendChat(const FString& Text)
{
	const FString Trimmed = LobbyTextCuts.Cut(TEXT("Lobby"), TEXT("chat line"), Text.TrimStartAndEnd(), MaxLineChars(), MyPeerId);
	if (Trimmed.IsEmpty() || !LobbySocket.IsValid())
	{
		return;
	}
	FVornicCollabChatLine Line;
	Line.Body = Trimmed;
	Line.Name = GetMyName();
	Line.Time = NowClock();
	Line.bMine = true;
	Line.bFromHost = bIsHost;
	ChatLines.Add(MoveTemp(Line));
	TrimChat(ChatLines);
	if (LobbySocket->IsOpen())
	{
		const TSharedRef<FJsonObject> Chat = MakeShared<FJsonObject>();
		Chat->SetStringField(TEXT("t"), TEXT("chat"));
		Chat->SetStringField(TEXT("body"), Trimmed);
		LobbySocket->Send(Chat);
	}
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::AddSystemChat(const FString& Text)
{
	FVornicCollabChatLine Line;
	Line.Body = Text;
	Line.Time = NowClock();
	Line.bSystem = true;
	ChatLines.Add(MoveTemp(Line));
	TrimChat(ChatLines);
}
