/*
 * Builds viewer machines for room tests and joins their sessions through a test relay. Each
 * machine wraps a world with a local user, a collaboration session and a main package, and tests
 * fill that package with scene objects whose ids come from small seeds. Ids are derived, not
 * random, so the same seed names the same object on several machines and a message about it finds
 * its counterpart. Joining queues messages in the relay, and they take effect once it delivers.
 */
#include "RoomMachines.h"

#include "Collab/VornicCollab.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "EngineUtils.h"
#include "Tools/VornicMoveTransformActor.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicPackage.h"
#include "Engine/GameInstance.h"
#include "Misc/ConfigCacheIni.h"
#include "Package/VornicCatalogItem.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"
#include "Tests/LoopbackPort.h"

namespace VornicRoomTests
{
	namespace
	{
		const TCHAR* const CollabSection = TEXT("/Script/VornicRIZiziri.Collab");

		uint8 ClockMode(bool bHost) { return bHost ? UVornicRoomClock::Host : UVornicRoomClock::Follower; }
	}

	// Overrides the setting for this object's lifetime. The old value is read before the new one
	// is written, so nested overrides unwind correctly when destroyed in reverse order.
	FRelaySetting::FRelaySetting(const FString& Url)
	{
		GConfig->GetString(CollabSection, TEXT("RelayUrl"), Saved, GEngineIni);
		GConfig->SetString(CollabSection, TEXT("RelayUrl"), *Url, GEngineIni);
	}

	FRelaySetting::~FRelaySetting() { GConfig->SetString(CollabSection, TEXT("RelayUrl"), *Saved, GEngineIni); }

	FVornicCollabSceneTicket LaunchTicket(bool bHost, const FString& RoomId)
	{
		FVornicCollabSceneTicket Ticket;
		Ticket.DisplayName = bHost ? TEXT("Host") : TEXT("Ada");
		Ticket.RoomId = RoomId;
		Ticket.bHost = bHost;
		Ticket.AccessToken = bHost ? TEXT("host-token") : TEXT("");
		return Ticket;
	}

	// Text that does not parse still gives a frame, holding the raw text and a null message, so
	// callers check Message before using it.
	FVornicRelayFrame ReadAsTheIntake(const FString& Text)
	{
		FVornicRelayFrame Frame;
		Frame.Text = Text;
		Frame.Message = VornicCollab::FromRelayText(Text, &Frame.bNamedTwice);
		if (Frame.Message.IsValid())
		{
			VornicCollab::MakeWhole(*Frame.Message);
		}
		return Frame;
	}

	FTestWorld::FOptions ViewerInstance()
	{
		FTestWorld::FOptions Options;
		Options.GameInstanceClass = UVornicGameInstance::StaticClass();
		return Options;
	}

	// Several machines may share one Instance, as the host and newcomer of a test do; it stays the
	// caller's and is not shut down here. With null the world gets no game instance.
	FViewerMachine::FViewerMachine(UGameInstance* Instance, int32 InPeerId, bool bHost)
		: PeerId(InPeerId), Machine(InPeerId, ClockMode(bHost), 1.0 / 60.0)
	{
		if (Instance)
		{
			Machine.World->SetGameInstance(Instance);
		}
		MakeLocalUser();
		// Needs the Session that MakeLocalUser finds. The guests' permission is copied from the
		// game state now, so a later change of that setting does not reach the session through
		// here.
		Machine.StartAsConnected(Session, bHost);
	}

	// Gives the machine a game instance of its own and leaves the session unstarted, unlike the
	// other constructor.
	FViewerMachine::FViewerMachine(UGameEngine* Engine, int32 Seat, const FVornicCollabSceneTicket& Ticket)
		: PeerId(Seat), Machine(Seat, ClockMode(Ticket.bHost), 1.0 / 60.0)
	{
		OwnInstance = NewObject<UGameInstance>(reinterpret_cast<UObject*>(Engine));
		// Init creates the instance's subsystems, so it must come before the manager is fetched to
		// receive the ticket.
		OwnInstance->Init();
		Machine.World->SetGameInstance(OwnInstance);
		OwnInstance->GetSubsystem<UVornicCollabManager>()->CurrentLaunch = Ticket;
		MakeLocalUser();
	}

	void FViewerMachine::MakeLocalUser()
	{
		Local = Machine.World->SpawnActor<AVornicController>();
		Machine.World->AddController(Local);
		Local->PlayerState = Machine.World->SpawnActor<AVornicPlayerState>();
		Session = Machine.World->GetSubsystem<UVornicCollabSceneSession>();
		UVornicData* Data = Machine.GameState->GetVornicData();
		Package = Data->GetPackage(UVornicData::MainPackageID);
		Package = Package ? Package : Data->AddPackage(UVornicData::MainPackageID);
	}

	FViewerMachine::~FViewerMachine()
	{
		// The world goes first (its session closes its socket), then the game instance.
		if (Machine.World)
		{
			Machine.World->DestroyWorld(false);
			// Machine is destroyed after this body and its destructor destroys a world that is
			// still set; null prevents a second destruction.
			Machine.World = nullptr;
		}
		if (OwnInstance)
		{
			OwnInstance->Shutdown();
		}
	}

	AVornicDesktopCharacter* FViewerMachine::SpawnWalker()
	{
		AVornicDesktopCharacter* Walker = Machine.World->SpawnActor<AVornicDesktopCharacter>();
		if (!Walker)
		{
			return nullptr;
		}
		Local->Possess(Walker);
		Walker->DispatchBeginPlay();
		// The gizmo the character's play spawned plays too.
		for (TActorIterator<AVornicMoveTransformActor> It(Machine.World); It; ++It)
		{
			// Play is dispatched by hand here, so actors that have already begun are skipped.
			if (!It->HasActorBegunPlay())
			{
				It->DispatchBeginPlay();
			}
		}
		return Walker;
	}

	AVornicTransformNode* FViewerMachine::Node(uint32 Seed)
	{
		AVornicTransformNode* Made = Machine.World->SpawnActor<AVornicTransformNode>();
		// Node(8) gets (0xC0, 0, 0, 8) on each machine. The first word differs for scene states
		// and sequences, so a seed can be reused across kinds, but not twice for one kind on one
		// machine.
		Made->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, Seed)));
		Package->AddEntity(FVornicEntityRef(Made));
		return Made;
	}

	AVornicSceneState* FViewerMachine::SceneState(uint32 Seed, AVornicSceneState* Initial)
	{
		AVornicSceneState* Made = Machine.World->SpawnActor<AVornicSceneState>();
		Made->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0x5E, 0, 0, Seed)));
		Made->GameState = Machine.GameState;
		// Without Initial this becomes the initial state itself, with no roots recorded; with it,
		// the state refers back to Initial and counts its roots as recorded.
		Made->bIsInitialSceneState = Initial == nullptr;
		Made->bRootsRecorded = Initial != nullptr;
		Made->InitialSceneState = Initial;
		Made->bApplyRenderingInfo = true;
		Package->AddSceneState(Made);
		return Made;
	}

	AVornicAnimationSequence* FViewerMachine::Sequence(uint32 Seed)
	{
		AVornicAnimationSequence* Made = Machine.World->SpawnActor<AVornicAnimationSequence>();
		Made->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0x5A, 0, 0, Seed)));
		Made->SetPlayRange(0.0f, 100.0f);
		Package->AddSequence(Made);
		return Made;
	}

	AVornicController* FViewerMachine::PeerUser(int32 OfPeerId) const { return Session->GetUserByPeerId(OfPeerId); }

	AVornicPlayerState* FViewerMachine::LocalState() const { return Local->GetPlayerState<AVornicPlayerState>(); }

	void FViewerMachine::AddCatalog(const FString& BaseUrl)
	{
		UVornicData* Data = Machine.GameState->GetVornicData();
		UVornicCatalogItem* Catalog = NewObject<UVornicCatalogItem>(Data);
		Catalog->BaseUrl = BaseUrl;
		Data->SetAllCatalogs({Catalog});
	}

	int32 ClosedLoopbackPort() { return VornicTests::FreeLoopbackPort(); }

	TArray<TSharedRef<FTestRelay::FLink>> JoinByHand(FTestRelay& Relay, std::initializer_list<FViewerMachine*> Machines)
	{
		TArray<TSharedRef<FTestRelay::FLink>> Links;
		for (FViewerMachine* M : Machines)
		{
			Links.Add(Relay.Join(M->Session, M->PeerId));
			Relay.Welcome(M->Session, M->PeerId);
		}
		// A second pass, so every session is linked and welcomed before any peer is added. Three
		// machines give six AddPeer calls, two for each pair.
		for (FViewerMachine* M : Machines)
		{
			for (FViewerMachine* Other : Machines)
			{
				if (Other != M)
				{
					M->Session->AddPeer(Other->PeerId);
				}
			}
		}
		Relay.Deliver();
		return Links;
	}

	// Nothing is delivered here: the caller runs the relay when the exchange should go on. The
	// welcome carries no peer list, only the newcomer's id and the peer to sync from.
	TSharedRef<FTestRelay::FLink> JoinLate(FTestRelay& Relay, FViewerMachine& Late, int32 SyncFrom)
	{
		const TSharedRef<FTestRelay::FLink> Link = Relay.Join(Late.Session, Late.PeerId);
		const TSharedRef<FJsonObject> Welcome = MakeShared<FJsonObject>();
		Welcome->SetStringField(TEXT("t"), TEXT("welcome"));
		Welcome->SetNumberField(TEXT("id"), Late.PeerId);
		Welcome->SetNumberField(TEXT("syncFrom"), SyncFrom);
		Late.Session->HandleMessage(Welcome);
		return Link;
	}
}
