// The room session's life in its world: begin play with a launch ticket, the connection made once the
// scene has started, "hello" at every opening of the relay socket, a lost connection, the per-frame
// driver, the peers' stand-ins and the teardown.
#include "Managers/VornicCollabSceneSession.h"
#include "Characters/VornicLocalPlayer.h"
#include "Misc/Paths.h"

#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicCollabPeerController.h"
#include "Collab/VornicLongWelcome.h"
#include "Collab/VornicRelaySocket.h"
#include "DEZ/VornicxAPI.h"
#include "Engine/Engine.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicUserQueryManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Package/VRPackageMetaData.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Display names reach the relay cut to this many characters.
	constexpr int32 MaxHelloName = 40;

	UVornicUIManager* UIManagerOf(const UWorld* World)
	{
		UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		return GameInstance ? GameInstance->GetUIManager() : nullptr;
	}
}

bool UVornicCollabSceneSession::ShouldCreateSubsystem(UObject* Outer) const
{
	const UWorld* World = Cast<UWorld>(Outer);
	return World && World->IsGameWorld() && Super::ShouldCreateSubsystem(Outer);
}

void UVornicCollabSceneSession::OnWorldBeginPlay(UWorld& InWorld)
{
	Super::OnWorldBeginPlay(InWorld);
	UVornicCollabManager* Manager = UVornicCollabManager::Get(&InWorld);
	if (!Manager)
	{
		return;
	}
	CollabManager = Manager;
	bool bInScene = false;
	RunningPackageGuid.Reset();
	if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(InWorld.GetGameInstance()))
	{
		// The portal world never holds a room session.
		const TSharedPtr<FLaunchData> Run = GameInstance->GetRunData();
		if (Run.IsValid() && Run->bPortalMode)
		{
			return;
		}
		if (const UVornicContentManager* Content = GameInstance->GetContentManager())
		{
			RunningPackageGuid = Content->RunningPackageGUID;
		}
		const UVornicUIManager* UI = GameInstance->GetUIManager();
		bInScene = UI && UI->GetUIMode() == EUIMode::eSCENE;
	}
	bHasTicket = Manager->CurrentLaunch.IsSet();
	Ticket = bHasTicket ? *Manager->CurrentLaunch : FVornicCollabSceneTicket();
	bIsRoomHost = bHasTicket && Ticket.bHost;
	// A scene of a launch the lobby abandoned before it got here is still watched: once it has
	// started it goes back to the main menu.
	if (!bHasTicket && !(bInScene && Manager->IsAbandonedLaunch(RunningPackageGuid)))
	{
		return;
	}
	ResolveMyScene();
	bPendingRoomConnection = true;
	if (AVornicViewerGameState* GameState = InWorld.GetGameState<AVornicViewerGameState>())
	{
		if (GameState->IsSceneStarted())
		{
			HandleSceneStarted();
			return;
		}
		BindSceneStart(GameState);
	}
}

// The scene this session stands for, as snapshots of the room's host name theirs, and the launch
// tag that tells this run of it from an earlier one in the same room.
void UVornicCollabSceneSession::ResolveMyScene()
{
	SceneId = FSceneId();
	SceneId.Guid = VornicCollab::NormGuid(Ticket.PackageGuid);
	SceneId.Version = Ticket.PackageVersion;
	const UWorld* World = GetWorld();
	UVornicGameInstance* RunInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	if (const TSharedPtr<FLaunchData> Run = RunInstance ? RunInstance->GetRunData() : nullptr; Run && !Run->Scene.IsEmpty())
	{
		const FString Scene = Run->Scene.TrimQuotes();
		SceneId.File = FPaths::GetCleanFilename(Scene);
		// A package file names itself: the host can fetch another copy of it, and its metadata
		// gives the scene's GUID when the ticket has none.
		if (FVornicVRPackageManager::IsVRPackage(Scene))
		{
			SceneId.Path = Scene;
			TSharedPtr<FVRPackageMetaData> Meta;
			if (SceneId.Guid.IsEmpty() && FVornicVRPackageManager::ExtractMetaDataFromPackage(Scene, Meta) && Meta.IsValid())
			{
				SceneId.Guid = VornicCollab::NormGuid(Meta->Guid);
			}
		}
	}
	if (SceneId.Guid.IsEmpty())
	{
		SceneId.Guid = VornicCollab::NormGuid(RunningPackageGuid);
	}
	// The host's launch tells this run of the scene from an earlier one in the same room.
	LaunchTag.Reset();
	if (bIsRoomHost && !SceneId.Guid.IsEmpty())
	{
		LaunchTag = SceneId.Guid + TEXT(":") + FGuid::NewGuid().ToString(EGuidFormats::Digits).Left(8).ToLower();
	}
}

AVornicController* UVornicCollabSceneSession::GetLocalController() const
{
	return Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld()));
}

AVornicViewerGameState* UVornicCollabSceneSession::GetGameState() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

void UVornicCollabSceneSession::HandleSceneStarted()
{
	bSceneStarted = true;
	if (AVornicViewerGameState* Bound = BoundGameState.Get())
	{
		Bound->SceneStartDelegate.Remove(SceneStartedHandle);
	}
	SceneStartedHandle.Reset();
	BoundGameState.Reset();
	// A scene of a launch that is no longer the room's current one does not join the room.
	UVornicCollabManager* Manager = CollabManager.Get();
	if (Manager && Manager->TakeStaleLaunch(bHasTicket ? &Ticket : nullptr, RunningPackageGuid))
	{
		UWorld* World = GetWorld();
		UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		const FWorldContext* Context = GEngine && World ? GEngine->GetWorldContextFromWorld(World) : nullptr;
		if (GameInstance && (!Context || Context->TravelURL.IsEmpty()))
		{
			UE_LOG(LogTemp, Log, TEXT("Room: this scene's launch is no longer the room's; back to the main menu"));
			FVornicxAPI::Get().ShutDownxAPI();
			GameInstance->ReturnToMainMenu();
		}
		return;
	}
	if (bHasTicket)
	{
		Connect();
	}
}

void UVornicCollabSceneSession::Connect()
{
	if (bActive)
	{
		return;
	}
	bActive = true;
	bPendingRoomConnection = false;
	bLeft = false;
	bCaughtUp = false;
	bAwaitingSnapshot = false;
	if (bHasTicket)
	{
		bIsRoomHost = Ticket.bHost;
	}
	AVornicController* Local = GetLocalController();
	if (IsValid(Local))
	{
		if (AVornicPlayerState* State = Local->GetPlayerState<AVornicPlayerState>())
		{
			State->bIsHost = bIsRoomHost;
			State->VoiceIdentity = Ticket.ClientKey;
		}
	}
	if (const AVornicViewerGameState* GameState = GetGameState())
	{
		bPermInteract = GameState->bGuestsMayInteract;
	}
	bPermMic = true;
	BindUserAttributes();
	if (IsValid(Local) && !bIsRoomHost)
	{
		Local->ApplyCollabPermissions(bPermInteract, true);
	}
	NameSceneStrokes();
	const FString Url = VornicCollab::GetRelayUrl();
	if (Url.IsEmpty())
	{
		UE_LOG(LogTemp, Warning, TEXT("No collaboration relay is configured (RelayUrl): the room session stays alone"));
	}
	if (!bIsRoomHost && Ticket.HostUserId <= 0)
	{
		UE_LOG(LogTemp, Warning, TEXT("The room's ticket names no host account: no machine of the room is taken for its host, and the user is told"));
	}
	ConnectRelay(Url);
}

void UVornicCollabSceneSession::ConnectRelay(const FString& Url)
{
	const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("scene"));
	Socket->OnOpened.BindWeakLambda(this, [this] { HandleOpened(); });
	Socket->OnMessage.BindWeakLambda(this, [this](const TSharedRef<FJsonObject>& Message) { HandleMessage(Message); });
	Socket->OnClosed.BindWeakLambda(this, [this](bool bWillRetry, const FString& Reason) { HandleClosed(bWillRetry, Reason); });
	// Poses are kept as the intake read them until the frame applies the newest of each peer.
	Socket->OnRawText.BindWeakLambda(this, [this](const FString&) { return TakeHandedPose(); });
	// Room events held for the snapshot stay compact while they wait; frames of kinds the session
	// does not handle are never made.
	Socket->Intake->MayKeepUnread = &UVornicCollabSceneSession::MayHoldForSnapshot;
	Socket->Intake->ReadsFields = &UVornicCollabSceneSession::HandlesKindOf;
	// A peer's pose may go ahead of other peers' frames still read or made.
	Socket->Intake->StandsAlone = &UVornicCollabSceneSession::StandsAlone;
	Socket->Intake->SetKeepsUnread(bHoldInbound);
	// A welcome keeps the peers the room's table keeps: the lobby's many, and past them those that may be
	// the host (MayBeHost), known by the ticket before any announcement.
	Socket->WelcomeListing = [Weak = TWeakObjectPtr<UVornicCollabSceneSession>(this)] {
		FVornicPeerListing Listing{UVornicCollabManager::PeerCap(), UVornicCollabManager::HostPeerCap()};
		if (const UVornicCollabSceneSession* Self = Weak.Get())
		{
			Listing.MayBeHost = [Account = Self->Ticket.HostUserId](const FVornicRelayPeer& Peer, bool bVouches) { return MayBeHostOf(Peer, bVouches, Account); };
		}
		return Listing;
	};
	// The previous socket goes first: destroying it calls none of its delegates.
	RelaySocket = Socket;
	Link = Socket;
	Socket->Open(Url, -1, 5.0f);
}

TSharedRef<FJsonObject> UVornicCollabSceneSession::MakeHello() const
{
	const TSharedRef<FJsonObject> Hello = MakeShared<FJsonObject>();
	Hello->SetStringField(TEXT("t"), TEXT("hello"));
	Hello->SetStringField(TEXT("room"), Ticket.RoomId);
	Hello->SetStringField(TEXT("name"), Ticket.DisplayName.Left(MaxHelloName));
	Hello->SetStringField(TEXT("avatar"), Ticket.AvatarRef);
	Hello->SetStringField(TEXT("lhand"), Ticket.LeftHandRef);
	Hello->SetStringField(TEXT("rhand"), Ticket.RightHandRef);
	Hello->SetStringField(TEXT("voice"), Ticket.ClientKey);
	if (Ticket.UserId == -1)
	{
		Hello->SetStringField(TEXT("uid"), FString());
	}
	else
	{
		Hello->SetNumberField(TEXT("uid"), static_cast<double>(Ticket.UserId));
	}
	// Only the host hands the relay its access token, with the lobby and the service it belongs to;
	// never over a connection in the clear to another machine.
	if (bIsRoomHost && !Ticket.AccessToken.IsEmpty() && VornicCollab::MayCarryToken(VornicCollab::GetRelayUrl()))
	{
		Hello->SetStringField(TEXT("token"), Ticket.AccessToken);
		Hello->SetStringField(TEXT("lobby"), Ticket.LobbyGuid);
		Hello->SetStringField(TEXT("api"), Ticket.ApiHost);
	}
	return Hello;
}

void UVornicCollabSceneSession::HandleOpened()
{
	ClearConnectionNotice();
	// The hello carries no launch tag: it goes straight to the link.
	if (Link.IsValid())
	{
		Link->Send(MakeHello());
	}
}

void UVornicCollabSceneSession::HandleClosed(bool bWillRetry, const FString& Reason)
{
	(void)Reason;
	// A welcome longer than the socket takes even with its peers' fields cut comes again at every
	// reconnection: this machine says why it cannot join and leaves, instead of retrying for ever.
	if (MyPeerId == -1 && !bLeft && RelaySocket.IsValid() && RelaySocket->ClosedForLongFrame())
	{
		UE_LOG(LogTemp, Warning, TEXT("The room relay's welcome is longer than %llu bytes even with its peers' fields cut: this machine cannot join the room and leaves it"),
			static_cast<unsigned long long>(FVornicRelaySocket::MaxTextFrameBytes));
		RelaySocket->Close();
		bWillRetry = false;
		if (!LeaveReplacedLaunch())
		{
			LeaveEndedScene(EVornicCollabEndReason::WelcomeTooLong);
		}
	}
	RemoveAllPeers();
	LatestPoses.Reset();
	SetHoldInbound(false);
	HeldInbound.Reset();
	MyPeerId = -1;
	bCaughtUp = false;
	bAwaitingSnapshot = false;
	bWaitingForHost = false;
	SetAsideSync.Reset();
	SnapshotGivenTo.Reset();
	++WelcomeGeneration;
	if (!bWillRetry)
	{
		// The socket gave up: nothing kept for a connection that will not come back.
		DropOutbox(TEXT("the connection was given up"));
		return;
	}
	// A welcomed guest keeps its events for the connection coming back; the host keeps none.
	if (!bIsRoomHost && bWelcomed && bActive && !bLeft && !bOutboxActive)
	{
		Outbox.Reset();
		bOutboxActive = true;
		bOutboxOverflowed = false;
		NumOutboxRefused = 0;
	}
	if (bActive && !bLeft)
	{
		if (UVornicUIManager* UI = UIManagerOf(GetWorld()))
		{
			UI->SetConnectionNotice(VornicNewPortalLoc(TEXT("CollabRelayRetrying"), TEXT("Can't reach the collaboration server. Retrying...")));
		}
	}
}

void UVornicCollabSceneSession::RefreshHostNotice()
{
	UVornicUIManager* UI = UIManagerOf(GetWorld());
	if (!UI)
	{
		return;
	}
	const FString Notice = VornicCollab::HostUnreachableNotice();
	if (IsHostUnreachable())
	{
		UI->SetConnectionNotice(Notice);
	}
	else if (UI->GetConnectionNotice().Equals(Notice, ESearchCase::IgnoreCase))
	{
		UI->ClearConnectionNotice();
	}
}

void UVornicCollabSceneSession::ClearConnectionNotice()
{
	if (UVornicUIManager* UI = UIManagerOf(GetWorld()))
	{
		UI->ClearConnectionNotice();
	}
}

void UVornicCollabSceneSession::Tick(float DeltaTime)
{
	Super::Tick(DeltaTime);
	if (!bActive)
	{
		return;
	}
	// A user away too long leaves the room before anything else happens.
	if (UVornicCollabManager* Manager = CollabManager.Get(); Manager && Manager->LeaveIfAwayTooLong())
	{
		return;
	}
	FlushLocalInputEvs();
	RunStreams(DeltaTime);
	ApplyPendingEnvEdits();
}

void UVornicCollabSceneSession::Shutdown(bool bCloseSocket)
{
	if (!bActive && !Link.IsValid())
	{
		return;
	}
	ClearConnectionNotice();
	if (bCloseSocket && Link.IsValid())
	{
		if (RelaySocket.IsValid())
		{
			RelaySocket->OnOpened.Unbind();
			RelaySocket->OnMessage.Unbind();
			RelaySocket->OnClosed.Unbind();
			RelaySocket->OnRawText.Unbind();
			RelaySocket->Close();
		}
		RelaySocket.Reset();
		Link.Reset();
	}
	RemoveAllPeers();
	LatestPoses.Reset();
	LocalHolds.Reset();
	HandHolds.Reset();
	HandSequences.Reset();
	RemoteHolds.Reset();
	RemoteSuspended.Reset();
	Results.Reset();
	LocalInputEvs.Reset();
	PendingMultiRows.Reset();
	PendingSeqRows.Reset();
	CatchUpRows.Reset();
	DropOutbox();
	ForgetCatalog();
	AVornicController::OnUserAttributesChanged.Remove(UserAttributesHandle);
	UserAttributesHandle.Reset();
	AVornicTransformNode::OnNodeAttributesWritten.Remove(NodeAttributesHandle);
	NodeAttributesHandle.Reset();
	PendingEnvEdits.Reset();
	bActive = false;
	MyPeerId = -1;
}

void UVornicCollabSceneSession::Deinitialize()
{
	UVornicCollabManager* Manager = CollabManager.Get();
	if (bActive && !bLeft && Manager && Manager->IsInLobby() && !IsEngineExitRequested())
	{
		if (bIsRoomHost)
		{
			EndSessionForAll(EVornicCollabEndReason::Ended);
		}
		// A guest whose launch a newer one replaced leaves the lobby alone: the newer scene is the room's.
		else if (Manager->IsCurrentLaunch(Ticket))
		{
			LeaveSession();
		}
	}
	Shutdown(true);
	if (AVornicViewerGameState* Bound = BoundGameState.Get())
	{
		Bound->SceneStartDelegate.Remove(SceneStartedHandle);
	}
	Super::Deinitialize();
}

// Peers -----------------------------------------------------------------------------------------------

void UVornicCollabSceneSession::AddPeer(int32 PeerId)
{
	FVornicRelayPeer Peer;
	Peer.Id = PeerId;
	if (const FPeer* Known = Peers.Find(PeerId))
	{
		Peer = Known->Peer;
	}
	AddPeer(Peer);
}

void UVornicCollabSceneSession::AddPeer(const FVornicRelayPeer& Listed)
{
	UWorld* World = GetWorld();
	const int32 PeerId = Listed.Id;
	if (PeerId < 0 || PeerId == MyPeerId || !World)
	{
		return;
	}
	// As many peers as a lobby lists, and a few more that may be the host, so that the host is known
	// however many guests came first; each name cut as the lobby cuts it.
	const int32 MaxPeers = UVornicCollabManager::PeerCap() + (MayBeHost(Listed) ? UVornicCollabManager::HostPeerCap() : 0);
	if (!Peers.Contains(PeerId) && !TableCaps.HasRoom(TEXT("peers"), Peers.Num(), MaxPeers))
	{
		return;
	}
	FVornicRelayPeer Peer = Listed;
	Peer.Name = PeerNameCuts.Cut(TEXT("Room"), TEXT("display name"), Peer.Name, UVornicCollabManager::DisplayNameCap(), PeerId);
	RemovePeer(PeerId);
	// The relay's description stays known even when no stand-in could be made.
	Peers.Add(PeerId).Peer = Peer;
	FActorSpawnParameters Always;
	Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AVornicCollabPeerController* Proxy = World->SpawnActor<AVornicCollabPeerController>(FVector::ZeroVector, FRotator::ZeroRotator, Always);
	if (!Proxy)
	{
		return;
	}
	Proxy->CollabPeerId = PeerId;
	if (!Proxy->PlayerState)
	{
		Proxy->PlayerState = World->SpawnActor<AVornicPlayerState>(FVector::ZeroVector, FRotator::ZeroRotator, Always);
	}
	if (AVornicPlayerState* State = Cast<AVornicPlayerState>(Proxy->PlayerState))
	{
		State->SetPlayerName(Peer.Name);
		State->PublicID = Peer.Uid >= 0 && Peer.Uid <= MAX_int32 ? static_cast<int32>(Peer.Uid) : -1;
		State->VoiceIdentity = Peer.Voice;
		State->PlayerColor = VornicCollab::PeerColor(Peer.Color).ToFColor(true);
		State->bIsHost = false;
	}
	if (AVornicCollabPeerAvatar* Avatar = World->SpawnActor<AVornicCollabPeerAvatar>(FVector::ZeroVector, FRotator::ZeroRotator, Always))
	{
		Avatar->SetPeer(Peer, bHasTicket && Ticket.bHideAvatars);
		Proxy->Possess(Avatar);
		Peers.FindOrAdd(PeerId).Avatar = Avatar;
	}
	SetPeerUser(PeerId, Proxy);
	// The newcomer learns where this user is at once.
	LastPosePosition = FVector(3.402823466e38f);
	LastPoseSignature.Reset();
}

void UVornicCollabSceneSession::RemovePeer(int32 PeerId)
{
	FPeer Removed;
	if (!Peers.RemoveAndCopyValue(PeerId, Removed))
	{
		return;
	}
	AVornicCollabPeerAvatar* Avatar = Removed.Avatar.Get();
	if (IsValid(Avatar))
	{
		Avatar->TakeOffAllGadgets();
	}
	AVornicController* Proxy = Removed.Controller.Get();
	if (IsValid(Proxy) && Cast<AVornicCollabPeerController>(Proxy))
	{
		Proxy->UnPossess();
		// The stand-in's player state was made with it.
		if (APlayerState* State = Proxy->PlayerState; IsValid(State) && !State->IsActorBeingDestroyed())
		{
			Proxy->PlayerState = nullptr;
			State->Destroy();
		}
		Proxy->Destroy();
	}
	// The avatar goes with its entry, possessed or not.
	if (IsValid(Avatar) && !Avatar->IsActorBeingDestroyed())
	{
		Avatar->Destroy();
	}
	// User queries see the user gone.
	const AVornicViewerGameState* GameState = FindGameState();
	if (UVornicUserQueryManager* Queries = GameState ? GameState->VornicUserQueryManagerInstance : nullptr)
	{
		Queries->TraverseAllUsers();
	}
}

void UVornicCollabSceneSession::RemoveAllPeers()
{
	TArray<int32> Ids;
	Peers.GetKeys(Ids);
	for (const int32 Id : Ids)
	{
		RemovePeer(Id);
	}
	// The holds of the room are over, whoever held them: a holder that left the table before its
	// hold was forgotten leaves no body frozen.
	ResumeRemoteSuspended();
	RemoteHolds.Reset();
	HandHolds.Reset();
	HandSequences.Reset();
	ClearAgentSpeech();
	Glides.Reset();
	ForgetMotion();
	ChainMoves.Reset();
	LocalMoves.Reset();
	HeldRests.Reset();
}

void UVornicCollabSceneSession::HandleJoin(const TSharedRef<FJsonObject>& Message)
{
	const TSharedPtr<FJsonObject>* Peer = nullptr;
	if (!Message->TryGetObjectField(TEXT("peer"), Peer) || !Peer || !Peer->IsValid())
	{
		return;
	}
	const double Id = VornicCollab::JsonNumber(*Peer, TEXT("id"), -1);
	if (!FMath::IsFinite(Id) || Id < 0 || Id > double(MAX_int32))
	{
		return;
	}
	const FVornicRelayPeer Joined = RelayAccounts.ReadPeer(*Peer);
	if (Joined.Id == MyPeerId)
	{
		return;
	}
	NotePeerVoice(*Peer);
	AddPeer(Joined);
	CheckHostDoubt();
	RefreshSessionHost();
	// The scene's user-joined logic runs here for the newcomer.
	NotifyUserJoined(GetUserByPeerId(Joined.Id));
	if (const FPeer* Added = Peers.Find(Joined.Id))
	{
		ShowPresenceToast(true, Added->Peer.Name);
	}
	// A newcomer learns who hosts and what the host's room allows.
	if (bIsRoomHost && !bLeft)
	{
		AnnounceHost();
	}
}
