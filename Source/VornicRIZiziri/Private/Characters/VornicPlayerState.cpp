/*
 * Loads a player's avatar and hand models and keeps the identity the player is heard under. A
 * model address goes to the server, is checked and charged to the player's text budget in
 * SpawnModel, and becomes a document in SpawnModelNow; clients receive that document through the
 * OnRep methods and read it themselves. The server starts the set-up once every player has
 * finished reading, or straight after the read in a standalone game. Set-up switches collision off
 * and then tells whoever is bound. Voice identities pass MayBeHeardAs before HearAs stores them.
 */
#include "Characters/VornicPlayerState.h"

#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicRoomTexts.h"
#include "Collab/VornicCollabManager.h"
#include "Components/PrimitiveComponent.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "LiveKitTokenClient.h"
#include "VornicVoiceManager.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "Networking/VornicAddressFilter.h"
#include "SceneNodes/VornicDocumentNode.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPlayerState, Log, All);

namespace
{
	// Reaches only the components of this one actor; child nodes are actors of their own and need
	// SwitchOffDescendants. Null or destroyed nodes are skipped, so callers may pass a head or
	// body that was not found.
	void SwitchOffCollision(AVornicTransformNode* Node, bool bPawnObjectType)
	{
		if (!IsValid(Node))
		{
			return;
		}
		TArray<UPrimitiveComponent*> Primitives;
		Node->GetComponents<UPrimitiveComponent>(Primitives);
		for (UPrimitiveComponent* Primitive : Primitives)
		{
			Primitive->SetCollisionEnabled(ECollisionEnabled::NoCollision);
			if (bPawnObjectType)
			{
				Primitive->SetCollisionObjectType(ECC_Pawn);
			}
		}
	}

	void IgnoreBodies(AVornicTransformNode* Node)
	{
		if (IsValid(Node))
		{
			// Only these four channels are changed; the node keeps its responses to the others,
			// such as the trace channels.
			for (const ECollisionChannel Channel : {ECC_WorldDynamic, ECC_Pawn, ECC_PhysicsBody, ECC_WorldStatic})
			{
				Node->SetCollisionResponse(Channel, ECR_Ignore);
			}
		}
	}

	void SwitchOffDescendants(AVornicTransformNode* Node, bool bPawnObjectType)
	{
		if (IsValid(Node))
		{
			for (AVornicTransformNode* Child : Node->GetDescendantNodes())
			{
				SwitchOffCollision(Child, bPawnObjectType);
			}
		}
	}

	// The grab and trigger sequences of a hand model, by name: grab, reverse grab, trigger, reverse trigger.
	void FindHandSequences(AVornicDocumentNode* Document, const TCHAR* Side, FVornicGUID* Grab, FVornicGUID* ReverseGrab, FVornicGUID* Trigger,
		FVornicGUID* ReverseTrigger)
	{
		// Without a valid document or package the four targets keep the values they had.
		UVornicPackage* Package = IsValid(Document) ? Document->GetPackage() : nullptr;
		if (!Package)
		{
			return;
		}
		const FString Prefix(Side);
		for (AVornicAnimationSequence* Sequence : Package->Sequences)
		{
			if (!IsValid(Sequence))
			{
				continue;
			}
			const FString Name = Sequence->GetSequenceName();
			// The whole name is compared, so with side "L" the name "l_grab_reverse" sets
			// ReverseGrab and never Grab. If two sequences share a name, the later one in the
			// package wins.
			FVornicGUID* Target = Name.Equals(Prefix + TEXT("_Grab"), ESearchCase::IgnoreCase) ? Grab
				: Name.Equals(Prefix + TEXT("_Grab_Reverse"), ESearchCase::IgnoreCase)           ? ReverseGrab
				: Name.Equals(Prefix + TEXT("_Trigger"), ESearchCase::IgnoreCase)                ? Trigger
				: Name.Equals(Prefix + TEXT("_Trigger_Reverse"), ESearchCase::IgnoreCase)        ? ReverseTrigger
																								 : nullptr;
			if (Target)
			{
				*Target = Sequence->GetEntityGuid();
			}
		}
	}

	bool LoadedOnAllClients(const AVornicDocumentNode* Document) { return IsValid(Document) && Document->IsAllPlayersFinishedReading(); }

	// True in every networked mode, on a client as well as on the server, so a client applies the
	// strict address check before it sends anything.
	bool IsOnServer(const AActor& Actor)
	{
		const UWorld* World = Actor.GetWorld();
		return World && World->GetNetMode() != NM_Standalone;
	}

	// What the server sends every player beside the address when it spawns a model's document: an
	// allowance for the actor's first update (its node's replicated state and components).
	constexpr int32 ModelDocumentOpenBytes = 2048;
}

bool AVornicPlayerState::IsAcceptableModelUrl(const FString& Url, bool bOnServer)
{
	// An http(s) address; in a shared scene one of the public internet only (the address check of the
	// download itself then refuses whatever the name resolves to on this machine or its network).
	if (!VornicRoomTexts::IsAcceptable(nullptr, EVornicRoomText::Address, Url) || VornicAddressFilter::UrlHost(Url).IsEmpty())
	{
		return false;
	}
	return !bOnServer || VornicAddressFilter::IsAcceptableUrl(Url);
}

// An empty address is stored but spawns nothing and leaves a model that is already there. A
// refused address leaves AvatarURL as it was.
void AVornicPlayerState::SetAvatarURL(FString Url)
{
	// An address every player is sent is one this machine would load.
	if (!Url.IsEmpty() && !IsAcceptableModelUrl(Url, IsOnServer(*this)))
	{
		UE_LOG(LogVornicPlayerState, Warning, TEXT("The avatar address of player %d is refused: only http(s) addresses outside this network"), GetPlayerId());
		return;
	}
	AvatarURL = MoveTemp(Url);
	if (!AvatarURL.IsEmpty())
	{
		Server_SpawnAvatarDocument(AvatarURL);
	}
}

void AVornicPlayerState::LoadLeftHand()
{
	if (!LeftHandURL.IsEmpty())
	{
		Server_SpawnLeftHandDocument(LeftHandURL);
	}
}

void AVornicPlayerState::LoadRightHand()
{
	if (!RightHandURL.IsEmpty())
	{
		Server_SpawnRightHandDocument(RightHandURL);
	}
}

// Checks the address again even if SetAvatarURL already did, because here it arrives as the
// argument of a remote call. The model is spawned by the callback, at once or when the player's
// budget allows it.
void AVornicPlayerState::SpawnModel(EModel Which, const FString& Url)
{
	// Indexed by the value of EModel, so the order of the names must follow the enum.
	static const TCHAR* const Names[] = {TEXT("avatar"), TEXT("left hand"), TEXT("right hand")};
	const TCHAR* What = Names[uint8(Which)];
	if (!GetWorld() || !IsAcceptableModelUrl(Url, IsOnServer(*this)))
	{
		UE_LOG(LogVornicPlayerState, Warning, TEXT("The %s address of player %d is refused: only http(s) addresses outside this network"), What,
			GetPlayerId());
		return;
	}
	// The callback can run after a wait, and the player may have left by then; a raw pointer would
	// dangle.
	TWeakObjectPtr<AVornicPlayerState> WeakThis(this);
	// What is part of the slot so that the three models are told apart; a newer address whose slot
	// matches one still waiting takes its place. An address of 100 characters costs 256 + 2 * 100
	// + 2048 = 2504 bytes. Without a controller as owner the callback runs immediately and nothing
	// is charged.
	VornicRoomTexts::Set(Cast<AVornicController>(GetOwner()), {EVornicRoomText::Address, this, What}, {Url}, 1, TEXT("Model address"),
		[WeakThis, Which, Url]() {
			if (AVornicPlayerState* Live = WeakThis.Get())
			{
				Live->SpawnModelNow(Which, Url);
			}
		},
		ModelDocumentOpenBytes);
}

void AVornicPlayerState::SpawnModelNow(EModel Which, const FString& Url)
{
	UWorld* World = GetWorld();
	// A reference to the member itself, so that the assignment below changes the property the
	// clients are notified about.
	AVornicDocumentNode*& Slot = Which == EModel::Avatar ? AvatarDocument : Which == EModel::LeftHand ? LeftHandDocument : RightHandDocument;
	if (!World || IsActorBeingDestroyed())
	{
		return;
	}
	// One model per slot: a new address replaces the earlier model.
	if (IsValid(Slot))
	{
		Slot->Destroy();
	}
	Slot = AVornicDocumentNode::SpawnNewDocumentNode(World, Url, true);
	AVornicDocumentNode* Document = Slot;
	if (!Document)
	{
		return;
	}
	void (AVornicPlayerState::*OnRead)(const FVornicReaderEventData&) = Which == EModel::Avatar ? &AVornicPlayerState::OnAvatarReadFinished
		: Which == EModel::LeftHand																 ? &AVornicPlayerState::OnLeftHandReadFinished
																								 : &AVornicPlayerState::OnRightHandReadFinished;
	void (AVornicPlayerState::*OnState)(int32, EVornicDocumentNodeState) = Which == EModel::Avatar ? &AVornicPlayerState::OnPlayerAvatarDocStateChanged
		: Which == EModel::LeftHand																	 ? &AVornicPlayerState::OnPlayerLeftHandDocStateChanged
																									 : &AVornicPlayerState::OnPlayerRightHandDocStateChanged;
	// The handlers are bound before LoadDocument, so a read that ends early still finds them.
	Document->OnDocumentReadFinished.BindUObject(this, OnRead);
	if (Which == EModel::Avatar)
	{
		Document->OnDocumentReadFailed.BindUObject(this, &AVornicPlayerState::OnAvatarReadFailed);
	}
	Document->LoadDocument();
	// Only a server follows the reading progress of the players; in a standalone game the read
	// handlers start the set-up themselves.
	if (GetNetMode() == NM_DedicatedServer || GetNetMode() == NM_ListenServer)
	{
		Document->OnPlayerDocStateChanged.AddUObject(this, OnState);
	}
}

void AVornicPlayerState::Server_SpawnAvatarDocument_Implementation(const FString& Url)
{
	SpawnModel(EModel::Avatar, Url);
}

void AVornicPlayerState::Server_SpawnLeftHandDocument_Implementation(const FString& Url)
{
	SpawnModel(EModel::LeftHand, Url);
}

void AVornicPlayerState::Server_SpawnRightHandDocument_Implementation(const FString& Url)
{
	SpawnModel(EModel::RightHand, Url);
}

void AVornicPlayerState::Server_SetOculusNetID_Implementation(uint64 InOculusNetID)
{
	OculusNetID = InOculusNetID;
}

// The client's side of SpawnModelNow: the document arrives by replication, but each machine reads
// the model itself. IsReadStarted keeps a repeated notification from starting a second read.
void AVornicPlayerState::LoadReplicatedModel(AVornicDocumentNode* Document, void (AVornicPlayerState::*OnRead)(const FVornicReaderEventData&))
{
	if (!IsValid(Document) || Document->IsActorBeingDestroyed() || Document->IsReadStarted())
	{
		return;
	}
	Document->OnDocumentReadFinished.BindUObject(this, OnRead);
	Document->LoadDocument();
}

void AVornicPlayerState::OnRep_AvatarDocument()
{
	// The failure handler has to be bound first, since LoadReplicatedModel starts the read. The
	// condition matches the one there, so a read under way keeps its bindings.
	if (IsValid(AvatarDocument) && !AvatarDocument->IsReadStarted())
	{
		AvatarDocument->OnDocumentReadFailed.BindUObject(this, &AVornicPlayerState::OnAvatarReadFailed);
	}
	LoadReplicatedModel(AvatarDocument, &AVornicPlayerState::OnAvatarReadFinished);
}

void AVornicPlayerState::OnRep_LeftHandDocument()
{
	LoadReplicatedModel(LeftHandDocument, &AVornicPlayerState::OnLeftHandReadFinished);
}

void AVornicPlayerState::OnRep_RightHandDocument()
{
	LoadReplicatedModel(RightHandDocument, &AVornicPlayerState::OnRightHandReadFinished);
}

// Clients leave at once; only the authority looks up the head and body. Names are compared without
// case, and the last node of a given name wins.
void AVornicPlayerState::OnAvatarReadFinished(const FVornicReaderEventData& /*Data*/)
{
	if (!HasAuthority() || !IsValid(AvatarDocument))
	{
		return;
	}
	AvatarDocument->SetNodeMobility(EComponentMobility::Movable);
	for (AVornicTransformNode* Node : AvatarDocument->GetDescendantNodes())
	{
		if (!IsValid(Node))
		{
			continue;
		}
		if (Node->GetNodeName().Equals(TEXT("Head"), ESearchCase::IgnoreCase))
		{
			AvatarHead = Node;
		}
		else if (Node->GetNodeName().Equals(TEXT("Body"), ESearchCase::IgnoreCase))
		{
			AvatarBody = Node;
		}
	}
	// The server's own read may end before or after those of the others. If it is the last, the
	// set-up can start here; otherwise OnPlayerAvatarDocStateChanged starts it.
	if (GetNetMode() == NM_Standalone || LoadedOnAllClients(AvatarDocument))
	{
		Server_SetupAvatar();
	}
}

void AVornicPlayerState::OnLeftHandReadFinished(const FVornicReaderEventData& /*Data*/)
{
	if (!HasAuthority() || !IsValid(LeftHandDocument))
	{
		return;
	}
	FindHandSequences(LeftHandDocument, TEXT("L"), &LeftHandGrabSequence, &ReverseLeftHandGrabSequence, &LeftHandTriggerSequence,
		&ReverseLeftHandTriggerSequence);
	// The engine does not let a static component be moved during play, and the hand has to be.
	LeftHandDocument->SetNodeMobility(EComponentMobility::Movable);
	// The hand is the document node itself, unlike the avatar's head and body, which are nodes
	// found inside their document.
	AvatarLeftHand = LeftHandDocument;
	// Without a server there is no state change to wait for: the set-up follows the read.
	if (GetNetMode() == NM_Standalone)
	{
		Server_SetupLeftHand();
	}
}

void AVornicPlayerState::OnRightHandReadFinished(const FVornicReaderEventData& /*Data*/)
{
	if (!HasAuthority() || !IsValid(RightHandDocument))
	{
		return;
	}
	FindHandSequences(RightHandDocument, TEXT("R"), &RightHandGrabSequence, &ReverseRightHandGrabSequence, &RightHandTriggerSequence,
		&ReverseRightHandTriggerSequence);
	RightHandDocument->SetNodeMobility(EComponentMobility::Movable);
	AvatarRightHand = RightHandDocument;
	if (GetNetMode() == NM_Standalone)
	{
		Server_SetupRightHand();
	}
}

// Runs for any player's change and asks the document about all of them, so the arguments are not
// needed. A change after everyone has finished starts the set-up again, which is why its steps
// must be repeatable.
void AVornicPlayerState::OnPlayerAvatarDocStateChanged(int32 /*PlayerId*/, EVornicDocumentNodeState /*State*/)
{
	if (LoadedOnAllClients(AvatarDocument))
	{
		Server_SetupAvatar();
	}
}

void AVornicPlayerState::OnPlayerLeftHandDocStateChanged(int32 /*PlayerId*/, EVornicDocumentNodeState /*State*/)
{
	if (LoadedOnAllClients(LeftHandDocument))
	{
		Server_SetupLeftHand();
	}
}

void AVornicPlayerState::OnPlayerRightHandDocStateChanged(int32 /*PlayerId*/, EVornicDocumentNodeState /*State*/)
{
	if (LoadedOnAllClients(RightHandDocument))
	{
		Server_SetupRightHand();
	}
}

void AVornicPlayerState::Server_SetupAvatar_Implementation()
{
	Clients_SetupAvatar();
}

void AVornicPlayerState::Server_SetupLeftHand_Implementation()
{
	Clients_SetupLeftHand();
}

void AVornicPlayerState::Server_SetupRightHand_Implementation()
{
	Clients_SetupRightHand();
}

void AVornicPlayerState::Clients_SetupAvatar_Implementation()
{
	// The head and body come from the document's descendants, so their collision is switched off
	// anyway; naming them here also gives them the ignored channels, which SwitchOffDescendants
	// does not set.
	for (AVornicTransformNode* Node : {static_cast<AVornicTransformNode*>(AvatarDocument), AvatarHead, AvatarBody})
	{
		SwitchOffCollision(Node, true);
		IgnoreBodies(Node);
		SwitchOffDescendants(Node, true);
	}
	AvatarSetupFinished.ExecuteIfBound();
}

void AVornicPlayerState::Clients_SetupLeftHand_Implementation()
{
	SwitchOffDescendants(AvatarLeftHand, false);
	LeftHandSetupFinished.ExecuteIfBound();
}

void AVornicPlayerState::Clients_SetupRightHand_Implementation()
{
	IgnoreBodies(AvatarRightHand);
	SwitchOffDescendants(AvatarRightHand, false);
	RightHandSetupFinished.ExecuteIfBound();
}

void AVornicPlayerState::Server_SetVoiceIdentity_Implementation(const FString& InVoiceIdentity)
{
	// The identity replicates to every player; the room texts hold it to one the player may be heard
	// under (their table asks MayBeHeardAs), and a text that waited for the share is asked again.
	TWeakObjectPtr<AVornicPlayerState> WeakThis(this);
	VornicRoomTexts::Set(Cast<AVornicController>(GetOwner()), {EVornicRoomText::VoiceIdentity, this}, {InVoiceIdentity}, 1, TEXT("Voice identity"),
		[WeakThis, InVoiceIdentity]() {
			AVornicPlayerState* Live = WeakThis.Get();
			if (!Live)
			{
				return;
			}
			// Set checked the identity on arrival, but another player may have taken it while this
			// one waited for the budget.
			if (!Live->MayBeHeardAs(InVoiceIdentity))
			{
				UE_LOG(LogVornicPlayerState, Warning, TEXT("Voice identity refused: it became another player's while it waited"));
				return;
			}
			Live->HearAs(InVoiceIdentity);
		});
}

// Every comparison with an account has to go through this conversion, because voice identities are
// kept in the sanitized form and not as raw account ids.
FString AVornicPlayerState::VoiceIdentityOfAccount(const FString& AccountId)
{
	return FLiveKitTokenClient::SanitizeIdentity(UVornicCollabManager::ClientKeyOf(AccountId));
}

// Finds another player who either uses the identity now or whose account yields it, so an
// account's identity is reserved even before its owner takes it. An empty identity has no holder,
// and any number of players may have none.
const AVornicPlayerState* AVornicPlayerState::VoiceIdentityHolder(const FString& Identity) const
{
	const UWorld* World = GetWorld();
	const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
	if (Identity.IsEmpty() || !GameState)
	{
		return nullptr;
	}
	for (const APlayerState* Each : GameState->PlayerArray)
	{
		const AVornicPlayerState* Other = Cast<const AVornicPlayerState>(Each);
		if (!IsValid(Other) || Other == this)
		{
			continue;
		}
		const FUniqueNetIdRepl& Account = Other->GetUniqueId();
		if (Other->VoiceIdentity.Equals(Identity, ESearchCase::IgnoreCase) ||
			(Account.IsValid() && VoiceIdentityOfAccount(Account.ToString()).Equals(Identity, ESearchCase::IgnoreCase)))
		{
			return Other;
		}
	}
	return nullptr;
}

// An identity is vouched for by the player's account or, for the player at this machine, by the
// local voice manager. On a server a remote player can therefore rely on the account alone.
bool AVornicPlayerState::IsVoiceIdentityVouched(const FString& Identity) const
{
	if (Identity.IsEmpty())
	{
		return false;
	}
	if (GetUniqueId().IsValid() && VoiceIdentityOfAccount(GetUniqueId().ToString()).Equals(Identity, ESearchCase::IgnoreCase))
	{
		return true;
	}
	const AController* Owner = Cast<AController>(GetOwner());
	return Owner && Owner->IsLocalController() && FVornicVoiceManager::Get().LocalIdentity.Equals(Identity, ESearchCase::IgnoreCase);
}

// A vouched identity is allowed even while somebody else uses it, since HearAs then takes it from
// them. An unvouched one must be free.
bool AVornicPlayerState::MayBeHeardAs(const FString& Identity) const
{
	return Identity.IsEmpty() || IsVoiceIdentityVouched(Identity) || !VoiceIdentityHolder(Identity);
}

void AVornicPlayerState::HearAs(const FString& Identity)
{
	const UWorld* World = GetWorld();
	const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
	// Only a vouched identity displaces others. An empty one is never vouched for, so giving up an
	// identity leaves the other players alone.
	if (GameState && IsVoiceIdentityVouched(Identity))
	{
		for (APlayerState* Each : GameState->PlayerArray)
		{
			AVornicPlayerState* Other = Cast<AVornicPlayerState>(Each);
			if (IsValid(Other) && Other != this && Other->VoiceIdentity.Equals(Identity, ESearchCase::IgnoreCase))
			{
				UE_LOG(LogVornicPlayerState, Warning, TEXT("A player held the voice identity another player is vouched for; it gives it up"));
				Other->VoiceIdentity.Empty();
				// The engine does not call a C++ rep notify on the machine that sets the value, so
				// the server calls it to update its own voice binding.
				Other->OnRep_VoiceIdentity();
			}
		}
	}
	VoiceIdentity = Identity;
	OnRep_VoiceIdentity();
}

// Needs no MayBeHeardAs, as the player's own account vouches for the identity. Without a valid
// account id the current identity stays.
void AVornicPlayerState::TakeAccountVoiceIdentity()
{
	if (GetUniqueId().IsValid())
	{
		HearAs(VoiceIdentityOfAccount(GetUniqueId().ToString()));
	}
}

void AVornicPlayerState::OnRep_VoiceIdentity()
{
	// The character's voice binding follows the identity.
	if (AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(GetPawn()))
	{
		Character->UpdateVoiceSpeakerBinding();
	}
}

void AVornicPlayerState::DestroyModels()
{
	// Pointers to the members are used so that the loop can clear the members and not just copies
	// of them.
	for (AVornicDocumentNode** Slot : {&AvatarDocument, &LeftHandDocument, &RightHandDocument})
	{
		if (IsValid(*Slot))
		{
			(*Slot)->Destroy();
		}
		*Slot = nullptr;
	}
	AvatarHead = nullptr;
	AvatarBody = nullptr;
	AvatarLeftHand = nullptr;
	AvatarRightHand = nullptr;
}

void AVornicPlayerState::OnDeactivated()
{
	// The engine's base method destroys this actor by default, which runs EndPlay inside the call.
	// The document pointers must still be set then, or DestroyModels would find nothing to remove;
	// they are cleared only afterwards.
	Super::OnDeactivated();
	AvatarDocument = nullptr;
	RightHandDocument = nullptr;
	LeftHandDocument = nullptr;
}

void AVornicPlayerState::EndPlay(const EEndPlayReason::Type Reason)
{
	// The server removes a departed user's models from every machine.
	if (HasAuthority() && Reason == EEndPlayReason::Destroyed)
	{
		DestroyModels();
	}
	Super::EndPlay(Reason);
}
